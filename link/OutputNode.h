// The adapter's own node, through which an output report goes as a HID Output report over the control pipe
// (SET_REPORT), the transfer the adapter's firmware takes. hidapi sends it that way from version 0.15 on
// (hid_send_output_report); with an older hidapi the program does the same itself: OutputNodeLinux.cpp on Linux (the
// hidraw node), OutputNodeWindows.cpp on Windows (HidD_SetOutputReport). Tests and the demo programs link the
// virtual adapter's stand-in.
#pragma once

#include <cstddef>

namespace usb::outnode {

/// Opens the node at the path the enumeration gave for the adapter; -1 when it cannot be opened.
int Open(const char* path);
/// Sends one output report (report ID first) as a HID Output report: the bytes sent, -1 when refused.
int SendOutputReport(int node, const unsigned char* data, size_t length);
void Close(int node);

}  // namespace usb::outnode
