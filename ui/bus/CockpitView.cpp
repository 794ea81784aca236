/*
 * Shows the modules of the bus against the records of a cockpit file as a sorted and filtered
 * list, and runs the work that reads, writes or identifies them. Frames come in through Take,
 * which hands them to the running work and then to the rows; Step sends what is due, ends finished
 * work and redraws. Button handlers turn back while work_ is set, otherwise they pass new work to
 * Start, and CarryOn closes it through End. A list row is a place in shown_, which CockpitRow
 * turns into an index of cockpit_.rows(), so Arrange must rebuild shown_ whenever the cockpit's
 * rows change.
 */
#include "ui/bus/CockpitView.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "bus/NumberText.h"
#include "modules/ModuleState.h"
#include "modules/NodeServices.h"
#include "ui/Dialogs.h"
#include "ui/bus/Views.h"

namespace {

using cockpit::State;

// The order matters twice. Counts tallies by the numeric value of a State and names the tally by
// its place here, so the order must be that of the enum's values from 0. The state filter lists
// the same order after "All states", so its choice n stands for kStates[n - 1].
constexpr std::array<State, 6> kStates = {State::Conflict, State::Missing,   State::Differs,
                                          State::Unread,   State::NotInFile, State::Same};

/// The text colour of a state's row: each colour dark enough to read on the list's white.
wxColour TextColour(cockpit::Colour colour) {
    switch (colour) {
        case cockpit::Colour::Red: return {190, 0, 0};
        case cockpit::Colour::Orange: return {200, 95, 0};
        case cockpit::Colour::Yellow: return {145, 115, 0};
        case cockpit::Colour::Grey: return {105, 105, 105};
        case cockpit::Colour::Blue: return {0, 70, 200};
        case cockpit::Colour::Green: return {0, 125, 0};
    }
    // Reached when the value is none of the enumerators above; there is no default case, so a
    // compiler can warn about a colour added later.
    return *wxBLACK;
}

/// The background of a row lit by a frame of its module.
const wxColour kLitBackground(255, 240, 150);

// The text must be valid UTF-8: wxString::FromUTF8 gives an empty string for anything else.
wxString Utf8(const std::string& text) { return wxString::FromUTF8(text); }

constexpr const char* kFileTypes = "Cockpit files (*.json)|*.json|All files|*";

// Parameters are indexed by their own number, so the loop starts at 1 and element 0 is not read.
// One without a value is skipped, and the comma depends on the text so far, so a row whose
// parameter 1 is unknown does not begin with ", ".
wxString Parameters(const cockpit::Row& row) {
    wxString text;
    for (int p = 1; p <= modules::kParameterCount; ++p) {
        if (!row.parameters[p]) continue;
        text += wxString::Format("%s%s %u", text.empty() ? "" : ", ", modules::kParameterWords[p], *row.parameters[p]);
    }
    return text;
}

/// "24 keys", and the keys whose assignment differs from the file's: "24 keys, 5 and 7 differ".
wxString Keys(const cockpit::Row& row) {
    if (row.module.type != modules::kKeyboard) return "";
    if (row.keys.empty()) return "not known";
    std::vector<int> differing;
    for (const cockpit::Difference& d : row.differences) {
        // A key counts as differing only when a value was read from the module; a difference
        // without one is left out.
        if (d.kind == cockpit::Difference::Kind::kKey && d.read) differing.push_back(d.number);
    }
    wxString text = wxString::Format("%zu keys", row.keys.size());
    if (differing.empty()) return text;
    wxString which;
    for (size_t i = 0; i < differing.size(); ++i) {
        // The separator goes before each number but the first: " and " before the last, a comma
        // before the others. Keys 3, 5 and 7 give "3, 5 and 7 differ"; key 5 alone gives "5
        // differs".
        which += wxString::Format("%s%d", i == 0 ? "" : i + 1 == differing.size() ? " and " : ", ", differing[i]);
    }
    return text + ", " + which + (differing.size() == 1 ? " differs" : " differ");
}

}  // namespace

CockpitView::CockpitView(wxWindow* parent, Send send, Now now)
    : wxPanel(parent), send_(std::move(send)), now_(std::move(now)) {
    read_ = new wxButton(this, wxID_ANY, "Read everything");
    read_->SetToolTip("Find every module on the bus and read its parameters and keys");
    stop_ = new wxButton(this, wxID_ANY, "Stop");
    stop_->Disable();
    apply_ = new wxButton(this, wxID_ANY, "Apply the file...");
    apply_->SetToolTip("Write the file's settings into every module read that differs from it, after a preview");
    identify_ = new wxButton(this, wxID_ANY, "Identify...");
    identify_->SetToolTip("Show which module the selected row is");
    identify_->Disable();
    configure_ = new wxButton(this, wxID_ANY, "Configure");
    configure_->SetToolTip("Open the selected module in the configuration window's page of its type");
    configure_->Disable();
    replacement_ = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(200, -1));
    replacement_->SetToolTip("For the selected missing module: the new module of its type to take its place");
    replace_ = new wxButton(this, wxID_ANY, "Replace...");
    replace_->SetToolTip("Give the new module the missing one's node-ID, CAN-ID, settings and label");
    replacement_->Disable();
    replace_->Disable();
    gauge_ = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxSize(160, -1));

    type_filter_ = new wxChoice(this, wxID_ANY);
    type_filter_->Append("All types");
    for (int t = modules::kFirstType; t <= modules::kLastType; ++t) type_filter_->Append(Utf8(modules::CommandName(t)));
    type_filter_->SetSelection(0);
    state_filter_ = new wxChoice(this, wxID_ANY);
    state_filter_->Append("All states");
    for (State s : kStates) state_filter_->Append(cockpit::StateWord(s));
    state_filter_->SetSelection(0);
    label_filter_ = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(160, -1));
    label_filter_->SetHint("label holds");
    open_ = new wxButton(this, wxID_ANY, "Open...");
    open_->SetToolTip("Open a cockpit file, or a module backup, to compare the bus with");
    save_ = new wxButton(this, wxID_ANY, "Save");
    save_->SetToolTip("Write the labels and every module read wholly into the cockpit file");
    save_as_ = new wxButton(this, wxID_ANY, "Save as...");
    file_ = new wxStaticText(this, wxID_ANY, "No cockpit file");
    label_box_ = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(220, -1), wxTE_PROCESS_ENTER);
    label_box_->SetHint("label of the selected row");
    label_box_->SetToolTip("Type the selected module's label and press Enter");
    label_box_->Disable();

    // The list is virtual: it keeps no texts and asks Cell for them by row and column. The order
    // of these columns must therefore match the column constants that Cell and SortBy switch on.
    list_ = new VirtualList(this,
                            {{"State", 80},
                             {"Label", 150},
                             {"Type", 70},
                             {"Node", 45},
                             {"CAN-ID", 60},
                             {"Heard", 80},
                             {"What differs", 200},
                             {"Parameters", 200},
                             {"Keys", 70},
                             {"Last seen", 80}},
                            [this](long row, long column) { return Cell(row, column); });
    list_->SetName("Cockpit");
    list_->SetSingleStyle(wxLC_SINGLE_SEL);  // the label box, replace and identify act on one row
    list_->SetLook([this](long row) -> const wxItemAttr* {
        // The list gets a pointer, so the attribute has to outlive the call. The one static object
        // is overwritten by the next call, so a caller must use it before asking for another row.
        static wxItemAttr look;
        if (row < 0 || row >= rows()) return nullptr;
        const cockpit::Row& r = cockpit_.rows()[CockpitRow(row)];
        // The state sets the text colour, and a recent frame sets the background alone;
        // wxNullColour leaves the list's own background. Lit is asked with the current clock at
        // each drawing, so a row goes dark when it is redrawn, without any event.
        look = wxItemAttr(TextColour(cockpit::ColourOf(r.state)),
                          cockpit::Lit(r, now_()) ? kLitBackground : wxNullColour, wxNullFont);
        return &look;
    });
    counts_ = new wxStaticText(this, wxID_ANY, "");
    note_ = new wxStaticText(this, wxID_ANY, "");

    // Three rows: the file and what the list shows; the selected row's module; the work on every module.
    auto* file = new wxBoxSizer(wxHORIZONTAL);
    file->Add(open_, 0, wxRIGHT, 4);
    file->Add(save_, 0, wxRIGHT, 4);
    file->Add(save_as_, 0, wxRIGHT, 8);
    file->Add(file_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 16);
    file->Add(new wxStaticText(this, wxID_ANY, "Show"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    file->Add(type_filter_, 0, wxRIGHT, 4);
    file->Add(state_filter_, 0, wxRIGHT, 4);
    file->Add(label_filter_, 0);
    auto* module = new wxBoxSizer(wxHORIZONTAL);
    module->Add(new wxStaticText(this, wxID_ANY, "Label"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    module->Add(label_box_, 0, wxRIGHT, 8);
    module->Add(identify_, 0, wxRIGHT, 4);
    module->Add(configure_, 0, wxRIGHT, 16);
    module->Add(replacement_, 0, wxRIGHT, 4);
    module->Add(replace_, 0);
    auto* work = new wxBoxSizer(wxHORIZONTAL);
    work->Add(read_, 0, wxRIGHT, 4);
    work->Add(apply_, 0, wxRIGHT, 4);
    work->Add(stop_, 0, wxRIGHT, 8);
    work->Add(gauge_, 0, wxALIGN_CENTER_VERTICAL);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(file, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 4);
    sizer->Add(module, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 4);
    sizer->Add(work, 0, wxEXPAND | wxALL, 4);
    sizer->Add(list_, 1, wxEXPAND);
    sizer->Add(counts_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 4);
    sizer->Add(note_, 0, wxEXPAND | wxALL, 4);
    SetSizer(sizer);

    read_->Bind(wxEVT_BUTTON, &CockpitView::OnRead, this);
    stop_->Bind(wxEVT_BUTTON, &CockpitView::OnStop, this);
    apply_->Bind(wxEVT_BUTTON, &CockpitView::OnApply, this);
    replace_->Bind(wxEVT_BUTTON, &CockpitView::OnReplace, this);
    identify_->Bind(wxEVT_BUTTON, &CockpitView::OnIdentify, this);
    configure_->Bind(wxEVT_BUTTON, &CockpitView::OnConfigure, this);
    type_filter_->Bind(wxEVT_CHOICE, &CockpitView::OnFilter, this);
    state_filter_->Bind(wxEVT_CHOICE, &CockpitView::OnFilter, this);
    label_filter_->Bind(wxEVT_TEXT, &CockpitView::OnFilter, this);
    list_->Bind(wxEVT_LIST_COL_CLICK, &CockpitView::OnColumnClick, this);
    list_->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { OnSelected(); });
    list_->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { OnSelected(); });
    list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) {  // a double-click edits the label
        label_box_->SetFocus();
        label_box_->SelectAll();
    });
    label_box_->Bind(wxEVT_TEXT_ENTER, &CockpitView::OnLabelEntered, this);
    open_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        wxFileDialog dialog(this, "Open a cockpit file", "", "", kFileTypes, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        if (const auto chosen = ui::ChooseFile(dialog)) OpenFile(*chosen);
    });
    save_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Save(); });
    save_as_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SaveAs(); });
    // Fills the list and the counts for the first time and records the revision shown, against
    // which Step compares later ones.
    Arrange();
}

// The running work sees the frame before the rows do; with no work under way the reading goes to
// the rows alone.
void CockpitView::Take(const modules::BusReading& r) {
    if (work_) work_->Offer(r.frame.frame);
    cockpit_.HeardAsRead(r, now_());
}

void CockpitView::Step() {
    CarryOn();
    // Rows are sorted and filtered anew only when they changed; otherwise only last seen and lit follow the clock.
    if (cockpit_.revision() != arranged_) {
        Arrange();
    } else {
        ShowRowsInSight();
    }
}

void CockpitView::CarryOn() {
    if (work_) {
        const auto sent =
            cockpit::SendDue(*work_, now_(), [this](const bus::Frame& f) { return reachable_ && send_(f); });
        // What the work took may have made other rows (a scan's): the list shows them before anything reads it.
        if (cockpit_.layout() != arranged_layout_) Arrange();
        // A refused frame ends the work at once, without waiting for answers under way. applying_
        // points into the object work_ owns, so both are cleared together, and before End, which
        // enables buttons according to work_.
        if (!sent) {
            work_.reset();
            applying_ = nullptr;
            doing_ = Doing::Nothing;
            SetNote("The bus took no frame: stopped; Bus > Connect opens it again");
            End();
        }
    }
    // Tested again because the block above may have dropped the work.
    if (work_) {
        const cockpit::Progress p = work_->progress();
        // The range is kept at 1 or more, since work may not know its total yet: 0 of 0 shows as 0
        // of 1, an empty bar. Done is capped at the total so that the value stays within the
        // range. The setters run only on a change, as this is called at every step.
        const int range = static_cast<int>(std::max<size_t>(p.total, 1));
        const int value = static_cast<int>(std::min(p.done, p.total));
        if (gauge_->GetRange() != range) gauge_->SetRange(range);
        if (gauge_->GetValue() != value) gauge_->SetValue(value);
        if (work_->Done()) {
            const bool stopped = stopping_;
            if (doing_ == Doing::Reading) {
                work_.reset();
                SetNote(stopped ? "Read everything: stopped" : "Read everything: done");
            } else if (doing_ == Doing::Applying) {
                // EndApply drops the work itself, because it must first take the results out of
                // it.
                EndApply();
            } else {
                work_.reset();
                SetNote(stopped ? "Identify: stopped" : "Identify: done");
            }
            doing_ = Doing::Nothing;
            End();
        }
    }
}

// Work under way is not stopped here: the next frame it tries to send is refused, and CarryOn then
// ends it. The reason is kept for the notes of buttons pressed meanwhile.
void CockpitView::SetBusReachable(bool reachable, const wxString& why) {
    reachable_ = reachable;
    unreachable_why_ = why;
}

void CockpitView::Start(std::unique_ptr<cockpit::Work> work, Doing doing, const wxString& note) {
    work_ = std::move(work);
    doing_ = doing;
    stopping_ = false;
    read_->Disable();
    apply_->Disable();
    replace_->Disable();
    stop_->Enable();
    gauge_->SetValue(0);
    SetNote(note);
    // The first request goes out now instead of at the next tick. That step may already end the
    // work, when the bus takes no frame, so started_ is called only if work is still there.
    Step();
    if (work_ && started_) started_();
}

// Expects work_ to be cleared already: OnSelected enables Replace and Identify only when there is
// no work.
void CockpitView::End() {
    read_->Enable();
    apply_->Enable();
    OnSelected();
    stop_->Disable();
    // A bar of 1 out of 1 is full, however the work ended. The range is set first so that the
    // value fits it.
    gauge_->SetRange(1);
    gauge_->SetValue(1);
}

void CockpitView::OnRead(wxCommandEvent&) {
    if (work_) return;
    if (!reachable_) {
        SetNote("Read everything needs the bus: " + unreachable_why_);
        return;
    }
    Start(std::make_unique<cockpit::ReadEverything>(cockpit_), Doing::Reading,
          "Reading everything: the rows fill in as each module's reading ends");
}

void CockpitView::OnStop(wxCommandEvent&) { StopWork(); }

// Work is asked to stop, not dropped: CarryOn goes on stepping it until it reports Done, and
// stopping_ makes the last note say "stopped" instead of "done". Calling this again meanwhile
// changes nothing.
void CockpitView::StopWork() {
    if (!work_ || stopping_) return;
    work_->Stop();
    stopping_ = true;
    stop_->Disable();
    SetNote("Stopping: waiting for the answers under way");
}

void CockpitView::OnFilter(wxCommandEvent&) {
    const int type = type_filter_->GetSelection();
    // The choice's place is used as the type number itself, with 0 for "All types", which holds
    // only while kFirstType is 1. No selection (-1) also means all types.
    arrangement_.type = type <= 0 ? 0 : type;
    const int state = state_filter_->GetSelection();
    // Shifted by one for "All states" at place 0: choice 3 is kStates[2], Differs.
    arrangement_.state = state <= 0 ? std::nullopt : std::optional<State>(kStates[static_cast<size_t>(state - 1)]);
    arrangement_.label_text = label_filter_->GetValue().utf8_string();
    Arrange();
}

void CockpitView::OnColumnClick(wxListEvent& event) { SortBy(event.GetColumn()); }

void CockpitView::SortBy(int column) {
    using By = cockpit::Arrangement::By;
    // Columns without an order of their own, such as CAN-ID or Keys, sort by type.
    By by = By::Type;
    switch (column) {
        case kState:
        case kStateText: by = By::State; break;
        case kLabel: by = By::Label; break;
        case kNode: by = By::Node; break;
        default: by = By::Type; break;
    }
    // Worked out before by is overwritten, as it compares with the previous order. Label clicked
    // three times in a row sorts up, down, up; a click that changes the order starts ascending.
    // Columns that share an order count as the same, so Keys after CAN-ID reverses it.
    arrangement_.descending = arrangement_.by == by && !arrangement_.descending;
    arrangement_.by = by;
    Arrange();
}

void CockpitView::Arrange() {
    // The selection stays on its module when the rows move.
    const long was = selected();
    // Turned into a cockpit row through the old shown_, so this must come before shown_ is
    // replaced.
    const std::optional<size_t> row = was >= 0 ? std::optional<size_t>(CockpitRow(was)) : std::nullopt;
    shown_ = cockpit::Arrange(cockpit_.rows(), arrangement_);
    arranged_ = cockpit_.revision();
    arranged_layout_ = cockpit_.layout();
    ShowRows();
    // Stays -1 when nothing was selected or the filter now hides the selected module, which then
    // loses its selection.
    long now_at = -1;
    for (size_t i = 0; row && i < shown_.size(); ++i) {
        if (shown_[i] == *row) now_at = static_cast<long>(i);
    }
    // Say row 4 was selected and showed cockpit row 9, which now stands at 1: row 4 is deselected
    // and row 1 selected. If the place is unchanged OnSelected is not called, so a label being
    // typed is not overwritten by the stored one.
    if (now_at != was) {
        // The new list may be shorter than the old one, so the old place is checked against the
        // new count.
        if (was >= 0 && was < rows()) list_->SetItemState(was, 0, wxLIST_STATE_SELECTED);
        if (now_at >= 0) list_->SetItemState(now_at, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        OnSelected();
    }
}

// The row's place in the list as shown, or -1. A selection past the end of shown_ counts as none,
// so callers may pass any result from 0 up to CockpitRow.
long CockpitView::selected() const {
    const long row = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    return row >= 0 && row < rows() ? row : -1;
}

// A row out of range leaves the selection as it is; the controls are brought up to date either
// way.
void CockpitView::Select(long row) {
    if (row >= 0 && row < rows()) list_->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    OnSelected();
}

void CockpitView::OnSelected() {
    const long row = selected();
    label_box_->Enable(row >= 0);
    // ChangeValue, unlike SetValue, sends no text event.
    label_box_->ChangeValue(row >= 0 ? Utf8(cockpit_.rows()[CockpitRow(row)].label) : wxString());
    // A missing module: the modules of its type that the file does not name may take its place.
    replacements_.clear();
    replacement_->Clear();
    const cockpit::Row* gone = row >= 0 ? &cockpit_.rows()[CockpitRow(row)] : nullptr;
    if (gone && gone->state == State::Missing) {
        for (size_t i = 0; i < cockpit_.rows().size(); ++i) {
            const cockpit::Row& r = cockpit_.rows()[i];
            if (r.state != State::NotInFile || r.module.type != gone->module.type) continue;
            // replacements_ runs parallel to the entries of the choice: entry i of the choice is
            // the cockpit row replacements_[i]. Both are cleared and filled together, and
            // OnReplace relies on their matching.
            replacements_.push_back(i);
            replacement_->Append(Utf8(cockpit::Name(r.module)));
        }
    }
    if (!replacements_.empty()) replacement_->SetSelection(0);
    replacement_->Enable(!replacements_.empty());
    replace_->Enable(!replacements_.empty() && !work_);
    identify_->Enable(row >= 0 && !work_);
    // Unlike Replace and Identify, Configure stays enabled while work runs, since it works from
    // the settings already held for the row.
    configure_->Enable(row >= 0 && configure_with_);
}

void CockpitView::SetConfigure(Configure configure) {
    configure_with_ = std::move(configure);
    OnSelected();
}

void CockpitView::OnConfigure(wxCommandEvent&) {
    const long row = selected();
    if (row < 0 || !configure_with_) return;
    std::string why;
    const auto settings = cockpit_.SettingsOf(CockpitRow(row), why);
    const wxString name = Utf8(cockpit::Name(cockpit_.rows()[CockpitRow(row)].module));
    if (!settings) {
        SetNote("Configure " + name + ": " + Utf8(why));
        return;
    }
    // configure_with_ returns the rest of a sentence, which is put after the module's name.
    SetNote(name + " " + configure_with_(*settings));
}

void CockpitView::OnIdentify(wxCommandEvent&) {
    const long row = selected();
    if (work_ || row < 0) return;
    cockpit::Identification id = cockpit_.Identify(CockpitRow(row));
    // Without work the answer is in id.words, so this is told even when the bus is out of reach;
    // the bus is needed only once there is something to send.
    if (!id.work) {
        SetNote("Identify: " + Utf8(id.words));
        return;
    }
    if (!reachable_) {
        SetNote("Identify needs the bus: " + unreachable_why_);
        return;
    }
    // An empty question means that the work starts without asking.
    if (!id.question.empty() && !ui::AskYesNo(Utf8(id.question) + " Go on?", "Identify a module")) {
        SetNote("Identify: nothing sent");
        return;
    }
    const wxString name = Utf8(cockpit::Name(cockpit_.rows()[CockpitRow(row)].module));
    Start(std::move(id.work), Doing::Identifying, "Identifying " + name);
}

namespace {

/// The plan module by module: each module's name with its label, then its lines.
wxString PlanText(const std::vector<cockpit::PlannedModule>& plan) {
    wxString text;
    for (const cockpit::PlannedModule& m : plan) {
        text += Utf8(cockpit::Name(m.module));
        if (!m.label.empty()) text += Utf8(" \"" + m.label + "\"");
        text += ":\n";
        for (const std::string& line : m.lines) text += "    " + Utf8(line) + "\n";
    }
    return text;
}

// Each line of a module to be written counts as one change; lines of modules of any other kind do
// not count. A module to write with 3 lines beside one of another kind with 1 line gives 3.
size_t ChangeCount(const std::vector<cockpit::PlannedModule>& plan) {
    size_t changes = 0;
    for (const cockpit::PlannedModule& m : plan) {
        if (m.kind == cockpit::PlannedModule::Kind::Writes) changes += m.lines.size();
    }
    return changes;
}

}  // namespace

void CockpitView::ConfirmAndApply(const std::vector<cockpit::PlannedModule>& plan, const wxString& caption,
                                  const wxString& what) {
    const size_t changes = ChangeCount(plan);
    // A plan may hold modules and still write nothing; the summary then tells why, and no question
    // is asked.
    if (changes == 0) {
        SetNote("Nothing to write: " + Utf8(cockpit::Summary(plan)));
        return;
    }
    const wxString question =
        PlanText(plan) + "\n" + Utf8(cockpit::Summary(plan)) + "\n\n" +
        wxString::Format(changes == 1 ? "Apply this change?" : "Apply these %zu changes?", changes);
    if (!ui::AskYesNo(question, caption)) {
        SetNote("Nothing written");
        return;
    }
    auto apply = std::make_unique<cockpit::Apply>(cockpit_, plan);
    // Taken before the move, and before Start, whose first step may already finish the work and
    // call EndApply, which reads the results through this pointer. It does not own the object;
    // work_ does.
    applying_ = apply.get();
    Start(std::move(apply), Doing::Applying, what);
}

void CockpitView::OnApply(wxCommandEvent&) {
    if (work_) return;
    if (!reachable_) {
        SetNote("Apply needs the bus: " + unreachable_why_);
        return;
    }
    if (cockpit_.file().empty()) {
        SetNote("Open a cockpit file first: Apply writes its settings into the modules");
        return;
    }
    ConfirmAndApply(cockpit_.PlanApply(), "Apply the cockpit file", "Applying the file: each change is read back");
}

void CockpitView::OnReplace(wxCommandEvent&) {
    const long row = selected();
    const int choice = replacement_->GetSelection();
    // The choice must name an entry of replacements_, as it is used as an index into it below; no
    // selection is -1 and returns here.
    if (work_ || row < 0 || choice < 0 || static_cast<size_t>(choice) >= replacements_.size()) return;
    if (!reachable_) {
        SetNote("Replace needs the bus: " + unreachable_why_);
        return;
    }
    // Both arguments are indexes of cockpit rows: the missing module's, then that of the module
    // taking its place.
    const cockpit::ReplacePlan plan = cockpit_.PlanReplace(CockpitRow(row), replacements_[static_cast<size_t>(choice)]);
    if (!plan.refusal.empty()) {
        SetNote("Cannot replace: " + Utf8(plan.refusal));
        return;
    }
    ConfirmAndApply({plan.write}, "Replace a module", "Replacing: each change is read back");
}

void CockpitView::EndApply() {
    // Copied, because the reset on the next line destroys the object that applying_ points to.
    const std::vector<cockpit::AppliedModule> results = applying_->results();
    work_.reset();
    applying_ = nullptr;
    // The summary, then which module ended how.
    using Kind = cockpit::AppliedModule::Kind;
    wxString note = "Applied: " + Utf8(cockpit::Summary(results));
    // Indexed by the value of Kind, so the words must stand in the order of the enum. A kind that
    // no module ended with is left out of the note: two done and one failed give "; done: A, B;
    // failed: C".
    static const char* const kWords[] = {"done", "failed", "stopped part-way", "not tried"};
    for (Kind kind : {Kind::Done, Kind::Failed, Kind::Stopped, Kind::NotTried}) {
        wxString names;
        for (const cockpit::AppliedModule& m : results) {
            if (m.kind == kind) names += (names.empty() ? "" : ", ") + Utf8(cockpit::Name(m.module));
        }
        if (!names.empty()) note += wxString::Format("; %s: ", kWords[static_cast<int>(kind)]) + names;
    }
    SetNote(note);
}

void CockpitView::OnLabelEntered(wxCommandEvent&) {
    const long row = selected();
    if (row < 0) return;
    // The cockpit row is fixed now, because the new label can move the row under a sort by label,
    // or hide it under a label filter, when Arrange runs below.
    const size_t at = CockpitRow(row);
    cockpit_.SetLabel(at, label_box_->GetValue().utf8_string());
    SetNote(wxString::FromUTF8("Label given to " + cockpit::Name(cockpit_.rows()[at].module)) +
            ": Save keeps it in the cockpit file");
    Arrange();
}

bool CockpitView::OpenFile(const wxString& path) {
    // The path goes through UTF-8 and u8path so that names outside the system's code page open on
    // Windows too; binary mode passes the bytes to Parse unchanged.
    std::ifstream in(std::filesystem::u8path(path.utf8_string()), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // A failed opening leaves its error set on the stream, so one test after the reading is enough
    // for it. An empty file passes here and is left to Parse to judge.
    if (!in) {
        SetNote("Cannot read " + path + ": the file shown before stays open");
        return false;
    }
    std::string why;
    auto records = cockpit::Parse(bytes.str(), &why);
    if (!records) {
        SetNote(path + " is no cockpit file (" + Utf8(why) + "): the file shown before stays open");
        return false;
    }
    // Counted before the records are moved away on the next line. SetFile is reached only after a
    // successful Parse, so a bad file leaves the one before it in place.
    const size_t count = records->size();
    cockpit_.SetFile(std::move(*records));
    path_ = path;
    file_->SetLabel(wxFileName(path).GetFullName());
    SetNote(wxString::Format("%zu modules in ", count) + path);
    Arrange();
    // Arrange refreshes the controls only when the selection moved, but a new file can change the
    // selected row's label and state where it stands.
    OnSelected();
    return true;
}

bool CockpitView::SaveFile(const wxString& path) {
    const cockpit::Merged merged = cockpit_.ToSave();
    std::ofstream out(std::filesystem::u8path(path.utf8_string()), std::ios::binary | std::ios::trunc);
    out << cockpit::Compose(merged.records);
    // Closed before the test, because buffered bytes may be written only now: a full disk can
    // first show here.
    out.close();
    if (!out) {
        SetNote("Cannot write " + path + ": check the folder and the disk; nothing saved");
        return false;
    }
    // What was written becomes the file that the bus is compared with, and path_ makes the next
    // Save go to the same place. Both happen only after the write succeeded.
    cockpit_.SetFile(merged.records);
    path_ = path;
    file_->SetLabel(wxFileName(path).GetFullName());
    SetNote(wxString::Format("%zu modules saved in ", merged.records.size()) + path);
    Arrange();
    return true;
}

bool CockpitView::Save() { return path_.empty() ? SaveAs() : SaveFile(path_); }

bool CockpitView::SaveAs() {
    wxFileDialog dialog(this, "Save the cockpit file", "",
                        path_.empty() ? "cockpit.json" : wxFileName(path_).GetFullName(), kFileTypes,
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    const auto chosen = ui::ChooseFile(dialog);
    if (!chosen) {
        SetNote("Nothing saved");
        return false;
    }
    return SaveFile(*chosen);
}

void CockpitView::ShowRows() {
    // A new count makes the list lay out and draw all of itself again.
    if (list_->GetItemCount() != rows()) list_->SetItemCount(rows());
    list_->RefreshRows(0, rows() - 1);
    // Columns are fitted only while the page is on screen, which spares the work on a hidden one.
    if (IsShownOnScreen()) list_->FitColumnsToShownRows();
    counts_->SetLabel(Counts());
}

void CockpitView::ShowRowsInSight() {
    // Only the visible rows are redrawn, as this runs at each step without a change. With row 10
    // on top and 20 to a page, rows 10 to 30 are refreshed: one more than the page, for a row
    // partly visible at the bottom, but not past the last row.
    const long top = std::max(0L, list_->GetTopItem());
    list_->RefreshRows(top, std::min(rows() - 1, top + list_->GetCountPerPage()));
    if (IsShownOnScreen()) list_->FitColumnsToShownRows();
}

// Counts every row of the cockpit, whatever the filters hide, so the numbers add up to the total
// in front.
wxString CockpitView::Counts() const {
    std::array<size_t, kStates.size()> counts{};
    for (const cockpit::Row& r : cockpit_.rows()) ++counts[static_cast<size_t>(r.state)];
    wxString text = wxString::Format("%zu modules: ", cockpit_.rows().size());
    for (size_t i = 0; i < kStates.size(); ++i) {
        text += wxString::Format("%s%zu %s", i == 0 ? "" : ", ", counts[i], cockpit::StateWord(kStates[i]));
    }
    return text;
}

wxString CockpitView::Note() const { return note_->GetLabel(); }

void CockpitView::SetNote(const wxString& note) { note_->SetLabel(note); }

wxString CockpitView::Cell(long row, long column) const {
    // Arrange replaces shown_ before ShowRows gives the list its new count, so the list may still
    // ask for a row that is gone.
    if (row < 0 || row >= rows()) return "";
    const cockpit::Row& r = cockpit_.rows()[CockpitRow(row)];
    const cockpit::Clock::time_point now = now_();
    switch (column) {
        case kState: return cockpit::StateWord(r.state);
        case kLabel: return Utf8(r.label);
        case kType: return Utf8(modules::CommandName(r.module.type));
        case kNode: return wxString::Format("%u", r.module.node);
        case kCanId: return bus::Hex(r.module.can_id, 3);
        case kParameters: return Parameters(r);
        case kKeys: return Keys(r);
        case kSeen: {
            // With no frame seen, a module that was found has an empty cell, and one that was not
            // says "never".
            if (!r.last_seen) return r.found ? "" : "never";
            const double seconds = std::chrono::duration<double>(now - *r.last_seen).count();
            // A last frame stamped later than now shows as "0.0 s ago" instead of a negative time;
            // 2.34 seconds show as "2.3 s ago".
            return wxString::Format("%.1f s ago", seconds < 0 ? 0.0 : seconds);
        }
        case kHeard: return cockpit::Lit(r, now) ? Utf8(r.lit) : wxString();
        case kStateText: return Utf8(cockpit::StateText(r));
        default: return "";
    }
}
