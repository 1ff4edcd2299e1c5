/*
 * Checks the A-law and mu-law functions, first against reference files and then by properties that
 * need none: decoding and encoding again, small errors around zero, clipping, and order kept when
 * one law is turned into the other. A table of function pointers runs the same checks on both
 * laws. A fixture that cannot be opened reads as empty, so the size assertions have to come before
 * the loops that index into it.
 */
#include "base/g711.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// Gives an empty vector when the file cannot be opened. c is an int so that a 0xFF byte, common in
// mu-law data, is not taken for EOF.
std::vector<uint8_t> readFixture(const char *name)
{
    std::string path = std::string(AX_FIXTURE_DIR) + "/base/" + name;
    std::vector<uint8_t> bytes;
    FILE *fp = fopen(path.c_str(), "rb");
    if (fp == nullptr) return bytes;
    int c;
    while ((c = fgetc(fp)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    fclose(fp);
    return bytes;
}

// The cast to 16 bits restores the sign: bytes 00 82 make 0x8200, which becomes -32256. An odd
// last byte is dropped.
std::vector<int> readLittleEndian16(const char *name)
{
    std::vector<uint8_t> bytes = readFixture(name);
    std::vector<int> values;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        values.push_back(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
    return values;
}

// decoded_fixture holds one 16-bit sample for each of the 256 codes, in code order;
// encoded_fixture holds one code for each sample of g711_linear.s16.
struct Law {
    const char *name;
    int (*encode)(int);
    int (*decode)(int);
    const char *decoded_fixture;
    const char *encoded_fixture;
};

const Law kLaws[] = {{"A-law", axLinearToALaw, axALawToLinear, "g711_alaw.s16", "g711_linear.al"},
                     {"mu-law", axLinearToMuLaw, axMuLawToLinear, "g711_mulaw.s16", "g711_linear.ul"}};

TEST(G711, DecodingMatchesSoxOnEveryCode)
{
    for (const Law &law : kLaws) {
        std::vector<int> expected = readLittleEndian16(law.decoded_fixture);
        ASSERT_EQ(expected.size(), 256u) << law.name;
        for (int code = 0; code < 256; code++)
            EXPECT_EQ(law.decode(code), expected[code]) << law.name << " " << code;
    }
}

TEST(G711, EncodingMatchesSoxOverTheFullRange)
{
    std::vector<int> linear = readLittleEndian16("g711_linear.s16");
    ASSERT_EQ(linear.size(), 8192u);
    for (const Law &law : kLaws) {
        std::vector<uint8_t> expected = readFixture(law.encoded_fixture);
        ASSERT_EQ(expected.size(), linear.size()) << law.name;
        for (size_t i = 0; i < linear.size(); i++)
            EXPECT_EQ(law.encode(linear[i]), expected[i]) << law.name << " of " << linear[i];
    }
}

TEST(G711, DecodeThenEncodeIsTheIdentityOnEveryCode)
{
    for (const Law &law : kLaws)
        for (int code = 0; code < 256; code++) {
            // mu-law has two codes for zero; both decode to 0, which encodes as 0xFF.
            int expected = (law.encode == axLinearToMuLaw && code == 0x7F) ? 0xFF : code;
            EXPECT_EQ(law.encode(law.decode(code)), expected) << law.name << " " << code;
        }
}

TEST(G711, SmallValuesAroundZero)
{
    // A-law has no level at zero, so -1 gives 0x55 and -8, while 0 gives 0xD5 and 8. mu-law has
    // two zeros: -1 gives 0x7F and 1 gives 0xFF, and both decode to 0.
    struct Case {
        int linear, alaw, alaw_decoded, mulaw, mulaw_decoded;
    } cases[] = {
        {-8, 0x55, -8, 0x7E, -8}, {-7, 0x55, -8, 0x7E, -8}, {-4, 0x55, -8, 0x7E, -8}, {-1, 0x55, -8, 0x7F, 0},
        {0, 0xD5, 8, 0xFF, 0},    {1, 0xD5, 8, 0xFF, 0},    {7, 0xD5, 8, 0xFE, 8},    {8, 0xD5, 8, 0xFE, 8},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(axLinearToALaw(c.linear), c.alaw) << c.linear;
        EXPECT_EQ(axALawToLinear(c.alaw), c.alaw_decoded) << c.linear;
        EXPECT_EQ(axLinearToMuLaw(c.linear), c.mulaw) << c.linear;
        EXPECT_EQ(axMuLawToLinear(c.mulaw), c.mulaw_decoded) << c.linear;
    }
    for (int v = -8; v <= 8; v++)
        for (const Law &law : kLaws) {
            // The second trip compares levels, not codes: in mu-law -1 gives 0x7F, then 0, then
            // 0xFF, which is again 0. The error limit of 8 is reached, as A-law turns 0 into 8.
            int decoded = law.decode(law.encode(v));
            EXPECT_EQ(law.decode(law.encode(decoded)), decoded) << law.name << " of " << v;
            EXPECT_LE(abs(decoded - v), 8) << law.name << " of " << v;
        }
}

// The input must be clipped, not cut to 16 bits: 40000 would wrap to -25536 and come out negative.
TEST(G711, ValuesBeyondTheRangeGiveThePeakCodes)
{
    EXPECT_EQ(axALawToLinear(axLinearToALaw(40000)), 32256);
    EXPECT_EQ(axALawToLinear(axLinearToALaw(-40000)), -32256);
    EXPECT_EQ(axMuLawToLinear(axLinearToMuLaw(40000)), 32124);
    EXPECT_EQ(axMuLawToLinear(axLinearToMuLaw(-40000)), -32124);
}

// Transcoding lands on one of the two levels of the target law that
// bracket the source level, and keeps the order of the levels.
void expectFaithfulTranscoding(const char *name, int (*transcode)(int), int (*decode_source)(int),
                               int (*decode_target)(int))
{
    std::vector<int> levels;
    for (int code = 0; code < 256; code++) levels.push_back(decode_target(code));
    std::sort(levels.begin(), levels.end());

    std::vector<std::pair<int, int>> mapped;
    for (int code = 0; code < 256; code++) {
        int source = decode_source(code);
        int target = decode_target(transcode(code));
        // high is the first target level not below the source, and low is the one before it.
        // Source 0 from mu-law lies between the A-law levels -8 and 8, so either passes. An exact
        // match sets low to high and allows nothing else. A-law's 32256 lies above the top mu-law
        // level, so both become 32124.
        auto above = std::lower_bound(levels.begin(), levels.end(), source);
        int high = above == levels.end() ? levels.back() : *above;
        int low =
            (above != levels.end() && *above == source) || above == levels.begin() ? high : *(above - 1);
        EXPECT_TRUE(target == low || target == high) << name << " code " << code << " level " << source;
        mapped.push_back({source, target});
    }
    // Pairs sort by source and then by target, so the two mu-law zeros, with one source level and
    // two targets, do not break the order check.
    std::sort(mapped.begin(), mapped.end());
    for (size_t i = 1; i < mapped.size(); i++) EXPECT_LE(mapped[i - 1].second, mapped[i].second) << name;
}

TEST(G711, TranscodingFollowsTheRecommendationTables)
{
    expectFaithfulTranscoding("A to mu", axALawToMuLaw, axALawToLinear, axMuLawToLinear);
    expectFaithfulTranscoding("mu to A", axMuLawToALaw, axMuLawToLinear, axALawToLinear);

    // These rows fix what the check above leaves open: 0xFF and 0x7F both decode to 0, yet must go
    // to 0xD5 and 0x55, which keeps the sign.
    struct Case {
        int mulaw, alaw;
        // 0xAF and 0x2F: the table entry that older copies of the table got wrong.
    } rows[] = {{0xFF, 0xD5}, {0x7F, 0x55}, {0x80, 0xAA}, {0x00, 0x2A}, {0xAF, 0x9A}, {0x2F, 0x1A}};
    for (const Case &r : rows) EXPECT_EQ(axMuLawToALaw(r.mulaw), r.alaw) << r.mulaw;
    // This is not the inverse of the first row: 0xFF goes to 0xD5, whose level 8 exists in mu-law
    // as 0xFE.
    EXPECT_EQ(axALawToMuLaw(0xD5), 0xFE);
    EXPECT_EQ(axALawToMuLaw(0xAA), 0x80);
    EXPECT_EQ(axALawToMuLaw(0x2A), 0x00);
}

} // namespace
