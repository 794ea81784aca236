// The one way the program shows message boxes and file dialogs, so tests can see and answer them.
#pragma once

#include <wx/string.h>

#include <functional>
#include <optional>

class wxFileDialog;

namespace ui {

/// A message box as the user would see it.
struct Message {
    wxString text;
    wxString caption;
    long style;
};

/// Handles a message box instead of showing it; returns the button the "user" pressed.
using MessageBoxHandler = std::function<int(const Message&)>;
/// Handles a file dialog instead of showing it: the path the "user" chose, none for Cancel. It may pick one of the
/// dialog's file types (SetFilterIndex) as the user would; the caller reads it back with GetFilterIndex.
using FileDialogHandler = std::function<std::optional<wxString>(wxFileDialog&)>;

/// Installs a handler; an empty one restores the real boxes.
void SetMessageBoxHandler(MessageBoxHandler handler);
void SetFileDialogHandler(FileDialogHandler handler);

/// A message box with OK, centred, without a parent; icon adds an icon style such as wxICON_ERROR.
int ShowMessageBox(const wxString& text, const wxString& caption, long icon = 0);
/// A question with Yes and No, centred, without a parent: true for Yes.
bool AskYesNo(const wxString& text, const wxString& caption);
/// Shows a file dialog modally: the chosen path, none when the user cancelled.
std::optional<wxString> ChooseFile(wxFileDialog& dialog);

}  // namespace ui
