// On Windows the report goes out with HidD_SetOutputReport, the HID class's Output report on the control pipe
// (what hidapi 0.15's hid_send_output_report does there), through a handle of our own on the adapter's device path.
#include <windows.h>

extern "C" {  // hidsdi.h has no C++ guard of its own
#include <hidsdi.h>
}

#include <vector>

#include "link/OutputNode.h"

namespace usb::outnode {

namespace {
std::vector<HANDLE> handles;  // a node is its index here
}

int Open(const char* path) {
    if (path == nullptr) return -1;
    const HANDLE handle = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return -1;
    handles.push_back(handle);
    return static_cast<int>(handles.size()) - 1;
}

int SendOutputReport(int node, const unsigned char* data, size_t length) {
    if (node < 0 || node >= static_cast<int>(handles.size()) || handles[node] == nullptr) return -1;
    std::vector<unsigned char> report(data, data + length);  // the call takes a writable buffer
    return HidD_SetOutputReport(handles[node], report.data(), static_cast<ULONG>(report.size()))
               ? static_cast<int>(length)
               : -1;
}

void Close(int node) {
    if (node < 0 || node >= static_cast<int>(handles.size()) || handles[node] == nullptr) return;
    CloseHandle(handles[node]);
    handles[node] = nullptr;
}

}  // namespace usb::outnode
