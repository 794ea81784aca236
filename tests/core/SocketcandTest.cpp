/*
 * Checks both ends of the socketcand text protocol without a network connection. On the server
 * side, CommandReader cuts the incoming text into commands and Session turns them into replies,
 * mode changes and frames to send. On the client side, Client moves from Greeting through Opening
 * to Reading, or ends as NotAServer, Refused or Silent. Sessions and clients keep their state
 * between calls, so the order of the commands and pieces in a test matters.
 */
#include "bus/Socketcand.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "bus/CanLog.h"

namespace socketcand = bus::socketcand;

namespace {

/// Every command a reader takes out of these pieces, "(too long)" for one it dropped.
std::vector<std::string> Commands(const std::vector<std::string>& pieces) {
    // One reader takes all the pieces, so a command begun in one piece can be finished by a later
    // one.
    socketcand::CommandReader reader;
    std::vector<std::string> commands;
    for (const std::string& piece : pieces) {
        reader.Feed(piece,
                    [&](std::optional<std::string_view> c) { commands.push_back(c ? std::string(*c) : "(too long)"); });
    }
    return commands;
}

TEST(Socketcand, CommandsAreTakenWholeWhateverComesBetweenAndHoweverTheyAreSplit) {
    EXPECT_EQ(Commands({"< hi >< open mirelo0 >"}), (std::vector<std::string>{"< hi >", "< open mirelo0 >"}));
    // Text outside the brackets is dropped, an empty piece changes nothing, and the rest after the
    // last '>' yields no command.
    EXPECT_EQ(Commands({"junk\r\n\x01\xff< ec", "", "ho >tail"}), (std::vector<std::string>{"< echo >"}));
    EXPECT_EQ(Commands({"<", " send 123 1", " AB", " >"}), (std::vector<std::string>{"< send 123 1 AB >"}));
    // A second '<' before the '>' belongs to the command: the client's own fault, answered as an unknown command.
    EXPECT_EQ(Commands({"< open < echo >"}), (std::vector<std::string>{"< open < echo >"}));
}

TEST(Socketcand, ACommandLongerThanTheBufferIsDroppedWholeAndTheNextOneIsTaken) {
    // The limit counts both brackets, hence the minus 2: a command of exactly kLongestCommand
    // bytes is still accepted.
    const std::string longest = "<" + std::string(socketcand::kLongestCommand - 2, ' ') + ">";
    EXPECT_EQ(Commands({longest}), (std::vector<std::string>{longest}));
    EXPECT_EQ(Commands({"<" + std::string(socketcand::kLongestCommand - 1, ' ') + ">", "< echo >"}),
              (std::vector<std::string>{"(too long)", "< echo >"}));  // one byte more
    const std::string too_long = "< send" + std::string(100000, ' ') + " 123 0 >";
    // The cut at 70000 lies inside the oversized command, so the reader has to remember across two
    // calls that it is dropping. The command is reported once, and the one after it is read
    // normally.
    EXPECT_EQ(Commands({too_long.substr(0, 70000), too_long.substr(70000), "< echo >"}),
              (std::vector<std::string>{"(too long)", "< echo >"}));
    // Past the limit but without a '>', the command is not reported yet: the report comes with the
    // closing bracket.
    EXPECT_EQ(Commands({"<" + std::string(socketcand::kLongestCommand, 'x')}), (std::vector<std::string>{}));
}

TEST(Socketcand, AFrameIsWrittenWithItsTimeAndAllEightBytes) {
    const bus::Frame frame{0x7D1, {0x04, 0x0C, 0x0C, 0x00, 0x07, 0x08, 0xA9, 0xFE}};
    // The microseconds are split into whole seconds and six decimals: 1734352645123456 becomes
    // 1734352645.123456.
    EXPECT_EQ(socketcand::FormatFrame(1734352645123456, frame), "< frame 7D1 1734352645.123456 040C0C000708A9FE >");
    // One microsecond past a full second shows that the fraction keeps its leading zeros. The
    // identifier is likewise padded to three digits, and an empty frame still gets its eight zero
    // bytes.
    EXPECT_EQ(socketcand::FormatFrame(1000000000000001, {0x008, {}}),
              "< frame 008 1000000000.000001 0000000000000000 >");
}

// One row for ReadSend. The error is compared just for refused commands, so accepted rows leave it
// empty.
struct SendCase {
    const char* command;
    const char* frame;  ///< as cansend writes it; empty when refused
    const char* error;
};

class Send : public ::testing::TestWithParam<SendCase> {};

TEST_P(Send, ReadsWhatClientsWriteAndRefusesWhatTheAdapterCannotCarry) {
    std::string error;
    const auto frame = socketcand::ReadSend(GetParam().command, error);
    if (*GetParam().frame != '\0') {
        // Stops the test here on a refusal, since the next line dereferences the frame.
        ASSERT_TRUE(frame) << error;
        EXPECT_EQ(bus::FormatId(*frame) + "#" + bus::FormatData(*frame), GetParam().frame);
    } else {
        EXPECT_FALSE(frame);
        EXPECT_EQ(error, GetParam().error);
    }
}

// The answer for commands of the wrong shape: a length that differs from the number of bytes, a
// byte above FF, a sign, a 0x prefix, a digit that is not hexadecimal, nine identifier digits or a
// missing field.
constexpr const char* kForm = "< error send takes an identifier, a length and that many bytes, in hexadecimal >";

// The number of digits decides whether an identifier is extended: 00000123 is refused although its
// value would fit into 11 bits. With three digits the value counts, so 7FF passes and 800 does
// not. A length above 8 gets its own error, even when no bytes follow it.
INSTANTIATE_TEST_SUITE_P(
    Socketcand, Send,
    ::testing::Values(
        SendCase{"< send 7D0 8 11 22 33 44 55 66 77 88 >", "7D0#1122334455667788", ""},
        // python-can: lower-case digits, bytes without a leading zero; SavvyCAN: a blank before '>'
        SendCase{"< send 7d0 3 a b c >", "7D0#0A0B0C0000000000", ""},
        SendCase{"<send\t123  2 fe 1 >", "123#FE01000000000000", ""},
        SendCase{"< send 0 0 >", "000#0000000000000000", ""}, SendCase{"< send 7FF 1 ff >", "7FF#FF00000000000000", ""},
        SendCase{"< send 800 1 01 >", "", "< error the adapter carries 11-bit identifiers, 000 to 7FF >"},
        SendCase{"< send 00000123 1 01 >", "", "< error extended (29-bit) identifiers cannot go through the adapter >"},
        SendCase{"< send 80000123 1 01 >", "", "< error extended (29-bit) identifiers cannot go through the adapter >"},
        SendCase{"< send 123 9 1 2 3 4 5 6 7 8 9 >", "",
                 "< error more than 8 data bytes cannot go through the adapter >"},
        SendCase{"< send 123 40 >", "", "< error more than 8 data bytes cannot go through the adapter >"},
        SendCase{"< send 123 2 01 >", "", kForm}, SendCase{"< send 123 1 01 02 >", "", kForm},
        SendCase{"< send 123 1 100 >", "", kForm}, SendCase{"< send 123 1 -1 >", "", kForm},
        SendCase{"< send 0x12 1 01 >", "", kForm}, SendCase{"< send 123456789 0 >", "", kForm},
        SendCase{"< send 12G 0 >", "", kForm}, SendCase{"< send >", "", kForm}, SendCase{"< send 123 >", "", kForm}));

/// The replies of one session to these commands, one each ("" for none), and how many were refused frames.
std::vector<std::string> Replies(socketcand::Session& session, const std::vector<std::string>& commands,
                                 int* refused = nullptr) {
    std::vector<std::string> replies;
    for (const std::string& c : commands) {
        const socketcand::Outcome o = session.Take(c);
        // Reply and sent frame are joined into one text, so a send that also produced a reply
        // would fail the comparison. A plain send reads "sends 7D0#...".
        replies.push_back(o.reply + (o.send ? "sends " + bus::FormatId(*o.send) + "#" + bus::FormatData(*o.send) : ""));
        // The counter is added to and not reset, so the caller has to start it at zero.
        if (refused != nullptr && o.refused) ++*refused;
    }
    return replies;
}

TEST(Socketcand, ASessionOpensMireloZeroThenSwitchesToRawModeAndSends) {
    // The same session takes all the lists below. Echo is answered before the bus is open, whereas
    // rawmode and send are turned away until an open with exactly the right name succeeds.
    socketcand::Session s;
    int refused = 0;
    EXPECT_EQ(Replies(s,
                      {"< echo >", "< rawmode >", "< send 123 1 01 >", "< open can0 >", "< open mirelo0 extra >",
                       "< open mirelo0 >"},
                      &refused),
              (std::vector<std::string>{"< echo >", "< error open mirelo0 first >", "< error open mirelo0 first >",
                                        "< error no such bus: this server has mirelo0 only >",
                                        "< error no such bus: this server has mirelo0 only >", "< ok >"}));
    // Just the send before the open counts as a refused frame; the failed open and rawmode
    // commands carried none.
    EXPECT_EQ(refused, 1);
    // Opening the bus leads to Bcm mode, where a send already goes through, so rawmode is no
    // precondition for sending.
    EXPECT_EQ(s.mode(), socketcand::Mode::Bcm);
    EXPECT_EQ(Replies(s, {"< send 7D0 8 00 00 0C 00 00 00 00 00 >", "< rawmode >"}),
              (std::vector<std::string>{"sends 7D0#00000C0000000000", "< ok >"}));
    EXPECT_EQ(s.mode(), socketcand::Mode::Raw);
    // A second open is an error, but a repeated rawmode is simply confirmed and changes nothing.
    EXPECT_EQ(Replies(s, {"< open mirelo0 >", "< rawmode >", "< echo >", "< send 7D0 2 A5 5A >"}),
              (std::vector<std::string>{"< error mirelo0 is open already >", "< ok >", "< echo >",
                                        "sends 7D0#A55A000000000000"}));
}

TEST(Socketcand, WhatTheAdapterCannotDoIsAnsweredWithAnErrorAndNothingIsSent) {
    socketcand::Session s;
    Replies(s, {"< open mirelo0 >", "< rawmode >"});
    int refused = 0;
    // The shared reply to commands of modes that are not served. It differs from the one for an
    // unknown command, so a client can tell the two apart.
    const std::string modes =
        "< error only raw and control mode are served: rawmode, controlmode, statistics, send and echo >";
    EXPECT_EQ(
        Replies(s,
                {"< sendrtr 123 0 >", "< fdsend 123 0 8 1 2 3 4 5 6 7 8 >", "< send 1ABCDEF 1 01 >", "< bcmmode >",
                 "< add 1 0 123 8 11 22 33 44 55 66 77 88 >", "< isotpmode >", "< >", "< frame 123 1.0 00 >", "<>"},
                &refused),
        (std::vector<std::string>{"< error remote frames cannot go through the adapter >",
                                  "< error CAN FD frames cannot go through the adapter >",
                                  "< error the adapter carries 11-bit identifiers, 000 to 7FF >", modes, modes, modes,
                                  "< error unknown command >", "< error unknown command >",
                                  "< error unknown command >"}));
    // The three are the remote frame, the CAN FD frame and the identifier out of range. Unserved
    // modes and unknown commands are answered with an error but are not counted as frames.
    EXPECT_EQ(refused, 3);
    // The refused bcmmode must not have taken the session out of raw mode.
    EXPECT_EQ(s.mode(), socketcand::Mode::Raw);
}

TEST(Socketcand, ControlModeAsksForStatisticsAtAnInterval) {
    socketcand::Session s;
    // Shows the reply and the requested interval in one text, so a row also proves that no
    // interval is set when an error is returned.
    const auto interval = [&](const char* command) {
        const socketcand::Outcome o = s.Take(command);
        return o.reply + (o.statistics_millis ? " every " + std::to_string(*o.statistics_millis) : "");
    };
    Replies(s, {"< open mirelo0 >"});
    // An open bus is not enough: statistics is refused until controlmode has been accepted.
    EXPECT_EQ(interval("< statistics 1000 >"), "< error statistics goes with controlmode >");
    EXPECT_EQ(interval("< controlmode >"), "< ok >");
    EXPECT_EQ(s.mode(), socketcand::Mode::Control);
    EXPECT_EQ(interval("< statistics 1000 >"), " every 1000");  // socketcand answers nothing
    // Short intervals are raised to 100 ms, but 0 is kept as it is because it stops the
    // statistics.
    EXPECT_EQ(interval("< statistics 5 >"), " every 100");
    EXPECT_EQ(interval("< statistics 0 >"), " every 0");
    // No number, a negative one, trailing text and a second argument: none of them may set an
    // interval.
    for (const char* bad : {"< statistics >", "< statistics -1 >", "< statistics 1x >", "< statistics 1 2 >"}) {
        EXPECT_EQ(interval(bad), "< error statistics takes an interval in milliseconds, 0 to stop >") << bad;
    }
    // Both frame counts are preceded by their bytes, at eight bytes a frame: 3 frames make 24, and
    // 1 frame makes 8.
    EXPECT_EQ(socketcand::FormatStatistics(3, 1), "< stat 24 3 8 1 >");
    EXPECT_EQ(interval("< rawmode >"), "< ok >");
}

TEST(Socketcand, FramesAServerSendsAreReadWithTheirTimeAndLength) {
    const auto f = socketcand::ReadFrame("< frame 7D1 1734352645.123456 040C0C000708A9FE >");
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->micros, 1734352645123456);
    EXPECT_EQ(f->frame.id, 0x7D1);
    EXPECT_EQ(f->length, 8);
    EXPECT_EQ(f->frame.data, (std::array<uint8_t, 8>{0x04, 0x0C, 0x0C, 0x00, 0x07, 0x08, 0xA9, 0xFE}));
    const auto short_one = socketcand::ReadFrame("< frame 12 5.5 a1B2 >");  // lower case, a short fraction
    ASSERT_TRUE(short_one.has_value());
    // The fraction is read as decimals, so ".5" stands for 500000 microseconds and not for 5.
    EXPECT_EQ(short_one->micros, 5500000);
    EXPECT_EQ(short_one->length, 2);
    EXPECT_EQ(short_one->frame.data[1], 0xB2);
    EXPECT_EQ(socketcand::ReadFrame("< frame 123 1.000000 >")->length, 0);
    EXPECT_EQ(socketcand::ReadFrame("< frame 07FF 1.0 00 >")->frame.id, 0x7FF);  // leading zeros
    using Unread = socketcand::Unread;
    // The rows also fix which reason wins. An eight-digit identifier is Extended even with nine
    // data bytes, because the identifier is judged before the length. 0800 is AboveStandard by its
    // value, while nine digits, a seventh decimal or half a byte make the text no frame at all.
    const std::pair<const char*, Unread> refused[] = {
        {"< ok >", Unread::NoFrame},
        {"< frame 123 1.0 0 >", Unread::NoFrame},
        {"< frame 123 x.0 00 >", Unread::NoFrame},
        {"< frame 123 1.0000001 00 >", Unread::NoFrame},
        {"< frame 123 1.0 0G >", Unread::NoFrame},
        {"< frame 123 >", Unread::NoFrame},
        {"< frame 123 1.5x 00 >", Unread::NoFrame},
        {"< frame 123456789 1.0 00 >", Unread::NoFrame},
        {"< frame 18FF0102 1.0 00 >", Unread::Extended},
        {"< frame 00000123 1.0 00 >", Unread::Extended},
        {"< frame 18FF0102 1.0 000102030405060708 >", Unread::Extended},
        {"< frame 800 1.0 00 >", Unread::AboveStandard},
        {"< frame FFF 1.0 00 >", Unread::AboveStandard},
        {"< frame 0800 1.0 00 >", Unread::AboveStandard},
        {"< frame 123 1.0 000102030405060708 >", Unread::TooLong},
    };
    for (const auto& [message, reason] : refused) {
        // Starting from a wrong reason makes the test fail if ReadFrame returns nothing but leaves
        // the reason untouched.
        Unread why = Unread::NoFrame == reason ? Unread::TooLong : Unread::NoFrame;  // not the one expected
        EXPECT_FALSE(socketcand::ReadFrame(message, &why).has_value()) << message;
        EXPECT_EQ(why, reason) << message;
    }
    // FormatSend writes the length as 8 with all eight bytes, and ReadSend must get the same bytes
    // back from that text.
    EXPECT_EQ(socketcand::FormatSend({0x7D0, {0x00, 0x00, 0x0C, 0x00, 0x11, 0x22, 0x33, 0x44}}),
              "< send 7D0 8 00 00 0C 00 11 22 33 44 >");
    std::string error;
    const auto back = socketcand::ReadSend(socketcand::FormatSend({0x7D0, {1, 2, 3, 4, 5, 6, 7, 8}}), error);
    ASSERT_TRUE(back.has_value()) << error;
    EXPECT_EQ(back->data, (std::array<uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
}

/// A client's state and what it wrote back after these pieces from the peer; frames taken as candump writes them.
struct Fed {
    // Read once after the last piece, so states passed through on the way are not recorded.
    socketcand::Client::State state;
    // Collects what the client writes over all pieces of one call.
    std::string reply;
    std::vector<std::string> frames;
};
// The result starts empty on each call while the client keeps its state, so a test sees just what
// its latest pieces caused.
Fed Feed(socketcand::Client& client, const std::vector<std::string>& pieces) {
    Fed fed{socketcand::Client::State::Greeting, "", {}};
    for (const std::string& piece : pieces) {
        client.Feed(
            piece,
            [&](const bus::TimedFrame& f) {
                // FormatData gives all eight bytes, so the text is cut to two digits for each byte
                // received: a frame of length 2 is shown as 0A0B without the padding.
                fed.frames.push_back(bus::FormatTime(f.micros) + " " + bus::FormatId(f.frame) + "#" +
                                     bus::FormatData(f.frame).substr(0, 2 * f.length));
            },
            fed.reply);
    }
    fed.state = client.state();
    return fed;
}

using State = socketcand::Client::State;

TEST(SocketcandClient, WaitsForTheGreetingThenOpensTheBusInRawModeAndReadsItsFrames) {
    socketcand::Client client("cockpit1");
    Fed fed = Feed(client, {"\r\n", "< h", "i"});  // blanks are no text, half a greeting no greeting
    EXPECT_EQ(fed.state, State::Greeting);
    EXPECT_EQ(fed.reply, "");
    fed = Feed(client, {" >"});
    EXPECT_EQ(fed.state, State::Opening);
    // Both commands go out together, without waiting for the first answer. The client therefore
    // has to see two "< ok >" before it is in the Reading state.
    EXPECT_EQ(fed.reply, "< open cockpit1 >< rawmode >");
    // A frame in the same read as the second answer, and one split across reads.
    fed = Feed(client, {"< ok >", "< ok >< frame 7D1 1734352645.123456 040C0C000708A9FE >< frame 12C 1734352645.2",
                        "00000 0A0B >"});
    EXPECT_EQ(fed.state, State::Reading);
    EXPECT_EQ(fed.reply, "");
    EXPECT_EQ(fed.frames,
              (std::vector<std::string>{"1734352645.123456 7D1#040C0C000708A9FE", "1734352645.200000 12C#0A0B"}));
    EXPECT_EQ(client.unread().total(), 0u);
    EXPECT_EQ(socketcand::UnreadText(client.unread()), "");

    // The three that are no frame are the hello command, the loose text after it and the command
    // longer than kLongestCommand. None of the seven refusals ends the connection, and the valid
    // frame among them is still delivered.
    fed = Feed(client, {"< frame 800 1.0 00 >< frame FFF 1.0 01 >< frame 18FF0102 1.0 02 >"
                        "< frame 123 1.0 000102030405060708 >< hello > junk\r\n< frame 7FF 2.0 A1B2C3D4E5F60718 >",
                        "<" + std::string(socketcand::kLongestCommand, ' ') + ">"});
    EXPECT_EQ(fed.frames, std::vector<std::string>{"2.000000 7FF#A1B2C3D4E5F60718"});
    EXPECT_EQ(socketcand::UnreadText(client.unread()),
              "7 lines from the server refused: 2 with an identifier above 7FF, 1 with a 29-bit identifier, "
              "1 with more than 8 data bytes, 3 that are no frame");
}

TEST(SocketcandClient, APeerThatSendsAnythingButTheGreetingIsNoServerAndIsNamedByWhatItSent) {
    // The peer is judged by the first text it sends, so a greeting that comes after something else
    // does not help. Line breaks are shown as blanks and long text is cut with dots. In the fourth
    // row the same text comes in two pieces, and the second no longer changes the reason.
    const std::pair<std::vector<std::string>, std::string> peers[] = {
        {{"SSH-2.0-OpenSSH_9.2p1 Debian-2\r\n"}, "SSH-2.0-OpenSSH_9.2p1 Debian-2"},
        {{"< ok >< hi >"}, "< ok >< hi >"},
        {{"HTTP/1.1 400 Bad Request\r\nContent-Type: text/html\r\n"}, "HTTP/1.1 400 Bad Request Content-Type:..."},
        {{"HTTP/1.1 400 Bad Request\r\n", "Content-Type: text/html\r\n"}, "HTTP/1.1 400 Bad Request"},
        {{"\x01\xfe\x7f< hi >"}, "? < hi >"},
    };
    for (const auto& [pieces, why] : peers) {
        socketcand::Client client("mirelo0");
        const Fed fed = Feed(client, pieces);
        EXPECT_EQ(fed.state, State::NotAServer) << why;
        EXPECT_EQ(client.why(), why);
        EXPECT_EQ(fed.reply, "") << "nothing is written to a peer that is no server";
    }
    socketcand::Client refused("can9");
    // The error answers the open command and is final: the ok and the frame behind it in the same
    // piece are ignored.
    const Fed fed = Feed(refused, {"< hi >< error no such bus >< ok >< frame 123 1.0 00 >"});
    EXPECT_EQ(fed.state, State::Refused);
    EXPECT_EQ(refused.why(), "error no such bus");
    EXPECT_TRUE(fed.frames.empty());
}

TEST(SocketcandClient, APeerThatHasNotGreetedWithinTwoSecondsOfTheFirstWaitIsSilent) {
    // Wait is given the time, so the test can step through the limit without sleeping.
    const auto t0 = socketcand::Client::Clock::time_point() + std::chrono::hours(5);
    socketcand::Client quiet("mirelo0");
    Feed(quiet, {"\r\n"});  // blanks are no greeting, nor anything else
    // The first Wait starts the two seconds. At 1999 ms the client still waits, and at exactly
    // 2000 ms it gives up.
    quiet.Wait(t0);
    quiet.Wait(t0 + std::chrono::milliseconds(1999));
    EXPECT_EQ(quiet.state(), State::Greeting);
    EXPECT_FALSE(quiet.ended());
    quiet.Wait(t0 + std::chrono::seconds(2));
    EXPECT_EQ(quiet.state(), State::Silent);
    EXPECT_TRUE(quiet.ended());

    socketcand::Client greeted("mirelo0");
    greeted.Wait(t0);
    Feed(greeted, {"< hi >"});
    // Once the greeting has arrived the limit no longer applies, however late the next Wait comes.
    greeted.Wait(t0 + std::chrono::seconds(30));
    EXPECT_EQ(greeted.state(), State::Opening) << "a server that greeted may take its time to open the bus";
}

TEST(SocketcandClient, SendsWaitForTheBusAndGoOutRightAfterItOpens) {
    const bus::Frame first{0x5A3, {0x11, 0x92, 0x23, 0xB4, 0x45, 0xD6, 0x67, 0xF8}};
    const bus::Frame second{0x7D0, {0x00, 0x0A, 0x0C, 0x00, 0x51, 0x62, 0x73, 0x84}};
    socketcand::Client client("mirelo0");
    std::string out;
    // Accepted but held back: Send returns true while the bus is not open, and the frame waits
    // inside the client.
    EXPECT_TRUE(client.Send(first, out));
    EXPECT_EQ(Feed(client, {"< hi >"}).reply, "< open mirelo0 >< rawmode >");
    EXPECT_TRUE(client.Send(second, out));
    EXPECT_EQ(out, "") << "nothing goes before the bus is open";
    // This ok answers the open command. The waiting frames go out with the second one, which
    // answers rawmode, in the order in which they were given.
    EXPECT_EQ(Feed(client, {"< ok >"}).reply, "");
    EXPECT_EQ(Feed(client, {"< ok >"}).reply,
              "< send 5A3 8 11 92 23 B4 45 D6 67 F8 >< send 7D0 8 00 0A 0C 00 51 62 73 84 >");
    // In the Reading state Send writes straight into the caller's string, with no further Feed
    // needed.
    EXPECT_TRUE(client.Send(first, out));
    EXPECT_EQ(out, "< send 5A3 8 11 92 23 B4 45 D6 67 F8 >");
    EXPECT_EQ(Feed(client, {"< ok >"}).reply, "") << "the waiting sends went once";

    // Up to kMostWaitingSends bytes wait; the send that would pass them is refused, those before it still go.
    socketcand::Client slow("mirelo0");
    // The same frame is sent each time, so each waiting text has the same size and the whole
    // division below gives the number that fits.
    const std::size_t each = socketcand::FormatSend(first).size();
    // The loop also stops on this counter, so a Send that did not refuse would fail the test and
    // not hang it.
    std::size_t taken = 0;
    while (slow.Send(first, out) && taken <= socketcand::kMostWaitingSends) ++taken;
    EXPECT_EQ(taken, socketcand::kMostWaitingSends / each);
    // Greeting and both answers come in one piece, so the reply holds the two opening commands
    // followed by the whole queue.
    EXPECT_EQ(Feed(slow, {"< hi >< ok >< ok >"}).reply.size(),
              std::string("< open mirelo0 >< rawmode >").size() + taken * each);

    socketcand::Client refused("can9");
    Feed(refused, {"< hi >< error no such bus >"});
    out.clear();
    // After a refusal the bus will not open, so Send returns false and leaves the output empty,
    // where a client still opening would have queued the frame.
    EXPECT_FALSE(refused.Send(first, out));
    EXPECT_EQ(out, "");
}

TEST(SocketcandClient, TheEndOfAConnectionIsToldByTheStateItCameTo) {
    const std::string where = "192.168.1.20:29536";
    // The rows bring the client to Greeting, Opening, Reading, Refused and NotAServer in turn.
    // Opening and Reading share one text, because in both the peer has already proved to be a
    // server.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, where + " closed the connection without a socketcand greeting (not a socketcand server?)"},
        {{"< hi >"}, "the socketcand server at " + where + " went away"},
        {{"< hi >< ok >< ok >"}, "the socketcand server at " + where + " went away"},
        {{"< hi >< error no such bus >"}, "the socketcand server at " + where + " answered: error no such bus"},
        {{"SSH-2.0-OpenSSH_9.2p1\r\n"},
         where + " sent \"SSH-2.0-OpenSSH_9.2p1\" in place of a socketcand greeting (not a socketcand server?)"},
    };
    for (const auto& [pieces, text] : cases) {
        socketcand::Client client("mirelo0");
        Feed(client, pieces);
        EXPECT_EQ(client.EndText(where), text);
    }
    // Silent is reached through time and not through text from the peer, so it cannot be a row of
    // the table above.
    socketcand::Client silent("mirelo0");
    // Here the first Wait gets the clock's zero point, which must count as a real start of the two
    // seconds and not as a wait that has not begun.
    const auto t0 = socketcand::Client::Clock::time_point();
    silent.Wait(t0);
    silent.Wait(t0 + std::chrono::seconds(2));
    EXPECT_EQ(silent.EndText(where), where + " sent no socketcand greeting within 2 s (not a socketcand server?)");
}

TEST(SocketcandClient, TheRefusedLinesAreCountedInWords) {
    // The counts stand in the order above 7FF, 29-bit, too many bytes, no frame. Kinds with a
    // count of zero are left out, the leading number is their sum (2 + 3 gives 5), and one line
    // takes the singular.
    const std::pair<socketcand::UnreadCounts, const char*> cases[] = {
        {{1, 0, 0, 0}, "1 line from the server refused: 1 with an identifier above 7FF"},
        {{0, 0, 0, 1}, "1 line from the server refused: 1 that is no frame"},
        {{0, 2, 3, 0}, "5 lines from the server refused: 2 with a 29-bit identifier, 3 with more than 8 data bytes"},
    };
    for (const auto& [counts, text] : cases) EXPECT_EQ(socketcand::UnreadText(counts), text);
}

}  // namespace
