// The Cockpit view of the bus window on the virtual adapter, its timer stopped and its clock stepped by each test:
// reading everything, what each row shows against the cockpit file, the filters and sorting, the file itself, the
// labels, applying the file, replacing a module and identifying one.
#include "ui/bus/CockpitView.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/gauge.h>
#include <wx/notebook.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "link/Adapter.h"
#include "link/LinkState.h"
#include "sim/DemoBus.h"
#include "sim/VirtualAdapter.h"
#include "sim/VirtualModules.h"
#include "ui/Dialogs.h"
#include "ui/bus/BusWindow.h"
#include "ui/bus/Views.h"

namespace {

using namespace std::chrono_literals;

// Drives the Cockpit view with no event loop of its own: clicks, choices and Enter are sent as
// events straight to the controls, and the work they start goes on only as OnTick is called. The
// member now is the one time source, read by the window's steady clock and by the adapter's
// timestamps, so ages and time limits come out the same on each run. File dialogs and message
// boxes are answered by handlers that the tests set, and what they were asked is kept in dialogs
// and messages. A test puts its modules on the bus before Open.
class CockpitViewTest : public ::testing::Test {
protected:
    // The adapter is one object shared by all tests of the process, so its state is cleared here
    // as well as in TearDown.
    void SetUp() override {
        usb::ResetState();
        adapter().Reset();
    }
    void TearDown() override {
        // The handlers capture this and must go before the fixture does.
        ui::SetFileDialogHandler(nullptr);
        ui::SetMessageBoxHandler(nullptr);
        // Destroy sends no close event, unlike Close, so a test may end with unsaved labels and no
        // question comes up. wxWidgets puts off the deletion of a top-level window; wxYield lets
        // it happen while the fixture, whose clock the window reads, still exists.
        if (window != nullptr) window->Destroy();
        wxYield();
        usb::CloseAdapter();
        adapter().Reset();
        for (const auto& p : paths) std::remove(p.c_str());
    }
    static sim::VirtualAdapter& adapter() { return sim::VirtualAdapter::Instance(); }

    // The timer is stopped first so that no tick comes but those the test makes. The lambdas read
    // now at each call, so a step of it counts from the next call on, with nothing to set again.
    void Open() {
        window = new BusWindow("the adapter");
        window->timer().Stop();
        window->SetHostClock([] { return int64_t{1734352645123456}; });
        window->SetSteadyClock([this] { return now; });
        // The adapter counts microseconds in 32 bits: a tick of 20 ms adds 20000, and the count
        // wraps after about 71 minutes, far beyond the 20 s that one wait may take.
        adapter().UseClockSource([this] {
            return static_cast<uint32_t>(
                std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count());
        });
        window->Show();
        window->ShowView(view());
        window->OnTick();
    }
    CockpitView* view() const { return window->cockpit_view(); }
    // The handler runs inside ProcessWindowEvent, so its effects can be checked on the next line.
    // An event sent this way would reach a disabled button's handler too, hence the check first. A
    // failed ASSERT leaves only this helper; the test goes on after it.
    void Click(wxButton* button) {
        ASSERT_TRUE(button->IsEnabled()) << button->GetLabel();
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->ProcessWindowEvent(click);
    }
    // SetSelection changes the control without sending an event, so the choice event is made by
    // hand, with the index in it as a user's choice would have.
    void Choose(wxChoice* choice, const wxString& item) {
        const int at = choice->FindString(item);
        ASSERT_NE(at, wxNOT_FOUND) << item;
        choice->SetSelection(at);
        wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
        event.SetInt(at);
        event.SetEventObject(choice);
        choice->ProcessWindowEvent(event);
    }
    /// Ticks, the window's clock a tick on each time, until the work under way has ended: what the view waited for.
    void TickUntilDone(const char* what) {
        // At most 1000 ticks of 20 ms, the 20 s of the message below. If nothing is under way,
        // neither a tick nor a step of the clock is made.
        for (int tick = 0; tick < 1000 && view()->working(); ++tick) {
            // The clock moves before the tick, so that the tick already sees the new time.
            now += 20ms;
            window->OnTick();
        }
        ASSERT_FALSE(view()->working()) << "still busy after 20 s on the window's clock: " << what;
    }
    void ReadEverything() {
        Click(view()->read_button());
        TickUntilDone("reading everything");
    }
    std::vector<std::string> RowTexts(long row) {
        std::vector<std::string> texts;
        for (long c = 0; c < CockpitView::kColumns; ++c) texts.push_back(view()->Cell(row, c).utf8_string());
        return texts;
    }
    // Takes the rows as shown at the moment, so filters and sorting decide both which texts come
    // back and in what order.
    std::vector<std::string> Column(long column) {
        std::vector<std::string> texts;
        for (long r = 0; r < view()->rows(); ++r) texts.push_back(view()->Cell(r, column).utf8_string());
        return texts;
    }
    /// A file as a module backup writes it: the encoder's threshold is not the module's, the switch is as on the bus,
    /// and an encoder on node 20 is not on the bus.
    std::string WriteBackup() {
        const std::string path = TempPath("backup.json");
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before its path is handed out. CAN-IDs are hexadecimal text: "70C" is 0x70C on the bus.
        std::ofstream(path) << R"({"name": "Tavrin module backup", "modules": [
            {"type": "encoder", "node": 1, "can_id": "708", "offset": 0, "threshold": 9},
            {"type": "switch", "node": 2, "can_id": "710", "offset": 0},
            {"type": "encoder", "node": 20, "can_id": "70C", "offset": 0, "threshold": 2}]})";
        return path;
    }
    /// Answers the next file dialogs with these paths, in turn; an empty one cancels.
    void AnswerFileDialogs(std::vector<std::string> answers) {
        // The handler keeps its own copy of the answers and its own place in them, so each call of
        // AnswerFileDialogs starts a new list. A dialog beyond the last answer fails the test and
        // is cancelled; an empty list therefore states that no dialog may come up. Answers left
        // over are not reported.
        ui::SetFileDialogHandler([this, answers, next = size_t{0}](wxFileDialog& dialog) mutable {
            dialogs.push_back(dialog.GetMessage().utf8_string());
            EXPECT_LT(next, answers.size()) << "a file dialog no one expected: " << dialogs.back();
            const std::string answer = next < answers.size() ? answers[next++] : "";
            return answer.empty() ? std::nullopt : std::optional<wxString>(wxString::FromUTF8(answer));
        });
    }
    /// Answers every message box with this button, noting its text.
    void AnswerMessages(int button) {
        // The texts add up over the whole test, also when a later call changes the button, so a
        // check of the count must include the earlier questions.
        ui::SetMessageBoxHandler([this, button](const ui::Message& m) {
            messages.push_back(m.text.utf8_string());
            return button;
        });
    }
    // The row is one as shown now, and it must be selected first, because the box edits the label
    // of the selected row. ChangeValue sends no text event; the Enter event is what gives the
    // label.
    void EnterLabel(long row, const char* label) {
        view()->Select(row);
        ASSERT_TRUE(view()->label_box()->IsEnabled());
        view()->label_box()->ChangeValue(wxString::FromUTF8(label));
        wxCommandEvent enter(wxEVT_TEXT_ENTER, view()->label_box()->GetId());
        enter.SetEventObject(view()->label_box());
        view()->label_box()->ProcessWindowEvent(enter);
    }
    // A file that cannot be opened gives an empty string, just as an empty file does.
    static std::string Contents(const std::string& path) {
        std::ifstream in(path);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::vector<std::string> dialogs;
    std::vector<std::string> messages;

    // Only names the file and notes it for removal in TearDown; the caller writes it. The test's
    // name in the path keeps tests that run at the same time apart. It needs a running test, as
    // there is no current test info outside one.
    std::string TempPath(const std::string& name) {
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        paths.push_back(::testing::TempDir() + "tavrin-cockpit-" + test + "-" + name);
        return paths.back();
    }

    // Starts at the clock's zero and moves only where a test or TickUntilDone adds to it.
    std::chrono::steady_clock::time_point now{};
    // A test whose Close succeeds sets this to null, or TearDown would call Destroy on a window
    // that has already gone.
    BusWindow* window = nullptr;
    std::vector<std::string> paths;
};

TEST_F(CockpitViewTest, ReadEverythingListsEachModuleWithItsValuesAndTheCountsByState) {
    sim::VirtualBus bus(adapter());
    bus.AddOneOfEachType();
    // Both values differ from the 0 a virtual encoder starts with, so the row can show them only
    // if they were really read.
    bus.module(0).set_parameter(1, 4);  // the encoder's offset
    bus.module(0).set_parameter(2, 7);  // its threshold
    // The arguments are type, node-ID and CAN-ID: type 1 is an encoder, type 2 a switch.
    bus.Add(1, 9, 0x70A);               // two modules on node 9
    bus.Add(2, 9, 0x712);
    Open();
    EXPECT_EQ(view()->rows(), 0);
    EXPECT_EQ(view()->Counts(), "0 modules: 0 conflict, 0 missing, 0 differs, 0 unread, 0 not in file, 0 same");
    Click(view()->read_button());
    // The click only starts the reading; until ticks have carried it to its end, Stop is the
    // button enabled and not Read.
    EXPECT_FALSE(view()->read_button()->IsEnabled());
    EXPECT_TRUE(view()->stop_button()->IsEnabled());
    TickUntilDone("reading everything");
    EXPECT_EQ(view()->Note(), "Read everything: done");
    EXPECT_TRUE(view()->read_button()->IsEnabled());
    EXPECT_FALSE(view()->stop_button()->IsEnabled());
    EXPECT_EQ(view()->gauge()->GetValue(), view()->gauge()->GetRange());

    ASSERT_EQ(view()->rows(), 8);
    // Both modules on node 9 count as conflicts, so the 8 rows are those 2 and the 6 others, which
    // no file lists.
    EXPECT_EQ(view()->Counts(), "8 modules: 2 conflict, 0 missing, 0 differs, 0 unread, 6 not in file, 0 same");
    // One text for each column, from the state to the age; an encoder leaves the keys column
    // empty. The age is 0.9 s because reading the values after the scan took about 45 ticks of 20
    // ms.
    EXPECT_EQ(RowTexts(0),
              (std::vector<std::string>{"not in file", "", "encoder", "1", "708", "", "not in the file",
                                        "offset 4, threshold 7", "", "0.9 s ago"}));  // seen when the scan ended
    EXPECT_EQ(Column(CockpitView::kType), (std::vector<std::string>{"encoder", "encoder", "switch", "switch", "analog",
                                                                    "keyboard", "digital", "display"}));
    EXPECT_EQ(view()->Cell(5, CockpitView::kKeys), "24 keys");
    EXPECT_EQ(view()->Cell(1, CockpitView::kStateText),
              "conflict: node 9 answers as encoder 70A and switch 712: unplug all but one of them, give that one "
              "another node-ID, and plug the others in again one at a time");
    // The 3 s are added to the 0.9 s already gone by, and the tick makes the view show the new
    // age.
    now += 3s;
    window->OnTick();
    EXPECT_EQ(view()->Cell(0, CockpitView::kSeen), "3.9 s ago");
}

TEST_F(CockpitViewTest, StopEndsReadEverythingWithTheReadingsSoFar) {
    sim::VirtualBus bus(adapter());
    bus.AddOneOfEachType();
    Open();
    Click(view()->read_button());
    // No tick has come since the reading began, so the scan is still at its start. Stop asks for
    // the end but does not make it: the view stays at work until the ticks let the answers under
    // way come in or time out.
    Click(view()->stop_button());
    EXPECT_EQ(view()->Note(), "Stopping: waiting for the answers under way");
    EXPECT_FALSE(view()->stop_button()->IsEnabled());
    TickUntilDone("the scan to give up");
    EXPECT_EQ(view()->Note(), "Read everything: stopped");
    EXPECT_EQ(view()->rows(), 0) << "a scan cut short is not handed over";
    EXPECT_TRUE(view()->read_button()->IsEnabled());
}

TEST_F(CockpitViewTest, ClosingDuringAnApplyStopsItFirst) {
    sim::VirtualBus bus(adapter());
    bus.AddOneOfEachType();
    Open();
    AnswerFileDialogs({WriteBackup()});
    Click(view()->open_button());
    ReadEverything();
    AnswerMessages(wxYES);
    Click(view()->apply_button());
    ASSERT_TRUE(view()->working());
    // The view is still at work, so the close is refused and taken as a request to stop. The write
    // already begun is carried through and read back, which is why the threshold is 9 further
    // down; after that a second Close goes through.
    EXPECT_FALSE(window->Close());
    EXPECT_EQ(window->GetStatusBar()->GetStatusText(0),
              "The Cockpit view is stopping its work: close again once it has ended");
    TickUntilDone("the change under way to be read back");
    EXPECT_EQ(view()->Note(), "Applied: 1 module done; done: encoder node 1 (CAN-ID 708)");
    EXPECT_EQ(bus.module(0).parameter(2), 9);
    EXPECT_EQ(messages.size(), 1u) << "no question about labels: none was given";
    ASSERT_TRUE(window->Close());
    window = nullptr;
}

TEST_F(CockpitViewTest, FiltersAndTitleClicksArrangeTheRows) {
    sim::VirtualBus bus(adapter());
    bus.AddOfEachType(2);
    Open();
    ReadEverything();
    // Six types, two of each, on nodes 1 to 12: the second round starts at node 7, which puts the
    // switches on nodes 2 and 8.
    ASSERT_EQ(view()->rows(), 12);
    Choose(view()->type_filter(), "switch");
    EXPECT_EQ(Column(CockpitView::kNode), (std::vector<std::string>{"2", "8"}));
    view()->SortBy(CockpitView::kNode);  // by node-ID, from the most: already by node, so the order turns
    view()->SortBy(CockpitView::kNode);
    EXPECT_EQ(Column(CockpitView::kNode), (std::vector<std::string>{"8", "2"}));
    // The two filters work together: with the type still set to switch, a row must match both, and
    // without a file no module is the same as in it.
    Choose(view()->state_filter(), "same");
    EXPECT_EQ(view()->rows(), 0);
    Choose(view()->state_filter(), "not in file");
    Choose(view()->type_filter(), "All types");
    EXPECT_EQ(view()->rows(), 12);
    // The order chosen while the filter was on still holds once all rows are back, so the greatest
    // node-ID comes first.
    EXPECT_EQ(view()->Cell(0, CockpitView::kNode), "12");
}

TEST_F(CockpitViewTest, ABackupOpensAndEachRowSaysHowTheBusDiffersFromIt) {
    sim::VirtualBus bus(adapter());
    bus.AddOneOfEachType();
    Open();
    AnswerFileDialogs({WriteBackup()});
    Click(view()->open_button());
    EXPECT_EQ(dialogs, (std::vector<std::string>{"Open a cockpit file"}));
    // Before anything is read, each module of the file counts as missing.
    EXPECT_EQ(view()->Counts(), "3 modules: 0 conflict, 3 missing, 0 differs, 0 unread, 0 not in file, 0 same");
    ReadEverything();
    // The 7 rows are the 6 modules on the bus and the file's encoder 20. Encoder 1 differs, switch
    // 2 is the same, and the analog, keyboard, digital and display modules are not in the file.
    EXPECT_EQ(view()->Counts(), "7 modules: 0 conflict, 1 missing, 1 differs, 0 unread, 4 not in file, 1 same");
    const auto row_of = [&](const char* type, const char* node) {
        for (long r = 0; r < view()->rows(); ++r) {
            if (view()->Cell(r, CockpitView::kType) == type && view()->Cell(r, CockpitView::kNode) == node) return r;
        }
        ADD_FAILURE() << "no row of " << type << " " << node;
        // Written 0L because both returns must have the same type for the lambda's to be deduced.
        // The failure is already noted; row 0 just lets the test go on.
        return 0L;
    };
    const long knob = row_of("encoder", "1"), gone = row_of("encoder", "20"), toggles = row_of("switch", "2");
    EXPECT_EQ(view()->Cell(knob, CockpitView::kState), "differs");
    // The value on the bus stands before the arrow, the file's after it.
    EXPECT_EQ(view()->Cell(knob, CockpitView::kStateText), "differs: threshold 0 -> 9");
    EXPECT_EQ(view()->Cell(knob, CockpitView::kParameters), "offset 0, threshold 0");  // as read
    EXPECT_EQ(view()->Cell(gone, CockpitView::kState), "missing");
    EXPECT_EQ(view()->Cell(gone, CockpitView::kStateText), "missing from the bus");
    EXPECT_EQ(view()->Cell(gone, CockpitView::kParameters), "offset 0, threshold 2");  // as the file has them
    EXPECT_EQ(view()->Cell(gone, CockpitView::kSeen), "never");
    EXPECT_EQ(view()->Cell(toggles, CockpitView::kState), "same");

    // A file that is no cockpit file leaves the one open as it was.
    const std::string bad = TempPath("bad.json");
    // Well-formed JSON with another name, so it is refused for what it holds and not for its
    // syntax.
    std::ofstream(bad) << "{\"name\": \"something else\"}";
    AnswerFileDialogs({bad});
    Click(view()->open_button());
    EXPECT_EQ(view()->rows(), 7);
    EXPECT_NE(view()->Note().Find("is no cockpit file"), wxNOT_FOUND) << view()->Note();
}

TEST_F(CockpitViewTest, ALabelGivenInPlaceIsSavedAndClosingAsksFirst) {
    sim::VirtualBus bus(adapter());
    bus.AddOneOfEachType();
    Open();
    const std::string backup = WriteBackup();
    AnswerFileDialogs({backup});
    Click(view()->open_button());
    ReadEverything();
    EnterLabel(0, "heading knob");
    EXPECT_EQ(view()->Cell(0, CockpitView::kLabel), "heading knob");
    EXPECT_TRUE(view()->modified());
    // The label filter finds it whatever the case of its letters.
    view()->label_filter()->SetValue("HEADING");
    ASSERT_EQ(view()->rows(), 1);
    EXPECT_EQ(view()->Cell(0, CockpitView::kLabel), "heading knob");
    // SetValue sends a text event, unlike ChangeValue, and so the filter is applied at once. It
    // must be cleared before the next step, which takes the last of all rows for the display.
    view()->label_filter()->SetValue("");

    // Save as asks where; a module not in the file keeps its label too.
    const long display = view()->rows() - 1;
    EnterLabel(display, "upper display");
    const std::string other = TempPath("other.json");
    AnswerFileDialogs({other});
    Click(view()->save_as_button());
    EXPECT_FALSE(view()->modified());
    const std::string saved = Contents(other);
    // The tab after the colon is part of how the file is written, so the text searched for needs
    // it too.
    EXPECT_NE(saved.find("\"label\":\t\"heading knob\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"label\":\t\"upper display\""), std::string::npos) << saved;
    EXPECT_EQ(Contents(backup).find("label"), std::string::npos) << "the file opened is as it was";

    // Saving cleared the modified mark; this new label sets it again, so that closing has
    // something to ask about.
    EnterLabel(0, "heading");
    AnswerMessages(wxNO);
    // After No, a file dialog would be an error, and the saved file must keep "heading knob".
    AnswerFileDialogs({});
    ASSERT_TRUE(window->Close());  // No closes without saving
    window = nullptr;
    EXPECT_EQ(
        messages,
        (std::vector<std::string>{"The labels given in the Cockpit view are not saved. Save them before closing?"}));
    EXPECT_EQ(Contents(other), saved);
}

TEST_F(CockpitViewTest, ClosingWithUnsavedLabelsSavesOnYesAndStaysOpenWhenTheSaveIsCancelled) {
    // There is no bus here: the rows come from the file alone, and a label can be given to a
    // module that was never read.
    Open();
    const std::string backup = WriteBackup();
    AnswerFileDialogs({backup});
    Click(view()->open_button());
    EnterLabel(0, "heading knob");
    AnswerMessages(wxYES);
    // Yes, and Save of a file opened writes into it without a dialog.
    const std::string copy = TempPath("copy.json");
    AnswerFileDialogs({copy});
    Click(view()->save_as_button());  // the file open is now copy.json
    EnterLabel(0, "captain's knob");
    AnswerFileDialogs({});
    // The one question is answered Yes and the label goes into copy.json, the file now open. The
    // empty list of answers makes a dialog at this point a failure.
    ASSERT_TRUE(window->Close());
    window = nullptr;
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_NE(Contents(copy).find("captain's knob"), std::string::npos) << Contents(copy);
}

TEST_F(CockpitViewTest, ClosingWithANewFileAsksWhereAndACancelledDialogKeepsTheWindowOpen) {
    sim::VirtualBus bus(adapter());
    bus.AddOneOfEachType();
    Open();
    ReadEverything();
    EnterLabel(0, "heading knob");
    AnswerMessages(wxYES);
    // The labels belong to no file yet, so Yes has to ask for a path. The empty answer cancels
    // that dialog, and with it the close, so that no label is lost.
    AnswerFileDialogs({""});
    EXPECT_FALSE(window->Close());
    EXPECT_EQ(dialogs, (std::vector<std::string>{"Save the cockpit file"}));
    EXPECT_TRUE(view()->modified());
    EXPECT_EQ(window->notebook()->GetCurrentPage(), view());
}

/// The row of a module by its type and node-ID, as the list shows them.
long RowOf(CockpitView* view, const char* type, const char* node) {
    // Searches only the rows shown, so a filter can hide the module, and the first match wins. The
    // index holds until the rows change: look it up again after reading, applying, sorting or
    // filtering.
    for (long r = 0; r < view->rows(); ++r) {
        if (view->Cell(r, CockpitView::kType) == type && view->Cell(r, CockpitView::kNode) == node) return r;
    }
    ADD_FAILURE() << "no row of " << type << " " << node;
    return 0;
}

TEST_F(CockpitViewTest, ApplyShowsThePlanWritesWhatDiffersAndSaysWhichModuleFailed) {
    sim::VirtualBus bus(adapter());
    bus.AddOneOfEachType();
    // Each write is answered as if it had worked, so the failure can be found only by reading the
    // value back.
    bus.module(2).set_keeping_writes(false);  // the analog module answers each write and keeps none
    bus.Add(1, 9, 0x70A);                     // two modules on node 9
    bus.Add(2, 9, 0x712);
    Open();
    const std::string path = TempPath("cockpit.json");
    // One entry for each outcome: a change that works, one that the module does not keep, one held
    // back by the conflict, and one with nothing to change.
    std::ofstream(path) << R"({"name": "Tavrin module backup", "modules": [
        {"type": "encoder", "node": 1, "can_id": "708", "label": "heading", "offset": 0, "threshold": 9},
        {"type": "analog", "node": 3, "can_id": "718", "offset": 0, "threshold": 5},
        {"type": "encoder", "node": 9, "can_id": "70A", "offset": 0, "threshold": 4},
        {"type": "switch", "node": 2, "can_id": "710", "offset": 0}]})";
    AnswerFileDialogs({path});
    Click(view()->open_button());
    ReadEverything();
    EXPECT_EQ(view()->Cell(RowOf(view(), "encoder", "9"), CockpitView::kState), "conflict");

    // No: nothing is sent.
    AnswerMessages(wxNO);
    // SentFrames holds all frames sent so far, so this count marks where those of the apply begin.
    const size_t before = adapter().SentFrames().size();
    Click(view()->apply_button());
    ASSERT_EQ(messages.size(), 1u);
    // The plan follows the order of the file. Only the thresholds of nodes 1 and 3 count as
    // changes; node 9 differs as well, but is left out for its conflict.
    EXPECT_EQ(messages[0],
              "encoder node 1 (CAN-ID 708) \"heading\":\n"
              "    threshold 0 -> 9\n"
              "analog node 3 (CAN-ID 718):\n"
              "    threshold 0 -> 5\n"
              "encoder node 9 (CAN-ID 70A):\n"
              "    conflict: node 9 answers as encoder 70A and switch 712, nothing written to it\n"
              "switch node 2 (CAN-ID 710):\n"
              "    unchanged\n"
              "\n2 changes to 2 modules, 1 unchanged, 1 in a conflict\n\nApply these 2 changes?");
    EXPECT_EQ(view()->Note(), "Nothing written");
    EXPECT_EQ(adapter().SentFrames().size(), before);

    AnswerMessages(wxYES);
    Click(view()->apply_button());
    EXPECT_FALSE(view()->apply_button()->IsEnabled());
    TickUntilDone("applying the file");
    EXPECT_EQ(
        view()->Note(),
        "Applied: 1 module done, 1 failed; done: encoder node 1 (CAN-ID 708); failed: analog node 3 (CAN-ID 718)");
    const std::vector<sim::BusFrame> sent = adapter().SentFrames();
    for (size_t i = before; i < sent.size(); ++i) {
        // The first data byte is the node-ID a frame is meant for.
        EXPECT_NE(sent[i].data[0], 9) << "frame " << i << " went to the node in a conflict";
    }
    EXPECT_EQ(bus.module(0).parameter(2), 9);
    EXPECT_EQ(view()->Cell(RowOf(view(), "encoder", "1"), CockpitView::kState), "same");
    // The row shows what was read back, still 0, and not the 5 that was written.
    EXPECT_EQ(view()->Cell(RowOf(view(), "analog", "3"), CockpitView::kStateText), "differs: threshold 0 -> 5");
}

TEST_F(CockpitViewTest, ANewModuleTakesThePlaceOfAMissingOne) {
    sim::VirtualBus bus(adapter());
    bus.AddOneOfEachType();
    bus.Add(1, 30, 0x70E);  // the new encoder
    Open();
    AnswerFileDialogs({WriteBackup()});
    Click(view()->open_button());
    ReadEverything();
    view()->Select(RowOf(view(), "switch", "2"));
    EXPECT_FALSE(view()->replace_button()->IsEnabled()) << "a module on the bus needs no replacing";
    view()->Select(RowOf(view(), "encoder", "20"));
    ASSERT_TRUE(view()->replace_button()->IsEnabled());
    ASSERT_EQ(view()->replacement()->GetCount(), 1u);  // the other encoder, node 1, is the file's
    EXPECT_EQ(view()->replacement()->GetString(0), "encoder node 30 (CAN-ID 70E)");
    AnswerMessages(wxYES);
    Click(view()->replace_button());
    ASSERT_EQ(messages.size(), 1u);
    // The new module takes over node-ID, CAN-ID and values of the missing one. The offset is 0 in
    // both and so is not in the plan, which leaves 3 changes.
    EXPECT_EQ(messages[0],
              "encoder node 30 (CAN-ID 70E):\n"
              "    node-ID 30 -> 20\n"
              "    threshold 0 -> 2\n"
              "    CAN-ID 70E -> 70C\n"
              "\n3 changes to 1 module\n\nApply these 3 changes?");
    TickUntilDone("replacing");
    EXPECT_EQ(view()->Note(), "Applied: 1 module done; done: encoder node 30 (CAN-ID 70E)");
    // The index is the order of adding, six modules before this one, so it still finds the module
    // after its node-ID has changed.
    const sim::VirtualModule& fresh = bus.module(6);
    EXPECT_EQ(fresh.node_id(), 20);
    EXPECT_EQ(fresh.can_id(), 0x70C);
    EXPECT_EQ(fresh.parameter(2), 2);
    EXPECT_EQ(view()->Cell(RowOf(view(), "encoder", "20"), CockpitView::kState), "same");
    // There were 8 rows before. The missing encoder 20 and the new one on node 30 are now a single
    // row, which joins switch 2 as the same; encoder 1 still differs.
    EXPECT_EQ(view()->Counts(), "7 modules: 0 conflict, 0 missing, 1 differs, 0 unread, 4 not in file, 2 same");
}

TEST_F(CockpitViewTest, AModuleMovedLightsItsRowAndIdentifyShowsTheOthers) {
    sim::VirtualBus bus(adapter());
    bus.AddOneOfEachType();
    // With an offset other than 0, the view names the right knob only if it takes the offset off
    // the item it hears.
    bus.module(0).set_parameter(1, 4);  // the encoder's offset: knob 1 sends item 4
    Open();
    ReadEverything();
    const long knob = RowOf(view(), "encoder", "1");
    view()->Select(knob);
    Click(view()->identify_button());
    EXPECT_EQ(view()->Note(), "Identify: turn a knob, flip a switch or move a lever of the module: its row lights up");
    bus.module(0).Step(1, true, false);
    window->OnTick();
    EXPECT_EQ(view()->Cell(knob, CockpitView::kHeard), "knob 1 turned right");
    EXPECT_EQ(view()->Cell(knob, CockpitView::kSeen), "0.0 s ago");
    // The two steps test the edge: 1 ms before kLitFor is over the row is still lit, and at
    // exactly kLitFor it is out.
    now += cockpit::kLitFor - 1ms;
    window->OnTick();
    EXPECT_EQ(view()->Cell(knob, CockpitView::kHeard), "knob 1 turned right");
    now += 1ms;
    window->OnTick();
    EXPECT_EQ(view()->Cell(knob, CockpitView::kHeard), "");

    // A display: its question first; No sends nothing, Yes puts its name on its screen.
    const long screen = RowOf(view(), "display", "6");
    EnterLabel(screen, "upper");
    AnswerMessages(wxNO);
    const size_t before = adapter().SentFrames().size();
    Click(view()->identify_button());
    EXPECT_EQ(messages, (std::vector<std::string>{"This replaces the text on the display's screen with the module's "
                                                  "label and node-ID. Go on?"}));
    EXPECT_EQ(view()->Note(), "Identify: nothing sent");
    EXPECT_EQ(adapter().SentFrames().size(), before);
    AnswerMessages(wxYES);
    Click(view()->identify_button());
    TickUntilDone("the display's text");
    EXPECT_EQ(view()->Note(), "Identify: done");
    // Only the start of each line is compared: the label stands on the first, the node-ID on the
    // second.
    EXPECT_EQ(bus.module(5).screen()[0].substr(0, 5), "upper");
    EXPECT_EQ(bus.module(5).screen()[1].substr(0, 6), "node 6");

    // A digital module walks its outputs and ends as it was.
    view()->Select(RowOf(view(), "digital", "5"));
    const size_t walk_start = adapter().SentFrames().size();
    Click(view()->identify_button());
    TickUntilDone("the walk of the outputs");
    // 48 is 24 outputs, each switched on and off, and the 1 is the question for their states,
    // which is asked so that they can be put back. It is a lower bound, so other frames in between
    // do no harm.
    EXPECT_GE(adapter().SentFrames().size() - walk_start, 1u + 48u) << "the states asked, each output on and off";
    EXPECT_EQ(view()->Note(), "Identify: done");
    EXPECT_FALSE(bus.module(4).output_on(1));
}

TEST_F(CockpitViewTest, TheDemoCockpitShowsEachStateWithItsFile) {
    sim::WindowDemoBus demo(sim::DemoModules::Cockpit);
    Open();
    // The demo adapter hands its reports over one a millisecond: of the window's clock, as the test steps it, however
    // fast the ticks run.
    adapter().UseTime([this] { return now; });
    const std::string path = TempPath("demo.json");
    // The file is made from the demo bus itself, so the two fit together but for the differences
    // the demo sets up: 2 + 1 + 1 + 1 rows, beside 16 that are the same, make the 21 counted
    // below.
    std::ofstream(path) << sim::DemoCockpitFile(demo.bus());
    ASSERT_TRUE(view()->OpenFile(wxString::FromUTF8(path)));
    ReadEverything();
    EXPECT_EQ(view()->Counts(), "21 modules: 2 conflict, 1 missing, 1 differs, 0 unread, 1 not in file, 16 same");
    EXPECT_EQ(view()->Cell(RowOf(view(), "analog", "9"), CockpitView::kStateText), "differs: threshold 12 -> 20");
    EXPECT_EQ(view()->Cell(RowOf(view(), "analog", "9"), CockpitView::kLabel), "first officer throttle and flaps");
    // Encoder 19 is in the file but not on the bus, and the encoder on node 40 is the one offered
    // in its place.
    view()->Select(RowOf(view(), "encoder", "19"));
    ASSERT_EQ(view()->replacement()->GetCount(), 1u);
    EXPECT_EQ(view()->replacement()->GetString(0), "encoder node 40 (CAN-ID 70E)");
    // Opening a file and reading the bus give no labels, so there is nothing to save.
    EXPECT_FALSE(view()->modified());
}

}  // namespace
