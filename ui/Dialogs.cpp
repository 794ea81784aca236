/*
 * Passes each message box or file dialog to an installed handler, and shows the real wx dialog
 * only when none is set. Both handlers live in function-local statics, which exist from their
 * first use; the setters replace them and the show functions look them up at each call.
 */
#include "ui/Dialogs.h"

#include <wx/filedlg.h>
#include <wx/msgdlg.h>

namespace ui {

namespace {
MessageBoxHandler& MessageHandler() {
    static MessageBoxHandler handler;
    return handler;
}
FileDialogHandler& FileHandler() {
    static FileDialogHandler handler;
    return handler;
}
}  // namespace

void SetMessageBoxHandler(MessageBoxHandler handler) { MessageHandler() = std::move(handler); }
void SetFileDialogHandler(FileDialogHandler handler) { FileHandler() = std::move(handler); }

int ShowMessageBox(const wxString& text, const wxString& caption, long icon) {
    const long style = wxOK | wxCENTRE | icon;
    if (MessageHandler()) return MessageHandler()(Message{text, caption, style});
    return wxMessageBox(text, caption, style, nullptr);
}

// With a handler, just wxYES counts as true; wxOK or wxCANCEL counts as No.
bool AskYesNo(const wxString& text, const wxString& caption) {
    const long style = wxYES_NO | wxCENTRE | wxICON_QUESTION;
    if (MessageHandler()) return MessageHandler()(Message{text, caption, style}) == wxYES;
    return wxMessageBox(text, caption, style, nullptr) == wxYES;
}

std::optional<wxString> ChooseFile(wxFileDialog& dialog) {
    if (FileHandler()) return FileHandler()(dialog);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return dialog.GetPath();
}

}  // namespace ui
