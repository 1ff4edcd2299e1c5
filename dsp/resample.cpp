// Rate conversion of vectors and files. The converters compute the
// zero-stuff, filter and down-sample chain polyphase: the same values without
// the up-sampled signal.

#include "dsp/resample.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "base/binary_io.h"
#include "base/debug.h"
#include "base/numeric.h"
#include "dsp/fir_design.h"
#include "dsp/kaiser.h"
#include "dsp/polyphase.h"
#include "dsp/safe_file.h"
#include "vector/derived.h"
#include "vector/math.h"

namespace {

// Converts vectors and sample files from one rate to another. A conversion takes a copy of the
// shared settings, reduces the two rates to a ratio up/down, designs a low-pass for the lower of
// the two rates and evaluates the polyphase form from the filter's delay on, so that output and
// input stay aligned. The vector functions and the whole-file functions hold the complete signal
// in memory, while resamplefile() and the functions built on it stream it block by block. The
// settings are process-wide and guarded by a mutex.
struct ConvParams {
    int min_fftl = 512;
    double frame_ms = 30.0;
    // cutoff and trans are relative to the lower of the two rates' half; designLowpass() divides
    // them by max(up, down) to refer them to the up-sampled rate.
    double cutoff = 0.95;
    double sidelobe = 60.0;
    double trans = 0.05;
    // In percent; ratio() divides it by 100 for getsfcratio().
    double tolerance = 2.0;
};

// constinit makes the compiler insist on constant initialisation, so the mutex is usable even from
// other static initialisers.
constinit std::mutex g_params_mutex;
ConvParams g_params;

// Returns a copy made under the lock: a conversion works with one consistent set even if another
// thread changes the settings meanwhile.
ConvParams params()
{
    std::lock_guard<std::mutex> lock(g_params_mutex);
    return g_params;
}

int64_t gcd64(int64_t a, int64_t b)
{
    while (b != 0) {
        int64_t t = a % b;
        a = b;
        b = t;
    }
    return a;
}

} // namespace

// Finds small integers up and down whose quotient is close to o_samp_freq / i_samp_freq, and
// returns the output rate they really give. tolerance is a fraction here, not a percentage; 0
// keeps the exact reduced ratio.
double getsfcratio(int *up, int *down, double i_samp_freq, double o_samp_freq, double tolerance)
{
    axDebug(80, "getsfcratio", "i_samp_freq = %f, o_samp_freq = %f, tolerance = %f\n", i_samp_freq,
            o_samp_freq, tolerance);
    // Rates are compared in hundredths, so two decimals survive. 44100 to 48000 becomes 4800000 /
    // 4410000, and the common divisor 30000 reduces it to 160/147.
    double u_raw = std::floor(o_samp_freq * 100.0 + 0.5), d_raw = std::floor(i_samp_freq * 100.0 + 0.5);
    // The negated comparisons refuse NaN as well, and the upper bound keeps both numbers within
    // int for the results.
    if (!(u_raw >= 1.0) || !(d_raw >= 1.0) || u_raw > INT32_MAX || d_raw > INT32_MAX) {
        // A rate that rounds to 0 would divide by zero below.
        axWarning("getsfcratio: bad sampling frequency: %f -> %f\n", i_samp_freq, o_samp_freq);
        if (up != nullptr) *up = 0;
        if (down != nullptr) *down = 0;
        return 0.0;
    }
    int64_t u = static_cast<int64_t>(u_raw), d = static_cast<int64_t>(d_raw);
    int64_t g = gcd64(u, d);
    u /= g;
    d /= g;
    double t = d * tolerance;
    axDebug(80, "getsfcratio", "div = %ld, up = %ld, down = %ld, tolerance = %f\n", static_cast<long>(g),
            static_cast<long>(u), static_cast<long>(d), t);
    // A pair with both numbers below 10 is simple enough and stays exact, whatever the tolerance.
    if (t != 0.0 && !(u < 10 && d < 10) && t > 0.0) {
        // For each numerator i the qualifying j lie in [(i d - t)/u, (i d + t)/u]:
        // look at the few integers near the lower end instead of all of them.
        bool found = false;
        // Numerators are tried upwards, so the smallest up that qualifies wins. For 160/147 at
        // 0.02, t is 2.94 and the first hit is i = 37, j = 34, as 37 x 147 - 34 x 160 = -1; 44100
        // then becomes 47991.18. The exact pair has difference 0, so the search ends at i = u at
        // the latest.
        for (int64_t i = 1; i <= u && !found; i++) {
            int64_t id = i * d;
            int64_t j0 = std::max<int64_t>(1, static_cast<int64_t>(std::floor((id - t) / u)));
            for (int64_t j = j0; j <= std::min(d, j0 + 2); j++) {
                if (std::llabs(id - j * u) <= t) {
                    // Changing u and d here is harmless, because the break and the found flag end
                    // both loops before either is used again.
                    u = i;
                    d = j;
                    found = true;
                    break;
                }
            }
        }
    }
    axDebug(80, "getsfcratio", "updated: up = %ld, down = %ld\n", static_cast<long>(u), static_cast<long>(d));
    if (up != nullptr) *up = static_cast<int>(u);
    if (down != nullptr) *down = static_cast<int>(d);
    return static_cast<double>(u) * i_samp_freq / static_cast<double>(d);
}

// Puts factor - 1 zeros after each sample. Nothing is scaled, so making up for the lower level is
// left to the filter.
DVector *xdvupsample(DVector *x, int factor)
{
    if (x == nullptr || factor < 1) return nullptr;
    int64_t n = static_cast<int64_t>(x->length) * factor;
    if (n > INT32_MAX) return nullptr;
    DVector *y = xdvalloc(static_cast<int>(n));
    if (y == nullptr) return nullptr;
    std::fill(y->data, y->data + n, 0.0);
    for (int i = 0; i < x->length; i++) y->data[static_cast<int64_t>(i) * factor] = x->data[i];
    return y;
}

DVector *xdvdownsample(DVector *x, int down, int start, int length)
{
    if (x == nullptr || down < 1) return nullptr;
    // Counts the positions start, start + down, ... inside x: 10 samples from 1 in steps of 3 give
    // (10 - 1 + 2) / 3 = 3, at 1, 4 and 7. A start past the end gives an empty vector.
    if (length <= 0) length = std::max(0, (x->length - start + down - 1) / down);
    DVector *y = xdvalloc(length);
    if (y == nullptr) return nullptr;
    for (int i = 0; i < length; i++) {
        int64_t k = start + static_cast<int64_t>(i) * down;
        // A negative start or a length beyond the input is allowed; positions outside x read as 0.
        y->data[i] = k >= 0 && k < x->length ? x->data[k] : 0.0;
    }
    return y;
}

// Windowed low-pass with its cutoff at 1/m, the lower of the two half rates as seen from the
// up-sampled signal. A length_factor of 10 and m = 160 give 3201 taps; the odd count puts the
// centre on a tap, which callers use as the delay length / 2.
DVector *xdvsfconvfilter(int up, int down, double length_factor)
{
    if (up < 1 || down < 1) return nullptr;
    int m = std::max(up, down);
    DVector *w = xdvkaiser(static_cast<int>(axRound(2.0 * length_factor * m)) + 1, 5.0);
    if (w == nullptr) return nullptr;
    DVector *h = xdvfir1win(w, 1.0 / m);
    xdvfree(w);
    if (h == nullptr) return nullptr;
    // The taps are scaled to sum to up. Zero-stuffing leaves one sample in up, so a constant input
    // would otherwise come out up times too small.
    double sum = 0.0;
    for (int i = 0; i < h->length; i++) sum += h->data[i];
    if (sum != 0.0)
        for (int i = 0; i < h->length; i++) h->data[i] *= up / sum;
    return h;
}

// Values below the lower bounds are raised to them, not refused. Mind the argument order: min_fftl
// comes first here but last in getsfconvparam(). The frame length has its own setter and is not
// touched.
void setsfconvparam(int min_fftl, double cutoff, double sidelobe, double trans, double tolerance)
{
    std::lock_guard<std::mutex> lock(g_params_mutex);
    g_params.min_fftl = std::max(min_fftl, 128);
    g_params.cutoff = std::max(cutoff, 0.0);
    g_params.sidelobe = std::max(sidelobe, 0.0);
    g_params.trans = std::max(trans, 0.0);
    g_params.tolerance = std::max(tolerance, 0.0);
}

void getsfconvparam(double *cutoff, double *sidelobe, double *trans, double *tolerance, int *min_fftl)
{
    ConvParams p = params();
    if (cutoff != nullptr) *cutoff = p.cutoff;
    if (sidelobe != nullptr) *sidelobe = p.sidelobe;
    if (trans != nullptr) *trans = p.trans;
    if (tolerance != nullptr) *tolerance = p.tolerance;
    if (min_fftl != nullptr) *min_fftl = p.min_fftl;
}

void setsfconvframelength(double ms)
{
    std::lock_guard<std::mutex> lock(g_params_mutex);
    g_params.frame_ms = std::max(ms, 1.0);
}

void getsfconvframelength(double *ms)
{
    if (ms != nullptr) *ms = params().frame_ms;
}

namespace {

// The first of equal largest taps, compared with their sign. For a symmetric low-pass that peaks
// in the middle this is the group delay.
int argmaxTap(const DVector *h)
{
    int k = 0;
    for (int i = 1; i < h->length; i++)
        if (h->data[i] > h->data[k]) k = i;
    return k;
}

// The converters' low-pass, its delay the index of its largest tap.
DVector *designLowpass(const ConvParams &p, int up, int down, int *delay)
{
    // Seen from the up-sampled rate, the lower of the two half rates lies at 1/m. For 160/147 a
    // cutoff of 0.95 becomes 0.95 / 160 = 0.0059.
    int m = std::max(up, down);
    DVector *h = xdvlowpass(p.cutoff / m, p.sidelobe, p.trans / m, up);
    if (h != nullptr) *delay = argmaxTap(h);
    return h;
}

// Gives ceil(up n / down) outputs from the filter's delay on. An empty input returns an empty
// vector, so that null keeps meaning failure.
DVector *convert(DVector *x, DVector *h, int up, int down, int delay)
{
    int64_t len = (static_cast<int64_t>(up) * x->length + down - 1) / down;
    if (len > INT32_MAX) return nullptr;
    if (len == 0) return xdvalloc(0);
    return xdvresamplepoly(x, h, up, down, delay, static_cast<int>(len));
}

bool ratio(const ConvParams &p, const char *name, double i_fs, double o_fs, int *up, int *down,
           double *new_fs)
{
    *new_fs = getsfcratio(up, down, i_fs, o_fs, p.tolerance / 100.0);
    // getsfcratio() reports unusable rates by setting both numbers to 0, and the conversion stops
    // here before they become divisors.
    if (*up <= 0 || *down <= 0) return false;
    axDebug(10, name, "upratio = %ld, downratio = %ld\n", static_cast<long>(*up), static_cast<long>(*down));
    axMessage("New Sampling Frequency: %f\n", *new_fs);
    return true;
}

} // namespace

DVector *xdvsfconv(DVector *x, double *new_samp_freq, double i_samp_freq, double o_samp_freq)
{
    if (x == nullptr) return nullptr;
    ConvParams p = params();
    int up = 0, down = 0;
    double new_fs = 0.0;
    if (!ratio(p, "xdvsfconv", i_samp_freq, o_samp_freq, &up, &down, &new_fs)) return nullptr;
    axDebug(10, "xdvsfconv", "up = %ld, down = %ld, new_samp_freq = %f, cutoff = %f\n", static_cast<long>(up),
            static_cast<long>(down), new_fs, p.cutoff);
    int delay = 0;
    DVector *h = designLowpass(p, up, down, &delay);
    // When the design from the settings yields nothing, a plain windowed filter takes its place;
    // its odd length makes length / 2 the exact centre.
    if (h == nullptr) {
        h = xdvsfconvfilter(up, down, 10.0);
        if (h == nullptr) return nullptr;
        delay = h->length / 2;
    }
    DVector *y = convert(x, h, up, down, delay);
    xdvfree(h);
    // The reached rate is reported only along with a result; on failure the caller's variable
    // keeps its value.
    if (y != nullptr && new_samp_freq != nullptr) *new_samp_freq = new_fs;
    return y;
}

DVector *xdvresample(DVector *x, DVector *filter, int up, int down)
{
    if (x == nullptr || up < 1 || down < 1) return nullptr;
    // The caller's filter is only read and stays the caller's, unlike in resamplefile(). Its delay
    // is taken to be its largest tap.
    if (filter != nullptr) return convert(x, filter, up, down, argmaxTap(filter));
    DVector *h = xdvsfconvfilter(up, down, 10.0);
    if (h == nullptr) return nullptr;
    DVector *y = convert(x, h, up, down, h->length / 2);
    xdvfree(h);
    return y;
}

namespace {

// Reads a whole file of doubles or 16-bit samples in blocks.
bool readSamples(const char *path, int swap, int double_flag, std::vector<double> &out)
{
    FILE *fp = path != nullptr ? std::fopen(path, "rb") : nullptr;
    if (fp == nullptr) return false;
    std::vector<double> block(8192);
    out.clear();
    int got;
    while ((got = double_flag
                      ? axFReadDouble(block.data(), static_cast<int>(block.size()), swap, fp)
                      : axFReadShortToDouble(block.data(), static_cast<int>(block.size()), swap, fp)) > 0)
        out.insert(out.end(), block.begin(), block.begin() + got);
    // The read loop ends in the same way at the end of the file and on an error; the stream's
    // error flag tells them apart and has to be read before fclose().
    bool ok = !std::ferror(fp);
    std::fclose(fp);
    return ok;
}

DVector *toVector(const std::vector<double> &v)
{
    // Tested before the cast, since a vector's length is an int.
    if (v.size() > INT32_MAX) return nullptr;
    DVector *x = xdvalloc(static_cast<int>(v.size()));
    if (x != nullptr) std::copy(v.begin(), v.end(), x->data);
    return x;
}

bool writeSamples(FILE *fp, const double *v, int n, int swap, int double_flag)
{
    int done = 0;
    while (done < n) {
        int count = std::min(n - done, 8192);
        int wrote = double_flag ? axFWriteDouble(v + done, count, swap, fp)
                                : axFWriteDoubleToShort(v + done, count, swap, fp);
        // A short write counts as failure and is not retried. With n = 0 nothing is written and
        // the result is true.
        if (wrote != count) return false;
        done += count;
    }
    return true;
}

} // namespace

DVector *xdvsfconvfile(const char *path, int swap, int double_flag, double i_samp_freq, double o_samp_freq)
{
    std::vector<double> samples;
    if (!readSamples(path, swap, double_flag, samples)) return nullptr;
    ConvParams p = params();
    // The frame length only goes into the messages; the conversion runs over the whole signal at
    // once.
    long frame = static_cast<long>(p.frame_ms * i_samp_freq / 1000.0);
    axMessage("Frame Length: %ld\n", frame);
    axDebug(10, "xdvsfconvfile", "input signal length = %ld, frame length = %ld\n",
            static_cast<long>(samples.size()), frame);
    int up = 0, down = 0;
    double new_fs = 0.0;
    if (!ratio(p, "xdvsfconvfile_main", i_samp_freq, o_samp_freq, &up, &down, &new_fs)) return nullptr;
    int delay = 0;
    DVector *h = designLowpass(p, up, down, &delay);
    if (h == nullptr) return nullptr;
    axDebug(10, "xdvsfconvfile", "up = %ld, down = %ld, cutoff = %f\n", static_cast<long>(up),
            static_cast<long>(down), p.cutoff);
    DVector *x = toVector(samples);
    // Rounded down, where convert() rounds up: 10 samples at 2/3 give 6 outputs here and 7 there.
    int64_t len = static_cast<int64_t>(samples.size()) * up / down;
    DVector *y = nullptr;
    // A length of 0 must not reach xdvresamplepoly(), which takes it as a request for its default:
    // one sample at 1/2 would come back as one output instead of none.
    if (x != nullptr && len <= INT32_MAX)
        y = len > 0 ? xdvresamplepoly(x, h, up, down, h->length / 2, static_cast<int>(len)) : xdvalloc(0);
    xdvfree(x);
    xdvfree(h);
    return y;
}

DVector *xdvsfconvdfile(const char *path, int swap, double i_samp_freq, double o_samp_freq)
{
    return xdvsfconvfile(path, swap, 1, i_samp_freq, o_samp_freq);
}

DVector *xdvsfconvsfile(const char *path, int swap, double i_samp_freq, double o_samp_freq)
{
    return xdvsfconvfile(path, swap, 0, i_samp_freq, o_samp_freq);
}

// Streams a file through the filter and takes ownership of filter: it is freed on every path,
// refusals included, so the caller must not use it afterwards. Input and output may differ in byte
// order but share the sample format. Returns 0 on failure.
int resamplefile(const char *i_path, int i_swap, const char *o_path, int o_swap, DVector *filter, int up,
                 int down, int double_flag)
{
    if (filter == nullptr || filter->length <= 0 || up < 1 || down < 1) {
        xdvfree(filter);
        return 0;
    }
    int length = filter->length;
    int frame = std::max(2 * (length / 2), 2048);
    axDebug(10, "resamplefile", "filter length = %ld, frame length = %ld\n", static_cast<long>(length),
            static_cast<long>(frame));
    axdsp::Polyphase pp;
    bool made = axdsp::makePolyphase(pp, filter->data, length, up, down);
    // The taps now live in pp, so the filter can go before the files are opened and the early
    // returns below need not free it.
    xdvfree(filter);
    if (!made) return 0;
    FILE *in = i_path != nullptr ? std::fopen(i_path, "rb") : nullptr;
    if (in == nullptr) return 0;
    axdsp::SafeOutFile out;
    axdsp::safeOpen(out, o_path);
    if (out.fp == nullptr) {
        std::fclose(in);
        return 0;
    }
    // The output starts at the filter's centre and has ceil(n up / down)
    // values, as the vector form.
    axdsp::PolyphaseStream s;
    axdsp::streamReset(s, pp, length / 2);
    // Room for about what one block yields, the + 2 covering the rounding. The size is no hard
    // limit, because the pull loop runs until nothing is ready.
    std::vector<double> block(frame), result(static_cast<size_t>(frame) * up / down + 2);
    bool ok = true;
    int got;
    while (ok && (got = double_flag ? axFReadDouble(block.data(), frame, i_swap, in)
                                    : axFReadShortToDouble(block.data(), frame, i_swap, in)) > 0) {
        axdsp::streamPush(s, block.data(), got, 1);
        int n;
        while (ok && (n = axdsp::streamPull(s, pp, result.data(), static_cast<int>(result.size()), 1)) > 0)
            ok = writeSamples(out.fp, result.data(), n, o_swap, double_flag);
    }
    // Asked before fclose(), as a read error ends the loop just like the end of the file.
    ok = ok && !std::ferror(in);
    std::fclose(in);
    // The last output lies on the last up-sampled input position: the
    // converted signal, without the filter's tail past its end.
    int64_t end = s.total_in * up + length / 2;
    while (ok && s.next_t < end) {
        // At least 1 inside the loop, and result holds at least 2 values, so each pass moves
        // next_t on and the loop ends.
        int64_t left = (end - s.next_t + down - 1) / down;
        int n = static_cast<int>(std::min<int64_t>(left, static_cast<int64_t>(result.size())));
        axdsp::streamDrain(s, pp, result.data(), n, 1);
        ok = writeSamples(out.fp, result.data(), n, o_swap, double_flag);
    }
    // Write and read failures are both gathered in ok, and the output is closed through
    // safeClose() in either case.
    return axdsp::safeClose(out, ok);
}

int resampledfile(const char *i_path, int i_swap, const char *o_path, int o_swap, DVector *filter, int up,
                  int down)
{
    return resamplefile(i_path, i_swap, o_path, o_swap, filter, up, down, 1);
}

int resamplesfile(const char *i_path, int i_swap, const char *o_path, int o_swap, DVector *filter, int up,
                  int down)
{
    return resamplefile(i_path, i_swap, o_path, o_swap, filter, up, down, 0);
}

// Designs the filter from the settings and streams the file, so memory use does not grow with its
// length. There is no fallback filter here: a failed design ends the call before any file is
// opened.
int sfconvlongfile_main(const char *i_path, int i_swap, const char *o_path, int o_swap, int double_flag,
                        double i_samp_freq, double o_samp_freq)
{
    ConvParams p = params();
    int up = 0, down = 0;
    double new_fs = 0.0;
    if (!ratio(p, "sfconvlongfile_main", i_samp_freq, o_samp_freq, &up, &down, &new_fs)) return 0;
    int delay = 0;
    DVector *h = designLowpass(p, up, down, &delay);
    if (h == nullptr) return 0;
    // h passes to resamplefile(), which frees it; freeing it here as well would be a double free.
    return resamplefile(i_path, i_swap, o_path, o_swap, h, up, down, double_flag);
}

int sfconvlongdfile(const char *i_path, int i_swap, const char *o_path, int o_swap, double i_samp_freq,
                    double o_samp_freq)
{
    return sfconvlongfile_main(i_path, i_swap, o_path, o_swap, 1, i_samp_freq, o_samp_freq);
}

int sfconvlongsfile(const char *i_path, int i_swap, const char *o_path, int o_swap, double i_samp_freq,
                    double o_samp_freq)
{
    return sfconvlongfile_main(i_path, i_swap, o_path, o_swap, 0, i_samp_freq, o_samp_freq);
}

namespace {
int writeVector(const char *path, DVector *y, int swap, int double_flag)
{
    // Checked before the output is opened, so a failed conversion does not touch the path. y
    // remains the caller's to free.
    if (y == nullptr) return 0;
    axdsp::SafeOutFile out;
    axdsp::safeOpen(out, path);
    if (out.fp == nullptr) return 0;
    return axdsp::safeClose(out, writeSamples(out.fp, y->data, y->length, swap, double_flag));
}

// Whole-file conversion through xdvsfconv(), which brings its fallback filter and the rounded-up
// length. An empty input is a failure here, whereas resamplefile() accepts one.
int convertWhole(const char *i_path, int i_swap, const char *o_path, int o_swap, int double_flag, double i_fs,
                 double o_fs)
{
    std::vector<double> samples;
    if (!readSamples(i_path, i_swap, double_flag, samples) || samples.empty()) return 0;
    DVector *x = toVector(samples);
    // A failed toVector() needs no test of its own: xdvsfconv() returns null for a null x, and
    // writeVector() turns that into 0.
    DVector *y = xdvsfconv(x, nullptr, i_fs, o_fs);
    int r = writeVector(o_path, y, o_swap, double_flag);
    xdvfree(x);
    xdvfree(y);
    return r;
}
} // namespace

int sfconvdfile(const char *i_path, int i_swap, const char *o_path, int o_swap, double i_samp_freq,
                double o_samp_freq)
{
    return convertWhole(i_path, i_swap, o_path, o_swap, 1, i_samp_freq, o_samp_freq);
}

int sfconvsfile(const char *i_path, int i_swap, const char *o_path, int o_swap, double i_samp_freq,
                double o_samp_freq)
{
    return convertWhole(i_path, i_swap, o_path, o_swap, 0, i_samp_freq, o_samp_freq);
}

// For 16-bit samples at both ends. It goes through xdvsfconvsfile(), so the output length is
// rounded down and there is no fallback filter; sfconvsfile() can therefore give one sample more
// for the same input.
int sfconvfile(const char *i_path, int i_swap, const char *o_path, int o_swap, double i_samp_freq,
               double o_samp_freq)
{
    DVector *y = xdvsfconvsfile(i_path, i_swap, i_samp_freq, o_samp_freq);
    int r = writeVector(o_path, y, o_swap, 0);
    xdvfree(y);
    return r;
}
