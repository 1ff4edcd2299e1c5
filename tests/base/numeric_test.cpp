/*
 * Tests the rounding, modulo, factorial, number formatting and saturating conversion helpers,
 * mostly at signs, zeros and range limits where C's own operators behave differently or are
 * undefined.
 */
#include "base/numeric.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Numeric, RoundHalfUp)
{
    // Halves go up rather than away from zero, as with floor(x + 0.5): -2.5 gives -2 and -2.6
    // gives -3.
    EXPECT_EQ(axRound(-2.5), -2.0);
    EXPECT_EQ(axRound(2.5), 3.0);
    EXPECT_EQ(axRound(-2.6), -3.0);
}

TEST(Numeric, CeilLog2)
{
    // Inputs below 2 also give 1, and 1025 needs 11 because 2^10 is only 1024.
    const int inputs[] = {-4, 0, 1, 2, 3, 1024, 1025};
    const int expected[] = {1, 1, 1, 1, 2, 10, 11};
    for (int i = 0; i < 7; i++) EXPECT_EQ(axCeilLog2(inputs[i]), expected[i]) << inputs[i];
}

TEST(Numeric, ModuloVariants)
{
    // The result takes the sign of the divisor: -7 mod 3 is -7 + 9 = 2. A zero divisor gives 0
    // instead of trapping.
    struct Case {
        int a, b, floor_mod;
    } cases[] = {{-7, 3, 2}, {7, -3, -2}, {7, 3, 1},  {-7, -3, -1},
                 {0, 5, 0},  {5, 0, 0},   {5, -1, 0}, {-6, 3, 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(axFloorModInt(c.a, c.b), c.floor_mod) << c.a << " mod " << c.b;
        EXPECT_EQ(axFloorModInt2(c.a, c.b), c.floor_mod);
    }
    EXPECT_DOUBLE_EQ(axFloorMod(-0.5, 1.0), 0.5);
    EXPECT_DOUBLE_EQ(axFloorMod(0.0, 1.0), 0.0);
    EXPECT_FLOAT_EQ(axFloorModFloat(-0.5f, 1.0f), 0.5f);
    EXPECT_DOUBLE_EQ(axTruncMod(-7.5, 2.0), -1.5);
    EXPECT_DOUBLE_EQ(axTrunc(-2.75), -2.0);
    EXPECT_DOUBLE_EQ(axFrac(-2.75), -0.75);
}

TEST(Numeric, Factorial)
{
    EXPECT_EQ(axFactorial(0), 1u);
    EXPECT_EQ(axFactorial(-3), 1u);
    EXPECT_EQ(axFactorial(5), 120u);
    // 6227020800 - 4294967296 = 1932053504.
    EXPECT_EQ(axFactorial(13), 1932053504u); // 13! wraps in 32 bits
}

TEST(Numeric, ExpStringTable)
{
    struct Case {
        double x;
        const char *text;
    } cases[] = {{0, "0"},          {0.5, "0.5"},   {100, "100"},        {10000, "1e4"},
                 {0.00001, "1e-5"}, {-2.5, "-2.5"}, {12345, "1.2345e4"}, {1234.5, "1234.5"}};
    for (const Case &c : cases) {
        char buf[192];
        axNumberString(buf, c.x);
        EXPECT_STREQ(buf, c.text) << c.x;
    }
}

TEST(Numeric, SaturatingStores)
{
    EXPECT_EQ(axSaturateToInt16(40000.9), 32767);
    EXPECT_EQ(axSaturateToInt16(-40000.0), -32768);
    // NaN has no nearest integer and is stored as 0.
    EXPECT_EQ(axSaturateToInt16(NAN), 0);
    EXPECT_EQ(axSaturateToInt32(3e9), INT32_MAX);
    EXPECT_EQ(axSaturateToInt32(-3e9), INT32_MIN);
    EXPECT_EQ(axSaturateToInt32(-5.0), -5);
}

} // namespace
