// Round trip of the constant-Q transform over a whole signal, in block or
// whole-input mode, through the library's test drivers.
//
//   cqt_driver [-whole] [-fs RATE] [-B BINS] [-fmin HZ] [-block N] [-thread N]
//              [-n SAMPLES] [FILE]
//
// FILE holds native 8-byte doubles; without it the signal is N values of a
// fixed pseudo-random sequence. Prints the channel count and the largest
// reconstruction error relative to the largest sample; the exit status is 0
// when that error is below 1e-9.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dsp/cqt.h"

namespace {

struct Options {
    bool whole = false;
    double fs = 44100, fmin = 55;
    int B = 24, block = 4096, threads = 0, n = 20000;
    const char *file = nullptr;
};

bool parse(int argc, char **argv, Options &o)
{
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        bool has_value = i + 1 < argc;
        if (strcmp(a, "-whole") == 0)
            o.whole = true;
        else if (strcmp(a, "-fs") == 0 && has_value)
            o.fs = atof(argv[++i]);
        else if (strcmp(a, "-fmin") == 0 && has_value)
            o.fmin = atof(argv[++i]);
        else if (strcmp(a, "-B") == 0 && has_value)
            o.B = atoi(argv[++i]);
        else if (strcmp(a, "-block") == 0 && has_value)
            o.block = atoi(argv[++i]);
        else if (strcmp(a, "-thread") == 0 && has_value)
            o.threads = atoi(argv[++i]);
        else if (strcmp(a, "-n") == 0 && has_value)
            o.n = atoi(argv[++i]);
        else if (a[0] != '-' && o.file == nullptr)
            o.file = a;
        else
            return false;
    }
    return o.n > 0 && o.block > 0;
}

std::vector<double> readSignal(const Options &o)
{
    std::vector<double> x;
    if (o.file == nullptr) {
        uint64_t state = 12345;
        for (int i = 0; i < o.n; i++) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            x.push_back(static_cast<double>(state >> 11) * 0x1p-53 * 2.0 - 1.0);
        }
        return x;
    }
    FILE *f = fopen(o.file, "rb");
    if (f == nullptr) {
        perror(o.file);
        return x;
    }
    double v;
    while (fread(&v, sizeof v, 1, f) == 1) x.push_back(v);
    fclose(f);
    return x;
}

} // namespace

int main(int argc, char **argv)
{
    Options o;
    if (!parse(argc, argv, o)) {
        fprintf(
            stderr,
            "usage: %s [-whole] [-fs RATE] [-B BINS] [-fmin HZ] [-block N] [-thread N] [-n SAMPLES] [FILE]\n",
            argv[0]);
        return 2;
    }
    std::vector<double> x = readSignal(o);
    if (x.empty()) return 2;
    int n = static_cast<int>(x.size());
    DVector *input = xdvalloc(n);
    std::copy(x.begin(), x.end(), input->data);

    AxCQTConfig c;
    axInitCQTConfig(&c, 3);
    c.samp_freq = o.fs;
    c.min_freq = o.fmin;
    c.bins_per_octave = o.B;
    c.num_thread = o.threads;
    DVector *y = nullptr;
    int channels = 0, blocks = 0;
    if (o.whole) {
        DVectors *list = xdvscqtwholesigtest(&c, input);
        if (list != nullptr) {
            channels = list->num_vector;
            y = xdvicqtwholesigtest(&c, list, n);
        }
        xdvsfree(list);
        blocks = 1;
    } else {
        c.block_length_ms = 0;
        c.block_length = o.block;
        DVectors **list = xcqtblocktest(&c, input, &blocks);
        if (list != nullptr) {
            channels = list[0]->num_vector;
            y = xdvicqtblocktest(&c, list, blocks, n);
            for (int i = 0; i < blocks; i++) xdvsfree(list[i]);
            free(list);
        }
    }
    if (y == nullptr) {
        fprintf(stderr, "the transform failed\n");
        xdvfree(input);
        return 1;
    }
    double scale = 0, error = 0;
    for (int i = 0; i < n; i++) {
        scale = std::max(scale, std::fabs(x[i]));
        error = std::max(error, std::fabs(y->data[i] - x[i]));
    }
    double relative = scale > 0 ? error / scale : error;
    printf("channels %d, blocks %d, samples %d, relative error %.3g\n", channels, blocks, n, relative);
    xdvfree(y);
    xdvfree(input);
    return relative < 1e-9 ? 0 : 1;
}
