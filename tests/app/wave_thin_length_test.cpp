// The thinning factors with which a document is first drawn and read.

#include <gtest/gtest.h>

#include "app/wave/engine_state.h"
#include "app/wave/wave_rec.h"
#include "app/wave/wave_thin_length.h"
#include "vector/vector.h"

namespace {

// Checks the arithmetic that picks a thinning factor and the number of values to read for it. Each
// test builds a bare wave record on a fresh engine state and passes the lengths as arguments, so
// no sample data is needed. The factor follows from the state's point limit and the record's order
// count, detail flag and peak factor; the read length then follows from the factor. A custom axis
// overrides both.
class ThinLengthTest : public ::testing::Test {
protected:
    OvWaveStateRec state{};
    void SetUp() override { ovInitWaveStateRec(&state); }

    OvWaveRec *wave(int num_order, int detail, int64_t peak_thin_length)
    {
        OvWaveRec *w =
            ovInitWave(&state, nullptr, "/a.ad", "input_raw", "raw", 16, 1, num_order, 8000.0, 0, detail);
        w->peak_thin_length = peak_thin_length;
        return w;
    }
};

TEST_F(ThinLengthTest, InitialFactorByLengthDetailOrderAndPeakFile)
{
    // With two orders 300000 points give 1.3 x 300000 / 16384 = 23.8, so t = 24, and 24 x 4 = 96
    // misses 256. With limit 100, 3000 points would give 30, but the cap cuts that to ceil(3000 /
    // 512) = 6, still above five, and 6 x 64 = 384 reaches 256.
    struct Case {
        const char *name;
        int64_t length;
        int num_order;
        int detail;
        int64_t peak_thin_length;
        int point_limit;
        int64_t expected;
    };
    // t = ceil((0.3 order + 0.7) length / limit), at most ceil(length / 512)
    // (1024 with detail); the peak file's 256 once t > 5 and t k >= 256.
    const Case cases[] = {
        {"a million points read from the peak file", 1000000, 1, 0, 256, 16384, 256},
        {"a thousand points drawn whole", 1000, 1, 0, 256, 16384, 1},
        {"detail: k 32 still reaches the peak file", 1000000, 1, 1, 256, 16384, 256},
        {"seven pairs times 64 reach 256", 100000, 1, 0, 256, 16384, 256},
        {"five is not above five", 80000, 1, 0, 256, 16384, 5},
        {"two orders: 80 x 4 reaches 256", 1000000, 2, 0, 256, 16384, 256},
        {"two orders: 24 x 4 stays below", 300000, 2, 0, 256, 16384, 24},
        {"no peak file", 1000000, 1, 0, 1, 16384, 62},
        {"a factor of one", 20000, 1, 0, 256, 16384, 2},
        {"the 512 cap before the peak rule", 3000, 1, 0, 256, 100, 256},
        {"the 1024 cap with detail", 3000, 1, 1, 1, 100, 3},
        {"empty", 0, 1, 0, 256, 16384, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        state.point_limit = c.point_limit;
        OvWaveRec *w = wave(c.num_order, c.detail, c.peak_thin_length);
        EXPECT_EQ(getInitThinLength(w, c.length), c.expected);
        EXPECT_EQ(ovGetThinLengthFor(w, c.length), c.expected);
        ovFreeWave(w, 1);
    }
}

TEST_F(ThinLengthTest, ReadLengthIsAnEvenCountOfMinMaxPairs)
{
    OvWaveRec *w = wave(1, 0, 256);
    // Starts at a value that no expectation below uses, so a call that leaves it unwritten fails.
    int64_t read_length = -1;
    EXPECT_EQ(ovGetThinReadLength(w, 1000, 256, &read_length), 256);
    EXPECT_EQ(read_length, 2 * 2); // ceil(1000 / 512) pairs
    EXPECT_EQ(ovGetThinReadLength(w, 1024, 256, &read_length), 256);
    EXPECT_EQ(read_length, 4);
    EXPECT_EQ(ovGetThinReadLength(w, 1025, 256, &read_length), 256);
    EXPECT_EQ(read_length, 6);
    // At factor 1 the points themselves are read, so the length is not doubled into pairs.
    EXPECT_EQ(ovGetThinReadLength(w, 1000, 1, &read_length), 1);
    EXPECT_EQ(read_length, 1000);
    // A factor of 0 chooses one: a million points give 256, 1954 pairs.
    EXPECT_EQ(ovGetThinReadLength(w, 1000000, 0, &read_length), 256);
    EXPECT_EQ(read_length, 2 * 1954);
    EXPECT_EQ(ovGetThinReadLength(w, 1000, -3, &read_length), 1);
    EXPECT_EQ(read_length, 1000);
    ovFreeWave(w, 1);
}

TEST_F(ThinLengthTest, DataWithACustomAxisIsNeverThinned)
{
    OvWaveRec *w = wave(48, 0, 256);
    w->custom_x_axis = xdvalloc(48);
    w->custom_axis_flag = 1;
    int64_t read_length = 0;
    EXPECT_EQ(ovGetThinLengthFor(w, 1000000), 1);
    // The axis wins even over a factor the caller asks for: 512 comes back as 1 and the read
    // length stays the full million.
    EXPECT_EQ(ovGetThinReadLength(w, 1000000, 512, &read_length), 1);
    EXPECT_EQ(read_length, 1000000);
    ovFreeWave(w, 1);
}

} // namespace
