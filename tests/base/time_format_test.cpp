/*
 * Checks the conversions between time format names, integer codes, printed text and seconds. In
 * the codes, 1 is milliseconds, 2 seconds and 4 points; adding 512 drops the fraction and adding
 * 1024 selects h:mm:ss, so 1538 is 1024 + 512 + 2. The tests are tables run through one loop each,
 * and outputs are preset to a marker so that a failing call can be shown to leave them alone.
 */
#include "base/time_format.h"

#include <gtest/gtest.h>

#include <string>

#include "base/memory.h"

namespace {

// The f and s prefixes may come in either order, so fssec and sfsec both give 1538. Unknown
// letters do not always fail: xfsec keeps its f and gives 514, while abfsec loses it and gives 2.
TEST(TimeFormat, NamesParseIntoCodes)
{
    struct Case {
        const char *name;
        int code;
    } cases[] = {
        {"sec", 2},     {"fsec", 514},  {"ssec", 1026}, {"fssec", 1538}, {"sfsec", 1538}, {"msec", 1},
        {"fmsec", 513}, {"m", 1},       {"fm", 513},    {"s", 2},        {"ss", 1026},    {"ms", 2},
        {"point", 4},   {"ffsec", 514}, {"xfsec", 514}, {"abfsec", 2},   {"fxssec", 514},
    };
    for (const Case &c : cases) {
        int code = -1;
        EXPECT_EQ(axConvertTimeFormatString(c.name, &code), 1) << c.name;
        EXPECT_EQ(code, c.code) << c.name;
    }
    // point is a valid name but does not take the f prefix.
    const char *rejected[] = {"", "fpoint", "minute", "x"};
    for (const char *name : rejected) {
        int code = -1;
        EXPECT_EQ(axConvertTimeFormatString(name, &code), 0) << name;
        EXPECT_EQ(code, -1) << name;
    }
    int code = -1;
    EXPECT_EQ(axConvertTimeFormatString(nullptr, &code), 0);
    EXPECT_EQ(axConvertTimeFormatString("sec", nullptr), 0);
}

TEST(TimeFormat, CodeNamesReadBackAsTheSameCode)
{
    struct Case {
        int code;
        const char *name;
    } cases[] = {{1, "msec"},  {513, "fmsec"}, {2, "sec"},     {514, "fsec"},
                 {4, "point"}, {1026, "ssec"}, {1538, "fssec"}};
    for (const Case &c : cases) {
        char buf[AX_TIME_STRING_SIZE];
        ASSERT_EQ(axGetTimeFormatString(c.code, buf), 1);
        EXPECT_STREQ(buf, c.name);
        int code = 0;
        EXPECT_EQ(axConvertTimeFormatString(buf, &code), 1);
        EXPECT_EQ(code, c.code) << c.name;
    }
    // Three characters and the terminator fit, so fssec is cut to fss and the call still reports
    // success.
    char small[4];
    EXPECT_EQ(axGetTimeFormatStringN(1538, small, sizeof(small)), 1);
    EXPECT_STREQ(small, "fss");
    EXPECT_EQ(axGetTimeFormatStringN(2, nullptr, 10), 0);
}

TEST(TimeFormat, PrintingWithRoundingAndCarry)
{
    // Rounding comes before the split into fields: 59.6 becomes 60 and prints as 0:01:00, not
    // 0:00:60. With a fraction the same holds at the sixth decimal, so 59.9999996 carries too.
    // Halves go upwards, 2.5 to 3 and -2.5 to -2, and 1e12 points stop at the largest 32-bit int.
    struct Case {
        int code;
        double seconds;
        const char *text;
    } cases[] = {
        {1, 1.5, "1500.000"},
        {1, 0.0004, "0.400"},
        {513, 0.0004, "0"},
        {513, 1.2345, "1235"},
        {2, 1.25, "1.250000"},
        {514, 2.5, "3"},
        {514, -2.5, "-2"},
        {4, 1500.4, "1500"},
        {4, 1500.5, "1501"},
        {4, 1e12, "2147483647"},
        {1026, 3723.5, "1:02:03.500000"},
        {1538, 3723.5, "1:02:04"},
        {1026, 0.25, "0:00:00.250000"},
        {1538, 7322.0, "2:02:02"},
        {1538, 59.4, "0:00:59"},
        {1538, 59.6, "0:01:00"},
        {1538, 119.5, "0:02:00"},
        {1538, 3599.6, "1:00:00"},
        {1026, 59.9999996, "0:01:00.000000"},
        {1026, 3599.9999999, "1:00:00.000000"},
        {1026, 36000.0000004, "10:00:00.000000"},
    };
    for (const Case &c : cases) {
        char buf[AX_TIME_STRING_SIZE] = "";
        EXPECT_EQ(axTimeToString(c.code, buf, c.seconds), 1) << c.code << " " << c.seconds;
        EXPECT_STREQ(buf, c.text) << c.code << " " << c.seconds;
    }
}

TEST(TimeFormat, CodesThatAreNotPrintable)
{
    // 3 sets two units at once, 0x200 has a flag but no unit, and 1025 and 1540 put the h:mm:ss
    // flag on a unit other than seconds.
    const int codes[] = {0, 1025, 3, 0x200, 1540};
    for (int code : codes) {
        char buf[16] = "untouched";
        EXPECT_EQ(axTimeToStringN(code, buf, sizeof(buf), 1.0), 0) << code;
        EXPECT_STREQ(buf, "untouched");
    }
    EXPECT_EQ(axTimeToString(2, nullptr, 1.0), 0);
    char small[6];
    EXPECT_EQ(axTimeToStringN(1026, small, sizeof(small), 3723.5), 1);
    EXPECT_STREQ(small, "1:02:");
}

TEST(TimeFormat, ReadingTexts)
{
    // A text with a colon is read as h:m:s whatever code is passed, and the result is then 1026,
    // the format really used. Without a colon the passed code decides and is returned: 1500 is 1.5
    // seconds under code 1 but 1500 under code 4.
    struct Case {
        const char *text;
        int code;
        double seconds;
        int used;
    } cases[] = {
        {"1:30", 2, 90, 1026},    {"1:30", 1, 90, 1026},
        {"1:30", 1025, 90, 1026}, {"1:00:00.5", 1538, 3600.5, 1026},
        {"0:01:00", 4, 60, 1026}, {"1500", 1, 1.5, 1},
        {"1500", 513, 1.5, 513},  {"1500", 4, 1500, 4},
        {"2.5", 2, 2.5, 2},       {"2.5", 514, 2.5, 514},
        {"75", 1538, 75, 1538},   {"75.5", 1026, 75.5, 1026},
        {" 7", 2, 7, 2},
    };
    for (const Case &c : cases) {
        double seconds = -1;
        EXPECT_EQ(axStringToTime(c.text, c.code, &seconds), c.used) << c.text << " " << c.code;
        EXPECT_DOUBLE_EQ(seconds, c.seconds) << c.text << " " << c.code;
    }
}

TEST(TimeFormat, UnreadableTextsFail)
{
    // Code 1025 fails for 1500 although it is accepted for 1:30, since only the colon makes the
    // code irrelevant. On failure the output keeps its old value.
    struct Case {
        const char *text;
        int code;
    } cases[] = {{"", 2}, {"abc", 2}, {"abc", 1538}, {"1500", 1025}, {"12", 0}, {":", 2}, {"x:1", 1}};
    for (const Case &c : cases) {
        double seconds = -1;
        EXPECT_EQ(axStringToTime(c.text, c.code, &seconds), 0) << c.text << " " << c.code;
        EXPECT_EQ(seconds, -1) << c.text;
    }
    double seconds = -1;
    EXPECT_EQ(axStringToTime(nullptr, 2, &seconds), 0);
    EXPECT_EQ(axStringToTime("1", 2, nullptr), 0);
}

} // namespace
