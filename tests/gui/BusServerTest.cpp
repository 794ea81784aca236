// The bus window on a socketcand server: tavrin-cli serve on its own thread, over TCP on this machine, in front of
// the virtual adapter and a module of each type; and peers the test plays itself, byte by byte.
#ifdef _WIN32
#include <winsock2.h>  // before the windows.h that wx brings in, which would take the older winsock.h
#endif
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/statusbr.h>

#include <asio.hpp>
#include <cstdio>
#include <fstream>

#include "link/Adapter.h"
#include "link/LinkState.h"
#include "sim/VirtualAdapter.h"
#include "sim/VirtualModules.h"
#include "tests/ServeThread.h"
#include "tests/Waiting.h"
#include "ui/bus/BusWindow.h"
#include "ui/bus/Views.h"

namespace {

/// A peer at a free port of 127.0.0.1 that the test plays: a socketcand server's part, or no server's.
class Peer {
public:
    Peer() {
        acceptor_.non_blocking(true);
        socket_.emplace(io_);
    }
    uint16_t port() const { return acceptor_.local_endpoint().port(); }
    /// Takes the newest connection the window made (its Connect waited until the system had made it).
    ::testing::AssertionResult Accept() {
        std::error_code error;
        std::optional<asio::ip::tcp::socket> newest;
        while (true) {
            asio::ip::tcp::socket socket(io_);
            acceptor_.accept(socket, error);
            if (error) break;
            newest.emplace(std::move(socket));
        }
        if (!newest) return ::testing::AssertionFailure() << "no connection waits at port " << port();
        socket_ = std::move(newest);
        socket_->non_blocking(true);
        received_.clear();
        return ::testing::AssertionSuccess();
    }
    void Write(const std::string& text) { asio::write(*socket_, asio::buffer(text)); }
    /// All the window has written to this connection so far.
    std::string Received() {
        char buffer[4096];
        std::error_code error;
        while (socket_->is_open()) {
            const std::size_t length = socket_->read_some(asio::buffer(buffer), error);
            if (error) break;
            received_.append(buffer, length);
        }
        return received_;
    }

private:
    asio::io_context io_;
    asio::ip::tcp::acceptor acceptor_{io_, {asio::ip::make_address("127.0.0.1"), 0}};
    std::optional<asio::ip::tcp::socket> socket_;
    std::string received_;
};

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
        EXPECT_TRUE(serve_.Start({}, 1734352645123456));
        return serve_.port();
    }
    int StopServer() { return serve_.Stop(); }
    /// Ticks the window until `done` holds.
    ::testing::AssertionResult TickUntil(const std::string& what, const std::function<bool()>& done) {
        return waiting::Until(what, [&] {
            window->OnTick();
            return done();
        });
    }
    std::string Status() { return window->GetStatusBar()->GetStatusText(0).utf8_string(); }
    /// The window on the server at this port of 127.0.0.1, its timer stopped, its clock the test's.
    void Open(uint16_t port) {
        window = new BusWindow("the adapter", modules::kKeptFrames, ServerAddress{"127.0.0.1", port, "mirelo0"});
        window->timer().Stop();
        window->SetSteadyClock([this] { return now; });
    }
    std::string LogData(long row) { return window->log_view()->Cell(row, LogView::kData).utf8_string(); }

    BusWindow* window = nullptr;
    std::chrono::steady_clock::time_point now{};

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
        adapter().Receive({0x12C, {0x0A, 0x02, 0x00, 0x07, 0x42, 0xF6, 0xE9, 0x79}});
        return window->identifiers()->rows() > 0;
    }));
    EXPECT_EQ(window->identifiers()->Cell(0, IdentifiersView::kValue), "123.456");

    ModulesView* view = window->modules_view();
    wxCommandEvent click(wxEVT_BUTTON, view->scan()->GetId());
    click.SetEventObject(view->scan());
    view->scan()->ProcessWindowEvent(click);
    ASSERT_TRUE(TickUntil("six modules with their offsets", [&] {
        return view->module_rows() == 6 && view->ModuleCell(4, ModulesView::kOffset) == "0";
    }));
    EXPECT_EQ(view->ModuleCell(5, ModulesView::kType), "display");

    EXPECT_EQ(StopServer(), cli::kDone);
    ASSERT_TRUE(TickUntil("the server's departure", [&] { return Status().find("went away") != std::string::npos; }));
    EXPECT_EQ(Status(), where + " went away: the frames so far are kept; Bus > Connect reconnects");
    EXPECT_EQ(view->module_rows(), 6);
    window->Connect();
    EXPECT_EQ(Status().rfind("cannot reach " + where + ": ", 0), 0u) << Status();
    EXPECT_NE(Status().find(": Bus > Connect tries again"), std::string::npos) << Status();
    EXPECT_EQ(view->module_rows(), 6) << "what the views show stays while the server is down";
    EXPECT_EQ(window->identifiers()->Cell(0, IdentifiersView::kValue), "123.456");

    // The server back at its port: the window starts afresh once the server has opened the bus.
    ServeThread again;
    ASSERT_TRUE(again.Start({}, 1734352645123456, "127.0.0.1:" + std::to_string(port)));
    window->Connect();
    EXPECT_EQ(Status(), "Reading " + where);
    ASSERT_TRUE(TickUntil("the bus opened afresh", [&] { return view->module_rows() == 0; }));
    EXPECT_EQ(window->identifiers()->rows(), 0);
    ASSERT_TRUE(TickUntil("a frame through the server started again", [&] {
        adapter().Receive({0x7D1, {0x04, 0x02, 0x0C, 0x01, 0x3F, 0xC0, 0x00, 0x00}});
        return window->identifiers()->rows() > 0;
    }));
    EXPECT_EQ(LogData(0), "04 02 0C 01 3F C0 00 00");
    window->Destroy();
    window = nullptr;
    wxYield();
    EXPECT_EQ(again.Stop(), cli::kDone);
}

// Frames the adapter's bus could not carry, and lines that are no frame, from a server: refused, counted by why.
TEST_F(BusServerTest, LinesFromTheServerThatAreNoFrameOfTheBusAreRefusedAndCountedByWhy) {
    Peer peer;
    Open(peer.port());
    const std::string where = "the socketcand server at 127.0.0.1:" + std::to_string(peer.port());
    ASSERT_TRUE(peer.Accept());
    window->OnTick();
    EXPECT_EQ(peer.Received(), "") << "nothing before the greeting";
    peer.Write("< hi >");
    ASSERT_TRUE(TickUntil("the window to open the bus in raw mode",
                          [&] { return peer.Received().find("< rawmode >") != std::string::npos; }));
    EXPECT_EQ(peer.Received(), "< open mirelo0 >< rawmode >");
    peer.Write(
        "< ok >< ok >< frame 7FF 1734352645.123456 A1B2C3D4E5F60718 >< frame 800 1734352645.123500 00 >"
        "< frame FFF 1734352645.123600 01 >< frame 18FF0102 1734352645.123700 02 >"
        "< frame 123 1734352645.123800 000102030405060708 >< stat 8 1 0 0 >junk\r\n"
        "< frame 12C 1734352645.200000 0A02000742F6E979 >");
    ASSERT_TRUE(TickUntil("the last frame", [&] { return window->identifiers()->rows() == 2; }));
    ASSERT_EQ(window->log_view()->rows(), 2);
    EXPECT_EQ(LogData(0), "A1 B2 C3 D4 E5 F6 07 18");
    EXPECT_EQ(LogData(1), "0A 02 00 07 42 F6 E9 79");
    EXPECT_EQ(Status(), "Reading " + where +
                            "; 6 lines from the server refused: 2 with an identifier above 7FF, 1 with a 29-bit "
                            "identifier, 1 with more than 8 data bytes, 2 that are no frame");
}

// A peer that never greets, or greets with something else, is named, on the window's clock; the frames shown stay.
TEST_F(BusServerTest, APeerThatIsNoSocketcandServerIsNamedAndTheFramesShownStay) {
    Peer peer;
    Open(peer.port());
    const std::string at = "127.0.0.1:" + std::to_string(peer.port());
    window->OnTick();
    now += std::chrono::milliseconds(1999);
    window->OnTick();
    EXPECT_EQ(Status(), "Reading the socketcand server at " + at);
    now += std::chrono::milliseconds(1);
    window->OnTick();
    EXPECT_EQ(Status(), at + " sent no socketcand greeting within 2 s (not a socketcand server?): Bus > Connect "
                             "tries again");

    const std::string log = ::testing::TempDir() + "tavrin-bus-no-server.log";
    std::ofstream(log) << "(1734352645.123456) can0 708#010B0580F03CA55A\n";
    ASSERT_TRUE(window->OpenLog(log));
    std::remove(log.c_str());
    window->Connect();
    EXPECT_EQ(Status(), "Reading the socketcand server at " + at);
    ASSERT_TRUE(peer.Accept());
    peer.Write("SSH-2.0-OpenSSH_9.2p1 Debian-2\r\n");
    ASSERT_TRUE(
        TickUntil("the window to find no server", [&] { return Status().find(" sent ") != std::string::npos; }));
    EXPECT_EQ(Status(), at + " sent \"SSH-2.0-OpenSSH_9.2p1 Debian-2\" in place of a socketcand greeting (not a "
                             "socketcand server?): Bus > Connect tries again");
    EXPECT_EQ(peer.Received(), "");
    ASSERT_EQ(window->log_view()->rows(), 1);
    EXPECT_EQ(LogData(0), "01 0B 05 80 F0 3C A5 5A");
    EXPECT_EQ(window->identifiers()->rows(), 1);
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
