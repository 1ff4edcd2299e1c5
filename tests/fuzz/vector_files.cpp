// The vector file readers: text files of numbers (first number of a line,
// or a column), and frames of binary samples read with overlap from an
// open stream. The first byte picks the lengths, shift and forms; the rest
// is the file.

#include <cstdio>

#include "tests/fuzz/fuzz_support.h"
#include "vector/file_io.h"
#include "vector/vector.h"

namespace {

void readText(const std::string &path, uint8_t pick)
{
    const int length = pick % 13;
    const int column = (pick >> 4) % 4;
    DVector *d = xdvalloc(length);
    dvreadtxt(path.c_str(), d);
    dvreadcol(path.c_str(), column, d);
    xdvfree(d);
    FVector *f = xfvalloc(length);
    fvreadtxt(path.c_str(), f);
    xfvfree(f);
    LVector *l = xlvalloc(length);
    lvreadcol(path.c_str(), column, l);
    xlvfree(l);
    SVector *s = xsvalloc(length);
    svreadtxt(path.c_str(), s);
    svreadcol(path.c_str(), column, s);
    xsvfree(s);
}

void readFrames(const std::string &path, uint8_t pick)
{
    static const int kShifts[] = {-3, 0, 1, 4, 7, 16, -40, 2};
    const int shift = kShifts[pick % std::size(kShifts)];
    const int length = (pick >> 3) % 17;
    const int swap = (pick >> 7) & 1;
    FILE *stream = fopen(path.c_str(), "rb");
    if (stream == nullptr) return;
    DVector *x = xdvalloc(16);
    dvfreadframe(x, shift, length, swap, pick & 1, stream);
    for (int n = 0; n < 64 && dvfreadnextframe(x, shift, length, swap, pick & 1, stream) > 0; n++) {
    }
    dvfreleaseframe(stream);
    rewind(stream);
    dvfreaddframe(x, shift, length, swap, stream);
    for (int n = 0; n < 64 && dvfreaddnextframe(x, shift, length, swap, stream) > 0; n++) {
    }
    dvfreleaseframe(stream);
    rewind(stream);
    dvfreadsframe(x, shift, length, swap, stream);
    for (int n = 0; n < 64 && dvfreadsnextframe(x, shift, length, swap, stream) > 0; n++) {
    }
    dvfreleaseframe(stream);
    xdvfree(x);
    fclose(stream);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const uint8_t pick = fuzz::takeByte(&data, &size);
    const std::string path = fuzz::writeInput("input.dat", data, size);
    readText(path, pick);
    readFrames(path, pick);
    return 0;
}
