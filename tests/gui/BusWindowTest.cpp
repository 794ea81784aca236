// The bus window on the virtual adapter, its timer stopped so that each test ticks it: what each view shows of the
// frames and of a quiet bus as its clock runs on, the log's filter, search and pause, saving and opening logs, an
// unplug and a bounded log.
#include "ui/bus/BusWindow.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/region.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "FrameFixture.h"
#include "bus/LogFormats.h"
#include "link/Adapter.h"
#include "link/LinkState.h"
#include "modules/ModuleState.h"
#include "modules/NodeServices.h"
#include "sim/VirtualAdapter.h"
#include "sim/VirtualModules.h"
#include "tests/Waiting.h"
#include "ui/Dialogs.h"
#include "ui/MireloFrame.h"
#include "ui/bus/CockpitView.h"
#include "ui/bus/Views.h"

namespace {

class BusWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        usb::ResetState();
        adapter().Reset();
    }
    // The dialog handler goes first because the tests' handlers refer to their own locals, which
    // no longer exist here. Destroy only queues a top-level window for deletion, so the yield lets
    // the event loop finish it before the adapter is closed.
    void TearDown() override {
        ui::SetFileDialogHandler(nullptr);
        if (window != nullptr) window->Destroy();
        wxYield();
        usb::CloseAdapter();
        adapter().Reset();
        for (const auto& p : paths) std::remove(p.c_str());
    }
    static sim::VirtualAdapter& adapter() { return sim::VirtualAdapter::Instance(); }

    void Open(std::size_t kept = modules::kKeptFrames) {
        window = new BusWindow("the adapter", kept);
        window->timer().Stop();
        window->SetHostClock([] { return int64_t{1734352645123456}; });
        window->SetSteadyClock([this] { return now; });
        // The modules' answers carry the adapter's clock, which runs with the window's as a real one with the host's.
        adapter().UseClockSource([this] {
            return static_cast<uint32_t>(
                std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count());
        });
        window->Show();
    }
    /// Scan pressed, its answers taken, its wait for them ended on the window's clock, the offsets read.
    void ScanToTheEnd() {
        wxCommandEvent click(wxEVT_BUTTON, window->modules_view()->scan()->GetId());
        click.SetEventObject(window->modules_view()->scan());
        window->modules_view()->scan()->ProcessWindowEvent(click);
        window->OnTick();  // the identifications
        EXPECT_EQ(Status(0), "Scanning: the modules that answer are listed on the Modules page");
        now += std::chrono::milliseconds(499);
        window->OnTick();
        EXPECT_EQ(Status(0), "Scanning: the modules that answer are listed on the Modules page");
        now += std::chrono::milliseconds(1);
        window->OnTick();  // the scan is done: a read of each offset sent
        window->OnTick();  // the offsets
    }
    std::chrono::steady_clock::time_point now{};
    /// An encoder whose message code jumps by three and whose bytes 3 and 4 change, a NOD FLOAT, a request and its
    /// answer 1.5 ms later.
    void QueueFrames() {
        adapter().ReceiveAt({0x708, {0x01, 0x0B, 0x05, 0x80, 0xF0, 0x3C, 0xA5, 0x5A}}, 0x00100000);
        adapter().ReceiveAt({0x7D0, {0x04, 0x00, 0x0C, 0x01, 0x11, 0x22, 0x33, 0x44}}, 0x00100100);
        adapter().ReceiveAt({0x708, {0x01, 0x0B, 0x05, 0x83, 0x0F, 0x3C, 0xA5, 0x5A}}, 0x00100500);
        adapter().ReceiveAt({0x7D1, {0x04, 0x02, 0x0C, 0x01, 0x3F, 0xC0, 0x00, 0x00}}, 0x001006DC);
        adapter().ReceiveAt({0x13B, {0x0A, 0x02, 0x00, 0x07, 0x42, 0xF6, 0xE9, 0x79}}, 0x00100800);
    }
    std::vector<std::string> Row(long row, long columns, const std::function<wxString(long, long)>& cell) {
        std::vector<std::string> texts;
        for (long c = 0; c < columns; ++c) texts.push_back(cell(row, c).utf8_string());
        return texts;
    }
    std::vector<std::string> IdRow(long row) {
        return Row(row, IdentifiersView::kColumns, [&](long r, long c) { return window->identifiers()->Cell(r, c); });
    }
    std::string LogReading(long row) { return window->log_view()->Cell(row, LogView::kReading).utf8_string(); }
    std::string Status(int field) { return window->GetStatusBar()->GetStatusText(field).utf8_string(); }
    void Type(wxTextCtrl* box, const char* text) { box->SetValue(text); }  // SetValue sends the text event
    void Toggle(wxToggleButton* button, bool pressed) {
        button->SetValue(pressed);
        wxCommandEvent event(wxEVT_TOGGLEBUTTON, button->GetId());
        event.SetInt(pressed ? 1 : 0);
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
    }
    void Menu(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        window->ProcessWindowEvent(event);
    }
    std::string TempPath(const std::string& name) {
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        paths.push_back(::testing::TempDir() + "tavrin-bus-" + test + "-" + name);
        return paths.back();
    }

    BusWindow* window = nullptr;
    std::vector<std::string> paths;
};

TEST_F(BusWindowTest, IdentifiersShowEachIdentifierAndNodeDecodedWithTheBytesThatChanged) {
    Open();
    QueueFrames();
    window->OnTick();
    ASSERT_EQ(window->identifiers()->rows(), 4);
    EXPECT_EQ(IdRow(0),
              (std::vector<std::string>{"13B", "10", "NOD", "flight state and air data: indicated airspeed", "1", "1",
                                        "-", "0A 02 00 07 42 F6 E9 79", "123.456", "", "0", "0.0"}));
    EXPECT_EQ(IdRow(1), (std::vector<std::string>{"708", "1", "UDL", "encoder node 1", "2", "2", "1.280",
                                                  "01 0B 05 [83] [0F] 3C A5 5A", "0b00001111", "", "2", "0.0"}));
    EXPECT_EQ(IdRow(2)[3], "channel 100 request");
    EXPECT_EQ(IdRow(3)[8], "1.5");
    EXPECT_EQ(Status(0), "Reading the adapter");
    // 589 bits on the wire: in the last second 0.1 % of 1 Mbit/s; over the 2048 us from the first frame to the last
    // and the first frame's 117 bits, 27.2 %.
    EXPECT_EQ(Status(1),
              "5 frames/s now (1953 in all), load 0.1 % now (27.2 % in all), 0 dropped, 2 gaps, 0 late, 0 unanswered");
}

// An encoder at 50 Hz for 180 ms, an airspeed, and a request, the last frame before the bus goes quiet: as the
// window's clock runs on with no frame, the time since each was seen grows, the frames of the last second fall to
// none, the request is given up a second after it was sent, and the whole capture's figures stay.
TEST_F(BusWindowTest, AQuietBusShowsTheTimeRunningOnByTheWindowsClock) {
    Open();
    for (uint8_t i = 0; i < 10; ++i) {
        adapter().ReceiveAt({0x708, {0x01, 0x0B, 0x05, uint8_t(0x80 + i), 0xF0, 0x3C, 0xA5, uint8_t(0x5A + i)}},
                            0x00100000 + 20000u * i);
    }
    adapter().ReceiveAt({0x13B, {0x0A, 0x02, 0x00, 0x07, 0x42, 0xF6, 0xE9, 0x79}}, 0x00100000 + 185000);
    adapter().ReceiveAt({0x7D0, {0x04, 0x00, 0x0C, 0x01, 0x11, 0x22, 0x33, 0x44}}, 0x00100000 + 190000);
    const auto seen = [&](long row) { return IdRow(row)[IdentifiersView::kSeen]; };
    const auto hz = [&](long row) { return IdRow(row)[IdentifiersView::kHz]; };
    const auto answer = [&] { return window->modules_view()->RequestCell(0, ModulesView::kAnswer).utf8_string(); };
    window->OnTick();
    ASSERT_EQ(window->identifiers()->rows(), 3);
    EXPECT_EQ(IdRow(1), (std::vector<std::string>{"708", "1", "UDL", "encoder node 1", "10", "10", "20.000",
                                                  "01 0B 05 [89] F0 3C A5 [63]", "0b11110000", "", "0", "0.0"}));
    EXPECT_EQ(answer(), "waiting");
    // 11 intervals in 190 ms: 58 frames/s. 1405 bits on the wire: 0.1 % of the last second, 0.7 % of the 190 ms
    // and the first frame's 117 bits.
    EXPECT_EQ(Status(1),
              "12 frames/s now (58 in all), load 0.1 % now (0.7 % in all), 0 dropped, 0 gaps, 0 late, 0 unanswered");

    struct Step {
        int millis;  // since the last frame
        std::vector<std::string> hz, seen;
        const char* answer;
        const char* status;
    };
    const Step steps[] = {
        // The encoder's frames from 100 ms, the airspeed and the request: 819 bits.
        {900,
         {"1", "5", "1"},
         {"0.9", "0.9", "0.9"},
         "waiting",
         "7 frames/s now (58 in all), load 0.1 % now (0.7 % in all), 0 dropped, 0 gaps, 0 late, 0 unanswered"},
        {2000,
         {"0", "0", "0"},
         {"2.0", "2.0", "2.0"},
         "never answered",
         "0 frames/s now (58 in all), load 0.0 % now (0.7 % in all), 0 dropped, 0 gaps, 0 late, 1 unanswered"},
        {35000,
         {"0", "0", "0"},
         {"35.0", "35.0", "35.0"},
         "never answered",
         "0 frames/s now (58 in all), load 0.0 % now (0.7 % in all), 0 dropped, 0 gaps, 0 late, 1 unanswered"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.millis);
        now = std::chrono::steady_clock::time_point{} + std::chrono::milliseconds(step.millis);
        window->OnTick();
        EXPECT_EQ((std::vector<std::string>{hz(0), hz(1), hz(2)}), step.hz);
        EXPECT_EQ((std::vector<std::string>{seen(0), seen(1), seen(2)}), step.seen);
        EXPECT_EQ(answer(), step.answer);
        EXPECT_EQ(Status(1), step.status);
        EXPECT_EQ(IdRow(1)[IdentifiersView::kCycle], "20.000");
    }
}

TEST_F(BusWindowTest, TheLogFiltersSearchesAndPausesWhileItKeepsCapturing) {
    Open();
    QueueFrames();
    window->OnTick();
    LogView* log = window->log_view();
    ASSERT_EQ(log->rows(), 5);
    EXPECT_EQ(log->Cell(0, LogView::kTime), "0.000000");
    EXPECT_EQ(log->Cell(0, LogView::kDelta), "");
    EXPECT_EQ(log->Cell(3, LogView::kTime), "0.001756");  // since the first frame, by the adapter's clock
    EXPECT_EQ(log->Cell(3, LogView::kDelta), "0.476");    // milliseconds since the row before
    EXPECT_EQ(log->Cell(3, LogView::kData), "04 02 0C 01 3F C0 00 00");
    log->times()->SetSelection(1);
    EXPECT_EQ(log->Cell(3, LogView::kTime), "1734352645.125212");  // the adapter's clock from the host's time
    log->times()->SetSelection(0);
    EXPECT_EQ(LogReading(3),
              "class=NSL channel=100 answer node=4 type=FLOAT service=MIS code=1 data=3F.C0.00.00 value=1.5 "
              "latency_ms=1.500");  // as tavrin-cli decode reads it, with what the frames before told
    EXPECT_NE(LogReading(2).find(" gap=2"), std::string::npos) << LogReading(2);  // message codes 80, then 83

    Type(log->filter(), "7D0:7FE");
    EXPECT_EQ(log->rows(), 2);
    EXPECT_EQ(log->Cell(0, LogView::kId), "7D0");
    Type(log->filter(), "7D0:");  // refused: every frame, and why
    EXPECT_EQ(log->rows(), 5);
    EXPECT_EQ(log->note(), "filter '7D0:': ID and MASK are 1 to 8 hexadecimal digits: every frame is shown");
    Type(log->filter(), "");
    Type(log->search(), "module=ENCODER");
    EXPECT_EQ(log->rows(), 2);
    Type(log->search(), "02 0c 01 3F");  // the bytes as the list shows them, in any case
    ASSERT_EQ(log->rows(), 1);
    EXPECT_EQ(log->Cell(0, LogView::kId), "7D1");
    EXPECT_EQ(log->Cell(0, LogView::kDelta), "") << "no row before it in what the search shows";
    Type(log->search(), "7D0#04000C01");  // candump's form
    EXPECT_EQ(log->rows(), 1);
    Type(log->search(), "");

    Toggle(log->pause(), true);
    adapter().ReceiveAt({0x709, {0x02, 0x0B, 0x06, 0x01, 0x11, 0x22, 0x33, 0x44}}, 0x00100900);
    window->OnTick();
    EXPECT_EQ(log->rows(), 5);  // the view stands still
    EXPECT_EQ(window->capture().log().size(), 6u);
    EXPECT_EQ(log->note(), "5 of 6 frames kept shown; paused, still capturing");
    Toggle(log->pause(), false);
    EXPECT_EQ(log->rows(), 6);
    EXPECT_EQ(log->Cell(5, LogView::kId), "709");
}

// Click a title: rows by that column, from the least, then from the most. Double-click a row: its frames in the Log.
// Bus > Clear: nothing counted, reading on.
TEST_F(BusWindowTest, IdentifiersSortByATitleClickedAndOpenARowsFramesInTheLog) {
    Open();
    QueueFrames();
    window->OnTick();
    IdentifiersView* ids = window->identifiers();
    const auto column = [&](int c) {
        std::vector<std::string> texts;
        for (long r = 0; r < ids->rows(); ++r) texts.push_back(ids->Cell(r, c).utf8_string());
        return texts;
    };
    ASSERT_EQ(column(IdentifiersView::kId), (std::vector<std::string>{"13B", "708", "7D0", "7D1"}));
    const auto click_title = [&](int c) {
        wxListEvent click(wxEVT_LIST_COL_CLICK, ids->list()->GetId());
        click.m_col = c;
        click.SetEventObject(ids->list());
        ids->list()->ProcessWindowEvent(click);
    };
    click_title(IdentifiersView::kCount);
    EXPECT_EQ(column(IdentifiersView::kCount), (std::vector<std::string>{"1", "1", "1", "2"}));
    EXPECT_EQ(column(IdentifiersView::kId).back(), "708");
    click_title(IdentifiersView::kCount);
    EXPECT_EQ(column(IdentifiersView::kId).front(), "708") << "from the most";
    click_title(IdentifiersView::kClass);
    EXPECT_EQ(column(IdentifiersView::kClass), (std::vector<std::string>{"NOD", "NSL", "NSL", "UDL"}));
    adapter().ReceiveAt({0x12C, {0x0A, 0x02, 0x00, 0x07, 0x42, 0xF6, 0xE9, 0x79}}, 0x00100900);
    window->OnTick();
    EXPECT_EQ(column(IdentifiersView::kClass).front(), "NOD") << "a new row takes its place in the order";
    EXPECT_EQ(ids->rows(), 5);

    wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, ids->list()->GetId());
    activate.SetEventObject(ids->list());
    const std::vector<std::string> shown = column(IdentifiersView::kId);
    activate.m_itemIndex = static_cast<long>(std::find(shown.begin(), shown.end(), "708") - shown.begin());
    ids->list()->ProcessWindowEvent(activate);
    EXPECT_EQ(window->log_view()->filter()->GetValue(), "708:7FF");
    EXPECT_EQ(window->log_view()->rows(), 2);
    EXPECT_TRUE(window->log_view()->IsShownOnScreen());

    window->ClearCapture();
    EXPECT_EQ(ids->rows(), 0);
    EXPECT_EQ(window->log_view()->rows(), 0);
    EXPECT_EQ(Status(0), "Frames and counts cleared; reading on from the adapter");
    adapter().ReceiveAt({0x708, {0x01, 0x0B, 0x05, 0x84, 0xF0, 0x3C, 0xA5, 0x5B}}, 0x00200000);
    window->OnTick();
    EXPECT_EQ(ids->rows(), 1);
    EXPECT_EQ(window->log_view()->rows(), 1) << "the filter stays";
}

// A reader scrolled up to older rows keeps them in sight while frames come; at the bottom it follows the newest.
TEST_F(BusWindowTest, TheLogFollowsTheNewestOnlyWhileItShowsIt) {
    Open();
    window->ShowView(window->log_view());
    LogView* log = window->log_view();
    const auto feed = [&](int from, int count) {
        for (int n = from; n < from + count; ++n) {
            adapter().ReceiveAt({0x13B, {0x0A, 0x02, 0x00, uint8_t(n), 0x42, 0xF6, uint8_t(n >> 8), 0x79}},
                                0x00100000 + uint32_t(n) * 1000);
        }
        window->OnTick();
        wxYield();
        wxTheApp->ProcessIdle();  // where the list scrolls
    };
    const auto newest_in_sight = [&] { return log->top_row() + log->list()->GetCountPerPage() + 1 >= log->rows(); };
    feed(0, 50);
    ASSERT_EQ(log->rows(), 50);
    EXPECT_GT(log->top_row(), 0);
    EXPECT_TRUE(newest_in_sight());
    const long at_bottom = log->top_row();
    feed(50, 10);
    EXPECT_GE(log->top_row(), at_bottom + 9) << "still following the newest";
    EXPECT_TRUE(newest_in_sight());
    log->list()->EnsureVisible(0);
    wxYield();
    wxTheApp->ProcessIdle();
    ASSERT_EQ(log->top_row(), 0);
    feed(60, 10);
    EXPECT_EQ(log->rows(), 70);
    EXPECT_EQ(log->top_row(), 0) << "the rows the reader went back to stay in sight";
}

// The Statistics refresh at every tick with new figures: the rows the reader scrolled to stay in sight.
TEST_F(BusWindowTest, TheStatisticsKeepTheirPlaceWhileTheirFiguresChange) {
    Open();
    StatisticsView* statistics = window->statistics();
    window->ShowView(statistics);
    const auto feed = [&](uint8_t round) {
        // 48 frames a tick: fewer than the adapter's queue holds.
        for (uint16_t id = 0x100; id < 0x130; ++id) {
            adapter().ReceiveAt({id, {0x0A, 0x02, 0x00, round, 0x42, 0xF6, uint8_t(id), 0x79}},
                                0x00100000 + uint32_t(round) * 100000 + uint32_t(id - 0x100) * 200);
        }
        window->OnTick();
        wxYield();
        wxTheApp->ProcessIdle();
    };
    feed(1);
    const long lines = statistics->list()->GetItemCount();
    ASSERT_EQ(lines, 1 + 48 + 2) << "the titles, a row per identifier, the totals:\n" << statistics->Text();
    statistics->list()->EnsureVisible(lines - 1);
    wxYield();
    wxTheApp->ProcessIdle();
    const long top = statistics->top_row();
    ASSERT_GT(top, 0);
    feed(2);
    const std::string text = statistics->Text().utf8_string();
    EXPECT_NE(text.find("\n96 frames in 0.109 s, "), std::string::npos) << text;
    EXPECT_EQ(statistics->top_row(), top) << "the list stays where the reader left it";
}

TEST_F(BusWindowTest, SavesWhatTheLogShowsAndOpensALogInPlaceOfTheBus) {
    Open();
    QueueFrames();
    window->OnTick();
    Type(window->log_view()->filter(), "708:7FF");
    const std::string saved = TempPath("saved.log");
    ui::SetFileDialogHandler([&](wxFileDialog&) { return std::optional<wxString>(saved); });
    Menu(wxID_SAVE);
    std::ifstream in(saved);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "(1734352645.123456) mirelo0 708#010B0580F03CA55A\n"
              "(1734352645.124736) mirelo0 708#010B05830F3CA55A\n");
    EXPECT_EQ(Status(0), "2 frames written to " + saved);

    const std::string asc = TempPath("flight.asc");
    std::ofstream(asc) << "base hex  timestamps absolute\n"
                          "   1.000000 1  12C             Rx   d 8 0A 02 00 07 3F C0 00 00\n"
                          "   1.500000 1  12C             Rx   d 8 0A 02 00 08 40 20 00 00\n"
                          "   1.600000 1  18FF0102x       Rx   d 1 00\n";
    ui::SetFileDialogHandler([&](wxFileDialog&) { return std::optional<wxString>(asc); });
    Menu(wxID_OPEN);
    ASSERT_EQ(window->identifiers()->rows(), 1);
    EXPECT_EQ(IdRow(0)[8], "2.5");
    EXPECT_EQ(IdRow(0)[5], "2");               // in the log's last second
    EXPECT_EQ(window->log_view()->rows(), 0);  // the filter still stands: 708 only
    Type(window->log_view()->filter(), "");
    EXPECT_EQ(window->log_view()->rows(), 2);
    EXPECT_EQ(Status(0), asc +
                             ": 2 frames, 1 line could not be read (line 4: an extended identifier: the adapter's bus "
                             "carries classic frames with 11-bit identifiers); Bus > Connect goes back to the bus");
    now += std::chrono::seconds(5);  // a log's time stands at its last frame
    window->OnTick();
    EXPECT_EQ(IdRow(0)[IdentifiersView::kSeen], "0.0");
    EXPECT_EQ(Status(1), "2 frames/s, load 0.0 %, 0 dropped, 0 gaps, 0 late, 0 unanswered");
    adapter().ReceiveAt({0x709, {0x02, 0x0B, 0x06, 0x01, 0x11, 0x22, 0x33, 0x44}}, 0x00100900);
    window->OnTick();
    EXPECT_EQ(window->identifiers()->rows(), 1);  // the bus is not read meanwhile

    EXPECT_FALSE(window->OpenLog(TempPath("missing.log")));
    EXPECT_EQ(window->identifiers()->rows(), 1);
    EXPECT_EQ(Status(0), "Cannot read " + paths.back() + ": the frames shown before are kept");
}

// The type chosen in Save's dialog is the type written, whatever the name says; a name without an extension gets the
// type's.
TEST_F(BusWindowTest, SaveWritesTheTypeChosenInItsDialogAndGivesANameWithoutOneItsExtension) {
    Open();
    QueueFrames();
    window->OnTick();
    Type(window->log_view()->filter(), "708:7FF");
    const std::string asc_lines = "date " + bus::AscDate(1734352645123000) +
                                  "\nbase hex  timestamps absolute\nno internal events logged\n// version 9.0.0\n"
                                  "Begin Triggerblock " +
                                  bus::AscDate(1734352645123000) +
                                  "\n"
                                  "   0.000456 1  708             Rx   d 8 01 0B 05 80 F0 3C A5 5A\n"
                                  "   0.001736 1  708             Rx   d 8 01 0B 05 83 0F 3C A5 5A\n"
                                  "End TriggerBlock\n";
    const std::string candump_lines =
        "(1734352645.123456) mirelo0 708#010B0580F03CA55A\n"
        "(1734352645.124736) mirelo0 708#010B05830F3CA55A\n";
    const std::string trc_frames =
        "      1         0.456 DT  1     0708 Rx -  8    01 0B 05 80 F0 3C A5 5A\r\n"
        "      2         1.736 DT  1     0708 Rx -  8    01 0B 05 83 0F 3C A5 5A\r\n";
    struct Case {
        int filter;
        std::string name, written;  ///< as chosen, as written
    };
    const Case cases[] = {
        {1, "typetest", "typetest.asc"},
        {2, "typetest", "typetest.trc"},
        {0, "typetest", "typetest.log"},
        {1, "named.log", "named.log"},
    };
    for (const Case& c : cases) {
        const std::string chosen = TempPath(c.name), written = TempPath(c.written);
        std::remove(written.c_str());
        ui::SetFileDialogHandler([&](wxFileDialog& dialog) {
            dialog.SetFilterIndex(c.filter);  // as the user picks the type
            return std::optional<wxString>(wxString::FromUTF8(chosen));
        });
        Menu(wxID_SAVE);
        std::ifstream in(written, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (c.filter == 2) {
            // The start time in the header is the local time's: the frames after it, and its first line.
            EXPECT_EQ(text.str().rfind(";$FILEVERSION=2.1\r\n;$STARTTIME=", 0), 0u) << text.str();
            ASSERT_GE(text.str().size(), trc_frames.size());
            EXPECT_EQ(text.str().substr(text.str().size() - trc_frames.size()), trc_frames);
        } else {
            EXPECT_EQ(text.str(), c.filter == 1 ? asc_lines : candump_lines) << c.name;
        }
        EXPECT_EQ(Status(0), "2 frames written to " + written);
    }

    // The dialog asked about "typetest"; the extension added names a file that is there: asked, and kept on No.
    const std::string existing = TempPath("typetest.asc");
    std::ofstream(existing) << "kept\n";
    std::vector<ui::Message> asked;
    ui::SetMessageBoxHandler([&](const ui::Message& m) {
        asked.push_back(m);
        return wxNO;
    });
    ui::SetFileDialogHandler([&](wxFileDialog& dialog) {
        dialog.SetFilterIndex(1);
        return std::optional<wxString>(wxString::FromUTF8(TempPath("typetest")));
    });
    Menu(wxID_SAVE);
    ui::SetMessageBoxHandler(nullptr);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, wxFileName(existing).GetFullName() + " exists already. Replace it?");
    EXPECT_EQ(asked[0].style, wxYES_NO | wxCENTRE | wxICON_QUESTION);
    std::ifstream kept(existing);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept\n");
    EXPECT_EQ(Status(0), "Nothing saved: " + existing + " is as it was");
}

// Open names the first two lines it cannot read, with why, and counts the rest; a frame shorter than its header is
// read as far as it goes.
TEST_F(BusWindowTest, OpenNamesTheFirstLinesItCannotReadAndCountsTheRest) {
    Open();
    const std::string log = TempPath("bad.log");
    std::ofstream(log) << "(1734352645.100000) can0 12C#0A0C\n"
                          "(1734352645.200000) can0 18FF0102#00\n"
                          "junk\n"
                          "(1734352645.300000) can0 7D1#04020C013FC00000\n"
                          "(x) can0 123#A1\n";
    ASSERT_TRUE(window->OpenLog(log));
    EXPECT_EQ(Status(0), log +
                             ": 2 frames, 3 lines could not be read (line 2: an extended identifier: the adapter's "
                             "bus carries classic frames with 11-bit identifiers; line 3: not a candump log line: "
                             "(SECONDS) INTERFACE ID#DATA; 1 more); Bus > Connect goes back to the bus");
    ASSERT_EQ(window->log_view()->rows(), 2);
    EXPECT_EQ(LogReading(0), "class=NOD node=10 type=SHORT2 short=2");
    EXPECT_EQ(LogReading(1),
              "class=NSL channel=100 answer node=4 type=FLOAT service=MIS code=1 data=3F.C0.00.00 value=1.5");
}

TEST_F(BusWindowTest, AnUnplugKeepsTheFramesSoFarAndConnectStartsAfresh) {
    Open();
    QueueFrames();
    window->OnTick();
    adapter().Unplug();
    window->OnTick();
    EXPECT_EQ(Status(0), "The adapter stopped (unplugged?): the frames so far are kept; Bus > Connect reconnects");
    EXPECT_EQ(window->identifiers()->rows(), 4);
    // Everything the views show, which a Connect that cannot open the adapter leaves as it is.
    const auto shown = [&] {
        std::vector<std::string> texts;
        for (long r = 0; r < window->identifiers()->rows(); ++r) {
            for (const std::string& cell : IdRow(r)) texts.push_back(cell);
        }
        for (long r = 0; r < window->log_view()->rows(); ++r) {
            for (const std::string& cell :
                 Row(r, LogView::kColumns, [&](long rr, long c) { return window->log_view()->Cell(rr, c); })) {
                texts.push_back(cell);
            }
        }
        texts.push_back(window->log_view()->note().utf8_string());
        texts.push_back(std::to_string(window->plot_view()->values()->GetCount()));
        texts.push_back(Status(1));
        return texts;
    };
    const std::vector<std::string> before = shown();
    ASSERT_EQ(before.size(), 4u * IdentifiersView::kColumns + 5u * LogView::kColumns + 3);
    window->Connect();
    EXPECT_EQ(Status(0), "No Mirelo adapter found (USB 04D8:EC86): plug it in, then Bus > Connect");
    EXPECT_EQ(shown(), before);
    window->OnTick();
    EXPECT_EQ(shown(), before);
    adapter().Plug();
    adapter().WhenOpened([] {
        adapter().ReceiveAt({0x709, {0x02, 0x0B, 0x06, 0x01, 0x11, 0x22, 0x33, 0x44}}, 0x00200000);
    });
    window->Connect();
    window->OnTick();
    EXPECT_EQ(Status(0), "Reading the adapter");
    ASSERT_EQ(window->identifiers()->rows(), 1);
    EXPECT_EQ(IdRow(0)[0], "709");

    usb::CloseAdapter();
    adapter().SetEnumeration(sim::Enumeration::Absent);
    window->Connect();
    EXPECT_EQ(Status(0), "No Mirelo adapter found (USB 04D8:EC86): plug it in, then Bus > Connect");
}

// Three of the five frames fit, so the first two leave the log. The identifiers and the statistics
// are counted apart from it and lose nothing.
TEST_F(BusWindowTest, ABoundedLogSaysHowManyFramesItLetGo) {
    Open(3);
    QueueFrames();
    window->OnTick();
    EXPECT_EQ(window->log_view()->rows(), 3);
    EXPECT_EQ(window->log_view()->Cell(0, LogView::kId), "708");  // the third frame: the first two were let go
    EXPECT_EQ(window->log_view()->note(), "3 of 3 frames kept shown; 2 older frames let go (3 are kept)");
    EXPECT_EQ(window->identifiers()->rows(), 4);  // the counts keep every frame
    window->ShowView(window->statistics());
    window->OnTick();
    EXPECT_NE(window->statistics()->Text().find("5 frames in 0.002 s"), wxString::npos) << window->statistics()->Text();
}

TEST_F(BusWindowTest, ScanListsEveryModuleWithItsOffsetAndRequestsOnTheBusWithTheirAnswers) {
    sim::VirtualBus bus(adapter());
    bus.AddOneOfEachType();
    bus.module(1).set_parameter(1, 42);  // the switch's offset
    Open();
    ModulesView* view = window->modules_view();
    adapter().ReceiveAt({0x710, {0x02, 0x0B, 0x35, 0x43, 0x01, 0x5A, 0xA5, 0x3C}}, 0x00100000);  // the switch
    window->OnTick();
    ASSERT_EQ(view->module_rows(), 1) << "heard before any scan";
    EXPECT_EQ(Row(0, ModulesView::kModuleColumns, [&](long r, long c) { return view->ModuleCell(r, c); }),
              (std::vector<std::string>{"switch", "2", "710", "not scanned", "0.0"}));
    ScanToTheEnd();
    ASSERT_EQ(view->module_rows(), 6);
    const auto row = [&](long r) {
        return Row(r, ModulesView::kModuleColumns, [&](long rr, long c) { return view->ModuleCell(rr, c); });
    };
    EXPECT_EQ(row(0), (std::vector<std::string>{"encoder", "1", "708", "0", "0.0"}));
    EXPECT_EQ(row(1), (std::vector<std::string>{"switch", "2", "710", "42", "0.0"}));
    // The display has no offset to read: seen last when it answered the scan, half a second before the others.
    EXPECT_EQ(row(5), (std::vector<std::string>{"display", "6", "740", "-", "0.5"}));
    EXPECT_EQ(Status(0), "Scan done: 6 modules answered");
    now += std::chrono::seconds(3);
    window->OnTick();
    EXPECT_EQ(view->ModuleCell(0, ModulesView::kSeen), "3.0");
    EXPECT_EQ(view->ModuleCell(5, ModulesView::kSeen), "3.5");
    EXPECT_EQ(view->request_rows(), 0);  // the adapter does not report what it sends itself

    // Requests of another tool on the bus, answered in time, late and never.
    adapter().ReceiveAt({0x7D0, {0x07, 0x00, 0x0C, 0x01, 0x11, 0x22, 0x33, 0x44}}, 0x01000000);
    adapter().ReceiveAt({0x7D1, {0x07, 0x00, 0x0C, 0x01, 0x55, 0x66, 0x77, 0x88}}, 0x01000800);
    adapter().ReceiveAt({0x7D0, {0x08, 0x00, 0x0D, 0x02, 0x11, 0x22, 0x33, 0x44}}, 0x01100000);
    adapter().ReceiveAt({0x7D1, {0x08, 0x00, 0x0D, 0x02, 0x55, 0x66, 0x77, 0x88}}, 0x01130000);
    adapter().ReceiveAt({0x7D0, {0x09, 0x00, 0x0B, 0x00, 0x11, 0x22, 0x33, 0x44}}, 0x01200000);
    adapter().ReceiveAt({0x12C, {0x0A, 0x02, 0x00, 0x07, 0x42, 0xF6, 0xE9, 0x79}}, 0x01400000);
    window->OnTick();
    ASSERT_EQ(view->request_rows(), 3);
    EXPECT_EQ(view->RequestCell(0, ModulesView::kAnswer), "never answered");  // newest first
    EXPECT_EQ(view->RequestCell(0, ModulesView::kService), "NIS");
    EXPECT_EQ(view->RequestCell(1, ModulesView::kAnswer), "late: 196.608 ms");
    EXPECT_EQ(view->RequestCell(2, ModulesView::kAnswer), "2.048 ms");
    EXPECT_EQ(view->RequestCell(2, ModulesView::kRequestNode), "7");
}

// Twins on one node-ID and 120 modules besides: more answers than the adapter keeps, of which a reader that the
// system does not run for 300 ms loses some. The scan asks each node-ID, says what it missed and names the conflict.
TEST_F(BusWindowTest, ScanFindsWhatTheFirstRequestMissedAndNamesConflicts) {
    sim::VirtualBus bus(adapter());
    bus.AddOfEachType(20);
    bus.Add(1, 200, 0x70F);
    bus.Add(1, 200, 0x70F);
    adapter().PaceDelivery(true);
    Open();
    ModulesView* view = window->modules_view();
    adapter().StallWaitingReads(true);
    wxCommandEvent click(wxEVT_BUTTON, view->scan()->GetId());
    click.SetEventObject(view->scan());
    view->scan()->ProcessWindowEvent(click);
    wxMilliSleep(300);
    adapter().StallWaitingReads(false);
    // Each tick once the adapter has handed over all it holds; the window's clock then steps past every wait.
    for (int ticks = 0; ticks < 100 && Status(0).rfind("Scanning", 0) == 0; ++ticks) {
        ASSERT_TRUE(
            waiting::Until("the adapter to hand over the answers", [] { return adapter().ReportsInAdapter() == 0; }));
        window->OnTick();
        now += std::chrono::milliseconds(100);
    }
    EXPECT_GT(adapter().DroppedReports(), 0u);
    const std::string status = Status(0);
    EXPECT_EQ(status.rfind("Scan done: 122 modules answered (", 0), 0u) << status;
    EXPECT_NE(status.find(" missed by the discovery request, found asking each node-ID); conflict on node 200: "
                          "encoder 70F and encoder 70F"),
              std::string::npos)
        << status;
    EXPECT_EQ(view->module_rows(), 121) << "the list shows a module once, however many answered alike";
}

// The switch's frames read by the offset a scan read (42), in the Log, its search and the Identifiers, also the
// frame that came before the scan; the encoder's by the 0 read; those of a lever module no scan found by the
// factory offset 0.
TEST_F(BusWindowTest, LogAndIdentifiersSayWhatOurModulesDidByTheOffsetsAScanRead) {
    sim::VirtualBus bus(adapter());
    bus.AddOneOfEachType();
    bus.module(1).set_parameter(1, 42);  // the switch's offset
    Open();
    const auto reading_of = [&](const char* id, const char* node) {
        for (long r = 0; r < window->identifiers()->rows(); ++r) {
            if (IdRow(r)[IdentifiersView::kId] == id && IdRow(r)[IdentifiersView::kNode] == node) {
                return IdRow(r)[IdentifiersView::kReading];
            }
        }
        return std::string("no row of ") + id + " node " + node;
    };
    adapter().ReceiveAt({0x710, {0x02, 0x0B, 0x35, 0x43, 0x01, 0x5A, 0xA5, 0x3C}}, 0x00100000);
    window->OnTick();
    const std::string before_scan =
        "class=UDL node=2 type=BCHAR service=53 code=67 data=01.5A.A5.3C value=0b00000001 module=switch";
    EXPECT_EQ(LogReading(0), before_scan);  // switch 54 by the offset 0: none of the module's
    EXPECT_EQ(reading_of("710", "2"), "");

    ScanToTheEnd();
    ASSERT_EQ(window->modules_view()->ModuleCell(1, ModulesView::kOffset), "42");
    EXPECT_EQ(LogReading(0), before_scan + " reading=\"switch 12 on\"");
    EXPECT_EQ(reading_of("710", "2"), "switch 12 on");

    adapter().ReceiveAt({0x708, {0x01, 0x0B, 0x02, 0x41, 0x82, 0x5A, 0xA5, 0x3C}}, 0x01000000);
    adapter().ReceiveAt({0x710, {0x02, 0x0B, 0x41, 0x44, 0x02, 0x5A, 0xA5, 0x3C}}, 0x01000400);
    adapter().ReceiveAt({0x71A, {0x09, 0x07, 0x0F, 0x51, 0xFF, 0xF7, 0x5A, 0xA5}}, 0x01000800);
    window->OnTick();
    LogView* log = window->log_view();
    Type(log->filter(), "700:7E0");  // the answers of the scan aside
    ASSERT_EQ(log->rows(), 4);
    EXPECT_EQ(LogReading(1),
              "class=UDL node=1 type=BCHAR service=2 code=65 data=82.5A.A5.3C value=0b10000010 module=encoder "
              "reading=\"knob 3 turned left fast\"");
    EXPECT_EQ(LogReading(2),
              "class=UDL node=2 type=BCHAR service=65 code=68 data=02.5A.A5.3C value=0b00000010 module=switch "
              "reading=\"switch 24 off\"");
    EXPECT_EQ(LogReading(3),
              "class=UDL node=9 type=USHORT service=15 code=81 data=FF.F7.5A.A5 value=65527 module=analog "
              "reading=\"lever 16 at 100 %\"");
    Type(log->search(), "SWITCH 12 ON");
    ASSERT_EQ(log->rows(), 1);
    EXPECT_EQ(log->Cell(0, LogView::kData), "02 0B 35 43 01 5A A5 3C");
    EXPECT_EQ(reading_of("708", "1"), "knob 3 turned left fast");
    EXPECT_EQ(reading_of("710", "2"), "switch 24 off");  // the last frame
    EXPECT_EQ(reading_of("71A", "9"), "lever 16 at 100 %");
    EXPECT_EQ(reading_of("7D1", "2"), "");  // its answer to the scan
}

// Two levers of one module sent in turn, a switch whose offset a scan read (42: service code 53 is switch 12) and the
// indicated airspeed: each lever and switch is a series of its own, chosen after its frames came and shown with
// their past at once; later frames follow on the tick, and a shorter span, or the time running on while the bus is
// quiet, lets the older points go but for the state a lever or a switch holds.
TEST_F(BusWindowTest, PlotShowsEachLeverAndSwitchByItsReadingWithItsPastOnceChosen) {
    sim::VirtualBus bus(adapter());
    bus.AddOneOfEachType();
    bus.module(1).set_parameter(1, 42);
    Open();
    ScanToTheEnd();
    const uint32_t t = 0x01000000;                                                      // after the scan's answers
    adapter().ReceiveAt({0x718, {0x03, 0x07, 0x04, 0x10, 0x33, 0x3A, 0x5C, 0xC5}}, t);  // lever 5: 819
    adapter().ReceiveAt({0x718, {0x03, 0x07, 0x05, 0x11, 0xFF, 0xF6, 0x5C, 0xC5}}, t + 1000);  // lever 6: 4095
    adapter().ReceiveAt({0x710, {0x02, 0x0B, 0x35, 0x12, 0x01, 0x6D, 0xD6, 0x7E}}, t + 2000);  // switch 12 on
    adapter().ReceiveAt({0x718, {0x03, 0x07, 0x04, 0x13, 0xCC, 0xC1, 0x5C, 0xC5}}, t + 3000);  // lever 5: 3276
    adapter().ReceiveAt({0x718, {0x03, 0x07, 0x05, 0x14, 0x00, 0x09, 0x5C, 0xC5}}, t + 4000);  // lever 6: 0
    adapter().ReceiveAt({0x13B, {0x0A, 0x02, 0x05, 0x15, 0x42, 0xF7, 0x20, 0x00}}, t + 5000);  // 123.5625
    adapter().ReceiveAt({0x710, {0x02, 0x0B, 0x35, 0x16, 0x02, 0x6D, 0xD6, 0x7E}}, t + 6000);  // switch 12 off
    window->OnTick();
    PlotView* plot = window->plot_view();
    std::vector<std::string> offered;
    for (unsigned i = 0; i < plot->values()->GetCount(); ++i)
        offered.push_back(plot->values()->GetString(i).utf8_string());
    EXPECT_EQ(offered, (std::vector<std::string>{"13B node 10 indicated airspeed, m/s", "switch node 2 switch 12",
                                                 "analog node 3 lever 5", "analog node 3 lever 6"}));
    const auto choose = [&](const char* name) {
        ASSERT_TRUE(plot->values()->SetStringSelection(name)) << name;
        wxCommandEvent click(wxEVT_BUTTON, plot->add()->GetId());
        click.SetEventObject(plot->add());
        plot->add()->ProcessWindowEvent(click);
    };
    const auto legends = [&] {
        std::vector<std::string> texts;
        for (unsigned i = 0; i < plot->legend()->GetCount(); ++i)
            texts.push_back(plot->legend()->GetString(i).utf8_string());
        return texts;
    };
    choose("analog node 3 lever 5");
    choose("switch node 2 switch 12");
    choose("13B node 10 indicated airspeed, m/s");
    EXPECT_EQ(legends(),
              (std::vector<std::string>{"analog node 3 lever 5: 20.0 to 80.0 %, now 80.0 %",
                                        "switch node 2 switch 12: switched 1 time, now off",
                                        "13B node 10 indicated airspeed, m/s: 123.562 to 123.562, now 123.562"}))
        << "their past, before the next tick";

    adapter().ReceiveAt({0x718, {0x03, 0x07, 0x04, 0x17, 0x99, 0x9E, 0x5C, 0xC5}}, t + 15000000);  // 2457, 15 s on
    window->ShowView(plot);  // drawn as it is shown
    window->OnTick();
    wxYield();
    EXPECT_EQ(plot->Legend(0), "analog node 3 lever 5: 20.0 to 80.0 %, now 60.0 %");
    EXPECT_EQ(plot->values()->GetString(plot->values()->GetSelection()), "13B node 10 indicated airspeed, m/s")
        << "kept while offered";
    plot->span()->SetSelection(0);  // the last 10 s
    wxCommandEvent span(wxEVT_CHOICE, plot->span()->GetId());
    span.SetInt(0);
    span.SetEventObject(plot->span());
    plot->span()->ProcessWindowEvent(span);
    EXPECT_EQ(legends(), (std::vector<std::string>{"analog node 3 lever 5: 60.0 to 80.0 %, now 60.0 %",
                                                   "switch node 2 switch 12: switched 0 times, now off",
                                                   "13B node 10 indicated airspeed, m/s: no value in the span"}))
        << "a lever and a switch hold where their last frame left them";
    now += std::chrono::seconds(20);  // a quiet bus: the time runs on
    window->OnTick();
    EXPECT_EQ(legends(), (std::vector<std::string>{"analog node 3 lever 5: 60.0 to 60.0 %, now 60.0 %",
                                                   "switch node 2 switch 12: switched 0 times, now off",
                                                   "13B node 10 indicated airspeed, m/s: no value in the span"}));
}

TEST_F(BusWindowTest, ReplaySendsTheFramesTheLogShowsWithTheirSpacing) {
    const std::string asc = TempPath("replay.asc");
    std::ofstream(asc) << "base hex  timestamps absolute\n"
                          "   1.000000 1  708             Rx   d 8 01 0B 05 80 F0 3C A5 5A\n"
                          "   1.020000 1  7D0             Rx   d 4 04 00 0C 01\n"
                          "   1.040000 1  709             Rx   d 8 02 0B 06 81 0F C3 5A A5\n"
                          "   1.041000 1  12C             Rx   d 8 0A 02 00 07 42 F6 E9 79\n";
    Open();
    ASSERT_TRUE(window->OpenLog(asc));
    Type(window->log_view()->filter(), "12C~7FF");  // all but the NOD frame
    window->StartReplay();
    EXPECT_EQ(Status(0), "Replaying 3 frames onto the adapter");
    const auto sent = [&] {
        std::vector<std::string> frames;
        for (const auto& f : adapter().SentFrames()) frames.push_back(FrameText(f));
        return frames;
    };
    window->ReplayUntil(19999);
    EXPECT_EQ(sent(), std::vector<std::string>{"708: 01 0B 05 80 F0 3C A5 5A"});
    EXPECT_EQ(Status(0), "Replaying: 1 of 3 frames sent onto the adapter; Bus > Stop the replay ends it");
    window->ReplayUntil(40000);
    EXPECT_EQ(sent(), (std::vector<std::string>{"708: 01 0B 05 80 F0 3C A5 5A", "7D0: 04 00 0C 01 00 00 00 00",
                                                "709: 02 0B 06 81 0F C3 5A A5"}));  // padded to eight bytes
    EXPECT_FALSE(window->replaying());
    EXPECT_EQ(Status(0), "Replayed 3 frames");

    window->StartReplay(1, true);
    window->ReplayUntil(100000);
    EXPECT_EQ(Status(0), "Replaying: 2 of 3 frames sent onto the adapter, pass 3; Bus > Stop the replay ends it");
    window->StopReplay();
    EXPECT_EQ(Status(0), "Replay stopped after 8 frames");
    adapter().Unplug();
    window->StartReplay();
    window->ReplayUntil(0);
    EXPECT_EQ(Status(0), "The adapter took no frame: the replay stopped; Bus > Connect opens it again");
}

#if defined(__WXGTK__)  // GTK's list draws its rows in a window of its own, whose paints are seen
// What a window draws when it is next drawn: the regions of its paints since the last Forget. A list draws its rows
// in a window of its own under its header.
class Drawn {
public:
    explicit Drawn(wxWindow* window) : window_(window), painted_(RowsWindow(window)) {
        painted_->Bind(wxEVT_PAINT, &Drawn::OnPaint, this);
    }
    ~Drawn() { painted_->Unbind(wxEVT_PAINT, &Drawn::OnPaint, this); }
    Drawn(const Drawn&) = delete;
    Drawn& operator=(const Drawn&) = delete;

    /// Waits for the window to be drawn, lets the toolkit lay it out and draw it as it likes a few times more, and
    /// forgets what was drawn.
    void Forget() {
        const auto draw = [&] {
            wxYield();
            wxTheApp->ProcessIdle();  // where a list lays its rows out
            window_->Update();
        };
        EXPECT_TRUE(waiting::Until("the first drawing", [&] { return draw(), !region_.IsEmpty(); }));
        for (int i = 0; i < 5; ++i) draw();
        region_.Clear();
    }
    /// Whether a row of a list is drawn anew when the list is next drawn.
    ::testing::AssertionResult Row(long row) {
        wxRect rect;
        static_cast<wxListCtrl*>(window_)->GetItemRect(row, rect);
        return Covers(rect, "row " + std::to_string(row));
    }
    /// Whether the whole window is drawn anew when it is next drawn.
    ::testing::AssertionResult Whole() { return Covers(wxRect(painted_->GetClientSize()), "the whole of it"); }

private:
    static wxWindow* RowsWindow(wxWindow* window) {
        for (wxWindow* child : window->GetChildren()) {
            if (wxString(child->GetClassInfo()->GetClassName()) == "wxListMainWindow") return child;
        }
        return window;
    }
    // Drawn at once, before the toolkit has its turn: a window the toolkit lays out anew may be drawn whole then,
    // whatever it would show.
    ::testing::AssertionResult Covers(const wxRect& rect, const std::string& what) {
        window_->Update();
        // What is in sight of it, a pixel in from the row's edges: the list and its rows window differ by one.
        const wxRect shown = rect.Intersect(wxRect(painted_->GetClientSize())).Deflate(0, 2);
        if (region_.Contains(shown) == wxInRegion) return ::testing::AssertionSuccess();
        const wxRect box = region_.GetBox();
        return ::testing::AssertionFailure() << what << " is not drawn anew: drawn " << box.width << "x" << box.height
                                             << " at " << box.x << "," << box.y;
    }
    void OnPaint(wxPaintEvent& event) {
        region_.Union(painted_->GetUpdateRegion());
        event.Skip();
    }

    wxWindow* window_;
    wxWindow* painted_;
    wxRegion region_;
};

// New values of identifiers, requests, modules and plotted series already shown: their rows are drawn anew though no
// row came.
// A log that keeps three frames, full: each new frame lets the oldest go, the count stays, every row shows another
// frame and is drawn anew.
TEST_F(BusWindowTest, AFullBoundedLogDrawsItsRowsAnewAsTheyMoveUp) {
    Open(3);
    window->ShowView(window->log_view());
    LogView* log = window->log_view();
    for (uint8_t n = 1; n <= 3; ++n) {
        adapter().ReceiveAt({0x13B, {0x0A, 0x02, 0x00, n, 0x42, 0xF6, uint8_t(0x10 * n), 0x79}},
                            0x00100000 + n * 1000u);
    }
    window->OnTick();
    ASSERT_EQ(log->rows(), 3);
    Drawn drawn(log->list());
    drawn.Forget();
    adapter().ReceiveAt({0x13B, {0x0A, 0x02, 0x00, 0x04, 0x42, 0xF6, 0x40, 0x79}}, 0x00104000);
    window->OnTick();
    ASSERT_EQ(log->rows(), 3);
    EXPECT_EQ(log->Cell(0, LogView::kData), "0A 02 00 02 42 F6 20 79");
    EXPECT_EQ(log->Cell(2, LogView::kData), "0A 02 00 04 42 F6 40 79");
    for (long row = 0; row < 3; ++row) EXPECT_TRUE(drawn.Row(row)) << "row " << row;
}

TEST_F(BusWindowTest, RowsWhoseValuesChangedAreDrawnAnewThoughNoRowCame) {
    Open();
    QueueFrames();
    window->OnTick();
    IdentifiersView* ids = window->identifiers();
    Drawn ids_drawn(ids->list());
    ids_drawn.Forget();
    adapter().ReceiveAt({0x708, {0x01, 0x0B, 0x05, 0x84, 0x1E, 0xC3, 0x5A, 0x96}}, 0x00100900);
    window->OnTick();
    ASSERT_EQ(ids->rows(), 4);
    EXPECT_EQ(IdRow(1), (std::vector<std::string>{"708", "1", "UDL", "encoder node 1", "3", "3", "1.152",
                                                  "01 0B 05 [84] [1E] [C3] [5A] [96]", "0b00011110", "", "2", "0.0"}));
    EXPECT_TRUE(ids_drawn.Row(1));

    ModulesView* modules = window->modules_view();
    window->ShowView(modules);
    adapter().ReceiveAt({0x7D0, {0x07, 0x00, 0x0D, 0x02, 0x11, 0x22, 0x33, 0x44}}, 0x00101000);
    window->OnTick();
    ASSERT_EQ(modules->request_rows(), 2);
    EXPECT_EQ(modules->RequestCell(0, ModulesView::kAnswer), "waiting");
    std::vector<wxListCtrl*> lists;
    for (wxWindow* child : modules->GetChildren()) {
        if (auto* list = dynamic_cast<wxListCtrl*>(child)) lists.push_back(list);
    }
    ASSERT_EQ(lists.size(), 2u);
    Drawn modules_drawn(lists[0]), requests_drawn(lists[1]);
    requests_drawn.Forget();
    adapter().ReceiveAt({0x7D1, {0x07, 0x00, 0x0D, 0x02, 0x55, 0x66, 0x77, 0x88}}, 0x00101800);
    window->OnTick();
    ASSERT_EQ(modules->request_rows(), 2);
    EXPECT_EQ(modules->RequestCell(0, ModulesView::kAnswer), "2.048 ms");
    EXPECT_TRUE(requests_drawn.Row(0));
    modules_drawn.Forget();
    now += std::chrono::seconds(2);
    window->OnTick();
    ASSERT_EQ(modules->module_rows(), 1);
    EXPECT_EQ(Row(0, ModulesView::kModuleColumns, [&](long r, long c) { return modules->ModuleCell(r, c); }),
              (std::vector<std::string>{"encoder", "1", "708", "not scanned", "2.0"}));
    EXPECT_TRUE(modules_drawn.Row(0));

    PlotView* plot = window->plot_view();
    window->ShowView(plot);
    ASSERT_TRUE(plot->values()->SetStringSelection("13B node 10 indicated airspeed, m/s"));
    wxCommandEvent click(wxEVT_BUTTON, plot->add()->GetId());
    click.SetEventObject(plot->add());
    plot->add()->ProcessWindowEvent(click);
    wxWindow* canvas = nullptr;
    for (wxWindow* child : plot->GetChildren()) {
        if (wxString(child->GetClassInfo()->GetClassName()) == "wxPanel") canvas = child;
    }
    ASSERT_NE(canvas, nullptr);
    Drawn canvas_drawn(canvas);
    canvas_drawn.Forget();
    adapter().ReceiveAt({0x13B, {0x0A, 0x02, 0x00, 0x08, 0x42, 0xF7, 0x20, 0x00}}, 0x00102000);  // 123.5625
    window->OnTick();
    EXPECT_EQ(plot->legend()->GetString(0), "13B node 10 indicated airspeed, m/s: 123.456 to 123.562, now 123.562");
    EXPECT_TRUE(canvas_drawn.Whole());
}

#endif

// The adapter's reports the hold let go while nobody took them: on the status bar and in the Statistics.
TEST_F(BusWindowTest, ReportsTheHoldLetGoAreCountedOnTheStatusBarAndInTheStatistics) {
    usb::SetBackgroundReading(true);
    usb::held_reports.SetCapacity(4);
    Open();
    window->ShowView(window->statistics());
    for (int n = 0; n < 11; ++n) adapter().ReceiveAt(waiting::Numbered(0x708, n), 0x00100000 + 1000 * uint32_t(n));
    const bool taken = waiting::Until("the reader to take every report",
                                      [] { return usb::held_reports.Count() + usb::held_reports.Dropped() == 11; });
    window->OnTick();
    usb::SetBackgroundReading(false);
    ASSERT_TRUE(taken);
    // 458 bits on the wire: over the 3 ms from the first frame to the last and the first frame's 114 bits, 14.7 %.
    EXPECT_EQ(Status(1),
              "4 frames/s now (1000 in all), load 0.0 % now (14.7 % in all), 7 dropped, 0 gaps, 0 late, 0 unanswered");
    const std::string text = window->statistics()->Text().utf8_string();
    EXPECT_NE(text.find("\n7 dropped by the adapter link, "), std::string::npos) << text;
}

// The demo program's bus window beside its configuration window, which opens the adapter: both see every frame,
// read by the polling loop itself or held by the background reader, and the bus window's requests go out through the
// configuration window's adapter.
class BesideTheConfigurationWindow : public FrameFixture, public ::testing::WithParamInterface<bool> {
protected:
    // The reading mode is set before StartUp opens the adapter, so it holds from the first read.
    // The monitor is cleared afterwards because the test counts its lines.
    void SetUp() override {
        FrameFixture::SetUp();
        usb::SetBackgroundReading(GetParam());
        StartUp();
        frame->ClearMonitor();
        beside = BusWindow::Beside(frame, "the demo bus");
        beside->timer().Stop();
        beside->SetHostClock([] { return int64_t{1734352645123456}; });
        beside->Show();
    }
    void TearDown() override {
        FrameFixture::TearDown();
        usb::SetBackgroundReading(false);
    }
    std::string BusStatus() { return beside->GetStatusBar()->GetStatusText(0).utf8_string(); }

    BusWindow* beside = nullptr;
};

TEST_P(BesideTheConfigurationWindow, BothSeeEveryFrameAndItClosesWithIt) {
    EXPECT_EQ(BusStatus(), "Reading the demo bus");
    EXPECT_EQ(beside->GetTitle(), "Tavrin Bus Monitor - the demo bus");
    adapter().ReceiveAt({0x708, {0x01, 0x0B, 0x05, 0x80, 0xF0, 0x3C, 0xA5, 0x5A}}, 0x00100000);
    adapter().ReceiveAt({0x13B, {0x0A, 0x02, 0x00, 0x07, 0x42, 0xF6, 0xE9, 0x79}}, 0x00100800);
    ASSERT_TRUE(waiting::Until("the configuration window to show both frames", [&] {
        Tick();
        return MonitorLines().size() == 2;
    }));
    EXPECT_EQ(MonitorLines()[0].substr(0, 29), "708  01 0B 05 80  F0 3C A5 5A");
    EXPECT_EQ(MonitorLines()[1].substr(0, 29), "13B  0A 02 00 07  42 F6 E9 79");
    beside->OnTick();
    LogView* log = beside->log_view();
    ASSERT_EQ(log->rows(), 2);
    EXPECT_EQ(log->Cell(0, LogView::kData), "01 0B 05 80 F0 3C A5 5A");
    EXPECT_EQ(log->Cell(1, LogView::kData), "0A 02 00 07 42 F6 E9 79");
    EXPECT_EQ(log->Cell(0, LogView::kTime), "0.000000");
    EXPECT_EQ(log->Cell(1, LogView::kTime), "0.002048") << "the adapter's clock, 2048 us after the first";
    EXPECT_EQ(log->Cell(1, LogView::kDelta), "2.048");
    log->times()->SetSelection(1);
    EXPECT_EQ(log->Cell(0, LogView::kTime), "1734352645.123456");

    Click(beside->modules_view()->scan());
    EXPECT_EQ(SentFrames(), std::vector<std::string>{"7D0: 00 00 0C 00 00 00 00 00"});
    EXPECT_EQ(BusStatus(), "Scanning: the modules that answer are listed on the Modules page");

    frame->Destroy();  // the bus window goes with it, and with it the copies
    frame = nullptr;
    Pump();
    EXPECT_FALSE(usb::Tapping());
}

// The copies the bus window did not take before its hold of them was full are counted as dropped, on its status bar.
TEST_P(BesideTheConfigurationWindow, CopiesLetGoBeforeTheBusWindowTookThemAreCountedAsDropped) {
    usb::tapped_reports.SetCapacity(4);
    for (int n = 0; n < 11; ++n) adapter().ReceiveAt(waiting::Numbered(0x708, n), 0x00100000 + 1000 * uint32_t(n));
    ASSERT_TRUE(waiting::Until("the configuration window to show the eleven frames", [&] {
        Tick();
        return MonitorLines().size() == 11;
    }));
    beside->OnTick();
    EXPECT_EQ(beside->log_view()->rows(), 4);
    const std::string counts = beside->GetStatusBar()->GetStatusText(1).utf8_string();
    EXPECT_NE(counts.find(", 7 dropped, "), std::string::npos) << counts;
}

INSTANTIATE_TEST_SUITE_P(ReadByTheLoopAndHeldByTheReader, BesideTheConfigurationWindow, ::testing::Bool());

// The Cockpit view in the bus window beside the configuration window, as File > Cockpit opens it: Configure opens
// the selected row's module in the page of its type, with what the view read of it.
class CockpitBesideTheConfigurationWindow : public BusFixture {
protected:
    void SetUp() override {
        BusFixture::SetUp();
        sim::VirtualModule& knob = bus->Add(modules::kEncoder, 3, 0x70A);
        knob.set_parameter(modules::kOffset, 5);
        knob.set_parameter(modules::kThreshold, 9);
        bus->Add(modules::kSwitch, 4, 0x711);
        bus->Add(modules::kAnalog, 4, 0x719);  // on the switch's node-ID
        beside = BusWindow::Beside(frame, "the demo bus");
        beside->timer().Stop();
        beside->SetSteadyClock([this] { return now; });
        beside->Show();
        beside->cockpit_view()->SetConfigure([this](const modules::ModuleSettings& module) {
            frame->ShowModule(module);
            return wxString("opened in the configuration window");
        });
        beside->ShowView(beside->cockpit_view());
    }
    /// Both windows ticked, the clock on a tick each time, until the view's work has ended.
    void TickUntilDone() {
        CockpitView* view = beside->cockpit_view();
        for (int tick = 0; tick < 1000 && view->working(); ++tick) {
            now += std::chrono::milliseconds(20);
            PassTime(20);
            Tick();
            beside->OnTick();
        }
        ASSERT_FALSE(view->working()) << "still reading everything after 20 s on the windows' clocks";
    }
    long RowOf(const char* type, const char* node) {
        CockpitView* view = beside->cockpit_view();
        for (long r = 0; r < view->rows(); ++r) {
            if (view->Cell(r, CockpitView::kType) == type && view->Cell(r, CockpitView::kNode) == node) return r;
        }
        ADD_FAILURE() << "no row of " << type << " node " << node;
        return 0;
    }
    std::chrono::steady_clock::time_point now{};
    BusWindow* beside = nullptr;
};

TEST_F(CockpitBesideTheConfigurationWindow, ConfigureOpensARowsModuleInThePageOfItsType) {
    int cockpit_asked = 0;
    frame->OfferCockpit([&] { ++cockpit_asked; });
    const wxMenuItem* entry = frame->GetMenuBar()->FindItem(MireloFrame::idMenuCockpit);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetItemLabelText(), "Cockpit...");
    const std::unique_ptr<wxAcceleratorEntry> keys(entry->GetAccel());
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->ToString(), "Ctrl+K");
    wxCommandEvent menu(wxEVT_MENU, MireloFrame::idMenuCockpit);
    frame->ProcessWindowEvent(menu);
    EXPECT_EQ(cockpit_asked, 1);

    CockpitView* view = beside->cockpit_view();
    Click(view->read_button());
    TickUntilDone();
    ASSERT_EQ(view->rows(), 3);
    adapter().ClearOutputLog();
    frame->ClearMonitor();

    view->Select(RowOf("encoder", "3"));
    Click(view->configure_button());
    EXPECT_EQ(view->Note(), "encoder node 3 (CAN-ID 70A) opened in the configuration window");
    EXPECT_EQ(frame->Notebook1->GetSelection(), modules::kEncoder);
    const auto& page = frame->Modules[modules::kEncoder];
    EXPECT_EQ(page.node_box->GetValue(), "3");
    EXPECT_EQ(page.can_label->GetLabel(), "70A");
    EXPECT_EQ(page.parameter_box[modules::kOffset]->GetValue(), "5");
    EXPECT_EQ(page.parameter_box[modules::kThreshold]->GetValue(), "9");
    EXPECT_EQ(Status(), "Encoder node 3 (CAN-ID 70A) from the cockpit: GET reads what the module holds");
    Tick();
    EXPECT_TRUE(SentFrames().empty()) << "opening a module sends nothing";
    // The page works on that module now: a threshold set goes to node 3.
    page.parameter_box[modules::kThreshold]->SetValue("7");
    Click(page.set_parameter[modules::kThreshold]);
    ASSERT_FALSE(SentFrames().empty());
    EXPECT_EQ(SentFrames().back(), "7D0: 03 0A 0D 02 07 00 00 00");

    // Two modules on node 4: every frame to it reaches both.
    view->Select(RowOf("switch", "4"));
    Click(view->configure_button());
    EXPECT_EQ(view->Note(),
              "Configure switch node 4 (CAN-ID 711): conflict: node 4 answers as switch 711 and analog 719, and every "
              "frame to it reaches all of them");
    EXPECT_EQ(frame->Notebook1->GetSelection(), modules::kEncoder);
}

}  // namespace
