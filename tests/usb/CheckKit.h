// What the checks of the real windows inside the virtual machine share: a line per check, the toolkit's events
// handled, ticking until something holds, the unplug through the gadget's UDC file, and the screenshot.
#pragma once

#include <functional>
#include <string>

class wxWindow;

namespace usbcheck {

/// Starts wx as the programs do: the adapter read in the background, image handlers, idle events only where asked.
/// False when wx cannot start.
bool StartWx(char** argv);
/// Closes the adapter and ends wx; the number of failed checks, the program's exit status.
int Finish();

/// Prints "ok  " or "FAIL", the subject and what was checked; each failure is counted.
void Check(const std::string& subject, const std::string& what, bool passed);

/// Handles what wx and the toolkit have queued, without waiting for more.
void Pump();
/// Calls tick, then handles the events, every millisecond until the condition holds or the time is up.
bool TickUntil(const std::function<void()>& tick, const std::function<bool()>& condition, int millis);

/// Writes a line into a file as it is (a configfs file refuses truncation): the gadget's UDC file, to unplug it
/// (empty text) and plug it in again (the UDC's name).
bool Write(const std::string& path, const std::string& text);

/// Saves the window as it is drawn. Under Wine the script that runs the check takes it from the X server when asked
/// (the file PATH.wanted appears, holding the window's place as WxH+X+Y), and the check waits for the file.
void Screenshot(const std::string& subject, wxWindow* window, const std::string& path);

}  // namespace usbcheck
