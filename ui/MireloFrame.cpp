// Construction of the main window and everything on it outside the notebook pages.
#include "ui/MireloFrame.h"

#include <wx/artprov.h>
#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/font.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include "Version.h"
#include "ui/CompactStyle.h"
#include "ui/Dialogs.h"
#include "ui/Images.h"

namespace {

// Builds the window in a fixed order, connects its events and routes text to the monitor, the
// status bar and message boxes. The constructor sets the font first, then creates the controls and
// images, and calls the Bind methods last, so handlers bound there miss changes made during
// construction. While a tick runs, monitor_batch_ points at a string that collects monitor text;
// AppendToMonitor, FlushMonitor, ClearMonitor and ShowMessage have to agree on it so that lines
// are neither lost nor shown out of order.
const wxColour kMonitorText(255, 255, 0);
const wxColour kFrameBackground(64, 0, 64);

wxFont HeaderFont() { return wxFont(10, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Arial"); }

}  // namespace

MireloFrame::MireloFrame(wxWindow* parent, wxWindowID id) {
    // TAVRIN_VERSION is joined to the title by the compiler, so it must be a string literal; the
    // whole title, version included, is the key for the translation lookup.
    Create(parent, id, wxGetTranslation("Tavrin - Configuration Tool - V " TAVRIN_VERSION), wxDefaultPosition,
           wxDefaultSize, wxDEFAULT_FRAME_STYLE | wxCLIP_CHILDREN, "id");
    SetClientSize(wxSize(887, 520));
    SetBackgroundColour(kFrameBackground);
    // The fixed layout was drawn for a narrow dialog font; the theme's wider default would clip labels such as
    // "Send Message". Every control without a font of its own shows this one.
    ui::SetWindowFont(this, wxFont(9, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Arial"));
    SetIcon(wxArtProvider::GetIcon(wxART_EDIT, wxART_FRAME_ICON));

    BuildPages();
    BuildFrameControls();
    BuildMenuAndStatusBar();
    SetClientSize(wxSize(887, 520));  // again: GTK takes the menu and status bar out of the client area

    Timer1.SetOwner(this, ID_TIMER1);
    // Asks for a tick every millisecond. Ticks arrive through the event loop, so none can run
    // until control gets back there, and by then OnTimer1Trigger is bound.
    Timer1.Start(1, wxTIMER_CONTINUOUS);

    BuildImages();
    Centre(wxBOTH);

    BindFrameEvents();
    BindMainPage();
    BindModuleControls();
    BindEncoderPage();
    BindSwitchPage();
    BindAnalogPage();
    BindKeyboardPage();
    BindDigitalPage();
    BindDisplayPage();
}

MireloFrame::~MireloFrame() {
    // Stopped first so that no tick can reach the frame while its parts are being torn down.
    Timer1.Stop();
    for (wxFileDialog* dialog : {FileDialogOpen, FileDialogSave}) {
        if (dialog != nullptr) dialog->Destroy();
    }
    // The bitmaps are plain objects made by BuildImages and owned by the frame; the controls are
    // not deleted here because wxWidgets destroys child windows with their parent.
    for (wxBitmap* bitmap : {SquareGreenImg, SquareImg, UpImg, DownImg, UpBluImg, DownBluImg}) delete bitmap;
}

// GTK's file choosers took a third of the window's construction: each dialog is made when first asked for, and
// kept, so it opens again in the folder it was left in.
wxFileDialog& MireloFrame::KeyFileDialog(wxFileDialog*& dialog, long style) {
    // dialog is a reference to the member itself, so the new dialog is remembered there. The style
    // counts only on the first call; later ones return the existing dialog unchanged.
    if (dialog == nullptr) {
        dialog = new wxFileDialog(this, _("Select file"), wxEmptyString, "Tavrin_kbd", "*.json", style);
    }
    return *dialog;
}

void MireloFrame::BuildPages() {
    TextCtrl1 = new wxTextCtrl(this, ID_TEXTCTRL1, wxEmptyString, wxPoint(24, 48), wxSize(336, 376), wxTE_MULTILINE);
    TextCtrl1->SetForegroundColour(kMonitorText);
    TextCtrl1->SetBackgroundColour(*wxBLACK);
    TextCtrl1->SetFont(wxFont(10, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Courier New"));
    ui::LiftTextLimit(TextCtrl1);
    TextCtrl1->SetToolTip(_("CAN message monitor"));

    Notebook1 = new wxNotebook(this, ID_NOTEBOOK1, wxPoint(384, 24), wxSize(480, 432), 0);
    ui::FitTabs(Notebook1);
    // panel refers to the frame's own member and can therefore be assigned through the const
    // table, and build names the method that fills the page; a new page needs one table row with
    // both.
    struct Page {
        wxPanel*& panel;
        long id;
        const char* title;
        wxPoint position;
        wxSize size;
        long style;
        void (MireloFrame::*build)(wxPanel*);
    };
    const Page pages[] = {
        {Panel1, ID_PANEL1, wxTRANSLATE("Main"), wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
         &MireloFrame::BuildMainPage},
        {Panel2, ID_PANEL2, wxTRANSLATE("Encoder"), wxDefaultPosition, wxDefaultSize, 0,
         &MireloFrame::BuildEncoderPage},
        {Panel3, ID_PANEL3, wxTRANSLATE("Switch"), wxPoint(4, 8), wxSize(440, 395), wxTAB_TRAVERSAL,
         &MireloFrame::BuildSwitchPage},
        {Panel4, ID_PANEL4, wxTRANSLATE("Analog"), wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
         &MireloFrame::BuildAnalogPage},
        {Panel5, ID_PANEL5, wxTRANSLATE("Keyboard"), wxDefaultPosition, wxSize(472, 415), wxTAB_TRAVERSAL,
         &MireloFrame::BuildKeyboardPage},
        {Panel6, ID_PANEL6, wxTRANSLATE("Digital"), wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
         &MireloFrame::BuildDigitalPage},
        {Panel7, ID_PANEL7, wxTRANSLATE("Display"), wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
         &MireloFrame::BuildDisplayPage},
    };
    // The pages go into the notebook empty: moving a filled page there restyles every control on it again.
    for (const Page& page : pages) {
        page.panel = new wxPanel(Notebook1, page.id, page.position, page.size, page.style);
        Notebook1->AddPage(page.panel, wxGetTranslation(page.title), false);
    }
    for (const Page& page : pages) (this->*page.build)(page.panel);
}

void MireloFrame::BuildFrameControls() {
    struct Header {
        wxStaticText** control;
        long id;
        const char* label;
        int x;
    };
    const Header headers[] = {
        {&StaticText1, ID_STATICTEXT1, "CAN-ID", 24},
        {&StaticText2, ID_STATICTEXT2, "HEADER", 88},
        {&StaticText3, ID_STATICTEXT3, "DATA", 200},
        {&StaticText4, ID_STATICTEXT4, "DIFF", 280},
    };
    // SetInitialSize comes last because the size from creation was measured with the inherited
    // font, before HeaderFont was set.
    for (const Header& h : headers) {
        *h.control = new wxStaticText(this, h.id, wxGetTranslation(h.label), wxPoint(h.x, 24), wxDefaultSize, 0);
        (*h.control)->SetForegroundColour(kMonitorText);
        (*h.control)->SetFont(HeaderFont());
        (*h.control)->SetInitialSize();
    }

    Button28 = new wxButton(this, ID_BUTTON28, _("X"), wxPoint(340, 20), wxSize(20, 20), 0);
    Button28->SetToolTip(_("Clear CAN message monitor"));
    ui::MakeCompact(Button28);

    TextCtrl32 = new wxTextCtrl(this, ID_TEXTCTRL32, wxEmptyString, wxPoint(24, 432), wxSize(336, 23), 0);
    TextCtrl32->SetFont(wxFont(11, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Courier New"));
    TextCtrl32->SetToolTip(_("CAN message actually sent"));
    ui::MakeCompact(TextCtrl32);
}

void MireloFrame::BuildMenuAndStatusBar() {
    auto* menuBar = new wxMenuBar();
    auto* fileMenu = new wxMenu();
    // The part after the tab is the keyboard shortcut. Menus, items and menu bar pass to
    // wxWidgets, which deletes them with the frame.
    fileMenu->Append(new wxMenuItem(fileMenu, idMenuQuit, _("Quit\tAlt-F4"), _("Quit the application"), wxITEM_NORMAL));
    menuBar->Append(fileMenu, _("&File"));
    auto* helpMenu = new wxMenu();
    helpMenu->Append(
        new wxMenuItem(helpMenu, idMenuAbout, _("About\tF1"), _("Show info about this application"), wxITEM_NORMAL));
    menuBar->Append(helpMenu, _("Help"));
    SetMenuBar(menuBar);

    StatusBar1 = new wxStatusBar(this, ID_STATUSBAR1, 0, "ID_STATUSBAR1");
    StatusBar1->SetFont(GetFont());  // drawn by wx itself, in its own font: the inherited style does not reach it
    // A negative width is a share of the free space: with a single field, -1 gives it the whole
    // bar.
    const int widths[] = {-1};
    const int styles[] = {wxSB_NORMAL};
    StatusBar1->SetFieldsCount(1, widths);
    StatusBar1->SetStatusStyles(1, styles);
    SetStatusBar(StatusBar1);
}

void MireloFrame::BuildImages() {
    SquareGreenImg = new wxBitmap(SquareGreenImg_XPM);
    SquareImg = new wxBitmap(SquareImg_XPM);
    UpImg = new wxBitmap(UpImg_XPM);
    DownImg = new wxBitmap(DownImg_XPM);
    UpBluImg = new wxBitmap(UpBluImg_XPM);
    DownBluImg = new wxBitmap(DownBluImg_XPM);
}

void MireloFrame::BindFrameEvents() {
    Bind(wxEVT_BUTTON, &MireloFrame::OnClearDisplayClick, this, ID_BUTTON28);
    Bind(wxEVT_TEXT, &MireloFrame::OnTxStringText, this, ID_TEXTCTRL32);
    Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &MireloFrame::OnNotebook1PageChanged, this, ID_NOTEBOOK1);
    Bind(wxEVT_MENU, &MireloFrame::OnQuit, this, idMenuQuit);
    Bind(wxEVT_MENU, &MireloFrame::OnAbout, this, idMenuAbout);
    Bind(wxEVT_TIMER, &MireloFrame::OnTimer1Trigger, this, ID_TIMER1);
}

// false lets a close handler veto the closing; true would force it.
void MireloFrame::OnQuit(wxCommandEvent&) { Close(false); }

void MireloFrame::OfferCockpit(std::function<void()> open) {
    // Relies on File being the first menu and on BuildMenuAndStatusBar having run. Cockpit goes to
    // position 0 and the separator to 1, which moves Quit to 2.
    wxMenu* file = GetMenuBar()->GetMenu(0);
    file->Insert(0, idMenuCockpit, _("&Cockpit...\tCtrl+K"),
                 _("Every module of the cockpit, in the bus monitor beside this window"));
    file->InsertSeparator(1);
    // The handler keeps its own copy of open for as long as the binding lasts. open must hold a
    // callable: calling an empty std::function throws std::bad_function_call.
    Bind(
        wxEVT_MENU, [open = std::move(open)](wxCommandEvent&) { open(); }, idMenuCockpit);
}

void MireloFrame::OnAbout(wxCommandEvent&) { ShowMessage("Mirelo by Korvane", "Welcome to..."); }

void MireloFrame::OnClearDisplayClick(wxCommandEvent&) { ClearMonitor(); }

void MireloFrame::OnTxStringText(wxCommandEvent&) {}

void MireloFrame::SetStatus(const wxString& text) { StatusBar1->SetStatusText(text, 0); }

// During a tick the text is only collected, and it reaches the control when the batch is flushed;
// outside a tick it shows at once.
void MireloFrame::AppendToMonitor(const wxString& text) {
    if (monitor_batch_ != nullptr) {
        *monitor_batch_ += text;
    } else {
        TextCtrl1->AppendText(text);
    }
}

void MireloFrame::FlushMonitor() {
    // Does nothing outside a tick or when nothing has been collected, so callers need not check
    // first.
    if (monitor_batch_ == nullptr || monitor_batch_->empty()) return;
    TextCtrl1->AppendText(*monitor_batch_);
    // Emptied but still in place, so later lines of the same tick are collected again and the
    // shown ones are not repeated.
    monitor_batch_->clear();
}

void MireloFrame::ClearMonitor() {
    // Drops the lines collected but not yet shown as well; otherwise they would appear in the
    // cleared monitor at the next flush.
    if (monitor_batch_ != nullptr) monitor_batch_->clear();
    TextCtrl1->Clear();
}

void MireloFrame::ShowMessage(const wxString& text, const wxString& caption, long icon) {
    // Ticks run nested inside the box: what this tick has shown so far must already be in the monitor.
    FlushMonitor();
    ui::ShowMessageBox(text, caption, icon);
}
