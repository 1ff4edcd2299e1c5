/*
 * Converts 16-bit samples to and from 8-bit A-law and mu-law codes. The encoders split the
 * magnitude into a segment and a 4-bit step, then XOR with a mask that also carries the sign; the
 * decoders undo this. The transcoders map code to code through tables, with no linear value in
 * between.
 */
#include "base/g711.h"

namespace {

constexpr int kSegmentEnds[8] = {0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF, 0x3FFF, 0x7FFF};
constexpr int kMuLawBias = 0x84;
constexpr int kSignBit = 0x80;
constexpr int kQuantMask = 0xF;
constexpr int kSegmentMask = 0x70;

// The transcoding tables of the G.711 recommendation (1-based codes); entry
// 80 of mu-law to A-law is 80, the recommendation's value.
constexpr unsigned char kMuToA[128] = {
    1,   1,   2,   2,   3,   3,   4,   4,   5,   5,   6,   6,   7,   7,   8,   8,   9,   10,  11,
    12,  13,  14,  15,  16,  17,  18,  19,  20,  21,  22,  23,  24,  25,  27,  29,  31,  33,  34,
    35,  36,  37,  38,  39,  40,  41,  42,  43,  44,  46,  48,  49,  50,  51,  52,  53,  54,  55,
    56,  57,  58,  59,  60,  61,  62,  64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,
    76,  77,  78,  79,  80,  82,  83,  84,  85,  86,  87,  88,  89,  90,  91,  92,  93,  94,  95,
    96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114,
    115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128};

constexpr unsigned char kAToMu[128] = {
    1,   3,   5,   7,   9,   11,  13,  15,  16,  17,  18,  19,  20,  21,  22,  23,  24,  25,  26,
    27,  28,  29,  30,  31,  32,  32,  33,  33,  34,  34,  35,  35,  36,  37,  38,  39,  40,  41,
    42,  43,  44,  45,  46,  47,  48,  48,  49,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,
    59,  60,  61,  62,  63,  64,  64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,
    77,  78,  79,  79,  80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  91,  92,  93,  94,
    95,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113,
    114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127};

// Gives 8 above 0x7FFF. The encoders test for that before building a code, since 8 << 4 would run
// into the sign bit.
int segmentOf(int magnitude)
{
    int s = 0;
    while (s < 8 && magnitude > kSegmentEnds[s]) s++;
    return s;
}

} // namespace

int axLinearToALaw(int linear)
{
    int mask = 0xD5;
    int m = linear;
    if (linear < 0) {
        mask = 0x55;
        // -1..-7 lie in the first step below zero; without the clamp they
        // would give a negative magnitude and the code of -248.
        m = -linear - 8;
        if (m < 0) m = 0;
    }
    int s = segmentOf(m);
    if (s >= 8) return 0x7F ^ mask;
    // Segments 0 and 1 share a step of 16, then it doubles. For 1000, s is 2 and the shift 5: 1000
    // >> 5 is 31, the step 15, the code 0x2F ^ 0xD5 = 0xFA.
    int shift = s < 2 ? 4 : s + 3;
    return ((s << 4) | ((m >> shift) & kQuantMask)) ^ mask;
}

int axALawToLinear(int alaw)
{
    int a = (alaw & 0xFF) ^ 0x55;
    int t = (a & kQuantMask) << 4;
    int s = (a & kSegmentMask) >> 4;
    if (s == 0) {
        t += 8;
    } else {
        // Restores the leading bit the encoder dropped, plus half a step. For 0xFA this gives (240
        // + 264) << 1 = 1008.
        t += 0x108;
        if (s > 1) t <<= s - 1;
    }
    return (a & kSignBit) ? t : -t;
}

int axLinearToMuLaw(int linear)
{
    int mask = 0xFF;
    // With the bias even zero has a leading bit to drop. Samples above 32635 pass 0x7FFF and get
    // the largest code, 0x80.
    int m = linear + kMuLawBias;
    if (linear < 0) {
        mask = 0x7F;
        m = kMuLawBias - linear;
    }
    int s = segmentOf(m);
    if (s >= 8) return 0x7F ^ mask;
    return ((s << 4) | ((m >> (s + 3)) & kQuantMask)) ^ mask;
}

int axMuLawToLinear(int mulaw)
{
    int u = ~mulaw & 0xFF;
    int t = (((u & kQuantMask) << 3) + kMuLawBias) << ((u & kSegmentMask) >> 4);
    return (u & kSignBit) ? kMuLawBias - t : t - kMuLawBias;
}

int axALawToMuLaw(int alaw)
{
    int a = alaw & 0xFF;
    // The XOR also clears the sign bit, which keeps the index within 0..127.
    return (a & kSignBit) ? 0xFF ^ kAToMu[a ^ 0xD5] : 0x7F ^ kAToMu[a ^ 0x55];
}

int axMuLawToALaw(int mulaw)
{
    int u = mulaw & 0xFF;
    return (u & kSignBit) ? 0xD5 ^ (kMuToA[0xFF ^ u] - 1) : 0x55 ^ (kMuToA[0x7F ^ u] - 1);
}
