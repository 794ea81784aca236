// What each toolkit needs of the pages' controls: small controls drawn whole at their fixed sizes under GTK3's
// default theme, and a monitor that keeps every line under Windows.
#pragma once

class wxFont;
class wxTextCtrl;
class wxWindow;

namespace ui {

/// Trims the theme's padding and minimum sizes of this control (and of the parts it is made of), so that it fits
/// its fixed size: a 20x20 button shows its label or image, a 40x42 spin button both arrows, a 16 px slider its
/// trough and thumb. Without it GTK warns about negative content sizes and draws such controls only in part.
void MakeCompact(wxWindow* window);

/// A vertical spin button: its up arrow above its down arrow, each half of the control's height, its number field
/// (which wx never shows) collapsed.
void MakeVerticalSpin(wxWindow* spin);

/// A spin control with its number and both buttons within a small fixed size (44x22): slimmer buttons with
/// smaller signs, and an entry that asks for one digit's width.
void MakeNarrowSpinCtrl(wxWindow* spin);

/// A choice that measures only the item it shows. GTK otherwise measures every item of the list each time the
/// window is sized, to be as wide as the widest: with the keyboard's 232 key names that was most of what showing
/// the window cost. The choice keeps its fixed size either way. Call it before the items are added.
void MeasureShownItemOnly(wxWindow* choice);

/// The font of every control of a top-level window that has none of its own. GTK passes a window's font on to
/// what it holds by itself; wx would also give each control a style of its own for it, several milliseconds of the
/// window's start. Controls that wx draws itself (the status bar) still need the font set on them.
void SetWindowFont(wxWindow* window, const wxFont& font);

/// Narrows the theme's tab padding of a notebook so that all its tabs fit its fixed width.
void FitTabs(wxWindow* notebook);

/// A multi-line text control that holds any amount of text. A Windows edit control holds 30 000 characters unless
/// told otherwise, and past that the monitor's oldest lines went missing; GTK's has no limit to lift.
void LiftTextLimit(wxTextCtrl* text);

}  // namespace ui
