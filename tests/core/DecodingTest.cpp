// The CANaerospace reading of frames: classes and channels at their edges, values of every kind from exact bit
// patterns, and what a script gets as JSON.
#include "bus/Decoding.h"

#include <gtest/gtest.h>

#include "bus/StandardIds.h"
#include "modules/BusReading.h"

namespace {

// The array is a full eight bytes, whatever the length of the message being imitated. A short
// frame is built by passing a smaller length beside it, to Decode or in the record given to Take,
// so the bytes past that length stay present and must be ignored.
bus::Frame Frame(uint16_t id, std::array<uint8_t, 8> data) { return {id, data}; }

// One id with the reading expected of it. A channel of -1 marks an id outside the two node service
// ranges, and request is then false.
struct ClassCase {
    uint16_t id;
    const char* name;
    int channel;
    bool request;
};

// The ids sit on both sides of each border, such as 127/128 and 2031/2032, so a range that is off
// by one fails here. Within a service range an even id is a request and the odd id after it the
// answer on the same channel: 198 gives (198 - 128) / 2 = 35, and 2030 gives 100 + (2030 - 2000) /
// 2 = 115.
TEST(Decoding, ClassesAndChannelsAtTheEdgesOfTheirRanges) {
    const ClassCase cases[] = {
        {0, "EED", -1, false},    {127, "EED", -1, false},   {128, "NSH", 0, true},     {129, "NSH", 0, false},
        {198, "NSH", 35, true},   {199, "NSH", 35, false},   {200, "UDH", -1, false},   {299, "UDH", -1, false},
        {300, "NOD", -1, false},  {1799, "NOD", -1, false},  {1800, "UDL", -1, false},  {1899, "UDL", -1, false},
        {1900, "DSD", -1, false}, {1999, "DSD", -1, false},  {2000, "NSL", 100, true},  {2001, "NSL", 100, false},
        {2030, "NSL", 115, true}, {2031, "NSL", 115, false}, {2032, "none", -1, false}, {2047, "none", -1, false},
    };
    for (const ClassCase& c : cases) {
        // The expectations below don't stop the loop, so the trace is what tells which id a
        // failure belongs to.
        SCOPED_TRACE(c.id);
        // Compares the characters; a plain EXPECT_EQ on two C strings would compare their
        // addresses.
        EXPECT_STREQ(bus::ClassName(bus::ClassOf(c.id)), c.name);
        EXPECT_EQ(bus::ChannelOf(c.id).channel, c.channel);
        EXPECT_EQ(bus::ChannelOf(c.id).request, c.request);
    }
}

// Rows of the published table, copied by hand: the generated one must say the same.
TEST(Decoding, StandardIdentifiersByTheirPublishedNamesTypesAndUnits) {
    const bus::StandardId rows[] = {
        {300, "Body longitudinal acceleration", "FLOAT,SHORT2", "g"},
        {400, "Pitch control position", "FLOAT,SHORT2", "norm (-1..+1)"},
        {1036, "GPS aircraft latitude", "DOUBLEL/DOUBLEH,FLOAT,SHORT2", "deg"},
        {1108, "ADF 1 frequency", "FLOAT,ACHAR4", "kHz"},
        {1206, "Date", "CHAR4", ""},
    };
    for (const bus::StandardId& row : rows) {
        SCOPED_TRACE(row.id);
        const bus::StandardId* s = bus::StandardIdOf(row.id);
        // ASSERT rather than EXPECT: a missing row has to end the test here, because the next
        // lines dereference the pointer.
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s->name, row.name);
        EXPECT_STREQ(s->types, row.types);
        // EXPECT_STREQ tells a null pointer from an empty string, so an entry without a unit, like
        // 1206, must hold "" and not null.
        EXPECT_STREQ(s->unit, row.unit);
    }
    // Five rows are spelled out above; the total catches entries gained or lost among the others.
    EXPECT_EQ(bus::kStandardIdCount, 504u);
    // Ids without an entry must give null, both next to used ones (299 before 300) and inside
    // gaps.
    for (uint16_t unassigned : {299, 340, 628, 659, 1207, 1300, 1800})
        EXPECT_EQ(bus::StandardIdOf(unassigned), nullptr);

    // A meaning does not depend on a table entry: 340 and 628 both have none, yet the first reads
    // as empty and the second as "reserved". Service ids are described by channel and direction,
    // so 2001 is the answer on channel 100.
    const std::pair<uint16_t, const char*> meanings[] = {
        {315, "flight state and air data: indicated airspeed"},
        {339, "flight state and air data: total pressure"},
        {340, ""},  // between two groups
        {627, "engine and fuel: engine 4 status 2 (ECS B)"},
        {628, "reserved"},
        {660, "engine and fuel: fuel pump 1 flow rate"},
        {1100, "navigation: VHF COM 1 frequency"},  // an abbreviation keeps its capitals
        {1184, "landing gear: landing gear 4 brake pad thickness"},
        {1200, "miscellaneous: UTC"},
        {1499, "reserved"},
        {1500, "free to use"},
        {2001, "channel 100 answer"},
    };
    // The id is streamed into the failure message, doing the work that SCOPED_TRACE does in the
    // other loops.
    for (const auto& [id, meaning] : meanings) EXPECT_EQ(bus::MeaningOf(id), meaning) << id;
    // The expected text ends in the node number passed as second argument. 0x740 and 0x741 are
    // asked with the same node 6 and differ, so the id decides whether there is a meaning.
    EXPECT_EQ(modules::MeaningOf(0x70F, 9), "encoder node 9");
    EXPECT_EQ(modules::MeaningOf(0x740, 6), "display node 6");
    EXPECT_EQ(modules::MeaningOf(0x741, 6), "");  // UDL, outside every block
}

// The four bytes are the payload after the header, bytes 4-7 of the frame. Empty text and json
// together stand for a type that yields no value.
struct ValueCase {
    uint8_t type;
    std::array<uint8_t, 4> data;
    const char* text;
    const char* json;
};

// Payloads are big-endian: FF 85 is 0xFF85 = 65413 as USHORT and 65413 - 65536 = -123 as SHORT.
// Types narrower than four bytes use the leading ones, and the rest are filled with other values
// so that reading too far shows. Bit types print in binary padded to their width but go to JSON as
// plain numbers, and types with several elements become JSON arrays. For characters, the text
// escapes 0xE9 as \xE9 while JSON carries it as UTF-8, C3 A9.
TEST(Decoding, ValuesFromTheirExactBitsByDataType) {
    // clang-format off
    const ValueCase cases[] = {
        {0, {0x11, 0x22, 0x33, 0x44}, "", ""},                                        // NODATA
        {1, {0xFF, 0xFF, 0xFF, 0xFA}, "-6", "-6"},                                    // ERROR
        {2, {0x3F, 0xC0, 0x00, 0x00}, "1.5", "1.5"},                                  // FLOAT, never 1069547520
        {2, {0xC0, 0x49, 0x0F, 0xDB}, "-3.1415927", "-3.1415927"},                    // FLOAT, pi's single
        {2, {0x3D, 0xCC, 0xCC, 0xCD}, "0.1", "0.1"},                                  // the shortest exact text
        {2, {0x7F, 0xC0, 0x00, 0x00}, "NaN", "\"NaN\""},                              // no number in JSON
        {2, {0xFF, 0x80, 0x00, 0x00}, "-Infinity", "\"-Infinity\""},                  //
        {3, {0x80, 0x00, 0x00, 0x01}, "-2147483647", "-2147483647"},                  // LONG
        {4, {0xFE, 0xDC, 0xBA, 0x98}, "4275878552", "4275878552"},                    // ULONG
        {5, {0x80, 0x01, 0x40, 0x02}, "0b10000000000000010100000000000010", "2147565570"},  // BLONG
        {6, {0xFF, 0x85, 0x77, 0x66}, "-123", "-123"},                                // SHORT: bytes 4-5
        {7, {0xFF, 0x85, 0x77, 0x66}, "65413", "65413"},                              // USHORT
        {8, {0xA5, 0x0F, 0x77, 0x66}, "0b1010010100001111", "42255"},                 // BSHORT
        {9, {0x80, 0x11, 0x22, 0x33}, "-128", "-128"},                                // CHAR
        {10, {0x80, 0x11, 0x22, 0x33}, "128", "128"},                                 // UCHAR
        {11, {0x05, 0x11, 0x22, 0x33}, "0b00000101", "5"},                            // BCHAR
        {12, {0xFF, 0xFE, 0x80, 0x00}, "-2,-32768", "[-2,-32768]"},                   // SHORT2
        {13, {0x12, 0x34, 0xAB, 0xCD}, "4660,43981", "[4660,43981]"},                 // USHORT2, both halves
        {14, {0xA5, 0x0F, 0x80, 0x01}, "0b1010010100001111,0b1000000000000001", "[42255,32769]"},  // BSHORT2
        {15, {0x01, 0xFF, 0x80, 0x7F}, "1,-1,-128,127", "[1,-1,-128,127]"},           // CHAR4
        {16, {0x01, 0xFF, 0x80, 0x7F}, "1,255,128,127", "[1,255,128,127]"},           // UCHAR4
        {17, {0x01, 0x80, 0xFF, 0x0A}, "0b00000001,0b10000000,0b11111111,0b00001010", "[1,128,255,10]"},  // BCHAR4
        {18, {0x80, 0x7F, 0x09, 0x0A}, "-128,127", "[-128,127]"},                     // CHAR2
        {19, {0x07, 0x08, 0x09, 0x0A}, "7,8", "[7,8]"},                               // UCHAR2
        {20, {0x80, 0x7F, 0x09, 0x0A}, "0b10000000,0b01111111", "[128,127]"},         // BCHAR2
        {21, {0xFE, 0xDC, 0xBA, 0x98}, "4275878552", "4275878552"},                   // MEMID: unsigned
        {22, {0x80, 0x00, 0x00, 0x01}, "2147483649", "2147483649"},                   // CHKSUM: unsigned
        {26, {0x80, 0xFF, 0x7F, 0x0A}, "-128,-1,127", "[-128,-1,127]"},               // CHAR3
        {27, {0x07, 0x08, 0x09, 0x0A}, "7,8,9", "[7,8,9]"},                           // UCHAR3
        {28, {0x01, 0x80, 0xFF, 0x0A}, "0b00000001,0b10000000,0b11111111", "[1,128,255]"},  // BCHAR3
        {23, {0x41, 0x42, 0x43, 0x44}, "\"A\"", "\"A\""},                             // ACHAR
        {24, {0x4F, 0x4B, 0x21, 0x00}, "\"OK\"", "\"OK\""},                           // ACHAR2
        {25, {0x41, 0x22, 0x01, 0xE9}, "\"A\\x22\\x01\\xE9\"", "\"A\\\"\\u0001\xC3\xA9\""},  // ACHAR4, Latin-1
        {29, {0x4E, 0x41, 0x56, 0x00}, "\"NAV\"", "\"NAV\""},                         // ACHAR3
        {30, {0x3F, 0xF8, 0x00, 0x01}, "0x3FF80001", "1073217537"},                   // DOUBLEH: one half
        {31, {0xC0, 0x00, 0x00, 0x01}, "0xC0000001", "3221225473"},                   // DOUBLEL: the other
        {40, {0x3F, 0xF8, 0x00, 0x01}, "", ""},                                       // reserved: unread
        {200, {0x3F, 0xF8, 0x00, 0x01}, "", ""},                                      // user-defined
    };
    // clang-format on
    for (const ValueCase& c : cases) {
        // Several rows share type 2, so the type name alone would not identify the failing one;
        // the expected text is added.
        SCOPED_TRACE(bus::DataTypeName(c.type) + " " + c.text);
        // The header is node, data type, service code, message code, in that order; only the type
        // varies between rows. No length is passed, and the four-byte types still have to decode
        // in full.
        const bus::Decoded d =
            bus::Decode(Frame(0x12C, {0x0A, c.type, 0x07, 0x2A, c.data[0], c.data[1], c.data[2], c.data[3]}));
        EXPECT_EQ(bus::ValueText(d.value), c.text);
        EXPECT_EQ(bus::ValueJson(d.value), c.json);
    }
}

TEST(Decoding, HeaderNamesAndFramesTooShortForTheirValue) {
    // Service code 0x0C is 12, which is named MIS. The id 0x7D0 is 2000, the request on channel
    // 100.
    const auto d = bus::Decode(Frame(0x7D0, {0x05, 0x02, 0x0C, 0x03, 0x3F, 0xC0, 0x00, 0x00}), 8);
    EXPECT_EQ(d.node, 5);
    EXPECT_EQ(bus::DataTypeName(d.data_type), "FLOAT");
    EXPECT_EQ(bus::ServiceName(d.service), "MIS");
    EXPECT_EQ(d.code, 3);
    // 99 and 100 lie on either side of the border between reserved and user-defined data types.
    EXPECT_EQ(bus::DataTypeName(99), "reserved");
    EXPECT_EQ(bus::DataTypeName(100), "user");
    EXPECT_EQ(bus::ServiceName(16), "reserved");
    EXPECT_EQ(bus::ServiceName(255), "user");
    // Seven bytes carry no whole FLOAT, three no header's message code.
    EXPECT_EQ(bus::Decode(Frame(0x12C, {1, 2, 3, 4, 0x3F, 0xC0, 0x00, 0}), 7).value.kind, bus::Value::Kind::None);
    // Type 19 is UCHAR2, which needs just bytes 4 and 5, so a length of 6 is enough: 0x3F = 63 and
    // 0xC0 = 192. Whether a value is present depends on the size of its type, not on a full frame.
    EXPECT_EQ(bus::Decode(Frame(0x12C, {1, 19, 3, 4, 0x3F, 0xC0, 0x00, 0}), 6).value.numbers,
              (std::vector<double>{63, 192}));
    // Length 3 ends before byte 3, so the code reads as 0 although the array holds a 4 there.
    EXPECT_EQ(bus::Decode(Frame(0x12C, {1, 2, 3, 4, 5, 6, 7, 8}), 3).code, 0);
}

// One reader takes the frames in sequence and remembers earlier ones, so the order of the Take
// calls matters: latency and gap are worked out against what came before. Timestamps are whole
// microseconds, written in JSON as seconds with six decimals.
TEST(Decoding, ReadingAsTextAndAsJson) {
    modules::BusReader reader;
    // The returned reading is dropped; this request is taken so that the answer on the next id has
    // something to be timed against.
    reader.Take({1734352645000000, Frame(0x7D0, {0x04, 0x00, 0x0C, 0x01, 0, 0, 0, 0}), 8});
    const modules::BusReading answer =
        reader.Take({1734352645001050, Frame(0x7D1, {0x04, 0x02, 0x0C, 0x01, 0x3F, 0xC0, 0x00, 0x00}), 8});
    // The answer comes 1050 microseconds after its request, hence 1.050 ms. A gap of 0 is left out
    // of the text, while the JSON below states it.
    EXPECT_EQ(modules::ReadingText(answer),
              "class=NSL channel=100 answer node=4 type=FLOAT service=MIS code=1 data=3F.C0.00.00 value=1.5 "
              "latency_ms=1.050");
    // The service appears as its number, with the name in a field of its own; the text gives the
    // name alone.
    EXPECT_EQ(modules::ReadingJson(answer),
              "{\"t\":1734352645.001050,\"id\":2001,\"data\":\"04020C013FC00000\",\"class\":\"NSL\",\"channel\":100,"
              "\"request\":false,\"node\":4,\"type\":\"FLOAT\",\"service\":12,\"service_name\":\"MIS\",\"code\":1,"
              "\"value\":1.5,\"gap\":0,\"latency_ms\":1.050}");
    reader.Take({1734352645002000, Frame(0x709, {0x03, 0x0B, 0x02, 0x07, 0x05, 0x11, 0x22, 0x33}), 8});
    // The message code jumps from 7 to 10 on the same id, so 8 and 9 are missing and the gap is 10
    // - 7 - 1 = 2.
    const modules::BusReading encoder =
        reader.Take({1734352645003000, Frame(0x709, {0x03, 0x0B, 0x02, 0x0A, 0x05, 0x11, 0x22, 0x33}), 8});
    // On this id, outside the service ranges, the service byte stays a number, and there is no
    // channel or latency.
    EXPECT_EQ(modules::ReadingText(encoder),
              "class=UDL node=3 type=BCHAR service=2 code=10 data=05.11.22.33 value=0b00000101 module=encoder gap=2");
    EXPECT_EQ(modules::ReadingJson(encoder),
              "{\"t\":1734352645.003000,\"id\":1801,\"data\":\"030B020A05112233\",\"class\":\"UDL\",\"node\":3,"
              "\"type\":\"BCHAR\",\"service\":2,\"code\":10,\"value\":5,\"module\":\"encoder\",\"gap\":2}");
    // The gap counts from the latest frame, code 10, not from the first: 12 - 10 - 1 = 1.
    const modules::BusReading one_lost =
        reader.Take({1734352645003500, Frame(0x709, {0x03, 0x0B, 0x02, 0x0C, 0x06, 0x11, 0x22, 0x33}), 8});
    EXPECT_EQ(modules::ReadingText(one_lost),
              "class=UDL node=3 type=BCHAR service=2 code=12 data=06.11.22.33 value=0b00000110 module=encoder gap=1");
    // Length 6 leaves two payload bytes. C3 and D4 are in the array but must not appear in either
    // output.
    const modules::BusReading short_one =
        reader.Take({1734352645004000, Frame(0x12C, {0x05, 0x03, 0x00, 0x07, 0xA1, 0xB2, 0xC3, 0xD4}), 6});
    EXPECT_EQ(modules::ReadingText(short_one), "class=NOD node=5 type=LONG service=0 code=7 data=A1.B2");
    // Without a value the key is omitted rather than set to null, as are channel, request, module
    // and latency_ms where they don't apply.
    EXPECT_EQ(modules::ReadingJson(short_one),
              "{\"t\":1734352645.004000,\"id\":300,\"data\":\"05030007A1B2\",\"class\":\"NOD\",\"node\":5,"
              "\"type\":\"LONG\",\"service\":0,\"code\":7,\"gap\":0}");  // a LONG needs four bytes: no value
}

}  // namespace
