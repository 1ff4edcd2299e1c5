// Configuration, record and window bank of the constant-Q transform.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/debug.h"
#include "dsp/cqt.h"

namespace {

// Checks the setup of the constant-Q transform without running a signal through it: which
// configurations axInitCQT accepts, what it writes back into the caller's config and which window
// bank it builds. Typically a test takes defaults(), changes a few fields, creates a record,
// inspects it through the getters or its fields, and frees it. The reference test instead loops
// over cases that readBanks parses from a text fixture. Refusals show up as a null record plus a
// warning text, which WarningCapture collects in g_warnings, so a capture has to be alive before
// the call under test.
std::string g_warnings;
void captureWarning(const char *text) { g_warnings += text; }

// The message callback receives only the text and no context pointer, so the text has to go
// through a global. The constructor empties it, and the destructor removes the callback even when
// a failed ASSERT leaves the test early.
struct WarningCapture {
    WarningCapture()
    {
        g_warnings.clear();
        axSetStdFiles(stdin, stdout, stderr);
        axSetMessageCallback(captureWarning);
    }
    ~WarningCapture() { axSetMessageCallback(nullptr); }
};

AxCQTConfig defaults()
{
    AxCQTConfig c;
    axInitCQTConfig(&c, 3);
    return c;
}

struct BankWindow {
    int index, posit, length;
    double M;
};

// The fields up to minwin are inputs for the config; those from fftl on are the expected results.
// A negative gamma stands for the value axCalcCQTGamma gives for B.
struct BankCase {
    std::string name;
    double fs, fmin, fmax, gamma, stride;
    int B, flags, whole, block, minwin;
    int fftl, Lfbas, total, maxM, Ls;
    double stride_used;
    std::vector<BankWindow> windows;
};

// Each line starts with a keyword. A "config" line opens a case, and the "summary" and "win" lines
// after it fill the latest case through cases.back(), so a config line must come first. Lines with
// other keywords are skipped, and an unreadable file gives an empty list, not an error.
std::vector<BankCase> readBanks()
{
    std::vector<BankCase> cases;
    std::ifstream in(AX_FIXTURE_DIR "/dsp/cqt_bank.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string kind;
        s >> kind;
        if (kind == "config") {
            BankCase c{};
            s >> c.name >> c.fs >> c.fmin >> c.fmax >> c.B >> c.gamma >> c.flags >> c.whole >> c.block >>
                c.stride >> c.minwin;
            cases.push_back(c);
        } else if (kind == "summary") {
            BankCase &c = cases.back();
            s >> c.fftl >> c.Lfbas >> c.total >> c.maxM >> c.stride_used >> c.Ls;
        } else if (kind == "win") {
            BankWindow w{};
            s >> w.index >> w.posit >> w.M >> w.length;
            cases.back().windows.push_back(w);
        }
    }
    return cases;
}

TEST(CQTConfig, DefaultsAndVersions)
{
    AxCQTConfig c;
    // The filler pattern makes any write visible: version 4 is refused, and the struct must come
    // back byte for byte unchanged.
    memset(&c, 0x5a, sizeof(c));
    AxCQTConfig before = c;
    EXPECT_EQ(axInitCQTConfig(&c, 4), 0);
    EXPECT_EQ(memcmp(&c, &before, sizeof(c)), 0);
    EXPECT_EQ(axInitCQTConfig(nullptr, 0), 0);
    ASSERT_EQ(axInitCQTConfig(&c, 3), 1);
    EXPECT_EQ(c.version, 3);
    EXPECT_EQ(c.samp_freq, 44100.0);
    EXPECT_EQ(c.min_freq, 27.5);
    EXPECT_EQ(c.bins_per_octave, 48);
    EXPECT_EQ(c.flags, 0x1081);
    EXPECT_EQ(c.block_length_ms, 180.0);
    EXPECT_EQ(c.block_transition_factor, 8.0);
    EXPECT_EQ(c.min_window_length, 32);
    EXPECT_EQ(c.fft_plugin_name[0], '\0');
}

TEST(CQTConfig, BlockModeLengths)
{
    AxCQTConfig c = defaults();
    // block_length_ms is still 180 here, which alone would give 8192 samples; the longer explicit
    // length decides.
    c.block_length = 65536;
    c.max_freq = 30000;
    AxCQTRec *r = axInitCQT(&c);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(axGetCQTBlockLength(r), 65536);
    EXPECT_EQ(axGetCQTFFTLength(r), 65536);
    EXPECT_EQ(r->fftl_factor, 1.0);
    EXPECT_EQ(axGetCQTBlockPushLength(r), 32768);
    // A highest frequency above Nyquist is lowered to 44100 / 2, and the effective value is
    // written back to the config.
    EXPECT_EQ(c.max_freq, 22050.0);
    EXPECT_EQ(axGetCQTWholeInputLength(r), 0);
    EXPECT_EQ(axGetCQTResultLength(r), r->maxM / 2);
    // (100000 + 16384) / 32768 is about 3.55, so four blocks are expected.
    EXPECT_EQ(axGetCQTNumBlocks(r, 100000), static_cast<int>(std::ceil((100000 + 16384) / 32768.0)));
    axFreeCQT(r);

    c = defaults(); // 180 ms at 44.1 kHz: 7938 samples, a block of 8192
    r = axInitCQT(&c);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(axGetCQTBlockLength(r), 8192);
    axFreeCQT(r);

    c = defaults(); // an FFT longer than the block pads every block
    c.block_length_ms = 0;
    c.block_length = 3000;
    c.fft_length = 4096;
    r = axInitCQT(&c);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(axGetCQTBlockLength(r), 3000);
    EXPECT_EQ(axGetCQTFFTLength(r), 4096);
    EXPECT_DOUBLE_EQ(r->fftl_factor, 4096.0 / 3000.0);
    axFreeCQT(r);
}

TEST(CQTConfig, WholeInputLengths)
{
    AxCQTConfig c = defaults();
    c.min_freq = 200;
    c.whole_input_length = 1000;
    AxCQTRec *r = axInitCQT(&c);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(axGetCQTFFTLength(r), 1000);
    EXPECT_EQ(r->fftl_factor, 1.0);
    // The whole-input length takes over from the default 180 ms, which init clears in the config.
    EXPECT_EQ(c.block_length_ms, 0.0);
    // Without overlapping half blocks all maxM columns count as the result, not maxM / 2 as in
    // block mode.
    EXPECT_EQ(axGetCQTResultLength(r), r->maxM);
    axFreeCQT(r);

    c = defaults();
    c.min_freq = 200;
    c.whole_input_length = 1000;
    c.flags |= AX_CQT_WHOLE_INPUT_POWER_OF_2;
    r = axInitCQT(&c);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(axGetCQTFFTLength(r), 1024);
    EXPECT_EQ(c.fft_length, 1024);
    // fftl_factor is the FFT length over the input length, here 1024 / 1000.
    EXPECT_DOUBLE_EQ(r->fftl_factor, 1.024);
    axFreeCQT(r);
}

TEST(CQTConfig, RefusedConfigurations)
{
    // Captureless lambdas convert to a plain function pointer, so each row carries its own change
    // to the default config. The message is matched as a substring of the collected warnings.
    struct Case {
        const char *name;
        void (*change)(AxCQTConfig &);
        const char *message;
    } cases[] = {
        {"transition factor below 2", [](AxCQTConfig &c) { c.block_transition_factor = 1.5; },
         "Wrong config parameters.\n"},
        {"no sampling rate", [](AxCQTConfig &c) { c.samp_freq = 0; }, "Wrong config parameters.\n"},
        {"no bins per octave", [](AxCQTConfig &c) { c.bins_per_octave = 0; }, "Wrong config parameters.\n"},
        {"no length", [](AxCQTConfig &c) { c.block_length_ms = 0; }, "must >be more than 0"},
        {"lowest frequency at Nyquist", [](AxCQTConfig &c) { c.min_freq = 22050; }, "must be below half"},
        {"lowest frequency above highest",
         [](AxCQTConfig &c) {
             // A highest frequency below the lowest is no error in itself, it means Nyquist. This
             // row is refused because 30000 is above 22050.
             c.min_freq = 30000;
             c.max_freq = 100;
         },
         "must be below half"},
        {"no channel fits below Nyquist",
         [](AxCQTConfig &c) {
             // 22000 is below 22050, so the Nyquist check lets it through; the refusal comes from
             // the channel's band not fitting in the 50 Hz that remain.
             c.min_freq = 22000;
             c.bins_per_octave = 12;
         },
         "No constant-Q channel lies between"},
        // The input rounded up to whole strides used to overflow the length.
        {"whole input padded past the largest FFT",
         [](AxCQTConfig &c) {
             c.whole_input_length = 1000;
             c.reference_stride = 1e12;
         },
         "Can't initialize FFT engine\n"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // A fresh capture per row empties the text, so a warning from an earlier row can't satisfy
        // the search below.
        WarningCapture capture;
        AxCQTConfig c = defaults();
        k.change(c);
        EXPECT_EQ(axInitCQT(&c), nullptr);
        EXPECT_NE(g_warnings.find(k.message), std::string::npos) << g_warnings;
    }
}

TEST(CQTConfig, HighestAtOrBelowLowestMeansNyquist)
{
    AxCQTConfig c = defaults();
    c.min_freq = 5000;
    // A bank has two windows per channel plus two more, so num_vector is 52 for 25 channels, and
    // 52 / 2 - 1 gives the channels back.
    c.max_freq = 1000;
    c.bins_per_octave = 12;
    AxCQTRec *r = axInitCQT(&c);
    ASSERT_NE(r, nullptr);
    // 5000 Hz up to 22050 Hz less the top half band: 25 channels.
    EXPECT_EQ(r->g->num_vector / 2 - 1, 25);
    axFreeCQT(r);
}

TEST(CQTConfig, NoteSnapAndFormulas)
{
    AxCQTConfig c = defaults();
    // 27 Hz lies nearest to the note at 27.5 Hz. Init moves the lowest channel there and also
    // stores the snapped value in the config.
    c.min_freq = 27;
    c.flags |= AX_CQT_SNAP_TO_NOTE;
    AxCQTRec *r = axInitCQT(&c);
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(r->min_freq, 27.5, 1e-9);
    EXPECT_NEAR(c.min_freq, 27.5, 1e-9);
    DVector *axis = xaxGetCQTFreqAxis(r);
    ASSERT_NE(axis, nullptr);
    // Bin 0 is DC, the last bin is Nyquist, and the channels in between start at bin 1. Bin 49 is
    // therefore 48 steps above 27.5 Hz, one octave up at 55 Hz.
    EXPECT_EQ(axis->length, axGetCQTNumBins(r));
    EXPECT_EQ(axis->data[0], 0.0);
    EXPECT_NEAR(axis->data[1], 27.5, 1e-9);
    EXPECT_NEAR(axis->data[2], 27.5 * std::pow(2.0, 1 / 48.0), 1e-9);
    EXPECT_EQ(axis->data[axis->length - 1], 22050.0);
    EXPECT_NEAR(axGetCQTBinFreq(r, 49), 55.0, 1e-9);
    xdvfree(axis);
    axFreeCQT(r);

    EXPECT_EQ(axCalcCQTMinBlockLength(48, 1, 1, 27.5, 0, 1, 44100), 65536);
    EXPECT_NEAR(axCalcCQTGamma(48), 6.609, 1e-3);
    EXPECT_EQ(axCalcCQTGamma(0), axCalcCQTGamma(48));
    EXPECT_EQ(axCalcCQTMinFFTLength(12, 0, 100, 0), -1);
    // 2^(1/12) - 1 is about 0.05946, so 44100 / 5.946 is about 7416.4 and rounds up to 7417. With
    // the second argument set, the result goes on to the next power of two, 8192.
    EXPECT_EQ(axCalcCQTMinFFTLength(12, 0, 100, 44100),
              static_cast<int>(std::ceil(44100 / ((std::pow(2.0, 1 / 12.0) - 1) * 100))));
    EXPECT_EQ(axCalcCQTMinFFTLength(12, 1, 100, 44100), 8192);
    EXPECT_EQ(axGetCQTBinFreq(nullptr, 3), -1.0);
    EXPECT_EQ(axGetCQTNumBins(nullptr), -1);
    EXPECT_EQ(axGetCQTWindowLength(nullptr, 0, 1), -1);
    EXPECT_EQ(axFreeCQT(nullptr), 0);
}

// Each name goes to both parsers. A name that belongs to the other parser gives the default, 0x40
// or 0x1, and so do null and the empty string. "F2" and "full_power_of_2" combine 0x4 and 0x8 into
// 0xC.
TEST(CQTConfig, FlagNames)
{
    struct {
        const char *name;
        int normalization, rasterization;
    } cases[] = {
        {nullptr, 0x40, 0x1},           {"", 0x40, 0x1},          {"sine", 0x80, 0x1},
        {"Impulse", 0x100, 0x1},        {"2", 0x40, 0x8},         {"PowerOf2", 0x40, 0x8},
        {"power_of_2", 0x40, 0x8},      {"piecewise", 0x40, 0x2}, {"F2", 0x40, 0xC},
        {"full_power_of_2", 0x40, 0xC}, {"full", 0x40, 0x4},      {"none", 0x40, 0x1},
    };
    for (auto &k : cases) {
        SCOPED_TRACE(k.name != nullptr ? k.name : "NULL");
        EXPECT_EQ(axGetCQTNormalizationFlag(k.name), k.normalization);
        EXPECT_EQ(axGetCQTRasterizeFlag(k.name), k.rasterization);
    }
}

// Centre bins, coefficient counts and window lengths against numpy.
TEST(CQTBank, MatchesReferenceBanks)
{
    std::vector<BankCase> cases = readBanks();
    // With an empty list the loop would check nothing and pass; the minimum count turns that into
    // a failure.
    ASSERT_GE(cases.size(), 8u);
    for (const BankCase &k : cases) {
        SCOPED_TRACE(k.name);
        AxCQTConfig c = defaults();
        c.samp_freq = k.fs;
        c.min_freq = k.fmin;
        c.max_freq = k.fmax;
        c.bins_per_octave = k.B;
        c.gamma = k.gamma < 0 ? axCalcCQTGamma(k.B) : k.gamma;
        c.flags = k.flags;
        c.whole_input_length = k.whole;
        c.block_length = k.block;
        // The duration has to be cleared when the case names a block length, since 180 ms could
        // ask for a longer block.
        c.block_length_ms = k.block > 0 ? 0 : 180;
        c.reference_stride = k.stride;
        c.min_window_length = k.minwin;
        AxCQTRec *r = axInitCQT(&c);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->fftl, k.fftl);
        EXPECT_EQ(r->g->num_vector, 2 * (k.Lfbas + 1));
        EXPECT_EQ(r->total_nbins, k.total);
        EXPECT_EQ(r->maxM, k.maxM);
        // Init stores the stride it settled on in the config, so the config is compared here, not
        // the record.
        EXPECT_NEAR(c.reference_stride, k.stride_used, 1e-9);
        EXPECT_EQ(r->Ls, k.Ls);
        for (const BankWindow &w : k.windows) {
            SCOPED_TRACE(w.index);
            // This must be an ASSERT, because the next lines index arrays with w.index.
            ASSERT_LT(w.index, r->g->num_vector);
            EXPECT_EQ(r->posit->data[w.index], w.posit);
            EXPECT_NEAR(r->M->data[w.index], w.M, 1e-9);
            EXPECT_EQ(r->g->vector[w.index]->length, w.length);
        }
        axFreeCQT(r);
    }
}

TEST(CQTBank, EditorBankShapes)
{
    AxCQTConfig c = defaults();
    c.block_length = 65536;
    // Compared with the default 0x1081, this swaps 0x1 for 0x4 and 0x8, full and power-of-two
    // rasterization. All channels then share one count, 1024, and the stride becomes 65536 / 1024
    // = 64.
    c.flags = 0x108C;
    AxCQTRec *r = axInitCQT(&c);
    ASSERT_NE(r, nullptr);
    int h = r->g->num_vector / 2;
    EXPECT_EQ(h - 1, 463);
    for (int k = 0; k < r->M->length; k++) ASSERT_EQ(r->M->data[k], 1024.0) << k;
    EXPECT_EQ(c.reference_stride, 64.0);
    // The lowest channel has the minimum layout length; DC is a flat top
    // with 4-point Hann tapers divided by sqrt of its width, times the sine
    // normalisation 2 M / fftl.
    EXPECT_EQ(r->g->vector[1]->length, 4);
    DVector *dc = r->g->vector[0];
    double norm = 2 * 1024.0 / 65536;
    ASSERT_GT(dc->length, 4);
    EXPECT_NEAR(dc->data[0], norm / std::sqrt(static_cast<double>(dc->length)), 1e-12);
    // The window is stored centre first, so its taper lies around the middle index. In a window of
    // 10 values, index 4 holds cqtwinhann(0.25) = 0.5, hence half the flat-top value.
    EXPECT_NEAR(dc->data[dc->length / 2 - 1], 0.5 * norm / std::sqrt(static_cast<double>(dc->length)), 1e-12);
    axFreeCQT(r);
}

TEST(CQTBank, TukeyWindow)
{
    DVector *g = xdvcqtwintukey(cqtwinhann, 5, 0, 0);
    ASSERT_NE(g, nullptr);
    // Sample positions run up from the centre and then wrap to the negative side.
    const double x[] = {0, 0.2, 0.4, -0.4, -0.2};
    for (int i = 0; i < 5; i++) EXPECT_DOUBLE_EQ(g->data[i], cqtwinhann(x[i]));
    xdvfree(g);
    // Four taper points inside ten values: they occupy indexes 3 to 6 as 1, 0.5, 0 and 0.5, so the
    // first of them blends into the flat part.
    g = xdvcqtwintukey(cqtwinhann, 4, 0, 10);
    ASSERT_NE(g, nullptr);
    // Centred layout: the upper flat part, the taper samples, the lower flat part.
    const double flat[] = {1, 1, 1, 1, cqtwinhann(0.25), cqtwinhann(-0.5), cqtwinhann(-0.25), 1, 1, 1};
    ASSERT_EQ(g->length, 10);
    for (int i = 0; i < 10; i++) EXPECT_DOUBLE_EQ(g->data[i], flat[i]) << i;
    xdvfree(g);
    WarningCapture capture;
    EXPECT_EQ(xdvcqtwintukey(cqtwinhann, 8, 4, 0), nullptr);
    EXPECT_NE(g_warnings.find("Output length L must be larger than or equal to N"), std::string::npos);
}

TEST(CQTBank, OddReferenceMakesOddCounts)
{
    AxCQTConfig c = defaults();
    c.whole_input_length = 1001;
    c.min_freq = 300;
    c.min_window_length = 4;
    AxCQTRec *r = axInitCQT(&c);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->fftl, 1001);
    // The counts are stored as doubles, so they are cast before the remainder is taken.
    for (int k = 0; k < r->M->length; k++) EXPECT_EQ(static_cast<int>(r->M->data[k]) % 2, 1) << k;
    axFreeCQT(r);
}

TEST(CQTBank, StrictStrideFails)
{
    AxCQTConfig c = defaults();
    c.whole_input_length = 4000;
    c.samp_freq = 8000;
    c.min_freq = 100;
    c.reference_stride = 1000; // four time positions: far too few
    // The strict copy is taken before any init, because the tolerant run lowers reference_stride
    // in c itself.
    AxCQTConfig strict = c;
    strict.flags |= AX_CQT_STRICT_STRIDE;
    WarningCapture capture;
    EXPECT_EQ(axInitCQT(&strict), nullptr);
    AxCQTRec *r = axInitCQT(&c);
    ASSERT_NE(r, nullptr);
    EXPECT_LT(c.reference_stride, 1000);
    axFreeCQT(r);
}

int g_aborted_at;
// Returning 1 lets the setup go on and 0 aborts it. The reason is checked before data is read as a
// percentage.
int abortAt(AxCQTRec *, uint32_t reason, void *data, void *, void *user_data)
{
    if (reason != AX_CQT_REASON_SETUP_PROGRESS) return 1;
    int percent = *static_cast<int *>(data);
    if (percent >= *static_cast<int *>(user_data)) {
        g_aborted_at = percent;
        return 0;
    }
    return 1;
}

TEST(CQTConfig, CallbackAbortsSetup)
{
    for (int stop : {1, 50, 98, 100}) {
        SCOPED_TRACE(stop);
        AxCQTConfig c = defaults();
        c.callback = abortAt;
        c.user_data = &stop;
        g_aborted_at = -1;
        EXPECT_EQ(axInitCQT(&c), nullptr);
        // Reports may skip the requested value, so the abort comes at the first one at or above
        // it. Even an abort at 100 must give no record.
        EXPECT_GE(g_aborted_at, stop);
    }
}

} // namespace
