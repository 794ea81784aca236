// The Cockpit view of the bus window on the virtual adapter, its timer stopped and its clock stepped by each test:
// reading everything, what each row shows against the cockpit file, the filters and sorting, the file itself, the
// labels, applying the file, replacing a module and identifying one.
#include "ui/bus/CockpitView.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/gauge.h>
#include <wx/textctrl.h>

#include <chrono>
#include <string>
#include <vector>

#include "link/Adapter.h"
#include "link/LinkState.h"
#include "sim/VirtualAdapter.h"
#include "sim/VirtualModules.h"
#include "ui/Dialogs.h"
#include "ui/bus/BusWindow.h"
#include "ui/bus/Views.h"

namespace {

using namespace std::chrono_literals;

class CockpitViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        usb::ResetState();
        adapter().Reset();
    }
    void TearDown() override {
        ui::SetFileDialogHandler(nullptr);
        ui::SetMessageBoxHandler(nullptr);
        if (window != nullptr) window->Destroy();
        wxYield();
        usb::CloseAdapter();
        adapter().Reset();
        for (const auto& p : paths) std::remove(p.c_str());
    }
    static sim::VirtualAdapter& adapter() { return sim::VirtualAdapter::Instance(); }

    void Open() {
        window = new BusWindow("the adapter");
        window->timer().Stop();
        window->SetHostClock([] { return int64_t{1734352645123456}; });
        window->SetSteadyClock([this] { return now; });
        adapter().UseClockSource([this] {
            return static_cast<uint32_t>(
                std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count());
        });
        window->Show();
        window->ShowView(view());
        window->OnTick();
    }
    CockpitView* view() const { return window->cockpit_view(); }
    void Click(wxButton* button) {
        ASSERT_TRUE(button->IsEnabled()) << button->GetLabel();
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->ProcessWindowEvent(click);
    }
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
        for (int tick = 0; tick < 1000 && view()->working(); ++tick) {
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
    std::vector<std::string> Column(long column) {
        std::vector<std::string> texts;
        for (long r = 0; r < view()->rows(); ++r) texts.push_back(view()->Cell(r, column).utf8_string());
        return texts;
    }
    std::string TempPath(const std::string& name) {
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        paths.push_back(::testing::TempDir() + "tavrin-cockpit-" + test + "-" + name);
        return paths.back();
    }

    std::chrono::steady_clock::time_point now{};
    BusWindow* window = nullptr;
    std::vector<std::string> paths;
};

TEST_F(CockpitViewTest, ReadEverythingListsEachModuleWithItsValuesAndTheCountsByState) {
    sim::VirtualBus bus(adapter());
    bus.AddOneOfEachType();
    bus.module(0).set_parameter(1, 4);  // the encoder's offset
    bus.module(0).set_parameter(2, 7);  // its threshold
    bus.Add(1, 9, 0x70A);               // two modules on node 9
    bus.Add(2, 9, 0x712);
    Open();
    EXPECT_EQ(view()->rows(), 0);
    EXPECT_EQ(view()->Counts(), "0 modules: 0 conflict, 0 missing, 0 differs, 0 unread, 0 not in file, 0 same");
    Click(view()->read_button());
    EXPECT_FALSE(view()->read_button()->IsEnabled());
    EXPECT_TRUE(view()->stop_button()->IsEnabled());
    TickUntilDone("reading everything");
    EXPECT_EQ(view()->Note(), "Read everything: done");
    EXPECT_TRUE(view()->read_button()->IsEnabled());
    EXPECT_FALSE(view()->stop_button()->IsEnabled());
    EXPECT_EQ(view()->gauge()->GetValue(), view()->gauge()->GetRange());

    ASSERT_EQ(view()->rows(), 8);
    EXPECT_EQ(view()->Counts(), "8 modules: 2 conflict, 0 missing, 0 differs, 0 unread, 6 not in file, 0 same");
    EXPECT_EQ(RowTexts(0),
              (std::vector<std::string>{"not in file", "", "encoder", "1", "708", "offset 4, threshold 7", "",
                                        "0.9 s ago", "", "not in the file"}));  // seen when the scan ended
    EXPECT_EQ(Column(CockpitView::kType), (std::vector<std::string>{"encoder", "encoder", "switch", "switch", "analog",
                                                                    "keyboard", "digital", "display"}));
    EXPECT_EQ(view()->Cell(5, CockpitView::kKeys), "24 keys");
    EXPECT_EQ(view()->Cell(1, CockpitView::kStateText),
              "conflict: node 9 answers as encoder 70A and switch 712: unplug all but one of them, give that one "
              "another node-ID, and plug the others in again one at a time");
    now += 3s;
    window->OnTick();
    EXPECT_EQ(view()->Cell(0, CockpitView::kSeen), "3.9 s ago");
}

TEST_F(CockpitViewTest, FiltersAndTitleClicksArrangeTheRows) {
    sim::VirtualBus bus(adapter());
    bus.AddOfEachType(2);
    Open();
    ReadEverything();
    ASSERT_EQ(view()->rows(), 12);
    Choose(view()->type_filter(), "switch");
    EXPECT_EQ(Column(CockpitView::kNode), (std::vector<std::string>{"2", "8"}));
    view()->SortBy(CockpitView::kNode);  // by node-ID, from the most: already by node, so the order turns
    view()->SortBy(CockpitView::kNode);
    EXPECT_EQ(Column(CockpitView::kNode), (std::vector<std::string>{"8", "2"}));
    Choose(view()->state_filter(), "same");
    EXPECT_EQ(view()->rows(), 0);
    Choose(view()->state_filter(), "not in file");
    Choose(view()->type_filter(), "All types");
    EXPECT_EQ(view()->rows(), 12);
    EXPECT_EQ(view()->Cell(0, CockpitView::kNode), "12");
}

}  // namespace
