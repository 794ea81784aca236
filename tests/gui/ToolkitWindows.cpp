#include <windows.h>
// after windows.h, which it needs
#include <commctrl.h>
#include <wx/spinbutt.h>
#include <wx/window.h>

#include <cstdlib>

#include "Toolkit.h"

std::vector<std::string>& GtkWarnings() {
    static std::vector<std::string> none;
    return none;
}

void RecordToolkitWarnings() {}

void DispatchToolkitEvents() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// The native up-down control reports each click on an arrow to its parent as a scroll message; wx turns that into
// its spin events, as it does for a click.
void StepSpinButton(wxSpinButton* spin, int steps) {
    const auto control = static_cast<HWND>(spin->GetHandle());
    const UINT message = spin->HasFlag(wxSP_HORIZONTAL) ? WM_HSCROLL : WM_VSCROLL;
    for (int i = 0; i < std::abs(steps); ++i) {
        const int value = spin->GetValue() + (steps > 0 ? 1 : -1);
        if (value < spin->GetMin() || value > spin->GetMax()) break;
        SendMessageW(control, UDM_SETPOS32, 0, value);
        SendMessageW(GetParent(control), message, MAKEWPARAM(SB_THUMBPOSITION, value),
                     reinterpret_cast<LPARAM>(control));
    }
}

bool FocusIsWithin(wxWindow*, wxWindow* window) {
    const auto focus = GetFocus();
    const auto control = static_cast<HWND>(window->GetHandle());
    return focus != nullptr && (focus == control || IsChild(control, focus));
}
