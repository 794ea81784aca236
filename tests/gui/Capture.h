// The pixels of a window as the X server shows them, for screenshots and colour checks.
#pragma once

#include <wx/image.h>

class wxWindow;

/// The window's pixels as the X server shows them.
wxImage CaptureWindow(wxWindow* window);
