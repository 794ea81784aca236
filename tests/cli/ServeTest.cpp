// tavrin-cli serve in-process on the virtual adapter, reached by socketcand clients over TCP on this machine.
#include <asio.hpp>
#include <atomic>
#include <csignal>
#include <mutex>
#include <regex>
#include <streambuf>
#include <thread>

#include "CliFixture.h"
#include "cli/NetworkSystem.h"
#include "tests/ServeThread.h"
#include "tests/Waiting.h"

namespace {

/// A socketcand client: writes commands, reads what the server sends.
class Client {
public:
    Client(uint16_t port, int receive_buffer = 0) : socket_(io_) {
        socket_.open(asio::ip::tcp::v4());
        if (receive_buffer > 0) socket_.set_option(asio::socket_base::receive_buffer_size(receive_buffer));
        socket_.connect({asio::ip::make_address("127.0.0.1"), port});
        socket_.non_blocking(true);
    }
    void Write(const std::string& text) { asio::write(socket_, asio::buffer(text)); }
    /// Writes what the server takes before it closes the connection.
    void WriteUntilClosed(const std::string& text) {
        std::error_code closed;
        asio::write(socket_, asio::buffer(text), closed);
    }
    /// Reads until what came holds `text`; fails naming it when it does not in time.
    ::testing::AssertionResult ReadUntil(const std::string& text,
                                         std::chrono::milliseconds patience = waiting::kPatience) {
        size_t searched = 0;  // what came is searched once, however long it grows
        const auto found = [&] {
            const bool open = ReadSome();
            const bool in = received_.find(text, searched) != std::string::npos;
            searched = received_.size() >= text.size() ? received_.size() - text.size() + 1 : 0;
            return open && in;
        };
        if (found() || waiting::Until("'" + text + "' from the server", found, patience)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "waited for '" << text << "'; got '" << received_.substr(0, 2000) << "'";
    }
    /// Reads until the server has closed the connection.
    ::testing::AssertionResult ReadUntilClosed() {
        return waiting::Until("the server to close the connection", [&] { return !ReadSome(); });
    }
    const std::string& received() const { return received_; }
    size_t Count(const std::string& text) const {
        size_t n = 0;
        for (size_t at = received_.find(text); at != std::string::npos; at = received_.find(text, at + 1)) ++n;
        return n;
    }

private:
    /// False once the connection is closed.
    bool ReadSome() {
        char buffer[65536];
        std::error_code error;
        const size_t length = socket_.read_some(asio::buffer(buffer), error);
        received_.append(buffer, length);
        return !error || error == asio::error::would_block;
    }

    asio::io_context io_;
    asio::ip::tcp::socket socket_;
    std::string received_;
};

class ServeTest : public CliTest {
protected:
    void TearDown() override {
        if (serve_.running()) Stop();
        CliTest::TearDown();
    }

    /// Starts the server at a free port of 127.0.0.1 and waits for its first line.
    void Start(const std::vector<std::string>& more = {}) {
        ASSERT_TRUE(serve_.Start(more, kWallClock));
        port_ = serve_.port();
    }
    int Stop() { return serve_.Stop(); }
    int Ended() { return serve_.Ended(); }
    /// A client in raw mode.
    std::unique_ptr<Client> RawClient(int receive_buffer = 0) {
        auto c = std::make_unique<Client>(port_, receive_buffer);
        c->Write("< open mirelo0 >< rawmode >");
        EXPECT_TRUE(c->ReadUntil("< hi >< ok >< ok >"));
        return c;
    }

    ServeThread serve_;
    uint16_t port_ = 0;
};

TEST_F(ServeTest, BusFramesReachEveryRawClientAndASentFrameReachesTheAdapterAndTheOthers) {
    Start();
    std::vector<std::unique_ptr<Client>> raw;
    for (int i = 0; i < 8; ++i) raw.push_back(RawClient());
    Client opened(port_);  // in the default mode, which this server does not feed
    opened.Write("< open mirelo0 >");
    ASSERT_TRUE(opened.ReadUntil("< hi >< ok >"));

    adapter().ReceiveAt({0x7D1, {0x04, 0x0C, 0x0C, 0x00, 0x07, 0x08, 0xA9, 0xFE}}, 0x00100000);
    const std::string from_bus = "< frame 7D1 1734352645.123456 040C0C000708A9FE >";
    for (auto& c : raw) ASSERT_TRUE(c->ReadUntil(from_bus));

    raw[0]->Write("< send 123 8 a1 B2 c3 D4 e5 F6 7 18 >");
    const std::string sent = "< frame 123 1734352645.123456 A1B2C3D4E5F60718 >";
    for (size_t i = 1; i < raw.size(); ++i) ASSERT_TRUE(raw[i]->ReadUntil(sent));
    EXPECT_EQ(SentFrames(), (std::vector<std::string>{"123#A1B2C3D4E5F60718"}));

    // An echo comes back after everything sent before it: the sender had no copy of its frame, the client in the
    // default mode no frame at all.
    raw[0]->Write("< echo >");
    ASSERT_TRUE(raw[0]->ReadUntil("< echo >"));
    EXPECT_EQ(raw[0]->received(), "< hi >< ok >< ok >" + from_bus + "< echo >");
    opened.Write("< echo >");
    ASSERT_TRUE(opened.ReadUntil("< echo >"));
    EXPECT_EQ(opened.received(), "< hi >< ok >< echo >");

    EXPECT_EQ(Stop(), cli::kDone);
    EXPECT_NE(serve_.Out().find("serve mirelo0: 1 frames from the bus, 1 from clients to the bus, 9 clients served, "
                                "0 frames refused, 0 lost\n"),
              std::string::npos)
        << serve_.Out();
}

TEST_F(ServeTest, AClientInControlModeGetsTheBusCountsAtItsInterval) {
    Start();
    auto raw = RawClient();
    Client control(port_);
    control.Write("< open mirelo0 >< controlmode >< statistics 100 >");
    ASSERT_TRUE(control.ReadUntil("< hi >< ok >< ok >< stat 0 0 0 0 >"));
    adapter().ReceiveAt({0x708, {0x01, 0x0B, 0x05, 0x81, 0xF0, 0x3C, 0xA5, 0x5A}}, 0x00100000);
    adapter().ReceiveAt({0x709, {0x02, 0x0B, 0x06, 0x82, 0x0F, 0xC3, 0x5A, 0xA5}}, 0x00100400);
    ASSERT_TRUE(raw->ReadUntil("< frame 709 "));
    raw->Write("< send 123 3 11 22 33 >");
    ASSERT_TRUE(control.ReadUntil("< stat 16 2 8 1 >"));  // bytes and frames from the bus, then to it
    EXPECT_EQ(control.Count("< frame"), 0u);              // control mode carries no frames
    control.Write("< statistics 0 >< echo >");
    ASSERT_TRUE(control.ReadUntil("< echo >"));
    const size_t stats = control.Count("< stat ");
    adapter().ReceiveAt({0x70A, {0x03, 0x0B, 0x07, 0x83, 0x11, 0x22, 0x33, 0x44}}, 0x00100800);
    ASSERT_TRUE(raw->ReadUntil("< frame 70A "));
    control.Write("< echo >");
    ASSERT_TRUE(control.ReadUntil("< echo >< echo >"));
    EXPECT_EQ(control.Count("< stat "), stats);  // 0 stopped them
    EXPECT_EQ(Stop(), cli::kDone);
}

TEST_F(ServeTest, JunkOverlongAndSplitCommandsAreAnsweredAndWhatCannotGoIsRefused) {
    Start();
    auto c = RawClient();
    c->Write("\x01\xff junk\r\n< send 123 2 0");
    c->Write("1 02 >< send" + std::string(100000, ' ') + "7D0 0 >< send 12345678 1 01 >< sendrtr 123 0 >< echo >");
    ASSERT_TRUE(c->ReadUntil("< echo >"));
    EXPECT_EQ(c->received(),
              "< hi >< ok >< ok >< error command longer than 256 bytes >"
              "< error extended (29-bit) identifiers cannot go through the adapter >"
              "< error remote frames cannot go through the adapter >< echo >");
    EXPECT_EQ(SentFrames(), (std::vector<std::string>{"123#0102000000000000"}));
    EXPECT_EQ(Stop(), cli::kDone);
    EXPECT_NE(serve_.Out().find(", 2 frames refused, "), std::string::npos) << serve_.Out();
}

TEST_F(ServeTest, AClientThatNeverReadsIsClosedAndTheOthersGoOn) {
    Start();
    auto stalled = RawClient(4096);
    auto reading = RawClient();
    // The first frames wait a moment after rawmode's answer: once one reaches the client that came last, they no
    // longer wait, for either client.
    adapter().ReceiveAt({0x700, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}}, 0);
    ASSERT_TRUE(reading->ReadUntil(" 0102030405060708 >"));
    // More than the server keeps for a client: its queue of 10000 frames and the system's buffers of some 3000.
    constexpr int kFrames = 16000;
    ::testing::AssertionResult all_read = ::testing::AssertionFailure();
    std::thread reader([&] { all_read = reading->ReadUntil(" FFFF5A0000000000 >", 2 * waiting::kPatience); });
    for (int n = 0; n < kFrames; ++n) {
        sim::BusFrame f = waiting::Numbered(0x708, n);
        if (n == kFrames - 1) f = {0x7FF, {0xFF, 0xFF, 0x5A, 0, 0, 0, 0, 0}};
        ASSERT_TRUE(adapter().ReceiveWhenRoom(f, static_cast<uint32_t>(n),
                                              std::chrono::steady_clock::now() + waiting::kPatience));
    }
    reader.join();
    ASSERT_TRUE(all_read) << serve_.Err();
    EXPECT_EQ(reading->Count("< frame "), static_cast<size_t>(kFrames) + 1);
    EXPECT_TRUE(stalled->ReadUntilClosed());
    EXPECT_TRUE(std::regex_search(serve_.Err(),
                                  std::regex("^tavrin-cli: client 127\\.0\\.0\\.1:\\d+ fell 10000 frames behind and "
                                             "was closed\n$")))
        << serve_.Err();
    EXPECT_EQ(Stop(), cli::kDone);
}

TEST_F(ServeTest, AClientThatAsksForMoreAnswersThanItReadsIsClosedBetweenTwoOfItsCommands) {
    Start();
    auto asking = RawClient(4096);
    auto reading = RawClient();
    std::string echoes;
    for (int i = 0; i < 200000; ++i) echoes += "< echo >";  // 1.6 MB of answers, read in pieces of 4 kB
    asking->WriteUntilClosed(echoes);
    // Read only once it is closed: a reader would make room for the answers.
    ASSERT_TRUE(waiting::Until("the server to close the client",
                               [&] { return serve_.Err().find("closed") != std::string::npos; }));
    EXPECT_TRUE(asking->ReadUntilClosed());
    adapter().ReceiveAt({0x7D1, {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE}}, 0);
    EXPECT_TRUE(reading->ReadUntil("< frame 7D1 1734352645.123456 1032547698BADCFE >"));
    EXPECT_TRUE(std::regex_search(serve_.Err(), std::regex("^tavrin-cli: client 127\\.0\\.0\\.1:\\d+ fell 10000 frames "
                                                           "behind and was closed\n$")))
        << serve_.Err();
    EXPECT_EQ(Stop(), cli::kDone);
}

TEST_F(ServeTest, AnUnpluggedAdapterClosesEveryClientAndEndsWithStatusThree) {
    Start();
    auto a = RawClient();
    auto b = RawClient();
    adapter().Unplug();
    EXPECT_EQ(Ended(), cli::kNoAdapter);
    EXPECT_TRUE(a->ReadUntilClosed());
    EXPECT_TRUE(b->ReadUntilClosed());
    EXPECT_EQ(serve_.Err(), "tavrin-cli: the adapter was unplugged: every client was closed\n");
}

TEST_F(ServeTest, TheBeaconNamesTheBusAndWhereTheServerListens) {
    asio::io_context io;
    asio::ip::udp::socket listener(io, {asio::ip::make_address("127.0.0.1"), 42000});
    listener.non_blocking(true);
    Start({"--beacon"});
    char beacon[2048];
    size_t length = 0;
    ASSERT_TRUE(waiting::Until("a beacon on 127.0.0.1:42000", [&] {
        std::error_code error;
        length = listener.receive(asio::buffer(beacon), 0, error);
        return !error;
    }));
    EXPECT_EQ(std::string(beacon, length), "<CANBeacon name=\"" + asio::ip::host_name() +
                                               "\" type=\"adapter\" description=\"Mirelo USB adapter\"><URL>can://"
                                               "127.0.0.1:" +
                                               std::to_string(port_) + "</URL><Bus name=\"mirelo0\"/></CANBeacon>");
}

// What a user gets without --listen: socketcand's port, for this machine only, and no warning. The warning comes
// with an address other machines reach.
TEST_F(ServeTest, ByDefaultItListensAtSocketcandsPortForThisMachineOnly) {
    {
        asio::io_context io;
        asio::ip::tcp::acceptor probe(io, asio::ip::tcp::v4());
        std::error_code taken;
        // claimed as the server claims it: the connections of a run a moment ago, winding down, hold it for no one
        cli::net::ClaimPort(probe, taken);
        probe.bind({asio::ip::make_address("127.0.0.1"), 29536}, taken);
        if (taken) GTEST_SKIP() << "another program holds 127.0.0.1:29536: " << taken.message();
    }
    ASSERT_TRUE(serve_.Start({}, kWallClock, std::nullopt));
    port_ = serve_.port();
    EXPECT_EQ(port_, 29536);
    const auto client = RawClient();
    ASSERT_TRUE(
        waiting::Until("the client's line", [&] { return serve_.Out().find(" connected\n") != std::string::npos; }));
    const std::string out = serve_.Out();
    EXPECT_EQ(out.substr(0, out.find("client ")),
              "serving mirelo0 at 127.0.0.1:29536 to socketcand clients in raw mode, until Ctrl-C\n");
    EXPECT_EQ(Stop(), 0);

    ServeThread everyone;
    ASSERT_TRUE(everyone.Start({}, kWallClock, "0.0.0.0:0"));
    const std::string where = "0.0.0.0:" + std::to_string(everyone.port());
    ASSERT_TRUE(waiting::Until("the warning", [&] { return everyone.Out().find("trust\n") != std::string::npos; }));
    EXPECT_EQ(everyone.Out(), "serving mirelo0 at " + where + " to socketcand clients in raw mode, until Ctrl-C\n" +
                                  "whoever can reach " + where +
                                  " can send on the bus: listen there only on a network you trust\n");
    EXPECT_EQ(everyone.Stop(), 0);
}

// A new raw client's first frame comes at least 50 ms after its rawmode: python-can reads the answer with one receive
// and takes a frame that came with it for an error. The time is taken before the command is sent, so the bound
// holds however late this thread runs.
TEST_F(ServeTest, ANewRawClientsFirstFrameComesFiftyMillisecondsAfterItsRawmode) {
    Start();
    Client client(port_);
    client.Write("< open mirelo0 >");
    ASSERT_TRUE(client.ReadUntil("< hi >< ok >"));
    const auto asked = std::chrono::steady_clock::now();
    client.Write("< rawmode >");
    ASSERT_TRUE(client.ReadUntil("< hi >< ok >< ok >"));
    adapter().ReceiveAt({0x123, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}}, 0x00100000);
    ASSERT_TRUE(client.ReadUntil(" 1122334455667788 >"));
    EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(50));
    EXPECT_NE(client.received().find("< ok >< frame 123 "), std::string::npos) << client.received();
}

TEST_F(CliTest, ServeRefusesAPortThatIsTakenAndAnAddressThatIsNotThisMachines) {
    asio::io_context io;
    asio::ip::tcp::acceptor taken(io, {asio::ip::make_address("127.0.0.1"), 0});
    const std::string port = std::to_string(taken.local_endpoint().port());
    const struct {
        std::string listen;
        std::string err;
    } cases[] = {
        {"127.0.0.1:" + port, "tavrin-cli: 127.0.0.1:" + port +
                                  " is taken by another program: end it, or choose another port with --listen\n"},
        {"localhost:29536", "tavrin-cli: --listen takes an IP address and a port, 127.0.0.1:29536 or 0.0.0.0:29536\n"},
        {"127.0.0.1:65536", "tavrin-cli: --listen takes an IP address and a port, 127.0.0.1:29536 or 0.0.0.0:29536\n"},
        {"127.0.0.1", "tavrin-cli: --listen takes an IP address and a port, 127.0.0.1:29536 or 0.0.0.0:29536\n"},
    };
    for (const auto& c : cases) {
        const CliResult r = Run({"serve", "--listen", c.listen});
        EXPECT_EQ(r.status, cli::kUsage) << c.listen;
        EXPECT_EQ(r.err, c.err) << c.listen;
        EXPECT_EQ(r.out, "") << c.listen;
    }
    // 192.0.2.1 is kept for documentation: no machine has it.
    const CliResult r = Run({"serve", "--listen", "192.0.2.1:29536"});
    EXPECT_EQ(r.status, cli::kUsage);
    EXPECT_EQ(r.err.rfind("tavrin-cli: 192.0.2.1 is not an address of this machine: ", 0), 0u) << r.err;
    EXPECT_EQ(adapter().OpenHandles(), 0u);
}

}  // namespace
