// The bus window on a socketcand server: tavrin-cli serve on its own thread, over TCP on this machine, in front of
// the virtual adapter and a module of each type.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/statusbr.h>

#include "link/Adapter.h"
#include "link/LinkState.h"
#include "sim/VirtualAdapter.h"
#include "sim/VirtualModules.h"
#include "tests/ServeThread.h"
#include "tests/Waiting.h"
#include "ui/bus/BusWindow.h"
#include "ui/bus/Views.h"

namespace {

class BusServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        usb::ResetState();
        adapter().Reset();
        bus_ = std::make_unique<sim::VirtualBus>(adapter());
        bus_->AddOneOfEachType();
    }
    // Taken down from the client inwards: the window, the server it talks to, the bus behind that,
    // and last the adapter. A test may have stopped the server already or failed before making a
    // window, hence the two checks.
    void TearDown() override {
        if (window != nullptr) window->Destroy();
        wxYield();
        if (serve_.running()) serve_.Stop();
        bus_.reset();
        adapter().Reset();
    }
    static sim::VirtualAdapter& adapter() { return sim::VirtualAdapter::Instance(); }

    /// tavrin-cli serve at a free port of 127.0.0.1; its port.
    uint16_t StartServer() {
        // The port is known only once the server has started, so it is read afterwards.
        EXPECT_TRUE(serve_.Start({}, 1734352645123456));
        return serve_.port();
    }
    int StopServer() { return serve_.Stop(); }
    /// Ticks the window until `done` holds.
    ::testing::AssertionResult TickUntil(const std::string& what, const std::function<bool()>& done) {
        // The tests stop the window's timer, so nothing is read from the server unless this loop
        // ticks. The condition is looked at after each tick.
        return waiting::Until(what, [&] {
            window->OnTick();
            return done();
        });
    }
    std::string Status() { return window->GetStatusBar()->GetStatusText(0).utf8_string(); }

    BusWindow* window = nullptr;

private:
    std::unique_ptr<sim::VirtualBus> bus_;
    ServeThread serve_;
};

TEST_F(BusServerTest, FramesScanAndTheServerGoingAway) {
    const uint16_t port = StartServer();
    window = new BusWindow("the adapter", modules::kKeptFrames, ServerAddress{"127.0.0.1", port, "mirelo0"});
    window->timer().Stop();
    const std::string where = "the socketcand server at 127.0.0.1:" + std::to_string(port);
    EXPECT_EQ(Status(), "Reading " + where);
    EXPECT_EQ(window->GetTitle(), "Tavrin Bus Monitor - " + where);

    // Frames reach a client a little after its rawmode: send until the first one is seen.
    ASSERT_TRUE(TickUntil("a frame through the server", [&] {
        // Sent again on each try, because a frame that arrives before the server has handled
        // rawmode never reaches this client.
        adapter().Receive({0x12C, {0x0A, 0x02, 0x00, 0x07, 0x42, 0xF6, 0xE9, 0x79}});
        return window->identifiers()->rows() > 0;
    }));
    // The last four bytes, 42 F6 E9 79, are the big-endian float 123.456.
    EXPECT_EQ(window->identifiers()->Cell(0, IdentifiersView::kValue), "123.456");

    ModulesView* view = window->modules_view();
    wxCommandEvent click(wxEVT_BUTTON, view->scan()->GetId());
    click.SetEventObject(view->scan());
    view->scan()->ProcessWindowEvent(click);
    // Waits for the offset too, since the rows can appear before the values in them have been
    // read.
    ASSERT_TRUE(TickUntil("six modules with their offsets", [&] {
        return view->module_rows() == 6 && view->ModuleCell(4, ModulesView::kOffset) == "0";
    }));
    EXPECT_EQ(view->ModuleCell(5, ModulesView::kType), "display");

    // Being stopped is a normal end for the server, so its exit code is the one for success.
    EXPECT_EQ(StopServer(), cli::kDone);
    // The window learns of the loss while reading, so it takes a tick or more for the status to
    // change.
    ASSERT_TRUE(TickUntil("the server's departure", [&] { return Status().find("went away") != std::string::npos; }));
    EXPECT_EQ(Status(), where + " went away: the frames so far are kept; Bus > Connect reconnects");
    EXPECT_EQ(view->module_rows(), 6);
    // Nothing listens on that port any more. Only the start of the message is compared, because
    // the reason after the colon comes from the system.
    window->Connect();
    EXPECT_EQ(Status().rfind("cannot reach " + where + ": ", 0), 0u) << Status();
}

TEST(BusServerAddress, HostPortAndIpv6) {
    // Without a port the default 29536 is filled in, and Text() writes it out.
    EXPECT_EQ(ReadServerAddress("192.168.1.20")->Text(), "192.168.1.20:29536");
    EXPECT_EQ(ReadServerAddress("cockpit.local:4000")->Text(), "cockpit.local:4000");
    EXPECT_EQ(ReadServerAddress("[::1]:29537")->Text(), "[::1]:29537");
    EXPECT_EQ(ReadServerAddress("[::1]")->port, 29536);
    // Refused are an empty host or port, the ports 0 and 65536 just outside the range, a port that
    // is no number, an IPv6 address without brackets, whose colons could not be told from the one
    // before a port, an unclosed bracket, and text other than a port after the bracket.
    for (const char* bad : {"", ":29536", "host:", "host:0", "host:65536", "host:x", "::1", "[::1", "[::1]x"}) {
        EXPECT_FALSE(ReadServerAddress(bad).has_value()) << bad;
    }
}

}  // namespace
