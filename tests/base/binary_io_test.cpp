/*
 * Exercises the binary sample readers and writers against fixture files, hand-made byte sequences
 * and deliberately failing streams. Most tests build an input stream from bytes or collect output
 * in a temporary file, then compare counts, values and raw bytes. Together they pin down byte
 * order, short reads, rounding and saturation, the choice of element by bit depth, and stream
 * positioning. The last group covers the helpers that swap, shift and interleave arrays in memory.
 * The value tables near the top mirror the order of the fixture contents, so the two have to
 * change together.
 */
#include "base/binary_io.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "base/g711.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Reads byte by byte until the end of the file. A fixture that can't be opened gives an empty
// vector, not an error, so a caller has to notice through a size or content check.
Bytes readFixture(const char *name)
{
    std::string path = std::string(AX_FIXTURE_DIR) + "/base/" + name;
    Bytes bytes;
    FILE *fp = fopen(path.c_str(), "rb");
    if (fp == nullptr) return bytes;
    int c;
    while ((c = fgetc(fp)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    fclose(fp);
    return bytes;
}

// A read-only stream over bytes; an empty stream is an empty temporary file.
struct InStream {
    // The stream made by fmemopen reads straight from this vector's storage, so the vector must be
    // filled before the stream is opened and must stay unchanged while it is in use. Members are
    // initialised in declaration order, which is why it stands first.
    Bytes bytes;
    FILE *fp;
    explicit InStream(Bytes b) : bytes(std::move(b))
    {
        // A zero-length buffer is something fmemopen may refuse, hence the separate route for
        // empty input.
        fp = bytes.empty() ? tmpfile() : fmemopen(bytes.data(), bytes.size(), "rb");
    }
    ~InStream() { fclose(fp); }
};

// A temporary file whose written bytes can be taken back.
struct OutStream {
    FILE *fp = tmpfile();
    ~OutStream() { fclose(fp); }
    // Flushes pending output, then reads the file from the start. Reading ends at the end of the
    // file, so the position is there again afterwards.
    Bytes written()
    {
        fflush(fp);
        Bytes bytes;
        rewind(fp);
        int c;
        while ((c = fgetc(fp)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
        return bytes;
    }
};

// ---- Byte order against files made by Python's struct module ----

const int16_t kShorts[] = {0, 1, -1, 32767, -32768, 0x1234};
// The limits of a signed 24-bit integer, 2^23 - 1 and -2^23, are included because sign extension
// from three bytes to four goes wrong there first.
const int32_t kInt24s[] = {0, 1, -1, 8388607, -8388608, 0x123456};
const int32_t kLongs[] = {0, 1, -1, INT32_MAX, INT32_MIN, 0x12345678};
// -0.001f has no exact binary form and 3.0e38f is close to the largest float, so the exact
// comparisons below demand that the bits survive unchanged.
const float kFloats[] = {0.0f, 1.0f, -1.5f, 0.25f, 3.0e38f, -0.001f};
const double kDoubles[] = {0.0, 1.0, -1.5, 0.25, 1e300, -0.001};
const int64_t kLong64s[] = {0, 1, -1, INT64_MAX, INT64_MIN, 0x123456789ABCDEF0};

// Pairs a fixture with the swap flag this host needs to read it.
struct ByteOrderFile {
    const char *name;
    int swap;
};

// The flag is relative to the host: a little-endian machine gets 0 for the first file and 1 for
// the second, a big-endian one the reverse. Either way both the swapping and the direct path are
// run.
const ByteOrderFile kByteOrderFiles[] = {
    {"binary_le.bin", std::endian::native == std::endian::little ? 0 : 1},
    {"binary_be.bin", std::endian::native == std::endian::big ? 0 : 1},
};

TEST(BinaryIO, ReadersFollowTheFileByteOrder)
{
    for (const ByteOrderFile &file : kByteOrderFiles) {
        Bytes bytes = readFixture(file.name);
        // Six elements of each type: 12 bytes of shorts, 18 of 24-bit integers, 24 of 32-bit
        // integers, 24 of floats, 48 of doubles and 48 of 64-bit integers make 174. A missing
        // fixture also stops here, with size 0.
        ASSERT_EQ(bytes.size(), 174u) << file.name;
        InStream in(bytes);
        int16_t s[6];
        int32_t l24[6], l[6];
        float f[6];
        double d[6];
        int64_t q[6];
        // The reads share one stream and each begins where the previous one stopped, so their
        // order has to match the file layout.
        ASSERT_EQ(axFReadShort(s, 6, file.swap, in.fp), 6);
        ASSERT_EQ(axFReadLong24(l24, 6, file.swap, in.fp), 6);
        ASSERT_EQ(axFReadLong(l, 6, file.swap, in.fp), 6);
        ASSERT_EQ(axFReadFloat(f, 6, file.swap, in.fp), 6);
        ASSERT_EQ(axFReadDouble(d, 6, file.swap, in.fp), 6);
        ASSERT_EQ(axFReadLong64(q, 6, file.swap, in.fp), 6);
        for (int i = 0; i < 6; i++) {
            EXPECT_EQ(s[i], kShorts[i]) << file.name << " " << i;
            EXPECT_EQ(l24[i], kInt24s[i]) << file.name << " " << i;
            EXPECT_EQ(l[i], kLongs[i]) << file.name << " " << i;
            EXPECT_EQ(f[i], kFloats[i]) << file.name << " " << i;
            EXPECT_EQ(d[i], kDoubles[i]) << file.name << " " << i;
            EXPECT_EQ(q[i], kLong64s[i]) << file.name << " " << i;
        }
    }
}

TEST(BinaryIO, ConvertingReadersFollowTheFileByteOrder)
{
    for (const ByteOrderFile &file : kByteOrderFiles) {
        InStream in(readFixture(file.name));
        double s[6], l24[6], l[6], f[6], d[6];
        ASSERT_EQ(axFReadShortToDouble(s, 6, file.swap, in.fp), 6);
        ASSERT_EQ(axFReadLong24ToDouble(l24, 6, file.swap, in.fp), 6);
        ASSERT_EQ(axFReadLong32ToDouble(l, 6, file.swap, in.fp), 6);
        ASSERT_EQ(axFReadFloatToDouble(f, 6, file.swap, in.fp), 6);
        // The weight is a factor applied after reading. Doubling is exact in binary and 1e300
        // stays finite, so the results can be compared for equality.
        ASSERT_EQ(axFReadDoubleWeighted(d, 6, file.swap, in.fp, 2.0), 6);
        for (int i = 0; i < 6; i++) {
            EXPECT_EQ(s[i], kShorts[i]) << file.name << " " << i;
            EXPECT_EQ(l24[i], kInt24s[i]) << file.name << " " << i;
            EXPECT_EQ(l[i], kLongs[i]) << file.name << " " << i;
            // The expected value is the widened float. The double literal -0.001 is a different
            // number from -0.001f and would not match.
            EXPECT_EQ(f[i], static_cast<double>(kFloats[i])) << file.name << " " << i;
            EXPECT_EQ(d[i], kDoubles[i] * 2.0) << file.name << " " << i;
        }
    }
}

TEST(BinaryIO, WritersProduceTheFileByteOrder)
{
    for (const ByteOrderFile &file : kByteOrderFiles) {
        OutStream out;
        ASSERT_EQ(axFWriteShort(kShorts, 6, file.swap, out.fp), 6);
        ASSERT_EQ(axFWriteLong24(kInt24s, 6, file.swap, out.fp), 6);
        ASSERT_EQ(axFWriteLong(kLongs, 6, file.swap, out.fp), 6);
        // A weight of 1.0f leaves the floats bit for bit intact, which the comparison with the
        // fixture needs.
        ASSERT_EQ(axFWriteFloatWeighted(kFloats, 6, file.swap, out.fp, 1.0f), 6);
        ASSERT_EQ(axFWriteDouble(kDoubles, 6, file.swap, out.fp), 6);
        ASSERT_EQ(axFWriteLong64(kLong64s, 6, file.swap, out.fp), 6);
        EXPECT_EQ(out.written(), readFixture(file.name)) << file.name;
    }
    // The second round feeds doubles to the converting writers. The table values are integers
    // within range or widened floats, so rounding and narrowing give back the original elements
    // exactly.
    for (const ByteOrderFile &file : kByteOrderFiles) {
        double s[6], l24[6], l[6], f[6];
        for (int i = 0; i < 6; i++) {
            s[i] = kShorts[i];
            l24[i] = kInt24s[i];
            l[i] = kLongs[i];
            f[i] = kFloats[i];
        }
        OutStream out;
        ASSERT_EQ(axFWriteDoubleToShort(s, 6, file.swap, out.fp), 6);
        ASSERT_EQ(axFWriteDoubleToLong24(l24, 6, file.swap, out.fp), 6);
        ASSERT_EQ(axFWriteDoubleToLong32(l, 6, file.swap, out.fp), 6);
        ASSERT_EQ(axFWriteDoubleToFloat(f, 6, file.swap, out.fp), 6);
        Bytes expected = readFixture(file.name);
        // Keeps the first 78 bytes, 12 + 18 + 24 + 24, because this round writes neither doubles
        // nor 64-bit integers.
        expected.resize(2 * 6 + 3 * 6 + 4 * 6 + 4 * 6);
        EXPECT_EQ(out.written(), expected) << file.name;
    }
}

// ---- Short reads ----

// Runs a reader over 7 whole elements (and one stray byte for wider
// elements) asking for 10, then over an empty stream.
template <typename T>
void expectShortReadRules(const char *name, int element_bytes,
                          const std::function<int(T *, int, FILE *)> &read)
{
    // element_bytes is the size in the file, which can differ from sizeof(T). For 24-bit elements
    // this gives 7 * 3 + 1 = 22 bytes: the stray byte can't complete an eighth element and must
    // not be counted. The value 0x11 is used because it decodes to something other than zero in
    // the readers under test.
    Bytes bytes(static_cast<size_t>(7 * element_bytes + (element_bytes > 1 ? 1 : 0)), 0x11);
    T data[10];
    memset(data, 0x5A, sizeof(data));
    {
        InStream in(bytes);
        EXPECT_EQ(read(data, 10, in.fp), 7) << name;
    }
    const T zero{};
    // Elements 0 to 6 came from the stream. Elements 7 to 9 held 0x5A before the call, so finding
    // zeros there proves that the reader cleared the part it could not fill.
    for (int i = 0; i < 10; i++) {
        bool is_zero = memcmp(&data[i], &zero, sizeof(T)) == 0;
        EXPECT_EQ(is_zero, i >= 7) << name << " element " << i;
    }
    // The rule differs when nothing at all can be read: the result is 0 and the array keeps its
    // old content. Looking at the first byte of each element is enough to spot clearing.
    memset(data, 0x5A, sizeof(data));
    InStream empty(Bytes{});
    EXPECT_EQ(read(data, 10, empty.fp), 0) << name;
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(reinterpret_cast<uint8_t *>(&data[i])[0], 0x5A) << name << " element " << i;
}

TEST(BinaryIO, ShortReadsCountAndZeroTheRest)
{
    // The size argument follows the stored element, so a reader delivering doubles from shorts
    // passes 2. The swap flag varies between the calls, since byte order must not affect counting
    // or clearing.
    expectShortReadRules<int16_t>("SHORT", 2,
                                  [](int16_t *d, int n, FILE *fp) { return axFReadSHORT(d, n, fp); });
    expectShortReadRules<uint16_t>("WORD", 2,
                                   [](uint16_t *d, int n, FILE *fp) { return axFReadWORD(d, n, fp); });
    expectShortReadRules<int32_t>("LONG", 4,
                                  [](int32_t *d, int n, FILE *fp) { return axFReadLONG(d, n, fp); });
    expectShortReadRules<uint32_t>("DWORD", 4,
                                   [](uint32_t *d, int n, FILE *fp) { return axFReadDWORD(d, n, fp); });
    expectShortReadRules<int16_t>("Short", 2,
                                  [](int16_t *d, int n, FILE *fp) { return axFReadShort(d, n, 1, fp); });
    expectShortReadRules<int32_t>("Int32", 4,
                                  [](int32_t *d, int n, FILE *fp) { return axFReadInt32(d, n, 1, fp); });
    expectShortReadRules<uint32_t>("ULong", 4,
                                   [](uint32_t *d, int n, FILE *fp) { return axFReadULong(d, n, 0, fp); });
    expectShortReadRules<int64_t>("Long64", 8,
                                  [](int64_t *d, int n, FILE *fp) { return axFReadLong64(d, n, 1, fp); });
    expectShortReadRules<uint64_t>("ULong64", 8,
                                   [](uint64_t *d, int n, FILE *fp) { return axFReadULong64(d, n, 0, fp); });
    expectShortReadRules<int32_t>("Long32", 4,
                                  [](int32_t *d, int n, FILE *fp) { return axFReadLong32(d, n, 1, fp); });
    expectShortReadRules<uint32_t>("ULong32", 4,
                                   [](uint32_t *d, int n, FILE *fp) { return axFReadULong32(d, n, 0, fp); });
    expectShortReadRules<int32_t>("Long24", 3,
                                  [](int32_t *d, int n, FILE *fp) { return axFReadLong24(d, n, 0, fp); });
    expectShortReadRules<uint32_t>("ULong24", 3,
                                   [](uint32_t *d, int n, FILE *fp) { return axFReadULong24(d, n, 1, fp); });
    expectShortReadRules<float>(
        "Float", 4, [](float *d, int n, FILE *fp) { return axFReadFloatWeighted(d, n, 1, fp, 2.0f); });
    expectShortReadRules<double>("Double", 8,
                                 [](double *d, int n, FILE *fp) { return axFReadDouble(d, n, 0, fp); });
    expectShortReadRules<double>(
        "FloatToDouble", 4, [](double *d, int n, FILE *fp) { return axFReadFloatToDouble(d, n, 0, fp); });
    expectShortReadRules<double>(
        "ShortToDouble", 2, [](double *d, int n, FILE *fp) { return axFReadShortToDouble(d, n, 1, fp); });
    expectShortReadRules<double>(
        "Long24ToDouble", 3, [](double *d, int n, FILE *fp) { return axFReadLong24ToDouble(d, n, 0, fp); });
    expectShortReadRules<double>(
        "Int32ToDouble", 4, [](double *d, int n, FILE *fp) { return axFReadInt32ToDouble(d, n, 0, fp); });
    expectShortReadRules<int16_t>("ALaw", 1,
                                  [](int16_t *d, int n, FILE *fp) { return axFReadALaw(d, n, fp); });
    expectShortReadRules<int16_t>("MuLaw", 1,
                                  [](int16_t *d, int n, FILE *fp) { return axFReadMuLaw(d, n, fp); });
    expectShortReadRules<int16_t>("Unsigned8", 1,
                                  [](int16_t *d, int n, FILE *fp) { return axFReadUnsigned8(d, n, fp); });
    expectShortReadRules<int16_t>("Signed8", 1,
                                  [](int16_t *d, int n, FILE *fp) { return axFReadSigned8(d, n, fp); });
    // Depths between the named formats are included on purpose: 33 and 48 bits use the same 4-byte
    // element size as 32, as the nested choice below spells out.
    for (int bits : {16, 24, 32, 33, 48, 64})
        expectShortReadRules<double>(
            "Samples",
            bits == 24   ? 3
            : bits == 64 ? 8
            : bits == 16 ? 2
                         : 4,
            [bits](double *d, int n, FILE *fp) { return axFReadSamples(d, n, bits, 0, fp, 1.0); });
}

TEST(BinaryIO, ByteReadsAreNotZeroFilled)
{
    InStream in(Bytes{1, 2, 3});
    // The nines mark what the read leaves alone. With three bytes available, data[3] is still 9,
    // unlike the typed readers, which clear the tail after a short read.
    uint8_t data[5] = {9, 9, 9, 9, 9};
    EXPECT_EQ(axFReadBytes(data, 5, in.fp), 3);
    EXPECT_EQ(data[2], 3);
    EXPECT_EQ(data[3], 9);
    EXPECT_EQ(axFReadBytes2(data, 5, in.fp), 0);
}

TEST(BinaryIO, NullArraysAndEmptyCountsReadAndWriteNothing)
{
    // Two kinds of refusal are told apart: a null array or a count of zero or less gives 0, while
    // a bit depth below 16 gives -1.
    InStream in(Bytes{1, 2, 3, 4});
    OutStream out;
    EXPECT_EQ(axFReadShort(nullptr, 2, 0, in.fp), 0);
    EXPECT_EQ(axFReadLong24(nullptr, 1, 0, in.fp), 0);
    EXPECT_EQ(axFReadSamples(nullptr, 2, 16, 0, in.fp, 1.0), 0);
    double d[2];
    EXPECT_EQ(axFReadSamples(d, 0, 16, 0, in.fp, 1.0), 0);
    EXPECT_EQ(axFReadSamples(d, 2, 8, 0, in.fp, 1.0), -1);
    EXPECT_EQ(axFReadSamplesNormalized(d, 2, 15, 0, in.fp, 1.0), -1);
    EXPECT_EQ(axFReadSamplesShifted(d, 2, 1, 12, 0, in.fp, 1.0), -1);
    // The position is still 0, so none of the refused reads consumed input before giving up.
    EXPECT_EQ(ftell(in.fp), 0);
    EXPECT_EQ(axFWriteShort(nullptr, 2, 1, out.fp), 0);
    EXPECT_EQ(axFWriteDoubleToShort(nullptr, 2, 0, out.fp), 0);
    // The array has no values yet at this point, which is fine because the depth is rejected
    // before an element is needed.
    EXPECT_EQ(axFWriteSamples(d, 2, 8, 0, out.fp, 1.0), -1);
    EXPECT_EQ(axFWriteSamplesNormalized(nullptr, 2, 16, 0, out.fp, 1.0), 0);
    EXPECT_EQ(axFWriteSamples(d, -1, 16, 0, out.fp, 1.0), 0);
    EXPECT_TRUE(out.written().empty());
}

// ---- Element conversions ----

TEST(BinaryIO, TwentyFourBitElements)
{
    // Each row ties three stored bytes to their signed and unsigned reading. FF FF FF is -1 when
    // signed and 16777215 when unsigned. In these rows swap 0 takes the first byte as the lowest,
    // so 56 34 12 is 0x123456, and swap 1 takes it as the highest.
    struct Case {
        Bytes bytes;
        int swap;
        int32_t value;
        uint32_t unsigned_value;
    } cases[] = {
        {{0xFF, 0xFF, 0xFF}, 0, -1, 16777215},       {{0x00, 0x00, 0x80}, 0, -8388608, 0x800000},
        {{0xFF, 0xFF, 0x7F}, 0, 8388607, 0x7FFFFF},  {{0x80, 0x00, 0x00}, 1, -8388608, 0x800000},
        {{0x56, 0x34, 0x12}, 0, 0x123456, 0x123456}, {{0x12, 0x34, 0x56}, 1, 0x123456, 0x123456},
    };
    for (const Case &c : cases) {
        int32_t value = 0;
        uint32_t unsigned_value = 0;
        InStream a(c.bytes), b(c.bytes);
        ASSERT_EQ(axFReadLong24(&value, 1, c.swap, a.fp), 1);
        ASSERT_EQ(axFReadULong24(&unsigned_value, 1, c.swap, b.fp), 1);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(unsigned_value, c.unsigned_value);
        OutStream out;
        axFWriteLong24(&c.value, 1, c.swap, out.fp);
        axFWriteULong24(&c.unsigned_value, 1, c.swap, out.fp);
        // The signed and unsigned writers each put out one element to the same stream, and both
        // must yield the same three bytes, hence the doubled sequence.
        Bytes twice = c.bytes;
        twice.insert(twice.end(), c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(out.written(), twice) << c.value;
    }
}

TEST(BinaryIO, EightBitAndCompandedElements)
{
    // Reduction to 8 bits matches division by 256 with truncation toward zero: -255 becomes 0 and
    // 1000 becomes 3, whereas an arithmetic shift would turn -255 into -1. The unsigned form adds
    // 128, so 1000 is stored as 0x83 and in the signed form as 0x03.
    const int16_t linear[] = {-32768, -256, -255, -1, 0, 255, 256, 1000, 32767};
    const Bytes unsigned8 = {0x00, 0x7F, 0x80, 0x80, 0x80, 0x80, 0x81, 0x83, 0xFF};
    const Bytes signed8 = {0x80, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x01, 0x03, 0x7F};
    OutStream u, s, a, m;
    EXPECT_EQ(axFWriteUnsigned8(linear, 9, u.fp), 9);
    EXPECT_EQ(axFWriteSigned8(linear, 9, s.fp), 9);
    EXPECT_EQ(axFWriteALaw(linear, 9, a.fp), 9);
    EXPECT_EQ(axFWriteMuLaw(linear, 9, m.fp), 9);
    EXPECT_EQ(u.written(), unsigned8);
    EXPECT_EQ(s.written(), signed8);
    Bytes alaw = a.written(), mulaw = m.written();
    for (int i = 0; i < 9; i++) {
        // The companded bytes are compared with the single-sample G.711 functions, so this checks
        // that the stream writers agree with those, not the coding tables themselves.
        EXPECT_EQ(alaw[i], axLinearToALaw(linear[i])) << linear[i];
        EXPECT_EQ(mulaw[i], axLinearToMuLaw(linear[i])) << linear[i];
    }

    int16_t back[9];
    InStream u_in(unsigned8), s_in(signed8), a_in(alaw), m_in(mulaw);
    ASSERT_EQ(axFReadUnsigned8(back, 9, u_in.fp), 9);
    // Reading back multiplies by 256, so the low eight bits are gone: 1000 returns as 768 and
    // 32767 as 127 * 256 = 32512. The signed bytes encode the same levels, so one table serves
    // both readers.
    const int16_t from_unsigned[] = {-32768, -256, 0, 0, 0, 0, 256, 768, 32512};
    for (int i = 0; i < 9; i++) EXPECT_EQ(back[i], from_unsigned[i]) << i;
    ASSERT_EQ(axFReadSigned8(back, 9, s_in.fp), 9);
    for (int i = 0; i < 9; i++) EXPECT_EQ(back[i], from_unsigned[i]) << i;
    ASSERT_EQ(axFReadALaw(back, 9, a_in.fp), 9);
    for (int i = 0; i < 9; i++) EXPECT_EQ(back[i], axALawToLinear(alaw[i])) << i;
    ASSERT_EQ(axFReadMuLaw(back, 9, m_in.fp), 9);
    for (int i = 0; i < 9; i++) EXPECT_EQ(back[i], axMuLawToLinear(mulaw[i])) << i;
}

// Takes the two bytes in host order, which fits the callers' use of swap 0. Output of another
// length yields 0.
int16_t readShortBack(OutStream &out)
{
    Bytes bytes = out.written();
    int16_t v = 0;
    if (bytes.size() == 2) memcpy(&v, bytes.data(), 2);
    return v;
}

// The expected results follow floor(v + 0.5), then clamping to the target range. So 2.5 gives 3
// but -2.5 gives -2, and a NaN is stored as 0. The cases are wrapped as callables because the
// writers differ in argument types and extra parameters.
TEST(BinaryIO, IntegerStoresRoundHalfUpAndSaturate)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct ShortCase {
        const char *writer;
        std::function<int(FILE *)> write;
        int16_t expected;
    } shorts[] = {
        {"DoubleToShort 40000",
         [](FILE *fp) {
             double v = 40000;
             return axFWriteDoubleToShort(&v, 1, 0, fp);
         },
         32767},
        {"DoubleToShort -40000",
         [](FILE *fp) {
             double v = -40000;
             return axFWriteDoubleToShort(&v, 1, 0, fp);
         },
         -32768},
        {"DoubleToShort 2.5",
         [](FILE *fp) {
             double v = 2.5;
             return axFWriteDoubleToShort(&v, 1, 0, fp);
         },
         3},
        {"DoubleToShort -2.5",
         [](FILE *fp) {
             double v = -2.5;
             return axFWriteDoubleToShort(&v, 1, 0, fp);
         },
         -2},
        {"DoubleToShort NaN", [nan](FILE *fp) { return axFWriteDoubleToShort(&nan, 1, 0, fp); }, 0},
        {"DoubleToShortWeighted 1 x 32768",
         [](FILE *fp) {
             double v = 1.0;
             return axFWriteDoubleToShortWeighted(&v, 1, 0, fp, 32768.0);
         },
         32767},
        {"DoubleToShort 0x7FFFFFFF / 65536",
         [](FILE *fp) {
             // This is about 32767.99998, inside the range before rounding but 32768 after it.
             // Clamping therefore has to follow rounding, or the value would wrap to -32768.
             double v = 0x7FFFFFFF / 65536.0;
             return axFWriteDoubleToShort(&v, 1, 0, fp);
         },
         32767},
        {"DoubleToShort 8388607 / 256",
         [](FILE *fp) {
             double v = 8388607 / 256.0;
             return axFWriteDoubleToShort(&v, 1, 0, fp);
         },
         32767},
        {"Long32ToShort 0x7FFFFFFF",
         [](FILE *fp) {
             int32_t v = INT32_MAX;
             return axFWriteLong32ToShort(&v, 1, 0, fp);
         },
         32767},
        {"Long32ToShort INT32_MIN",
         [](FILE *fp) {
             int32_t v = INT32_MIN;
             return axFWriteLong32ToShort(&v, 1, 0, fp);
         },
         -32768},
        {"Long32ToShort 98304",
         [](FILE *fp) {
             // Narrowing from 32 to 16 bits divides by 65536, so 98304 is exactly 1.5 and rounds
             // to 2 where dropping the low bits would give 1.
             int32_t v = 98304;
             return axFWriteLong32ToShort(&v, 1, 0, fp);
         },
         2},
        {"Long24ToShort 8388607",
         [](FILE *fp) {
             int32_t v = 8388607;
             return axFWriteLong24ToShort(&v, 1, 0, fp);
         },
         32767},
        {"Long24ToShort -8388608",
         [](FILE *fp) {
             int32_t v = -8388608;
             return axFWriteLong24ToShort(&v, 1, 0, fp);
         },
         -32768},
        {"Long24ToShort 384",
         [](FILE *fp) {
             // Here the divisor is 256: 384 / 256 = 1.5, again rounded up to 2.
             int32_t v = 384;
             return axFWriteLong24ToShort(&v, 1, 0, fp);
         },
         2},
        {"LongToShortDivided by 3",
         [](FILE *fp) {
             int32_t v = 100;
             return axFWriteLongToShortDivided(&v, 1, 0, fp, 3.0);
         },
         33},
        {"LongToShortDivided by 0",
         [](FILE *fp) {
             // A zero divisor is accepted, and the positive value must end at the upper limit,
             // just as an infinite quotient would after clamping.
             int32_t v = 5;
             return axFWriteLongToShortDivided(&v, 1, 0, fp, 0.0);
         },
         32767},
        {"Samples 16 bits",
         [](FILE *fp) {
             double v = 1.0;
             return axFWriteSamples(&v, 1, 16, 0, fp, 32768.0);
         },
         32767},
        {"SamplesNormalized 16 bits",
         [](FILE *fp) {
             double v = 1.0;
             return axFWriteSamplesNormalized(&v, 1, 16, 0, fp, 1.0);
         },
         32767},
        {"SamplesNormalized 20 bits, weight 2",
         [](FILE *fp) {
             // The normalizing writer divides by the weight: 0.5 / 2 * 32768 = 8192. A depth of 20
             // bits is stored in a 16-bit element, so full scale is that of 16 bits.
             double v = 0.5;
             return axFWriteSamplesNormalized(&v, 1, 20, 0, fp, 2.0);
         },
         8192},
    };
    for (ShortCase &c : shorts) {
        OutStream out;
        EXPECT_EQ(c.write(out.fp), 1) << c.writer;
        EXPECT_EQ(readShortBack(out), c.expected) << c.writer;
    }

    struct LongCase {
        const char *writer;
        std::function<int(FILE *, int)> write;
        // The bytes member is the stored element size. It is checked against the output and also
        // picks the reader for the way back.
        int swap, bytes;
        int32_t expected;
    } longs[] = {
        {"DoubleToLong24 1e7",
         [](FILE *fp, int swap) {
             double v = 1e7;
             return axFWriteDoubleToLong24(&v, 1, swap, fp);
         },
         0, 3, 8388607},
        {"DoubleToLong24 -1e7",
         [](FILE *fp, int swap) {
             double v = -1e7;
             return axFWriteDoubleToLong24(&v, 1, swap, fp);
         },
         1, 3, -8388608},
        // Values between integers round to the nearest one (half up), never
        // toward zero, through each of the 24-bit writers.
        {"DoubleToLong24 1.7",
         [](FILE *fp, int swap) {
             double v = 1.7;
             return axFWriteDoubleToLong24(&v, 1, swap, fp);
         },
         0, 3, 2},
        {"DoubleToLong24 -2.6",
         [](FILE *fp, int swap) {
             // Adding 0.5 gives -2.1, whose floor is -3. Truncation would give -2, so this row
             // separates the two methods for negative input.
             double v = -2.6;
             return axFWriteDoubleToLong24(&v, 1, swap, fp);
         },
         1, 3, -3},
        {"DoubleToLong24 -2.5",
         [](FILE *fp, int swap) {
             double v = -2.5;
             return axFWriteDoubleToLong24(&v, 1, swap, fp);
         },
         0, 3, -2},
        {"DoubleToLong24 8388606.5",
         [](FILE *fp, int swap) {
             double v = 8388606.5;
             return axFWriteDoubleToLong24(&v, 1, swap, fp);
         },
         1, 3, 8388607},
        {"DoubleToLong24Weighted 0.75 x 2",
         [](FILE *fp, int swap) {
             double v = 0.75;
             return axFWriteDoubleToLong24Weighted(&v, 1, swap, fp, 2.0);
         },
         0, 3, 2},
        {"Samples 24 bits -1000.6",
         [](FILE *fp, int swap) {
             // Dividing by 2^23 only changes the exponent, so the weight restores -1000.6 exactly
             // before it is rounded to -1001.
             double v = -1000.6 / 8388608.0;
             return axFWriteSamples(&v, 1, 24, swap, fp, 8388608.0);
         },
         0, 3, -1001},
        {"SamplesNormalized 24 bits 1000.6",
         [](FILE *fp, int swap) {
             double v = 1000.6 / 8388608.0;
             return axFWriteSamplesNormalized(&v, 1, 24, swap, fp, 1.0);
         },
         1, 3, 1001},
        {"Long24 of 2^23",
         [](FILE *fp, int swap) {
             // One more than the largest 24-bit value. Storing just the low three bytes would read
             // back as -8388608, so the integer writer has to clamp as well.
             int32_t v = 8388608;
             return axFWriteLong24(&v, 1, swap, fp);
         },
         0, 3, 8388607},
        {"SamplesNormalized 24 bits 0.5",
         [](FILE *fp, int swap) {
             double v = 0.5;
             return axFWriteSamplesNormalized(&v, 1, 24, swap, fp, 1.0);
         },
         0, 3, 4194304},
        {"SamplesNormalized 24 bits 1.0",
         [](FILE *fp, int swap) {
             double v = 1.0;
             return axFWriteSamplesNormalized(&v, 1, 24, swap, fp, 1.0);
         },
         0, 3, 8388607},
        {"DoubleToLong32 3e9",
         [](FILE *fp, int swap) {
             double v = 3e9;
             return axFWriteDoubleToLong32(&v, 1, swap, fp);
         },
         0, 4, INT32_MAX},
        {"DoubleToLong -3e9",
         [](FILE *fp, int swap) {
             double v = -3e9;
             return axFWriteDoubleToLong(&v, 1, swap, fp);
         },
         1, 4, INT32_MIN},
        {"DoubleToLong32Weighted 1 x 2^31",
         [](FILE *fp, int swap) {
             double v = 1.0;
             return axFWriteDoubleToLong32Weighted(&v, 1, swap, fp, 2147483648.0);
         },
         0, 4, INT32_MAX},
        {"SamplesNormalized 32 bits 1.0",
         [](FILE *fp, int swap) {
             // A weight of 0 is passed deliberately, and full-scale input must still come out as
             // the largest 32-bit value.
             double v = 1.0;
             return axFWriteSamplesNormalized(&v, 1, 32, swap, fp, 0.0);
         },
         1, 4, INT32_MAX},
    };
    for (LongCase &c : longs) {
        OutStream out;
        EXPECT_EQ(c.write(out.fp, c.swap), 1) << c.writer;
        Bytes bytes = out.written();
        ASSERT_EQ(static_cast<int>(bytes.size()), c.bytes) << c.writer;
        int32_t v = 0;
        InStream in(bytes);
        // Reading with the same swap flag cancels the byte order, leaving the stored value as the
        // thing under test.
        if (c.bytes == 3)
            axFReadLong24(&v, 1, c.swap, in.fp);
        else
            axFReadLong(&v, 1, c.swap, in.fp);
        EXPECT_EQ(v, c.expected) << c.writer;
    }
}

// ---- Depth dispatch ----

TEST(BinaryIO, SampleDepthsSelectTheElement)
{
    // Depths fall into bands: 16 to 23 bits use 2-byte elements, 24 to 31 use 3-byte ones, 32 to
    // 63 use 4 bytes, and 64 upwards use 8. The rows sit at or near the band edges, where a wrong
    // comparison would show.
    struct Case {
        int bits;
        int element_bytes;
    } cases[] = {{16, 2}, {20, 2}, {23, 2}, {24, 3}, {31, 3}, {32, 4},
                 {33, 4}, {34, 4}, {48, 4}, {63, 4}, {64, 8}, {80, 8}};
    // Both values are negative powers of two up to sign, so they are exact in each integer and
    // floating format and survive the round trip without tolerance.
    const double values[] = {0.5, -0.25};
    for (const Case &c : cases) {
        OutStream out;
        EXPECT_EQ(axFWriteSamplesNormalized(values, 2, c.bits, 0, out.fp, 1.0), 2) << c.bits;
        Bytes bytes = out.written();
        EXPECT_EQ(static_cast<int>(bytes.size()), 2 * c.element_bytes) << c.bits;
        double back[2] = {0, 0};
        InStream in(bytes);
        EXPECT_EQ(axFReadSamplesNormalized(back, 2, c.bits, 0, in.fp, 1.0), 2) << c.bits;
        EXPECT_EQ(back[0], 0.5) << c.bits;
        EXPECT_EQ(back[1], -0.25) << c.bits;
    }
}

TEST(BinaryIO, NormalizedReadsScaleIntegersToFullScale)
{
    const int16_t peak = 0x7FFF;
    OutStream out;
    axFWriteSHORT(&peak, 1, out.fp);
    InStream in(out.written());
    double v = 0;
    EXPECT_EQ(axFReadSamplesNormalized(&v, 1, 16, 0, in.fp, 2.0), 1);
    // Full scale is 2^15, not the largest sample, so the positive peak stays just below the
    // weight. On reading, the weight multiplies.
    EXPECT_EQ(v, 32767.0 / 32768.0 * 2.0);

    // The four reads below continue through one stream in fixture order: shorts, 24-bit, 32-bit,
    // then floats.
    InStream raw(readFixture("binary_le.bin"));
    double s[6];
    axFReadSamples(s, 6, 16, kByteOrderFiles[0].swap, raw.fp, 0.5);
    // The plain reader applies the weight without dividing by full scale, hence 16383.5 here.
    EXPECT_EQ(s[3], 32767 * 0.5);
    double l24[6];
    axFReadSamplesNormalized(l24, 6, 24, kByteOrderFiles[0].swap, raw.fp, 1.0);
    EXPECT_EQ(l24[4], -1.0);
    double l32[6];
    axFReadSamplesNormalized(l32, 6, 32, kByteOrderFiles[0].swap, raw.fp, 1.0);
    EXPECT_EQ(l32[4], -1.0);
    double f[6];
    axFReadSamplesNormalized(f, 6, 33, kByteOrderFiles[0].swap, raw.fp, 4.0);
    // Depth 33 selects the float element, which is not divided by an integer full scale: -1.5 * 4
    // = -6.
    EXPECT_EQ(f[2], -6.0);
}

TEST(BinaryIO, ShiftedReads)
{
    const int16_t file[] = {7, 8, 9};
    OutStream source;
    axFWriteSHORT(file, 3, source.fp);
    Bytes bytes = source.written();

    // A negative shift puts that many zeros in front of the samples, while a positive one keeps
    // that many existing elements and reads behind them. The result counts those leading elements
    // too: with count 5, shift 3 and one sample available it is 3 + 1 = 4, and the last element is
    // cleared. A shift beyond the count is cut to it, so count 3 with shift -5 writes three zeros
    // and leaves elements 3 and 4 alone.
    struct Case {
        int count, shift, stream_elements, result;
        double expected[5];
    } cases[] = {
        {5, -2, 3, 5, {0, 0, 7, 8, 9}},     {5, -2, 1, 3, {0, 0, 7, 0, 0}},
        {5, 2, 3, 5, {-1, -2, 7, 8, 9}},    {5, 3, 1, 4, {-1, -2, -3, 7, 0}},
        {5, 0, 3, 3, {7, 8, 9, 0, 0}},      {3, -5, 3, 3, {0, 0, 0, -4, -5}},
        {3, 4, 3, 3, {-1, -2, -3, -4, -5}}, {5, -2, 0, 2, {0, 0, -3, -4, -5}},
    };
    for (const Case &c : cases) {
        // The negative start values can't come from the stream, so they show which elements were
        // left untouched. In the row with no stream elements, -3 to -5 survive because an empty
        // read clears nothing.
        double data[5] = {-1, -2, -3, -4, -5};
        InStream in(Bytes(bytes.begin(), bytes.begin() + 2 * c.stream_elements));
        EXPECT_EQ(axFReadSamplesShifted(data, c.count, c.shift, 16, 0, in.fp, 1.0), c.result) << c.shift;
        for (int i = 0; i < 5; i++)
            EXPECT_EQ(data[i], c.expected[i]) << "shift " << c.shift << " element " << i;
    }
}

// ---- Write failures ----

TEST(BinaryIO, WritersStopAtTheFirstFailedWrite)
{
    // Five bytes hold two shorts, one 3-byte or 4-byte element and no double, which explains the
    // expected counts. An element that fits only in part is not counted.
    char buffer[5];
    const int16_t values[] = {1, 2, 3, 4};
    const double doubles[] = {1, 2, 3, 4};
    struct Case {
        const char *writer;
        std::function<int(FILE *)> write;
        int written;
    } cases[] = {
        {"Short swapped", [&](FILE *fp) { return axFWriteShort(values, 4, 1, fp); }, 2},
        {"Short", [&](FILE *fp) { return axFWriteShort(values, 4, 0, fp); }, 2},
        {"DoubleToShort", [&](FILE *fp) { return axFWriteDoubleToShort(doubles, 4, 0, fp); }, 2},
        {"DoubleToLong24", [&](FILE *fp) { return axFWriteDoubleToLong24(doubles, 4, 0, fp); }, 1},
        {"DoubleToLong", [&](FILE *fp) { return axFWriteDoubleToLong(doubles, 4, 1, fp); }, 1},
        {"Unsigned8", [&](FILE *fp) { return axFWriteUnsigned8(values, 4, fp); }, 4},
        {"Double", [&](FILE *fp) { return axFWriteDouble(doubles, 4, 1, fp); }, 0},
    };
    for (const Case &c : cases) {
        FILE *fp = fmemopen(buffer, sizeof(buffer), "w");
        ASSERT_NE(fp, nullptr);
        // Without buffering a write reaches the stream's limit at once. Buffered output could be
        // accepted first and fail only on flushing, after the count was returned.
        setvbuf(fp, nullptr, _IONBF, 0);
        EXPECT_EQ(c.write(fp), c.written) << c.writer;
        fclose(fp);
    }
    // Writes to this Linux device fail for lack of space, which covers failure on the very first
    // element. Where it can't be opened the rest is skipped, after the cases above have already
    // run.
    FILE *full = fopen("/dev/full", "w");
    if (full == nullptr) GTEST_SKIP() << "no /dev/full";
    setvbuf(full, nullptr, _IONBF, 0);
    EXPECT_EQ(axFWriteDoubleToShort(doubles, 4, 1, full), 0);
    EXPECT_EQ(axFWriteLong24(nullptr, 4, 1, full), 0);
    fclose(full);
}

// ---- Stream position ----

TEST(BinaryIO, SkippingAndSettingThePosition)
{
    OutStream file;
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
    axFWriteBytes(bytes, 6, file.fp);
    fseek(file.fp, 1, SEEK_SET);
    // From position 1 a move of -3 stops at the start of the file, and the result is the distance
    // actually covered, -1.
    EXPECT_EQ(axFSkipBytes(-3, file.fp), -1);
    EXPECT_EQ(ftell(file.fp), 0);
    EXPECT_EQ(axFSkipBytes(4, file.fp), 4);
    EXPECT_EQ(ftell(file.fp), 4);
    EXPECT_EQ(axFSkipBytes(0, file.fp), 0);
    EXPECT_EQ(axFSetPosition(2, file.fp), 0);
    EXPECT_EQ(ftell(file.fp), 2);
    // A negative target is refused: it comes back as the result, and the position remains 2.
    EXPECT_EQ(axFSetPosition(-4, file.fp), -4);
    EXPECT_EQ(ftell(file.fp), 2);
}

// ---- Arrays in memory ----

TEST(BinaryIO, SwappingInMemoryReversesEachElement)
{
    int16_t s[] = {0x1234, static_cast<int16_t>(0xABCD)};
    axSwapShort(s, 2);
    EXPECT_EQ(s[0], 0x3412);
    // The cast matters because s[1] is negative after the swap, while the plain constant 0xCDAB is
    // a positive int and would compare unequal.
    EXPECT_EQ(s[1], static_cast<int16_t>(0xCDAB));
    int32_t l[] = {0x12345678};
    EXPECT_EQ(axSwapLong(l, 1)[0], 0x78563412);
    uint32_t ul[] = {0x11223344u};
    EXPECT_EQ(axSwapULong(ul, 1)[0], 0x44332211u);
    int i[] = {0x01020304};
    EXPECT_EQ(axSwapInt(i, 1)[0], 0x04030201);
    uint64_t q[] = {0x0102030405060708ull};
    EXPECT_EQ(axSwapULong64(q, 1)[0], 0x0807060504030201ull);
    int64_t sq[] = {0x0102030405060708ll};
    EXPECT_EQ(axSwapLong64(sq, 1)[0], 0x0807060504030201ll);
    long long ll[] = {0x0102030405060708ll};
    EXPECT_EQ(axSwapLongLong(ll, 1)[0], 0x0807060504030201ll);

    for (const ByteOrderFile &file : kByteOrderFiles) {
        if (!file.swap) continue;
        Bytes bytes = readFixture(file.name);
        float f[6];
        double d[6];
        // The floats begin after 12 + 18 + 24 = 54 bytes and the doubles 24 bytes later, at 78.
        // Copying with memcpy avoids reading through misaligned pointers.
        memcpy(f, bytes.data() + 54, sizeof(f));
        memcpy(d, bytes.data() + 78, sizeof(d));
        axSwapFloat(f, 6);
        axSwapDouble(d, 6);
        for (int k = 0; k < 6; k++) {
            EXPECT_EQ(f[k], kFloats[k]);
            EXPECT_EQ(d[k], kDoubles[k]);
        }
    }

    // Two elements of 24 bytes, wider than the built-in types handled above. Byte 24 becoming 47
    // shows that the reversal stays within each element and does not run across the whole array.
    uint8_t wide[48];
    for (int k = 0; k < 48; k++) wide[k] = static_cast<uint8_t>(k);
    axSwapBytes(wide, 2, 24);
    EXPECT_EQ(wide[0], 23);
    EXPECT_EQ(wide[23], 0);
    EXPECT_EQ(wide[24], 47);
    uint8_t three[] = {1, 2, 3, 4, 5, 6};
    axSwapBytes(three, 2, 3);
    EXPECT_EQ(Bytes(three, three + 6), (Bytes{3, 2, 1, 6, 5, 4}));
    EXPECT_EQ(axSwapShort(nullptr, 3), nullptr);
}

TEST(BinaryIO, ShiftingArrays)
{
    // A positive k moves elements to higher indexes, a negative one to lower, with zeros filling
    // the gap. Distances of 4 or more clear the array. INT32_MIN is included because its negation
    // does not fit in an int, so the distance can't simply be computed as -k.
    struct Case {
        int k;
        int16_t expected[4];
    } cases[] = {{1, {0, 1, 2, 3}}, {-2, {3, 4, 0, 0}}, {0, {1, 2, 3, 4}},         {3, {0, 0, 0, 1}},
                 {4, {0, 0, 0, 0}}, {-5, {0, 0, 0, 0}}, {INT32_MIN, {0, 0, 0, 0}}, {-1, {2, 3, 4, 0}}};
    for (const Case &c : cases) {
        int16_t s[] = {1, 2, 3, 4};
        int32_t l[] = {1, 2, 3, 4};
        int i[] = {1, 2, 3, 4};
        axShiftShortArray(s, 4, c.k);
        axShiftLongArray(l, 4, c.k);
        axShiftIntArray(i, 4, c.k);
        for (int n = 0; n < 4; n++) {
            EXPECT_EQ(s[n], c.expected[n]) << "k " << c.k << " element " << n;
            EXPECT_EQ(l[n], c.expected[n]) << "k " << c.k << " element " << n;
            EXPECT_EQ(i[n], c.expected[n]) << "k " << c.k << " element " << n;
        }
    }
    int a = 1, b = 2;
    void *p[] = {&a, &b};
    axShiftPointerArray(p, 2, -1);
    EXPECT_EQ(p[0], &b);
    // The vacated slot must be a null pointer, the pointer counterpart of the zero fill.
    EXPECT_EQ(p[1], nullptr);
    int16_t unchanged[] = {1, 2};
    axShiftShortArray(unchanged, 0, 1);
    EXPECT_EQ(unchanged[0], 1);
}

TEST(BinaryIO, InterleavingFramesAndBlocks)
{
    const int16_t interleaved[] = {10, 20, 11, 21, 12, 22};
    int16_t blocks[8];
    // The fill of 0x7F7F marks slots that receive no sample.
    memset(blocks, 0x7F, sizeof(blocks));
    EXPECT_EQ(axDeinterleaveSamples(interleaved, 6, blocks, 8, 2, 2), 6);
    // Room for 8 samples over 2 channels gives blocks of 4, but there are 3 frames. The second
    // channel therefore starts at index 4, and the last slot of each block keeps its fill.
    const int16_t expected_blocks[] = {10, 11, 12, 0x7F7F, 20, 21, 22, 0x7F7F};
    for (int i = 0; i < 8; i++) EXPECT_EQ(blocks[i], expected_blocks[i]) << i;

    int16_t back[6] = {};
    // The block length comes from the source size, 8 / 2 = 4, while the output has room for 3
    // frames, so the unused slot in each block is not copied.
    EXPECT_EQ(axInterleaveSamples(blocks, 8, back, 6, 2, 2), 6);
    for (int i = 0; i < 6; i++) EXPECT_EQ(back[i], interleaved[i]) << i;

    const uint8_t three_byte[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    uint8_t out[12] = {};
    // Counts are in samples and the last argument is the sample size in bytes. Samples move as
    // whole 3-byte units: the first channel gets 1 2 3 and 7 8 9.
    EXPECT_EQ(axDeinterleaveSamples(three_byte, 4, out, 4, 2, 3), 4);
    EXPECT_EQ(Bytes(out, out + 12), (Bytes{1, 2, 3, 7, 8, 9, 4, 5, 6, 10, 11, 12}));

    // One slot can't hold a frame of two channels, so nothing is copied. Zero channels likewise
    // gives 0, and five samples over three channels contain one whole frame, giving 3.
    EXPECT_EQ(axDeinterleaveSamples(interleaved, 6, blocks, 1, 2, 2), 0);
    EXPECT_EQ(axInterleaveSamples(blocks, 8, back, 6, 0, 2), 0);
    EXPECT_EQ(axDeinterleaveSamples(interleaved, 5, blocks, 8, 3, 2), 3);
}

} // namespace
