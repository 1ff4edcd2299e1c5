/*
 * Tests the numeric helpers: complex exponentials and logarithms, decibels, note names, piano-key
 * geometry, random numbers and the greatest common divisor. Expected values come from a fixture
 * file, closed formulas or hand-worked constants. The complex and decibel functions overwrite
 * their arguments, so inputs are reloaded before the next call. Warning text gathers in an
 * ErrorCapture, and take() returns what has arrived since the previous take, so it is read right
 * after the calls it covers. The random tests seed the shared generator before they draw.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "capture.h"
#include "vector/complex_log.h"
#include "vector/math.h"
#include "vector/note.h"
#include "vector/random.h"
#include "vector/transcendental.h"

namespace {

// One fixture row: the argument, then its expected exponential, natural logarithm and base-10
// logarithm. The field order matches the columns read by sscanf.
struct ComplexPoint {
    double re, im, exp_re, exp_im, log_re, log_im, log10_re, log10_im;
};

// Returns an empty list when the fixture cannot be opened. Comment lines and lines that do not
// yield eight numbers are dropped without a message, so the caller has to check the count.
std::vector<ComplexPoint> readComplexFixture()
{
    std::vector<ComplexPoint> points;
    FILE *f = fopen(AX_FIXTURE_DIR "/vector/complex_log.txt", "r");
    if (f == nullptr) return points;
    char line[512];
    while (fgets(line, sizeof(line), f) != nullptr) {
        ComplexPoint p;
        if (line[0] == '#') continue;
        if (sscanf(line, "%lf %lf %lf %lf %lf %lf %lf %lf", &p.re, &p.im, &p.exp_re, &p.exp_im, &p.log_re,
                   &p.log_im, &p.log10_re, &p.log10_im) == 8)
            points.push_back(p);
    }
    fclose(f);
    return points;
}

// Relative above magnitude 1, absolute below it: with 1e-13, an expected 1000 allows 1e-10, while
// an expected 0.001 still allows 1e-13.
double tolerance(double expected, double relative) { return relative * std::max(1.0, std::fabs(expected)); }

TEST(ComplexLogarithms, MatchNumpyAwayFromTheBranchCut)
{
    const auto points = readComplexFixture();
    // An unreadable fixture gives zero points, and without this check the loop would pass having
    // compared nothing.
    ASSERT_GE(points.size(), 40u);
    for (const auto &p : points) {
        SCOPED_TRACE(testing::Message() << p.re << " " << p.im);
        double re = p.re, im = p.im;
        cexp(&re, &im);
        EXPECT_NEAR(re, p.exp_re, tolerance(p.exp_re, 1e-13));
        EXPECT_NEAR(im, p.exp_im, tolerance(p.exp_im, 1e-13));
        re = p.re, im = p.im;
        // The return value must equal the new real part. gtest takes the second argument by
        // reference, so re is read after clog has overwritten it.
        EXPECT_EQ(clog(&re, &im), re);
        EXPECT_NEAR(re, p.log_re, 1e-14);
        EXPECT_NEAR(im, p.log_im, 1e-14);
        re = p.re, im = p.im;
        clog10(&re, &im);
        EXPECT_NEAR(re, p.log10_re, 1e-14);
        EXPECT_NEAR(im, p.log10_im, 1e-14);
        // The float versions start from rounded arguments and carry about seven digits, hence the
        // much looser 1e-5.
        float fre = static_cast<float>(p.re), fim = static_cast<float>(p.im);
        clogf(&fre, &fim);
        EXPECT_NEAR(fre, p.log_re, 1e-5);
        EXPECT_NEAR(fim, p.log_im, 1e-5);
        fre = static_cast<float>(p.re), fim = static_cast<float>(p.im);
        cexpf(&fre, &fim);
        EXPECT_NEAR(fre, p.exp_re, tolerance(p.exp_re, 1e-5));
        EXPECT_NEAR(fim, p.exp_im, tolerance(p.exp_im, 1e-5));
    }
}

TEST(ComplexLogarithms, FloorsAndRealArguments)
{
    ErrorCapture errors;
    double re = -1, im = 0;
    clog(&re, &im);
    EXPECT_DOUBLE_EQ(re, 0);
    EXPECT_DOUBLE_EQ(im, M_PI);
    re = 0, im = 0;
    // A zero magnitude is floored at 1e-10, and ln(1e-10) is -23.0258...
    EXPECT_DOUBLE_EQ(clog(&re, &im), -23.025850929940457);
    EXPECT_EQ(im, 0);
    EXPECT_EQ(errors.take(), "warning: clog: log of zero\n");
    // Without an imaginary part the argument is taken as real, and a negative one is floored like
    // zero instead of giving ln 5 and an angle of pi.
    re = -5;
    clog(&re, nullptr);
    EXPECT_DOUBLE_EQ(re, std::log(1e-10));
    re = -10, im = 0;
    clog10(&re, &im);
    EXPECT_DOUBLE_EQ(re, 1);
    EXPECT_DOUBLE_EQ(im, M_PI / 2.302585092994046);
    re = 0;
    clog10(&re, nullptr);
    EXPECT_DOUBLE_EQ(re, -10);
    float f = 0;
    clogf(&f, nullptr);
    EXPECT_EQ(f, std::log(static_cast<float>(1e-10)));
    // Three warnings have gathered: from clog of -5, from clog10 of 0, which reports under the
    // name clog, and from clogf of 0.
    EXPECT_EQ(errors.take(),
              "warning: clog: log of zero\nwarning: clog: log of zero\nwarning: clogf: log of zero\n");
    // Euler's identity: e^(i pi) = -1.
    re = 0, im = M_PI;
    cexp(&re, &im);
    EXPECT_DOUBLE_EQ(re, -1);
    re = 1, im = 0;
    cexp(&re, &im);
    EXPECT_DOUBLE_EQ(re, M_E);
    re = 0;
    cexp(&re, nullptr);
    EXPECT_EQ(re, 1);
    // Passes if it returns without touching the null pointers.
    cexp(nullptr, nullptr);
}

TEST(Decibels, ZeroIsFlooredAtMinusHundred)
{
    ErrorCapture errors;
    // Amplitudes use 20 log10, so 10 gives 20 dB. The two zeros must produce a single warning for
    // the whole call.
    double amplitudes[] = {0, 1, 10, 0};
    decibel(amplitudes, 4);
    EXPECT_DOUBLE_EQ(amplitudes[0], -100);
    EXPECT_DOUBLE_EQ(amplitudes[1], 0);
    EXPECT_DOUBLE_EQ(amplitudes[2], 20);
    EXPECT_DOUBLE_EQ(amplitudes[3], -100);
    EXPECT_EQ(errors.take(), "warning: decibel: log of zero\n");
    // Powers use 10 log10, so 100 gives 20 dB. A negative power gets the same floor and warning as
    // zero.
    double powers[] = {100, -1};
    decibelp(powers, 2);
    EXPECT_DOUBLE_EQ(powers[0], 20);
    EXPECT_DOUBLE_EQ(powers[1], -100);
    EXPECT_EQ(errors.take(), "warning: decibelp: log of zero\n");
    // A negative length must leave the array as it was.
    decibel(powers, -1);
    EXPECT_DOUBLE_EQ(powers[0], 20);
}

TEST(NoteNames, FrequencyToNearestNote)
{
    struct Case {
        double frequency;
        const char *name;
        int octave;
        double cents;
    };
    // 440 * 2^((i + 12 (o - 4) - 9) / 12) with a deviation in cents, from the closed formula.
    const Case cases[] = {
        {440, "A", 4, 0},
        {261.6255653005986, "C", 4, 0},
        {445, "A", 4, 1200 * std::log2(445.0 / 440)},
        {27.5, "A", 0, 0},
        {15, "B", -1, 1200 * std::log2(15 / (440 * std::pow(2.0, (11 - 12 * 5 - 9) / 12.0)))},
        {440 * std::pow(2.0, 0.5 / 12), "A#", 4, -50},
    };
    for (const auto &c : cases) {
        // The outputs start with values that no case expects, so one left unwritten fails. Three
        // bytes hold the longest name, such as "A#", and its terminator.
        char name[3] = "x";
        int octave = 99;
        double cents = 99;
        EXPECT_EQ(axFreqToNoteName(4, name, &octave, &cents, c.frequency), 1);
        EXPECT_STREQ(name, c.name) << c.frequency;
        EXPECT_EQ(octave, c.octave) << c.frequency;
        EXPECT_NEAR(cents, c.cents, 1e-9) << c.frequency;
    }
    // A frequency of zero or below has no note: the call returns 0 and empties the name if there
    // is one. Null outputs are skipped.
    char name[3] = "A";
    EXPECT_EQ(axFreqToNoteName(4, name, nullptr, nullptr, 0), 0);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(axFreqToNoteName(4, nullptr, nullptr, nullptr, -3), 0);
}

TEST(NoteNames, NameToFrequencyAndStepping)
{
    double f = 0;
    EXPECT_EQ(axNoteNameToFreq("C", 4, 4, &f, 0), 1);
    EXPECT_DOUBLE_EQ(f, 261.6255653005986);
    EXPECT_EQ(axNoteNameToFreq("a", 4, 4, &f, 0), 1);
    EXPECT_DOUBLE_EQ(f, 440);
    // Fifty cents down is half a semitone: C0 lies 57 semitones below 440 Hz, so the exponent is
    // -57.5 / 12.
    EXPECT_EQ(axNoteNameToFreq("C", 0, 4, &f, -50), 1);
    EXPECT_NEAR(f, 440 * std::pow(2.0, (-0.5 - 48 - 9) / 12), 1e-12);
    EXPECT_EQ(axNoteNameToFreq("H", 4, 4, &f, 0), 0);
    EXPECT_EQ(axNoteNameToFreq("", 4, 4, &f, 0), 0);
    EXPECT_EQ(axNoteNameToIndex("c#"), 1);
    // Lower case and sharps are understood, but flats are not. Valid indices run from 0 to 11.
    EXPECT_EQ(axNoteNameToIndex("Db"), -1);
    EXPECT_EQ(axNoteIndexToName(12), nullptr);

    char name[3] = "B";
    int octave = 4;
    EXPECT_EQ(axIncrementNoteName(name, &octave, 1), 1);
    EXPECT_STREQ(name, "C");
    EXPECT_EQ(octave, 5);
    snprintf(name, sizeof(name), "C");
    octave = 4;
    axIncrementNoteName(name, &octave, -1);
    EXPECT_STREQ(name, "B");
    EXPECT_EQ(octave, 3);
    snprintf(name, sizeof(name), "A");
    // A has index 9, and 9 + 14 = 23 wraps to 11, which is B. The octave carry is dropped when
    // there is no octave pointer.
    EXPECT_EQ(axIncrementNoteName(name, nullptr, 14), 1);
    EXPECT_STREQ(name, "B");
    snprintf(name, sizeof(name), "E");
    // E has index 4, and 4 - 29 = -25. The octave must round down to -3, leaving -25 + 36 = 11,
    // which is B; truncating toward zero would leave a negative index.
    octave = 0;
    axIncrementNoteName(name, &octave, -29);
    EXPECT_STREQ(name, "B");
    EXPECT_EQ(octave, -3);
}

TEST(Keyboard, GeometryFromTheClosedFormulas)
{
    // White keys C, D, E share 500 cents and F, G, A, B share 700, from -50.
    auto upper_edge = [](int white) {
        return white < 3 ? -50 + (white + 1) * 500.0 / 3 : 450 + (white - 2) * 175.0;
    };
    // White key number for each semitone, with a black key going to the white key above it: C# (1)
    // maps to D (1). With a second argument of 0 it goes to the one below, as F# to F (3).
    const int white_above[12] = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};
    for (int index = 0; index < 12; index++) {
        int white = white_above[index];
        EXPECT_EQ(axGetNearestWhiteKeyIndexFromIndex(index, 1), white);
        EXPECT_DOUBLE_EQ(axGetWhiteKeyEdgeCents(index, 1), upper_edge(white)) << index;
        // A lower edge is the upper edge of the white key before it, and the lowest key starts at
        // -50.
        EXPECT_DOUBLE_EQ(axGetWhiteKeyEdgeCents(index, 0), white == 0 ? -50 : upper_edge(white - 1)) << index;
        bool black = index == 1 || index == 3 || index == 6 || index == 8 || index == 10;
        EXPECT_EQ(axIsBlackKeyFromIndex(index), black ? 1 : 0);
        EXPECT_EQ(axIsWhiteKeyFromIndex(index), black ? 0 : 1);
    }
    EXPECT_NEAR(axGetWhiteKeyEdgeCents(1, 1), 283.33333333333333, 1e-9);
    EXPECT_DOUBLE_EQ(axGetWhiteKeyEdgeCents(11, 1), 1150);
    // Indices outside 0 to 11 have no key: the edge falls back to -50, the key lookup gives -1,
    // and both colour tests give 0.
    EXPECT_DOUBLE_EQ(axGetWhiteKeyEdgeCents(12, 1), -50);
    EXPECT_EQ(axGetNearestWhiteKeyIndexFromIndex(6, 0), 3);
    EXPECT_EQ(axGetNearestWhiteKeyIndexFromIndex(-1, 1), -1);
    EXPECT_EQ(axGetNearestWhiteKeyIndex("F#", 1), 4);
    EXPECT_EQ(axGetNearestWhiteKeyIndex("X", 1), -1);
    EXPECT_EQ(axIsBlackKeyFromIndex(12), 0);
    EXPECT_EQ(axIsWhiteKeyFromIndex(-1), 0);
}

TEST(Random, ReproducibleAfterSeedingAndInRange)
{
    axSetRandSeed(1);
    // The C standard's example generator from seed 1.
    EXPECT_EQ(axRandUniform(), 16838 / 32768.0);
    // The three uniform functions draw from one sequence, so each call takes the next value
    // whatever its return type.
    EXPECT_EQ(axRand(), 5758 / 32768.0);
    EXPECT_EQ(axRandF(), 10113.0f / 32768.0f);

    axSetRandSeed(12345);
    std::vector<double> first;
    for (int i = 0; i < 50; i++) first.push_back(axRandGauss(0, 1));
    axSetRandSeed(12345);
    for (int i = 0; i < 50; i++) EXPECT_EQ(axRandGauss(0, 1), first[i]);
    for (double v : first) {
        // Gaussian draws are bounded at six deviations: mean 1 and deviation 0.5 give the range
        // from -2 up to 4 checked below.
        EXPECT_GE(v, -6);
        EXPECT_LT(v, 6);
    }
    for (int i = 0; i < 1000; i++) {
        double u = axRandUniform();
        ASSERT_GE(u, 0);
        ASSERT_LT(u, 1);
        float g = axRandGaussF(1, 0.5f);
        ASSERT_GE(g, -2);
        ASSERT_LT(g, 4);
    }
}

TEST(Random, DrawsFromSeveralThreadsStayValid)
{
    axSetRandSeed(7);
    std::vector<std::thread> workers;
    // One counter per thread, so the workers never write the same element. The order of draws
    // between threads is not fixed, so only the range is checked.
    std::vector<int> bad(4, 0);
    for (int t = 0; t < 4; t++)
        workers.emplace_back([&bad, t] {
            for (int i = 0; i < 20000; i++) {
                double u = axRandUniform();
                if (u < 0 || u >= 1) bad[t]++;
            }
        });
    for (auto &w : workers) w.join();
    EXPECT_EQ(bad, std::vector<int>(4, 0));
}

TEST(Random, ShuffleKeepsEveryElement)
{
    axSetRandSeed(3);
    int values[64];
    for (int i = 0; i < 64; i++) values[i] = i;
    axRandSort(values, 64, sizeof(int));
    std::vector<int> sorted(values, values + 64);
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 64; i++) EXPECT_EQ(sorted[i], i);
    bool moved = false;
    // Sorting back to 0..63 would also succeed if nothing had been shuffled, so at least one
    // element must have left its place.
    for (int i = 0; i < 64; i++) moved |= values[i] != i;
    EXPECT_TRUE(moved);
    axRandSort(values, 0, sizeof(int));
}

TEST(Gcd, EuclidWithTruncatingRemainder)
{
    EXPECT_EQ(axGcd(12, 18), 6);
    EXPECT_EQ(axGcd(7, 0), 7);
    EXPECT_EQ(axGcd(0, 0), 0);
    EXPECT_EQ(axGcd(-4, 6), 2);
    // The sign follows the remainders: (4, -6), (-6, 4), (4, -2), (-2, 0) gives -2.
    EXPECT_EQ(axGcd(4, -6), -2);
    // INT_MIN % -1 is undefined in C++ because the quotient does not fit, so this pair needs its
    // own handling in axGcd.
    EXPECT_EQ(axGcd(INT_MIN, -1), -1);
}

} // namespace
