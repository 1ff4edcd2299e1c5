// The hash that tells a file written again with the very same samples
// from one with others: a read loads the values in pieces of any size, so
// the hash of the same bytes must not depend on them.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/wave/edit_progress.h"

namespace {

uint64_t hashInPieces(const std::vector<unsigned char> &bytes, const std::vector<size_t> &pieces)
{
    OvSamplesHashRec hash;
    ovBeginSamplesHash(&hash);
    size_t at = 0;
    for (size_t i = 0; at < bytes.size(); i++) {
        const size_t n = std::min(pieces[i % pieces.size()], bytes.size() - at);
        ovHashSamples(&hash, bytes.data() + at, static_cast<int64_t>(n));
        at += n;
    }
    return ovEndSamplesHash(&hash);
}

std::vector<unsigned char> someBytes(size_t n)
{
    std::vector<unsigned char> bytes(n);
    uint32_t state = 12345;
    for (unsigned char &b : bytes) {
        state = state * 1103515245u + 12345u;
        b = static_cast<unsigned char>(state >> 16);
    }
    return bytes;
}

TEST(SamplesHash, TheSameBytesInAnyPiecesHashAlike)
{
    for (size_t size : {size_t{0}, size_t{1}, size_t{7}, size_t{8}, size_t{1001}, size_t{65536}}) {
        SCOPED_TRACE(size);
        const std::vector<unsigned char> bytes = someBytes(size);
        const uint64_t whole = hashInPieces(bytes, {size + 1});
        for (const std::vector<size_t> &pieces :
             std::vector<std::vector<size_t>>{{1}, {2}, {3, 5}, {8}, {6, 10, 7}})
            EXPECT_EQ(hashInPieces(bytes, pieces), whole);
    }
}

TEST(SamplesHash, OtherSamplesHashOtherwise)
{
    const std::vector<unsigned char> bytes = someBytes(4096);
    const uint64_t whole = hashInPieces(bytes, {4096});
    // One bit changed; the top bits of two words flipped together (the
    // sign bits of two samples); one byte more or fewer.
    std::vector<unsigned char> changed = bytes;
    changed[100] ^= 1;
    EXPECT_NE(hashInPieces(changed, {4096}), whole);
    std::vector<unsigned char> sign = bytes;
    sign[7] ^= 0x80;
    sign[15] ^= 0x80;
    EXPECT_NE(hashInPieces(sign, {4096}), whole);
    std::vector<unsigned char> longer = bytes;
    longer.push_back(0);
    EXPECT_NE(hashInPieces(longer, {4096}), whole);
    std::vector<unsigned char> shorter(bytes.begin(), bytes.end() - 1);
    EXPECT_NE(hashInPieces(shorter, {4096}), whole);
}

} // namespace
