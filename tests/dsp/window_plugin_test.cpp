// Windows on vectors bound to a vector plug-in: a served slot replaces the
// host computation, a missing one leaves the work to the host.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dsp/kaiser.h"
#include "dsp/window.h"
#include "tests/vector/shared_buffer_plugin.h"
#include "vector/plugin_hook.h"

namespace {

// Binds vectors to a mock plug-in and checks which side computes each window. getFunc hands out
// slots by name; a slot logs its name and arguments in calls and returns 1 without touching any
// data, so a log entry beside an unchanged vector shows that the host stood back. The slots share
// calls, so it has to be empty when a new expectation begins.
std::vector<std::string> calls;

int slotHamming(void *, int32_t n)
{
    calls.push_back("hamming " + std::to_string(n));
    return 1;
}

int slotGauss(void *, int32_t n, double a)
{
    // std::to_string prints a double with six decimals, so 2.0 is logged as 2.000000.
    calls.push_back("gausswin " + std::to_string(n) + " " + std::to_string(a));
    return 1;
}

int slotKaiser(void *, int32_t n, double beta)
{
    calls.push_back("kaiser " + std::to_string(n) + " " + std::to_string(beta));
    return 1;
}

void *getFunc(void *, char type, int, const char *name)
{
    // The slots take double arguments and the casts below hide their signatures, so no other type
    // may get one.
    if (type != 'd') return nullptr;
    if (std::strcmp(name, "hamming") == 0) return reinterpret_cast<void *>(slotHamming);
    if (std::strcmp(name, "gausswin") == 0) return reinterpret_cast<void *>(slotGauss);
    if (std::strcmp(name, "kaiser") == 0) return reinterpret_cast<void *>(slotKaiser);
    return nullptr;
}

const AxVectorPluginRec record = shared_buffer_plugin::makeRecord(getFunc);

} // namespace

TEST(WindowPlugin, ServedSlotsReplaceTheHost)
{
    shared_buffer_plugin::install(&record);
    AxPlugin *plugin = axLoadVectorPlugin("mock");
    ASSERT_NE(plugin, nullptr);
    calls.clear();
    DVector *x = xdvallocplugin(plugin, 4);
    // No window here yields -1, so a host that wrote anyway would show below.
    for (int i = 0; i < 4; i++) x->data[i] = -1;
    dvhamming(x);
    dvgausswinex(x, 2.0);
    EXPECT_EQ(calls, (std::vector<std::string>{"hamming 4", "gausswin 4 2.000000"}));
    for (int i = 0; i < 4; i++) EXPECT_EQ(x->data[i], -1.0);
    calls.clear();
    dvblackman(x); // no slot: the host writes the window
    EXPECT_TRUE(calls.empty());
    EXPECT_NEAR(x->data[0], 0.0, 1e-16);
    xdvfree(x);
    DVector *a = xdvhammingul(plugin, 3, 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(calls, std::vector<std::string>{"hamming 3"});
    xdvfree(a);
    // The Kaiser slot is offered to unlocked vectors only.
    calls.clear();
    DVector *k = xdvkaiserul(plugin, 3, 1, 5.0);
    EXPECT_EQ(calls, std::vector<std::string>{"kaiser 3 5.000000"});
    xdvfree(k);
    calls.clear();
    DVector *locked = xdvkaiserul(plugin, 3, 0, 5.0);
    EXPECT_TRUE(calls.empty());
    // The middle of three points is the peak, I0(5) / I0(5) = 1.
    EXPECT_NEAR(locked->data[1], 1.0, 1e-15);
    xdvfree(locked);
    axFreeVectorPlugin(plugin);
    shared_buffer_plugin::install(nullptr);
}
