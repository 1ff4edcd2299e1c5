/*
 * Converts doubles to stored audio samples and back, and checks the results for one bit count
 * after another. The bit count picks the storage: in these cases 4 to 20 bits go to 2-byte
 * integers, 24 to 32 to 4-byte integers, 33 to 63 to floats and 64 to doubles. The plain functions
 * scale by the weight alone, while the normalized ones also apply the factor of the bit count, so
 * that 1.0 means full scale. Each test works on its own local buffers.
 */
#include "base/sample_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

TEST(SampleFormat, BytesAndFactorsByBitCount)
{
    // Factor and storage size are separate matters: 8 bits take 2 bytes but scale by 128, 20 bits
    // share the 16-bit factor 32768, and 28 bits share the 24-bit factor 8388608. Float and double
    // storage has the factor 1.
    struct Case {
        int bits, bytes, is_float;
        double factor;
    };
    // 33 to 63 bits are stored as 4-byte floats and so count 4 bytes (see
    // TheByteCountIsTheStrideOfConvertedSamples).
    const Case cases[] = {
        {4, 2, 0, 1},        {8, 2, 0, 128},      {16, 2, 0, 32768},        {20, 2, 0, 32768},
        {24, 4, 0, 8388608}, {28, 4, 0, 8388608}, {32, 4, 0, 2147483648.0}, {33, 4, 1, 1},
        {48, 4, 1, 1},       {64, 8, 1, 1}};
    for (const Case &c : cases) {
        // Starts at a value that is neither 0 nor 1, so a call that leaves the flag untouched
        // fails the check.
        int is_float = -1;
        EXPECT_EQ(axGetSampleByteFromBits(c.bits, &is_float), c.bytes) << c.bits;
        EXPECT_EQ(is_float, c.is_float) << c.bits;
        EXPECT_EQ(axGetDoubleNormalizeFactor(c.bits), c.factor) << c.bits;
    }
    EXPECT_EQ(axGetSampleByteFromBits(16, nullptr), 2);
}

// The byte count is the stride of the converted samples: buffers for the
// device and the plug-ins are sized by it, so 33 to 63 bits (stored as
// floats) count 4, not 8.
TEST(SampleFormat, TheByteCountIsTheStrideOfConvertedSamples)
{
    // Binary fractions that even 16 bits hold exactly, such as 0.75 * 32768 = 24576, so the values
    // read back can be compared with ==. Positive 1.0 is left out because integer storage
    // saturates just below it.
    const double values[] = {0.5, -0.25, 0.125, -1.0, 0.75};
    const int n = 5;
    for (int bits : {16, 20, 24, 32, 33, 48, 63, 64}) {
        SCOPED_TRACE(bits);
        const int bytes = axGetSampleByteFromBits(bits, nullptr);
        std::vector<unsigned char> buffer(static_cast<size_t>(n * bytes));
        ASSERT_EQ(axNormalizedDoubleToSamples(values, n, buffer.data(), bits, 1.0), n);
        for (int i = 0; i < n; i++) {
            // Eight bytes hold the widest sample, the 64-bit double.
            unsigned char one[8] = {};
            axNormalizedDoubleToSamples(&values[i], 1, one, bits, 1.0);
            // Sample i must start at i * bytes: at 48 bits sample 2 lies at byte 8. Converting the
            // value alone gives the bytes expected there.
            EXPECT_EQ(memcmp(buffer.data() + i * bytes, one, static_cast<size_t>(bytes)), 0) << i;
        }
        double back[n];
        ASSERT_EQ(axSamplesToNormalizedDouble(buffer.data(), n, back, bits, 1.0), n);
        for (int i = 0; i < n; i++) EXPECT_EQ(back[i], values[i]) << i;
    }
}

TEST(SampleFormat, ClippingWritesSaturate)
{
    const double in[] = {1.5, -2.0, 0.5};
    int16_t s16[3];
    // The plain function takes the scale from the weight: 1.5 * 32768 = 49152 is cut to 32767, and
    // 0.5 becomes 16384.
    axDoubleToSamplesClip(in, 3, s16, 16, 32768.0);
    EXPECT_EQ(s16[0], 32767);
    EXPECT_EQ(s16[1], -32768);
    EXPECT_EQ(s16[2], 16384);

    int32_t s24[3];
    // A 24-bit sample lies in an int32_t but is limited to the 24-bit range: 1.5 * 8388608 =
    // 12582912 would fit the storage and must still be cut to 8388607.
    axNormalizedDoubleToSamplesClip(in, 3, s24, 24, 1.0);
    EXPECT_EQ(s24[0], 8388607);
    EXPECT_EQ(s24[1], -8388608);

    float f[3];
    // At 33 bits the output is float, and the limits are -1.0 and 1.0 instead of an integer peak.
    axDoubleToSamplesClip(in, 3, f, 33, 1.0);
    EXPECT_EQ(f[0], 1.0f);
    EXPECT_EQ(f[1], -1.0f);
}

TEST(SampleFormat, FullScalePositiveNeverWrapsToNegativePeak)
{
    // The last two are the positive 32-bit and 24-bit peaks scaled down to 16 bits, about
    // 32767.99998 and 32767.996. Rounded to nearest they give 32768, which an int16_t cannot hold
    // and which would wrap to -32768.
    const double full[] = {1.0, 0x7FFFFFFF / 65536.0, 8388607 / 256.0};
    int16_t s16[3];
    axNormalizedDoubleToSamples(full, 1, s16, 16, 1.0);
    // Skips the 1.0, which is full scale only for the normalized call.
    axDoubleToSamples(full + 1, 2, s16 + 1, 16, 1.0);
    for (int16_t v : s16) EXPECT_EQ(v, 32767);

    const double one = 1.0;
    int32_t s32;
    // 1.0 scales to 2147483648, one more than INT32_MAX.
    axNormalizedDoubleToSamples(&one, 1, &s32, 32, 1.0);
    EXPECT_EQ(s32, INT32_MAX);
}

TEST(SampleFormat, NormalizedReadAndRoundTrip)
{
    const int16_t s16[] = {-32768, 0, 16384, 32767};
    double d[4];
    EXPECT_EQ(axSamplesToNormalizedDouble(s16, 4, d, 16, 1.0), 4);
    EXPECT_EQ(d[0], -1.0);
    EXPECT_EQ(d[2], 0.5);

    int16_t back[4];
    // Dividing by a power of two loses nothing in a double, so each 16-bit value must return
    // unchanged, the peaks included.
    axNormalizedDoubleToSamples(d, 4, back, 16, 1.0);
    for (int i = 0; i < 4; i++) EXPECT_EQ(back[i], s16[i]);

    const int32_t s24[] = {-8388608, 8388607, 123456};
    double d24[3];
    int32_t b24[3];
    axSamplesToNormalizedDouble(s24, 3, d24, 24, 1.0);
    // Both ends of the 24-bit range must pass the clipping write unaltered.
    axNormalizedDoubleToSamplesClip(d24, 3, b24, 24, 1.0);
    for (int i = 0; i < 3; i++) EXPECT_EQ(b24[i], s24[i]);
}

TEST(SampleFormat, DoublesWithUnitWeightAreCopiedUnclipped)
{
    const double in[] = {2.0, -3.0};
    double out[2];
    axDoubleToSamplesClip(in, 2, out, 64, 1.0);
    EXPECT_EQ(out[0], 2.0);
    // Any clipping shows only once the weight is not 1: 2.0 * 0.5 is exactly 1.0, while -3.0 * 0.5
    // = -1.5 is cut to -1.0.
    axDoubleToSamplesClip(in, 2, out, 64, 0.5);
    EXPECT_EQ(out[0], 1.0);
    EXPECT_EQ(out[1], -1.0);
}

TEST(SampleFormat, NullOrEmptyWritesNothing)
{
    double d[1] = {0};
    // The 5 is a marker: it must still be there after the refused calls.
    int16_t s[1] = {5};
    EXPECT_EQ(axSamplesToDouble(nullptr, 1, d, 16, 1.0), 0);
    EXPECT_EQ(axDoubleToSamples(d, 0, s, 16, 1.0), 0);
    EXPECT_EQ(axDoubleToSamplesClip(d, 1, nullptr, 16, 1.0), 0);
    EXPECT_EQ(s[0], 5);
}

// Each conversion's second entry point gives the same result and the same
// bytes as the first, for every storage, weight and range, and for the
// arguments that write nothing.
TEST(SampleFormat, SecondEntryPointsBehaveAsTheFirst)
{
    using Write = int (*)(const double *, int, void *, int, double);
    using Read = int (*)(const void *, int, double *, int, double);
    const struct {
        const char *name;
        Write first, second;
    } writes[] = {
        {"DoubleToSamples", axDoubleToSamples, axDoubleToSamples2},
        {"NormalizedDoubleToSamples", axNormalizedDoubleToSamples, axNormalizedDoubleToSamples2},
        {"DoubleToSamplesClip", axDoubleToSamplesClip, axDoubleToSamplesClip2},
        {"NormalizedDoubleToSamplesClip", axNormalizedDoubleToSamplesClip, axNormalizedDoubleToSamplesClip2},
    };
    const struct {
        const char *name;
        Read first, second;
    } reads[] = {
        {"SamplesToDouble", axSamplesToDouble, axSamplesToDouble2},
        {"SamplesToNormalizedDouble", axSamplesToNormalizedDouble, axSamplesToNormalizedDouble2},
    };
    // Mixes ordinary values with ones past full scale, past the 16-bit range (40000) and past the
    // 32-bit range (3e9 and -1e10), so that both entry points must also agree on overflow.
    const double values[] = {0.0, 0.3, -0.7, 1.0, 1.5, -2.0, 40000.0, -1e10, 3e9};
    const int n = static_cast<int>(sizeof(values) / sizeof(values[0]));
    std::vector<unsigned char> samples(static_cast<size_t>(n) * 8);
    // A fixed byte pattern (11, 48, 85 and so on) serves as input for the reads at each storage
    // size.
    for (size_t i = 0; i < samples.size(); i++) samples[i] = static_cast<unsigned char>(i * 37 + 11);

    for (int bits : {4, 8, 16, 20, 24, 28, 32, 33, 48, 64}) {
        for (double weight : {1.0, 0.5}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, weight " << weight);
            for (const auto &w : writes) {
                // The buffers are sized for doubles, so at 16 bits only 18 of the 72 bytes are due
                // to be written. The 0xA5 fill makes a write past them by just one of the two
                // functions show up.
                std::vector<unsigned char> a(samples.size(), 0xA5), b(samples.size(), 0xA5);
                EXPECT_EQ(w.second(values, n, b.data(), bits, weight),
                          w.first(values, n, a.data(), bits, weight))
                    << w.name;
                EXPECT_EQ(a, b) << w.name;
                for (int count : {0, -1})
                    EXPECT_EQ(w.second(values, count, b.data(), bits, weight), 0) << w.name;
                EXPECT_EQ(w.second(nullptr, n, b.data(), bits, weight), 0) << w.name;
                EXPECT_EQ(w.second(values, n, nullptr, bits, weight), 0) << w.name;
                // b must still match the result of the valid call after the four refused ones.
                EXPECT_EQ(a, b) << w.name << " wrote without samples";
            }
            for (const auto &r : reads) {
                std::vector<double> a(static_cast<size_t>(n), 7.0), b(static_cast<size_t>(n), 7.0);
                EXPECT_EQ(r.second(samples.data(), n, b.data(), bits, weight),
                          r.first(samples.data(), n, a.data(), bits, weight))
                    << r.name;
                // Compares bytes because the pattern may decode to a NaN, which is not equal to
                // itself under ==.
                EXPECT_EQ(memcmp(a.data(), b.data(), a.size() * sizeof(double)), 0) << r.name;
                for (int count : {0, -1})
                    EXPECT_EQ(r.second(samples.data(), count, b.data(), bits, weight), 0) << r.name;
                EXPECT_EQ(r.second(nullptr, n, b.data(), bits, weight), 0) << r.name;
                EXPECT_EQ(r.second(samples.data(), n, nullptr, bits, weight), 0) << r.name;
                EXPECT_EQ(memcmp(a.data(), b.data(), a.size() * sizeof(double)), 0) << r.name;
            }
        }
    }
}

} // namespace
