#include <windows.h>
// after windows.h, which it needs
#include <commctrl.h>
#include <wx/spinbutt.h>
#include <wx/window.h>

#include <cstdlib>
#include <map>

#include "Toolkit.h"

namespace {

/// The control of each top-level window that was given the focus last, as GTK keeps a window's focus widget:
/// Windows keeps the focus of the active window alone (a window that another window deactivated has none, and gets
/// it back on activation).
std::map<HWND, HWND> last_focused;

LRESULT CALLBACK NoteFocus(int code, WPARAM wparam, LPARAM lparam) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lparam);
    if (code == HC_ACTION && message->message == WM_SETFOCUS) {
        last_focused[GetAncestor(message->hwnd, GA_ROOT)] = message->hwnd;
    }
    if (code == HC_ACTION && message->message == WM_NCDESTROY) last_focused.erase(message->hwnd);
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace

std::vector<std::string>& GtkWarnings() {
    static std::vector<std::string> none;
    return none;
}

void WatchToolkit() { SetWindowsHookExW(WH_CALLWNDPROC, NoteFocus, nullptr, GetCurrentThreadId()); }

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

bool FocusIsWithin(wxWindow* top, wxWindow* window) {
    const auto top_window = static_cast<HWND>(top->GetHandle());
    HWND focus = GetFocus();
    if (focus == nullptr || !IsChild(top_window, focus)) {
        const auto kept = last_focused.find(top_window);  // TOP is not active: where its focus goes back to
        focus = kept != last_focused.end() ? kept->second : nullptr;
    }
    const auto control = static_cast<HWND>(window->GetHandle());
    return focus != nullptr && (focus == control || IsChild(control, focus));
}
