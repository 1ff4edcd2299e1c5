// FFT plug-ins loaded through the plug-in core and used by records: single,
// batched with per-worker instances, batching plug-ins, reset, the default
// plug-in name, and the report of a worker's failure.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "base/memory.h"
#include "dsp/fft.h"
#include "dsp/spectrum.h"
#include "tests/dsp/dsp_helpers.h"
#include "tests/dsp/plugins/test_fft.h"

using namespace dsptest;

namespace {

class FFTPlugin : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("AX_PLUGIN_PATH", AX_BUILD_DIR "/test_dsp_plugins", 1);
        axSetPluginSearchPath(nullptr);
    }
    void TearDown() override
    {
        axSetDefaultFFTPlugin(nullptr);
        unsetenv("AX_PLUGIN_PATH");
        axSetPluginSearchPath(nullptr);
    }
    static TestFFTInstance *stateOf(AxFFTRec *rec)
    {
        return static_cast<TestFFTInstance *>(rec->plugin_instance);
    }

    // Fills batch items of length n at stride L from the generator.
    static void fill(std::vector<double> &re, std::vector<double> &im, int batch, int L, int n)
    {
        re.assign(batch * L, 0.0), im.assign(batch * L, 0.0);
        std::vector<double> v = signal(n, 2 * batch * n);
        for (int k = 0; k < batch; k++)
            for (int i = 0; i < n; i++)
                re[k * L + i] = v[2 * (k * n + i)], im[k * L + i] = v[2 * (k * n + i) + 1];
    }
};

TEST_F(FFTPlugin, OnlyPluginsOfTheFFTKindAndVersionLoad)
{
    AxPlugin *plugin = axLoadFFTPlugin("tfft");
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(axIsFFTPlugin(plugin), 1);
    EXPECT_NE(plugin->instance, nullptr);
    EXPECT_EQ(axUnloadFFTPlugin(plugin), 1);
    EXPECT_EQ(axLoadFFTPlugin("tfft_old"), nullptr);
    EXPECT_EQ(axLoadFFTPlugin("no_such_plugin"), nullptr);
    EXPECT_EQ(axUnloadFFTPlugin(nullptr), 0);
    EXPECT_EQ(axIsFFTPlugin(nullptr), 0);

    EXPECT_EQ(axGetNumFFTPlugin(), 3);
    std::vector<std::string> names;
    int index = 0;
    // The index is left at the file found: the next search starts after it.
    for (; char *name = xaxSearchFFTPluginFile(&index); index++) {
        names.push_back(name);
        axFree(name);
    }
    EXPECT_EQ(names.size(), 3u);
}

TEST_F(FFTPlugin, RecordHandsItsTransformsToThePlugin)
{
    AxPlugin *plugin = axLoadFFTPlugin("tfft");
    ASSERT_NE(plugin, nullptr);
    AxFFTRec *rec = axInitFFTByPlugin(plugin, -97, 33);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->use_internal, 0);
    EXPECT_EQ(rec->support_batch, 0);
    TestFFTInstance *state = stateOf(rec);
    EXPECT_EQ(state->order, 8);
    EXPECT_EQ(state->precision, 33);
    int before = state->exec_calls;
    std::vector<double> re, im;
    fill(re, im, 1, 97, 97);
    ASSERT_EQ(axExecFFT(rec, re.data(), im.data(), 0), 1);
    EXPECT_EQ(state->exec_calls, before + 2); // the two transforms of Bluestein's convolution
    EXPECT_LE(relativeError(fftReference().at({"complex", 97}),
                            [&](int k) { return std::complex<double>(re[k], im[k]); }),
              1e-12);
    // Without a reset operation the FFT instance is made again.
    ASSERT_EQ(axResetFFT(rec, 5), 1);
    EXPECT_EQ(stateOf(rec)->order, 5);
    EXPECT_EQ(stateOf(rec)->resets, 0);
    axFreeFFT(rec);
    axUnloadFFTPlugin(plugin);
}

TEST_F(FFTPlugin, BatchesRunOnWorkersWithTheirOwnInstancesOrInOneCall)
{
    for (const char *name : {"tfft", "tfft_batch"}) {
        AxPlugin *plugin = axLoadFFTPlugin(name);
        ASSERT_NE(plugin, nullptr) << name;
        const int batch = 3, n = 64;
        AxFFTRec *rec = axInitBatchedFFTByPlugin(plugin, 6, batch, 64);
        ASSERT_NE(rec, nullptr);
        bool batching = std::string(name) == "tfft_batch";
        EXPECT_EQ(rec->support_batch, batching ? 1 : 0);
        EXPECT_EQ(rec->num_thread, batching ? 0 : 2);
        if (!batching) {
            for (int k = 0; k < 2; k++) {
                EXPECT_NE(rec->thread_recs[k].fftrec, rec);
                EXPECT_NE(rec->thread_recs[k].fftrec->plugin_instance, rec->plugin_instance);
            }
        }
        std::vector<double> re, im;
        fill(re, im, batch, n, n);
        std::vector<double> want_re = re, want_im = im;
        for (int k = 0; k < batch; k++) axFFTCore(want_re.data() + k * n, want_im.data() + k * n, 6, n, 0);
        ASSERT_EQ(axExecFFT(rec, re.data(), im.data(), 0), 1);
        EXPECT_EQ(re, want_re);
        EXPECT_EQ(im, want_im);
        EXPECT_EQ(stateOf(rec)->exec_calls, 1);

        // Power: the plug-in's own operation, and for the workers' items a
        // forward transform converted by the record.
        std::vector<double> x = signal(5, batch * n), want = x;
        for (int k = 0; k < batch; k++) {
            axRealFFTCore(want.data() + k * n, 6, n, 0);
            axRealFFTToPower(want.data() + k * n, n, 1.0);
        }
        ASSERT_EQ(axExecFFTPower(rec, x.data(), 1.0), 1);
        EXPECT_EQ(stateOf(rec)->power_calls, 1);
        for (int i = 0; i < batch * n; i++) ASSERT_NEAR(x[i], want[i], 1e-12 * (1 + want[i]));

        if (batching) {
            ASSERT_EQ(axResetFFT(rec, 7), 1);
            EXPECT_EQ(stateOf(rec)->resets, 1);
            EXPECT_EQ(stateOf(rec)->order, 7);
        }
        axFreeFFT(rec);
        axUnloadFFTPlugin(plugin);
    }
}

// A worker's failing item used to go unreported: the call covered item 0 only.
TEST_F(FFTPlugin, AFailedWorkerItemFailsTheCall)
{
    AxPlugin *plugin = axLoadFFTPlugin("tfft_fail");
    ASSERT_NE(plugin, nullptr);
    AxFFTRec *rec = axInitBatchedFFTByPlugin(plugin, 4, 3, 64);
    ASSERT_NE(rec, nullptr);
    std::vector<double> re, im;
    fill(re, im, 3, 16, 16);
    ASSERT_EQ(axExecFFT(rec, re.data(), im.data(), 0), 1);
    re[2 * 16] = kTestFFTFailMarker;
    EXPECT_EQ(axExecFFT(rec, re.data(), im.data(), 0), 0);
    std::vector<double> packed(re);
    EXPECT_EQ(axExecRealFFT(rec, packed.data(), 0), 0);
    // The next call starts clean.
    re[2 * 16] = 0;
    EXPECT_EQ(axExecFFT(rec, re.data(), im.data(), 0), 1);
    axFreeFFT(rec);
    axUnloadFFTPlugin(plugin);
}

TEST_F(FFTPlugin, DefaultPluginName)
{
    char name[256];
    ASSERT_EQ(axSetDefaultFFTPlugin("tfft"), 1);
    EXPECT_STREQ(axGetDefaultFFTPlugin(name, sizeof(name)), "tfft");
    AxFFTRec *rec = axInitFFT(5, 33);
    ASSERT_NE(rec, nullptr);
    EXPECT_NE(rec->plugin, nullptr);
    EXPECT_EQ(rec->owns_plugin, 1);
    std::vector<double> re, im;
    fill(re, im, 1, 32, 32);
    ASSERT_EQ(axExecFFT(rec, re.data(), im.data(), 0), 1);
    EXPECT_EQ(stateOf(rec)->exec_calls, 1);
    axFreeFFT(rec);

    EXPECT_EQ(axSetDefaultFFTPlugin("tfft_old"), 0);
    EXPECT_STREQ(axGetDefaultFFTPlugin(name, sizeof(name)), "tfft");
    for (const char *clear : {"None", "DEFAULT", ""}) {
        ASSERT_EQ(axSetDefaultFFTPlugin("tfft"), 1);
        EXPECT_EQ(axSetDefaultFFTPlugin(clear), 1);
        EXPECT_STREQ(axGetDefaultFFTPlugin(name, sizeof(name)), "");
    }
    AxFFTRec *internal = axInitFFT(5, 33);
    EXPECT_EQ(internal->plugin, nullptr);
    EXPECT_EQ(internal->use_internal, 1);
    axFreeFFT(internal);
}

} // namespace
