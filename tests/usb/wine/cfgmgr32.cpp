// Wine-only test scaffolding, never shipped: a cfgmgr32.dll put beside the Windows test programs inside the
// real-USB virtual machine only, loaded with WINEDLLOVERRIDES=cfgmgr32=n,b.
//
// hidapi's Windows backend resolves six cfgmgr32 functions when it starts and lists HID devices through them. Wine
// 8's cfgmgr32 does not export CM_Get_Device_Interface_PropertyW (so hid_init fails), fails the interface list's size
// and CM_Locate_DevNodeW, has only a stub for the list itself, and answers CM_Get_DevNode_PropertyW only for what is
// stored under the device's key (not its hardware ids). This stand-in answers those lookups from Wine's working
// SetupDi calls. It takes no part in opening, reading or writing a device: hidapi's device path runs as it would on
// Windows. CM_Get_Parent is Wine's own (it has no parent links; hidapi then leaves the bus type unknown).
//
// TAVRIN_WINE_LIST_BACKWARDS=1 lists the HID interfaces in the reverse of Wine's order, so that a test can put the
// adapter's interface 0 second.
#define _CFGMGR32_  // this is cfgmgr32: its functions are defined here, not imported
#include <windows.h>
// after windows.h, which they need
#include <cfgmgr32.h>
#include <devpropdef.h>
#include <setupapi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

bool SameKey(const DEVPROPKEY* key, const GUID& fmtid, DEVPROPID pid) {
    return key != nullptr && key->pid == pid && std::memcmp(&key->fmtid, &fmtid, sizeof(GUID)) == 0;
}

constexpr GUID kInstanceIdSet = {0x78c34fc8, 0x104a, 0x4aca, {0x9e, 0xa4, 0x52, 0x4d, 0x52, 0x99, 0x6e, 0x57}};
constexpr DEVPROPID kInstanceId = 256;
constexpr GUID kDeviceIdsSet = {0xa45c254e, 0xdf1c, 0x4efd, {0x80, 0x20, 0x67, 0xd1, 0x46, 0xa8, 0x50, 0xe0}};
constexpr DEVPROPID kHardwareIds = 3;
constexpr DEVPROPID kCompatibleIds = 4;

struct Interface {
    std::wstring path;
    std::wstring instance_id;
};

/// The present interfaces of a class, with the instance id of the device of each, in Wine's order (or backwards).
std::vector<Interface> PresentInterfaces(const GUID* interface_class) {
    std::vector<Interface> found;
    const HDEVINFO set = SetupDiGetClassDevsW(interface_class, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) return found;
    SP_DEVICE_INTERFACE_DATA entry{};
    entry.cbSize = sizeof(entry);
    for (DWORD i = 0; SetupDiEnumDeviceInterfaces(set, nullptr, interface_class, i, &entry); ++i) {
        DWORD size = 0;
        SetupDiGetDeviceInterfaceDetailW(set, &entry, nullptr, 0, &size, nullptr);
        std::vector<unsigned char> buffer(size + sizeof(WCHAR));
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
        detail->cbSize = sizeof(*detail);
        SP_DEVINFO_DATA device{};
        device.cbSize = sizeof(device);
        if (!SetupDiGetDeviceInterfaceDetailW(set, &entry, detail, size, nullptr, &device)) continue;
        WCHAR id[MAX_DEVICE_ID_LEN];
        if (!SetupDiGetDeviceInstanceIdW(set, &device, id, MAX_DEVICE_ID_LEN, nullptr)) continue;
        found.push_back({detail->DevicePath, id});
    }
    SetupDiDestroyDeviceInfoList(set);
    const char* backwards = std::getenv("TAVRIN_WINE_LIST_BACKWARDS");
    if (backwards != nullptr && std::strcmp(backwards, "1") == 0) std::reverse(found.begin(), found.end());
    return found;
}

const GUID kHidInterfaceClass = {0x4d1e55b2, 0xf16f, 0x11cf, {0x88, 0xcb, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

/// Copies a value out as the CM_*_PropertyW calls do: the size needed always, the bytes when they fit.
CONFIGRET Answer(const void* value, ULONG size, DEVPROPTYPE type, DEVPROPTYPE* type_out, PBYTE buffer,
                 PULONG buffer_size) {
    if (type_out != nullptr) *type_out = type;
    const ULONG room = *buffer_size;
    *buffer_size = size;
    if (buffer == nullptr || room < size) return CR_BUFFER_SMALL;
    std::memcpy(buffer, value, size);
    return CR_SUCCESS;
}

/// The devices CM_Locate_DevNodeW handed out, kept open for the property calls that name them.
struct Located {
    HDEVINFO set = INVALID_HANDLE_VALUE;
    std::vector<SP_DEVINFO_DATA> devices;
} located;

}  // namespace

extern "C" {

CONFIGRET WINAPI CM_Get_Device_Interface_List_SizeW(PULONG length, LPGUID interface_class, DEVINSTID_W, ULONG) {
    if (length == nullptr) return CR_INVALID_POINTER;
    ULONG chars = 1;  // the list ends with an empty string
    for (const Interface& i : PresentInterfaces(interface_class)) chars += static_cast<ULONG>(i.path.size()) + 1;
    *length = chars;
    return CR_SUCCESS;
}

CONFIGRET WINAPI CM_Get_Device_Interface_ListW(LPGUID interface_class, DEVINSTID_W, PZZWSTR buffer, ULONG length,
                                               ULONG) {
    if (buffer == nullptr || length == 0) return CR_INVALID_POINTER;
    std::wstring list;
    for (const Interface& i : PresentInterfaces(interface_class)) list.append(i.path).push_back(L'\0');
    list.push_back(L'\0');
    if (list.size() > length) return CR_BUFFER_SMALL;
    std::wmemcpy(buffer, list.data(), list.size());
    return CR_SUCCESS;
}

CONFIGRET WINAPI CM_Get_Device_Interface_PropertyW(LPCWSTR path, const DEVPROPKEY* key, DEVPROPTYPE* type, PBYTE buffer,
                                                   PULONG size, ULONG) {
    if (path == nullptr || size == nullptr) return CR_INVALID_POINTER;
    if (!SameKey(key, kInstanceIdSet, kInstanceId)) return CR_NO_SUCH_VALUE;
    for (const Interface& i : PresentInterfaces(&kHidInterfaceClass)) {
        if (_wcsicmp(i.path.c_str(), path) != 0) continue;
        return Answer(i.instance_id.c_str(), static_cast<ULONG>((i.instance_id.size() + 1) * sizeof(WCHAR)),
                      DEVPROP_TYPE_STRING, type, buffer, size);
    }
    return CR_NO_SUCH_DEVICE_INTERFACE;
}

CONFIGRET WINAPI CM_Locate_DevNodeW(PDEVINST devnode, DEVINSTID_W instance_id, ULONG) {
    if (devnode == nullptr || instance_id == nullptr) return CR_INVALID_POINTER;
    if (located.set == INVALID_HANDLE_VALUE) located.set = SetupDiCreateDeviceInfoList(nullptr, nullptr);
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof(device);
    if (!SetupDiOpenDeviceInfoW(located.set, instance_id, nullptr, 0, &device)) return CR_NO_SUCH_DEVNODE;
    located.devices.push_back(device);
    *devnode = device.DevInst;
    return CR_SUCCESS;
}

CONFIGRET WINAPI CM_Get_DevNode_PropertyW(DEVINST devnode, const DEVPROPKEY* key, DEVPROPTYPE* type, PBYTE buffer,
                                          PULONG size, ULONG) {
    if (size == nullptr) return CR_INVALID_POINTER;
    DWORD property = 0;
    if (SameKey(key, kDeviceIdsSet, kHardwareIds)) {
        property = SPDRP_HARDWAREID;
    } else if (SameKey(key, kDeviceIdsSet, kCompatibleIds)) {
        property = SPDRP_COMPATIBLEIDS;
    } else {
        return CR_NO_SUCH_VALUE;
    }
    for (SP_DEVINFO_DATA& device : located.devices) {
        if (device.DevInst != devnode) continue;
        DWORD needed = 0;
        SetupDiGetDeviceRegistryPropertyW(located.set, &device, property, nullptr, nullptr, 0, &needed);
        if (needed == 0) return CR_NO_SUCH_VALUE;
        std::vector<BYTE> ids(needed);
        if (!SetupDiGetDeviceRegistryPropertyW(located.set, &device, property, nullptr, ids.data(), needed, nullptr))
            return CR_NO_SUCH_VALUE;
        return Answer(ids.data(), needed, DEVPROP_TYPE_STRING_LIST, type, buffer, size);
    }
    return CR_NO_SUCH_DEVNODE;
}

}  // extern "C"
