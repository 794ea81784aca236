// Values over time for the plot: our modules' levers, switches and knobs each in a series of its own in the terms of
// its reading, the values of other identifiers by their standard names, the past from the capture's log, the span,
// and the time axis.
#include "modules/Plots.h"

#include <gtest/gtest.h>

#include "modules/BusCapture.h"

namespace {

using modules::PlotItem;
using modules::PlotKey;

struct Point {
    int64_t micros;
    double value;
    bool marked;
    bool operator==(const Point& o) const { return micros == o.micros && value == o.value && marked == o.marked; }
};

std::ostream& operator<<(std::ostream& out, const Point& p) {
    return out << "{" << p.micros << ", " << p.value << (p.marked ? ", fast}" : "}");
}

class PlotsTest : public ::testing::Test {
protected:
    /// A frame as the bus window hands it on: read by the capture, its reading to the plots.
    void Feed(int64_t micros, uint16_t id, std::array<uint8_t, 8> data, uint8_t length = 8) {
        plots.Take(capture.Take({micros, {id, data}, length}));
    }
    std::vector<Point> Points(std::size_t series) const {
        std::vector<Point> points;
        for (const auto& p : plots.series().at(series).points) points.push_back({p.micros, p.value, p.marked});
        return points;
    }
    std::vector<std::string> OfferedNames() const {
        std::vector<std::string> names;
        for (const PlotKey& k : plots.Offers()) names.push_back(modules::NameOf(k));
        return names;
    }
    std::vector<std::string> Legends() const {
        std::vector<std::string> legends;
        for (const modules::Series& s : plots.series()) legends.push_back(s.Legend());
        return legends;
    }

    modules::BusCapture capture;
    modules::Plots plots{capture};
};

// Each frame of an analog module carries one lever: two levers sent in turn are two series, never one zigzag. A
// switch is on or off, a knob counts its steps; presses, a short frame and items outside the module are no point.
TEST_F(PlotsTest, OurModulesByLeverSwitchAndKnobAsTheirReadingSaysIt) {
    const PlotKey lever5{0x718, 3, PlotItem::Lever, 5}, lever6{0x718, 3, PlotItem::Lever, 6};
    const PlotKey switch12{0x710, 2, PlotItem::Switch, 12}, knob3{0x708, 1, PlotItem::Knob, 3};
    for (const PlotKey& k : {lever5, lever6, switch12, knob3}) ASSERT_TRUE(plots.Add(k));
    EXPECT_FALSE(plots.Add(lever5));
    // Levers: USHORT, service code 4 is lever 5, the 12-bit value left-aligned: 819 of 4095 is 20 %.
    Feed(1000, 0x718, {0x03, 0x07, 0x04, 0x10, 0x33, 0x3A, 0x5C, 0xC5});
    Feed(2000, 0x718, {0x03, 0x07, 0x05, 0x11, 0xFF, 0xF6, 0x5C, 0xC5});     // lever 6 at 4095
    Feed(3000, 0x718, {0x03, 0x07, 0x04, 0x12, 0xCC, 0xC1, 0x5C, 0xC5});     // 3276
    Feed(4000, 0x718, {0x03, 0x07, 0x05, 0x13, 0x00, 0x09, 0x5C, 0xC5});     // 0
    Feed(5000, 0x718, {0x03, 0x07, 0x04, 0x14, 0x99, 0x9E, 0x5C, 0xC5});     // 2457
    Feed(5500, 0x718, {0x03, 0x07, 0x04, 0x15, 0x99, 0x9E, 0x5C, 0xC5}, 5);  // half a value
    Feed(5600, 0x718, {0x04, 0x07, 0x04, 0x16, 0x12, 0x34, 0x5C, 0xC5});     // another node
    // Switches: BCHAR, service code 11 is switch 12, 1 on, anything else off.
    Feed(6000, 0x710, {0x02, 0x0B, 0x0B, 0x20, 0x01, 0x6D, 0xD6, 0x7E});
    Feed(7000, 0x710, {0x02, 0x0B, 0x0B, 0x21, 0x02, 0x6D, 0xD6, 0x7E});
    Feed(8000, 0x710, {0x02, 0x0B, 0x02, 0x22, 0x01, 0x6D, 0xD6, 0x7E});  // switch 3
    Feed(9000, 0x710, {0x02, 0x0B, 0x0B, 0x23, 0x01, 0x6D, 0xD6, 0x7E});
    Feed(9500, 0x710, {0x02, 0x0B, 0x1E, 0x24, 0x01, 0x6D, 0xD6, 0x7E});  // switch 31: none of the module's
    // Knobs: BCHAR, service code 2 is knob 3, 1 a step right, 2 left, bit 7 fast, 4 pressed, 8 released.
    Feed(10000, 0x708, {0x01, 0x0B, 0x02, 0x30, 0x01, 0x4B, 0xB4, 0x69});
    Feed(11000, 0x708, {0x01, 0x0B, 0x02, 0x31, 0x81, 0x4B, 0xB4, 0x69});
    Feed(12000, 0x708, {0x01, 0x0B, 0x02, 0x32, 0x04, 0x4B, 0xB4, 0x69});
    Feed(13000, 0x708, {0x01, 0x0B, 0x02, 0x33, 0x08, 0x4B, 0xB4, 0x69});
    Feed(14000, 0x708, {0x01, 0x0B, 0x02, 0x34, 0x02, 0x4B, 0xB4, 0x69});
    Feed(15000, 0x708, {0x01, 0x0B, 0x02, 0x35, 0x82, 0x4B, 0xB4, 0x69});
    Feed(16000, 0x708, {0x01, 0x0B, 0x06, 0x36, 0x02, 0x4B, 0xB4, 0x69});  // knob 7

    EXPECT_EQ(Points(0), (std::vector<Point>{{1000, 20, false}, {3000, 80, false}, {5000, 60, false}}));
    EXPECT_EQ(Points(1), (std::vector<Point>{{2000, 100, false}, {4000, 0, false}}));
    EXPECT_EQ(Points(2), (std::vector<Point>{{6000, 1, false}, {7000, 0, false}, {9000, 1, false}}));
    EXPECT_EQ(Points(3),
              (std::vector<Point>{{10000, 1, false}, {11000, 2, true}, {14000, 1, false}, {15000, 0, true}}));
    EXPECT_EQ(Legends(), (std::vector<std::string>{
                             "analog node 3 lever 5: 20.0 to 80.0 %, now 60.0 %",
                             "analog node 3 lever 6: 0.0 to 100.0 %, now 0.0 %",
                             "switch node 2 switch 12: switched 2 times, now on",
                             "encoder node 1 knob 3: 0 to +2 steps, now 0, 2 fast",
                         }));
    const auto& s = plots.series();
    EXPECT_EQ(s[0].Range(), (std::pair<double, double>{0, 100}));  // a lever's whole travel, whatever it did
    EXPECT_EQ(s[2].Range(), (std::pair<double, double>{0, 1}));
    EXPECT_EQ(s[3].Range(), (std::pair<double, double>{0, 2}));
    EXPECT_EQ(s[3].ValueText(-3), "-3");

    // What is offered: each item a frame named, by identifier and node; another node's lever too.
    EXPECT_EQ(OfferedNames(),
              (std::vector<std::string>{"encoder node 1 knob 3", "encoder node 1 knob 7", "switch node 2 switch 3",
                                        "switch node 2 switch 12", "analog node 3 lever 5", "analog node 3 lever 6",
                                        "analog node 4 lever 5"}));
    // A lever, a switch and a knob hold where their last frame left them: that point stays at the span's start.
    plots.set_span_micros(1000);
    EXPECT_EQ(Points(0), (std::vector<Point>{{5000, 60, false}}));
    EXPECT_EQ(Points(2), (std::vector<Point>{{9000, 1, false}}));
    EXPECT_EQ(Points(3), (std::vector<Point>{{15000, 0, true}}));
    plots.Remove(lever6);
    EXPECT_EQ(plots.series().size(), 3u);
    EXPECT_EQ(plots.series()[1].key, switch12);
}

// The offset a scan reads after the frames came: the items they name, offered and plotted, are counted by it.
TEST_F(PlotsTest, ItemsCountedByTheOffsetReadEvenAfterTheirFrames) {
    Feed(1000, 0x710, {0x02, 0x0B, 0x35, 0x40, 0x01, 0x6D, 0xD6, 0x7E});  // switch 54 by the factory offset
    EXPECT_EQ(OfferedNames(), std::vector<std::string>{});
    Feed(2000, 0x7D1, {0x02, 0x0C, 0x0C, 0x00, 0x07, 0x10, 0xA5, 0x5A});  // a switch module on node 2
    Feed(3000, 0x7D1, {0x02, 0x0A, 0x0C, 0x01, 0x2A, 0x00, 0x00, 0x00});  // its offset, 42
    EXPECT_EQ(OfferedNames(), std::vector<std::string>{"switch node 2 switch 12"});
    ASSERT_TRUE(plots.Add(plots.Offers().front()));
    Feed(4000, 0x710, {0x02, 0x0B, 0x35, 0x41, 0x02, 0x6D, 0xD6, 0x7E});
    EXPECT_EQ(Points(0), (std::vector<Point>{{1000, 1, false}, {4000, 0, false}}));
}

// A standard identifier by its name and unit, the numbers of another one each a series; the past of a series from
// the frames the log keeps, within the span, when it is chosen and when the span changes.
TEST_F(PlotsTest, ValuesByTheirStandardNamesWithTheirPastFromTheLog) {
    plots.set_span_micros(2000000);
    for (int i = 0; i < 5; ++i) {  // FLOAT 123.5 + i / 16 at 1 s, 2 s, ... 5 s
        Feed(1000000 * (i + 1), 0x13B, {0x0A, 0x02, 0x05, uint8_t(0x10 + i), 0x42, 0xF7, uint8_t(0x20 * i), 0x00});
    }
    Feed(5000000, 0x750, {0x07, 0x0D, 0x00, 0x01, 0x00, 0x10, 0x98, 0x58});  // USHORT2 16, 39000
    Feed(5100000, 0x13C, {0x0A, 0x02, 0x00, 0x05, 0x7F, 0xC0, 0x00, 0x00});  // NaN: offered, never a point
    EXPECT_EQ(OfferedNames(),
              (std::vector<std::string>{"13B node 10 indicated airspeed, m/s", "13C node 10 true airspeed, m/s",
                                        "750 node 7", "750 node 7 [1]"}));
    ASSERT_TRUE(plots.Add({0x13B, 10, PlotItem::Value, 0}));
    ASSERT_TRUE(plots.Add({0x750, 7, PlotItem::Value, 1}));
    ASSERT_TRUE(plots.Add({0x13C, 10, PlotItem::Value, 0}));
    // 3.1 s before the newest frame is out of the span.
    EXPECT_EQ(Points(0), (std::vector<Point>{{4000000, 123.6875, false}, {5000000, 123.75, false}}));
    EXPECT_EQ(Points(1), (std::vector<Point>{{5000000, 39000, false}}));
    EXPECT_EQ(Points(2), std::vector<Point>{});
    EXPECT_EQ(Legends(),
              (std::vector<std::string>{"13B node 10 indicated airspeed, m/s: 123.688 to 123.750, now 123.750",
                                        "750 node 7 [1]: 39000 to 39000, now 39000",
                                        "13C node 10 true airspeed, m/s: no value in the span"}));
    plots.set_span_micros(10000000);
    EXPECT_EQ(Points(0), (std::vector<Point>{{1000000, 123.5, false},
                                             {2000000, 123.5625, false},
                                             {3000000, 123.625, false},
                                             {4000000, 123.6875, false},
                                             {5000000, 123.75, false}}));
    plots.set_span_micros(1000000);
    Feed(6500000, 0x13B, {0x0A, 0x02, 0x05, 0x15, 0x42, 0xF8, 0x00, 0x00});  // the older points go as it comes
    EXPECT_EQ(Points(0), (std::vector<Point>{{6500000, 124, false}}));

    plots.ClearPoints();  // the capture was cleared
    capture.Clear();
    EXPECT_EQ(Points(0), std::vector<Point>{});
    EXPECT_EQ(OfferedNames(), std::vector<std::string>{});
}

TEST(TimeAxis, MarksTheSecondsBeforeNowOverEachSpan) {
    const auto labels = [](int64_t span) {
        std::vector<std::pair<int64_t, std::string>> ticks;
        for (const modules::TimeTick& t : modules::TimeAxis(span)) ticks.emplace_back(t.before_micros, t.label);
        return ticks;
    };
    EXPECT_EQ(labels(10000000), (std::vector<std::pair<int64_t, std::string>>{{10000000, "-10 s"},
                                                                              {9000000, "-9 s"},
                                                                              {8000000, "-8 s"},
                                                                              {7000000, "-7 s"},
                                                                              {6000000, "-6 s"},
                                                                              {5000000, "-5 s"},
                                                                              {4000000, "-4 s"},
                                                                              {3000000, "-3 s"},
                                                                              {2000000, "-2 s"},
                                                                              {1000000, "-1 s"},
                                                                              {0, "now"}}));
    EXPECT_EQ(labels(60000000), (std::vector<std::pair<int64_t, std::string>>{{60000000, "-60 s"},
                                                                              {50000000, "-50 s"},
                                                                              {40000000, "-40 s"},
                                                                              {30000000, "-30 s"},
                                                                              {20000000, "-20 s"},
                                                                              {10000000, "-10 s"},
                                                                              {0, "now"}}));
    std::vector<std::string> five_minutes;
    for (const auto& [before, label] : labels(300000000)) five_minutes.push_back(label);
    EXPECT_EQ(five_minutes, (std::vector<std::string>{"-300 s", "-270 s", "-240 s", "-210 s", "-180 s", "-150 s",
                                                      "-120 s", "-90 s", "-60 s", "-30 s", "now"}));
}

}  // namespace
