// What the GUI tests ask of the toolkit below wx: GTK on Linux (ToolkitLinux.cpp), Windows' own controls under Wine
// (ToolkitWindows.cpp).
#pragma once

#include <string>
#include <vector>

class wxSpinButton;
class wxWindow;

/// From now on the toolkit is watched: GTK's warnings (its g_log messages) are kept; on Windows, which control of the
/// thread's windows was given the focus last (FocusIsWithin needs it).
void WatchToolkit();

/// GTK messages of level warning or worse logged since the tests started (the look tests read them).
std::vector<std::string>& GtkWarnings();

/// Handles what the toolkit has queued (drawing, sizing, focus), without waiting for more.
void DispatchToolkitEvents();

/// Steps a spin button's up (positive) or down arrow, as clicks on it do.
void StepSpinButton(wxSpinButton* spin, int steps);

/// Whether the keyboard focus within the top-level window TOP is on WINDOW or a part of it, whether or not TOP is the
/// active window: tests running beside this one on the same display take the activation from it at any time.
bool FocusIsWithin(wxWindow* top, wxWindow* window);
