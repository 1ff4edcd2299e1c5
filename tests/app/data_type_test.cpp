/*
 * Checks the lookups that turn numeric type codes into table rows, names and yes-or-no answers,
 * and names back into codes. The tests share no state: most walk a local table of inputs and
 * expected results, and the table lookup works on bit masks while the name lookups want an exact
 * text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/wave/data_type.h"

namespace {

struct FindCase {
    int code;
    const char *name; // nullptr: no row
    int unit;
    double default_min;
    double default_max;
};

TEST(DataTypeTable, FirstRowWhoseMaskFitsTheCodeWins)
{
    const double pi = 3.141592653589793;
    // Row order decides when several masks fit: 0x46 | 0x80 is 0xC6, which also holds every bit of
    // 134 (0x86), yet the F0 row must be found.
    const FindCase cases[] = {
        {134, "Amplitude", 0, -1.0, 1.0}, // sound
        {129, "Amplitude", 1, 0.0, -1.0}, // spectrum: automatic range
        {262, "Power", 3, 0.0, -1.0},
        {2050, "Cepstrum", -1, 0.0, -1.0},
        {513, "Phase", 6, -pi, pi},
        {0x46 | 0x80, "F0", 4, 50.0, 400.0}, // F0 bits come before sound
        {262273, "Smoothed Amplitude", 1, 0.0, -1.0},
        {2113665, "Amplitude", 1, 0.0, -1.0},
        {1026, nullptr, 0, 0.0, 0.0}, // group delay over time has no row
        {0, nullptr, 0, 0.0, 0.0},
    };
    for (const FindCase &c : cases) {
        SCOPED_TRACE(c.code);
        const OvDataTypeRec *row = ovFindDataType(c.code);
        if (c.name == nullptr) {
            EXPECT_EQ(row, nullptr);
            continue;
        }
        // An assertion, since the lines below read through the pointer; a missing row ends the
        // test here.
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->name, c.name);
        EXPECT_EQ(row->unit, c.unit);
        EXPECT_DOUBLE_EQ(row->default_min, c.default_min);
        EXPECT_DOUBLE_EQ(row->default_max, c.default_max);
    }
}

TEST(AnalysisTypeNames, KeywordAndDisplayNameBothFindTheCode)
{
    const struct {
        const char *text;
        int code;
    } cases[] = {
        {"Time-Domain Group Delay", 1026},
        {"td_group_delay", 1026},
        {"Group Delay", 1025},
        {"spectrum", 129},
        {"Smoothed Spectrum", 262273},
        {"cepstrum", 2050},
        {"SPECTRUM", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
        EXPECT_EQ(ovGetAnalysisTypeFromName(c.text), c.code);
    }
    EXPECT_STREQ(ovGetAnalysisTypeKeyword(263169), "smoothed_group_delay");
    EXPECT_STREQ(ovGetAnalysisTypeLabel(131585), "Unwrapped Phase");
    // 2113665 holds all the bits of 129 and has a row in the data type table, but no keyword: this
    // lookup does not go by mask.
    EXPECT_STREQ(ovGetAnalysisTypeKeyword(2113665), "");
    EXPECT_STREQ(ovGetAnalysisTypeLabel(0), "");
}

TEST(WindowTypeNames, ExactKeywordOrCapitalisedName)
{
    // An unknown name gives -1 here, not 0 as for analysis types, because 0 is the rectangle
    // window.
    const struct {
        const char *text;
        int code;
    } cases[] = {
        {"Hanning", 2},  {"hanning", 2}, {"rectangle", 0}, {"Gauss", 4},
        {"HAMMING", -1}, {"hann", -1},   {nullptr, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
        EXPECT_EQ(ovGetWindowTypeFromName(c.text), c.code);
    }
    EXPECT_STREQ(ovGetWindowTypeKeyword(3), "blackman");
    EXPECT_STREQ(ovGetWindowTypeKeyword(5), "");
}

TEST(DataTypeTests, EachTestNeedsAllOfItsBits)
{
    EXPECT_EQ(ovIsF0Type(0x46), 1);
    // 0x44 lacks only bit 0x02 of 0x46, so a test for any shared bit would wrongly pass it.
    EXPECT_EQ(ovIsF0Type(0x44), 0);
    EXPECT_EQ(ovIsPowerType(262), 1);
    EXPECT_EQ(ovIsPowerType(134), 0);
    EXPECT_EQ(ovIsAperiodicityType(4097), 1);
    EXPECT_EQ(ovIsAperiodicityType(4096), 0);
    EXPECT_EQ(ovIsStraightType(270465), 1);
    EXPECT_EQ(ovIsStraightType(129), 0);
}

} // namespace
