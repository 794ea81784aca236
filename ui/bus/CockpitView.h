// The Cockpit view of the bus window: every module of the cockpit file and of the bus in a row, compared with the
// file, with reading everything, the file's labels, applying the file, replacing a module and identifying one. The
// view shows the cockpit's model and forwards clicks to it; the window feeds it the bus's frames and its clock.
#pragma once

#include <wx/panel.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "bus/Reports.h"
#include "cockpit/Cockpit.h"

class VirtualList;
class wxButton;
class wxChoice;
class wxGauge;
class wxListEvent;
class wxStaticText;
class wxTextCtrl;

class CockpitView : public wxPanel {
public:
    enum Column { kState, kLabel, kType, kNode, kCanId, kHeard, kStateText, kParameters, kKeys, kSeen, kColumns };
    using Send = std::function<bool(const bus::Frame&)>;
    using Now = std::function<cockpit::Clock::time_point()>;
    /// send puts a frame on the bus (false when it cannot); now is the window's clock.
    CockpitView(wxWindow* parent, Send send, Now now);

    /// A frame read from the bus, as the capture read it: to the work under way, and to the cockpit's rows (seen,
    /// lit).
    void Take(const modules::BusReading& r);
    /// Carries the work under way on and shows the rows anew: each tick.
    void Step();
    /// Carries the work under way on, and no more: what it sends, its progress, its end. The window calls it between
    /// its ticks too while the view is working(), as the answers come, so that the work goes at the bus's pace.
    void CarryOn();
    /// Called once work has started (a click on Read everything, Apply, Replace or Identify).
    void OnWorkStarted(std::function<void()> started) { started_ = std::move(started); }
    /// The bus cannot be reached (a log shown, the adapter gone): work under way stops.
    void SetBusReachable(bool reachable, const wxString& why);

    wxString Cell(long row, long column) const;
    long rows() const { return static_cast<long>(shown_.size()); }
    /// The cockpit row shown at a row of the list.
    size_t CockpitRow(long row) const { return shown_.at(static_cast<size_t>(row)); }
    /// Rows by this column, from the least; again by the same column, from the most (what a title click does).
    void SortBy(int column);
    /// "1 conflict, 1 missing, 2 differ, 0 unread, 1 not in file, 5 same".
    wxString Counts() const;
    /// What the last action came to: "Read everything: done", the summary of an apply.
    wxString Note() const;

    /// Opens a cockpit file (or a module backup): false, with why in the note, when it cannot be read.
    bool OpenFile(const wxString& path);
    /// Writes what the cockpit saves into the file: false, with why in the note, when it cannot.
    bool SaveFile(const wxString& path);
    /// Save: into the file open, else where the dialog says; false when nothing was saved.
    bool Save();
    /// Save as: where the dialog says; false when nothing was saved.
    bool SaveAs();
    /// The file open; empty for none.
    const wxString& path() const { return path_; }
    /// Labels given since the file was opened or saved.
    bool modified() const { return cockpit_.modified(); }
    /// Selects a row of the list, as a click does.
    void Select(long row);
    /// The list's row selected; -1 for none.
    long selected() const;

    const cockpit::Cockpit& cockpit() const { return cockpit_; }
    bool working() const { return work_ != nullptr; }
    /// Stops the work under way, as Stop does: it ends once what was sent has been answered or given up.
    void StopWork();

    VirtualList* list() const { return list_; }
    wxChoice* type_filter() const { return type_filter_; }
    wxChoice* state_filter() const { return state_filter_; }
    wxTextCtrl* label_filter() const { return label_filter_; }
    wxButton* read_button() const { return read_; }
    wxButton* stop_button() const { return stop_; }
    wxGauge* gauge() const { return gauge_; }
    wxButton* apply_button() const { return apply_; }
    /// Shows which module the selected row is: a digital module walks its outputs, a display shows its label.
    wxButton* identify_button() const { return identify_; }
    /// Opens the selected module in the configuration window's page of its type, once SetConfigure gave a way.
    wxButton* configure_button() const { return configure_; }
    /// Opens the module in the configuration window, saying what became of it: "opened in the configuration window".
    using Configure = std::function<wxString(const modules::ModuleSettings&)>;
    /// How the configuration window takes a module: the program gives it.
    void SetConfigure(Configure configure);
    /// The modules not in the file that may take the place of the selected missing one, and the button that does.
    wxChoice* replacement() const { return replacement_; }
    wxButton* replace_button() const { return replace_; }
    wxButton* open_button() const { return open_; }
    wxButton* save_button() const { return save_; }
    wxButton* save_as_button() const { return save_as_; }
    /// The selected row's label: Enter gives it.
    wxTextCtrl* label_box() const { return label_box_; }

private:
    enum class Doing { Nothing, Reading, Applying, Identifying };

    void Arrange();
    /// Gives the list the rows arranged, and the counts.
    void ShowRows();
    /// Draws the rows in sight anew: their last seen and lit follow the clock.
    void ShowRowsInSight();
    void Start(std::unique_ptr<cockpit::Work> work, Doing doing, const wxString& note);
    void End();
    void OnFilter(wxCommandEvent&);
    void OnColumnClick(wxListEvent& event);
    void OnRead(wxCommandEvent&);
    void OnStop(wxCommandEvent&);
    void SetNote(const wxString& note);
    void OnSelected();
    void OnApply(wxCommandEvent&);
    void OnReplace(wxCommandEvent&);
    void OnIdentify(wxCommandEvent&);
    void OnConfigure(wxCommandEvent&);
    /// Asks whether to make the plan's writes, module by module, and starts them on Yes.
    void ConfirmAndApply(const std::vector<cockpit::PlannedModule>& plan, const wxString& caption,
                         const wxString& what);
    void EndApply();
    void OnLabelEntered(wxCommandEvent&);

    Send send_;
    Now now_;
    cockpit::Cockpit cockpit_;
    cockpit::Arrangement arrangement_;
    std::vector<size_t> shown_;
    uint64_t arranged_ = ~uint64_t{0};  ///< the cockpit's revision that shown_ was arranged from
    uint64_t arranged_layout_ = 0;      ///< and its layout
    std::unique_ptr<cockpit::Work> work_;
    Doing doing_ = Doing::Nothing;
    std::function<void()> started_;
    bool stopping_ = false;  ///< Stop was pressed
    bool reachable_ = true;
    wxString unreachable_why_;

    VirtualList* list_;
    wxChoice* type_filter_;
    wxChoice* state_filter_;
    wxTextCtrl* label_filter_;
    wxButton* read_;
    wxButton* stop_;
    wxGauge* gauge_;
    wxButton* apply_;
    wxButton* identify_;
    wxButton* configure_;
    Configure configure_with_;
    wxChoice* replacement_;
    wxButton* replace_;
    std::vector<size_t> replacements_;    ///< the cockpit row of each choice of replacement_
    cockpit::Apply* applying_ = nullptr;  ///< the work under way while Doing::Applying
    wxButton* open_;
    wxButton* save_;
    wxButton* save_as_;
    wxTextCtrl* label_box_;
    wxStaticText* file_;
    wxString path_;
    wxStaticText* counts_;
    wxStaticText* note_;
};
