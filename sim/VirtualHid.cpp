// The hid_* functions of hidapi and the hidraw node, served by the virtual adapter. Linked in place of the real
// library and of link/OutputNodeLinux.cpp.
#include <hidapi.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "link/OutputNode.h"
#include "sim/VirtualAdapter.h"

// Ties a hidapi device pointer to the number the adapter's Open gave for it. hid_open_path
// allocates it with new and hid_close deletes it; the calls in between only read the handle.
struct hid_device_ {
    int handle;
};

namespace {
sim::VirtualAdapter& adapter() { return sim::VirtualAdapter::Instance(); }

// Allocates one element more than the text has; calloc zeroes it, so the copy ends in a terminator
// that wmemcpy does not write. The caller owns the copy and must release it with std::free, as
// hid_free_enumeration does.
wchar_t* CopyWide(const std::wstring& text) {
    auto* copy = static_cast<wchar_t*>(std::calloc(text.size() + 1, sizeof(wchar_t)));
    std::wmemcpy(copy, text.c_str(), text.size());
    return copy;
}

int ReadText(hid_device* dev, sim::VirtualAdapter::Text which, wchar_t* string, size_t maxlen) {
    if (dev == nullptr) return -1;
    return adapter().ReadString(dev->handle, which, string, maxlen);
}
}  // namespace

extern "C" {

int HID_API_EXPORT hid_init(void) { return adapter().Init(); }

int HID_API_EXPORT hid_exit(void) { return 0; }

struct hid_device_info HID_API_EXPORT* hid_enumerate(unsigned short vendor_id, unsigned short product_id) {
    hid_device_info* head = nullptr;
    // Points at the link to fill next: head at first, then the next field of the last entry. The
    // list so keeps the adapter's order, and with no entries head stays null.
    hid_device_info** tail = &head;
    const sim::Identity identity = adapter().identity();
    for (const auto& entry : adapter().Enumerate(vendor_id, product_id)) {
        // Zeroed memory leaves next null, which ends the list, and leaves the fields not set below
        // at zero.
        auto* info = static_cast<hid_device_info*>(std::calloc(1, sizeof(hid_device_info)));
        // A copy of its own, because the list outlives the loop's entries and each path is freed
        // separately later.
        info->path = strdup(entry.path.c_str());
        info->vendor_id = sim::VirtualAdapter::kVendorId;
        info->product_id = sim::VirtualAdapter::kProductId;
        info->interface_number = entry.interface_number;
        info->manufacturer_string = CopyWide(identity.manufacturer);
        info->product_string = CopyWide(identity.product);
        info->serial_number = CopyWide(identity.serial);
        *tail = info;
        tail = &info->next;
    }
    return head;
}

void HID_API_EXPORT hid_free_enumeration(struct hid_device_info* devs) {
    while (devs != nullptr) {
        // Read before the entry is freed, since the link lies inside it.
        hid_device_info* next = devs->next;
        std::free(devs->path);
        std::free(devs->manufacturer_string);
        std::free(devs->product_string);
        std::free(devs->serial_number);
        std::free(devs);
        devs = next;
    }
}

hid_device* HID_API_EXPORT hid_open_path(const char* path) {
    // A null path is passed on as an empty one.
    int handle = adapter().Open(path != nullptr ? path : "");
    if (handle < 0) {
        errno = EACCES;  // as hidraw reports a node the user may not open
        return nullptr;
    }
    return new hid_device{handle};
}

// Opening by vendor and product is not served: a caller has to enumerate and open a path.
hid_device* HID_API_EXPORT hid_open(unsigned short, unsigned short, const wchar_t*) { return nullptr; }

int HID_API_EXPORT hid_write(hid_device* dev, const unsigned char* data, size_t length) {
    return dev != nullptr ? adapter().Write(dev->handle, data, length) : -1;
}

#if defined(HID_API_VERSION) && HID_API_VERSION >= HID_API_MAKE_VERSION(0, 15, 0)
// Takes the same way as hid_write, so the adapter sees no difference between the two calls.
int HID_API_EXPORT hid_send_output_report(hid_device* dev, const unsigned char* data, size_t length) {
    return hid_write(dev, data, length);
}
#endif

int HID_API_EXPORT hid_read(hid_device* dev, unsigned char* data, size_t length) {
    return dev != nullptr ? adapter().Read(dev->handle, data, length) : -1;
}

int HID_API_EXPORT hid_read_timeout(hid_device* dev, unsigned char* data, size_t length, int milliseconds) {
    return dev != nullptr ? adapter().ReadWaiting(dev->handle, data, length, milliseconds) : -1;
}

int HID_API_EXPORT hid_set_nonblocking(hid_device* dev, int nonblock) {
    return dev != nullptr ? adapter().SetNonBlocking(dev->handle, nonblock) : -1;
}

void HID_API_EXPORT hid_close(hid_device* dev) {
    if (dev == nullptr) return;
    // The handle is read from dev, so the adapter's side is closed before dev is deleted.
    adapter().Close(dev->handle);
    delete dev;
}

int HID_API_EXPORT hid_get_manufacturer_string(hid_device* dev, wchar_t* string, size_t maxlen) {
    return ReadText(dev, sim::VirtualAdapter::Text::Manufacturer, string, maxlen);
}

int HID_API_EXPORT hid_get_product_string(hid_device* dev, wchar_t* string, size_t maxlen) {
    return ReadText(dev, sim::VirtualAdapter::Text::Product, string, maxlen);
}

int HID_API_EXPORT hid_get_serial_number_string(hid_device* dev, wchar_t* string, size_t maxlen) {
    return ReadText(dev, sim::VirtualAdapter::Text::Serial, string, maxlen);
}

const wchar_t* HID_API_EXPORT hid_error(hid_device*) { return L"virtual adapter"; }

}  // extern "C"

namespace usb::outnode {

// A node needs no wrapper object: the number from OpenNode goes straight to the caller, who hands
// it back to SendOutputReport and Close.
int Open(const char* path) { return adapter().OpenNode(path != nullptr ? path : ""); }

int SendOutputReport(int node, const unsigned char* data, size_t length) {
    return adapter().SendOutputReport(node, data, length);
}

void Close(int node) { adapter().CloseNode(node); }

}  // namespace usb::outnode
