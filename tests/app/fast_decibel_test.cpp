// The fast decibels of spectrogram frames against the exact 20 log10 over
// every binade a double can hold, bounded by the finest step the
// spectrogram colours can show.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "app/wave/analysis.h"
#include "app/wave/fast_decibel.h"

namespace {

// The colour map moves a colour component by 4 per 1/256 of the shown
// range, that is 1024 steps over the range, and the grey map by 255 steps;
// the narrowest range the settings give is 1 dB (a range <= 0 counts as
// 1). So no picture can show a change smaller than 1/1024 dB.
constexpr double kFinestDisplayStepDb = 1.0 / 1024.0;
// What the fast form promises, far below that step.
constexpr double kPromisedErrorDb = 1e-8;

double exactDecibels(double value, double floor, double offset)
{
    double v = value > floor ? value : floor;
    return 20.0 * std::log10(std::fabs(v)) - offset;
}

// Every binade from the spectrogram floor to the largest double: evenly
// spaced mantissas, and the edges where the fast form changes its split
// (powers of two, sqrt(2) of each binade and their neighbours).
std::vector<double> wholeRange(double floor)
{
    std::vector<double> values;
    constexpr int kPerBinade = 512;
    for (int e = std::ilogb(floor); e <= DBL_MAX_EXP - 1; e++) {
        const double base = std::ldexp(1.0, e);
        for (int i = 0; i < kPerBinade; i++)
            values.push_back(base * (1.0 + i / static_cast<double>(kPerBinade)));
        for (double edge : {base, base * M_SQRT2}) {
            values.push_back(std::nextafter(edge, 0.0));
            values.push_back(edge);
            values.push_back(std::nextafter(edge, DBL_MAX));
        }
    }
    values.push_back(DBL_MAX);
    return values;
}

TEST(FastDecibelTest, MatchesExactDecibelsOverTheWholeInputRange)
{
    for (double offset : {0.0, 90.3, -12.5}) {
        SCOPED_TRACE(offset);
        std::vector<double> values = wholeRange(OV_SPECGRAM_FLOOR);
        const std::vector<double> inputs = values;
        ovFastAmplitudeDecibels(values.data(), static_cast<int64_t>(values.size()), OV_SPECGRAM_FLOOR,
                                offset);
        double worst = 0.0;
        for (size_t i = 0; i < inputs.size(); i++) {
            const double error = std::fabs(values[i] - exactDecibels(inputs[i], OV_SPECGRAM_FLOOR, offset));
            ASSERT_LT(error, kFinestDisplayStepDb) << inputs[i];
            worst = std::max(worst, error);
        }
        EXPECT_LT(worst, kPromisedErrorDb);
    }
}

// What lies below the floor, or is no magnitude at all, counts as the
// floor; an infinite magnitude stays infinite; odd counts reach the last.
TEST(FastDecibelTest, FloorsAndEdgesAsTheExactForm)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> values = {0.0, -1.0, 1e-12, nan, -inf, OV_SPECGRAM_FLOOR, 1.0, inf, 1000.0};
    const std::vector<double> inputs = values;
    ovFastAmplitudeDecibels(values.data(), static_cast<int64_t>(values.size()), OV_SPECGRAM_FLOOR, 0.0);
    for (size_t i = 0; i < inputs.size(); i++) {
        SCOPED_TRACE(inputs[i]);
        const double exact = exactDecibels(inputs[i], OV_SPECGRAM_FLOOR, 0.0);
        if (std::isinf(exact)) {
            EXPECT_EQ(values[i], exact);
        } else {
            EXPECT_NEAR(values[i], exact, kPromisedErrorDb);
        }
    }
    EXPECT_NEAR(values[0], -200.0, kPromisedErrorDb);
    EXPECT_NEAR(values.back(), 60.0, kPromisedErrorDb);
}

// The four- and eight-lane forms, where the processor has them, give the
// two-lane form's bits: over the whole range and the edges, and at every
// count of values left over after the whole vectors.
TEST(FastDecibelTest, EveryWidthGivesTheSameBits)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> inputs = wholeRange(OV_SPECGRAM_FLOOR);
    for (double edge : {0.0, -1.0, 1e-12, nan, -inf, inf}) inputs.push_back(edge);
    int widths_run = 0;
    for (int lanes : {4, 8}) {
        SCOPED_TRACE(lanes);
        double probe = 1.0;
        if (ovFastAmplitudeDecibelsInLanes(&probe, 1, OV_SPECGRAM_FLOOR, 0.0, lanes) == 0) continue;
        widths_run++;
        for (size_t count :
             {inputs.size(), size_t{1}, size_t{2}, size_t{3}, size_t{5}, size_t{7}, size_t{9}, size_t{15}}) {
            SCOPED_TRACE(count);
            std::vector<double> narrow(inputs.end() - static_cast<ptrdiff_t>(count), inputs.end());
            std::vector<double> wide = narrow;
            ASSERT_EQ(ovFastAmplitudeDecibelsInLanes(narrow.data(), static_cast<int64_t>(count),
                                                     OV_SPECGRAM_FLOOR, 90.3, 2),
                      1);
            ASSERT_EQ(ovFastAmplitudeDecibelsInLanes(wide.data(), static_cast<int64_t>(count),
                                                     OV_SPECGRAM_FLOOR, 90.3, lanes),
                      1);
            EXPECT_EQ(memcmp(narrow.data(), wide.data(), count * sizeof(double)), 0);
        }
    }
    double probe = 1.0;
    for (int lanes : {0, 1, 3, 6, 16})
        EXPECT_EQ(ovFastAmplitudeDecibelsInLanes(&probe, 1, OV_SPECGRAM_FLOOR, 0.0, lanes), 0);
    if (widths_run == 0) GTEST_SKIP() << "no wider form on this processor";
}

} // namespace
