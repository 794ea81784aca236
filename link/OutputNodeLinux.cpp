#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "link/OutputNode.h"

#ifndef HIDIOCSOUTPUT
// Linux 5.11 and later; an older kernel refuses the request, and the report goes out with hid_write instead.
#define HIDIOCSOUTPUT(len) _IOC(_IOC_WRITE | _IOC_READ, 'H', 0x0B, len)
#endif

namespace usb::outnode {

int Open(const char* path) { return path != nullptr ? ::open(path, O_RDWR | O_CLOEXEC) : -1; }

int SendOutputReport(int node, const unsigned char* data, size_t length) {
    return ::ioctl(node, HIDIOCSOUTPUT(length), data);
}

void Close(int node) { ::close(node); }

}  // namespace usb::outnode
