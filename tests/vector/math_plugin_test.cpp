// The operation frame of the maths, reductions and sorts against an
// in-process "vector 1.2" plug-in whose instances share the host buffers:
// what is offered under which slot, and what runs on the host when the
// plug-in does not serve it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "capture.h"
#include "math_helpers.h"
#include "shared_buffer_plugin.h"
#include "vector/element.h"
#include "vector/math.h"
#include "vector/plugin_hook.h"
#include "vector/reduce.h"
#include "vector/sort.h"
#include "vector/transcendental.h"

namespace {

// Written by the slots and emptied by SetUp. An empty log after an operation proves that the host
// did the work.
std::vector<std::string> calls;

using shared_buffer_plugin::Instance;

double *realOf(void *vinstance) { return static_cast<double *>(static_cast<Instance *>(vinstance)->real); }

// Served slots: each logs its call and marks element 0 so that a test can
// tell the slot's result from the host's.
int slotAbs(void *vinstance, int32_t n)
{
    calls.push_back("abs " + std::to_string(n));
    realOf(vinstance)[0] = 42;
    return 1;
}
int slotAngle(void *vinstance, int32_t n)
{
    calls.push_back("angle " + std::to_string(n));
    realOf(vinstance)[0] = 42;
    return 1;
}
// Marks x only and logs k, the number of elements the caller wants compared.
int slotElmax(void *x, void *y, int32_t k)
{
    calls.push_back("elmax " + std::to_string(k));
    realOf(x)[0] = 42;
    return 1;
}
double slotSum(void *, int32_t n)
{
    calls.push_back("sum " + std::to_string(n));
    // Not the sum of any data used here, and with a fraction, so that the integer test can see it
    // being cut off.
    return 7.9;
}
double slotDot(void *, void *, int32_t n)
{
    calls.push_back("dot " + std::to_string(n));
    return -3.5;
}
double slotMaxfunc(void *, int32_t n, int *index)
{
    calls.push_back("maxfunc " + std::to_string(n));
    // Callers may pass no index, so the pointer is checked before the write.
    if (index != nullptr) *index = 1;
    return 1e9;
}
int slotSort(void *vinstance, int32_t n)
{
    calls.push_back("sort " + std::to_string(n));
    // This slot does its real work, because the median is read from the sorted buffer.
    double *a = realOf(vinstance);
    std::sort(a, a + n);
    return 1;
}
int slotZerocross(void *, int32_t n, int direction)
{
    calls.push_back("zerocross " + std::to_string(n) + " " + std::to_string(direction));
    return 9;
}

struct Served {
    const char *name;
    void *fn;
    // When set, getFunc declines the slot for complex vectors.
    bool real_only;
};
const Served served[] = {
    {"abs", reinterpret_cast<void *>(slotAbs), false},
    {"angle", reinterpret_cast<void *>(slotAngle), false},
    {"elmax", reinterpret_cast<void *>(slotElmax), true},
    {"sum", reinterpret_cast<void *>(slotSum), false},
    {"dot", reinterpret_cast<void *>(slotDot), true},
    {"maxfunc", reinterpret_cast<void *>(slotMaxfunc), true},
    {"sort", reinterpret_cast<void *>(slotSort), true},
    {"zerocross", reinterpret_cast<void *>(slotZerocross), true},
};

void *getFunc(void *, char type, int cplx_flag, const char *name)
{
    // Both types get the same functions. Those that go through realOf treat the buffer as doubles,
    // so tests on 'l' vectors must keep to slots that leave the data alone, such as sum.
    if (type != 'd' && type != 'l') return nullptr;
    for (const auto &s : served)
        if (strcmp(s.name, name) == 0 && !(s.real_only && cplx_flag)) return s.fn;
    return nullptr;
}
const AxVectorPluginRec record = shared_buffer_plugin::makeRecord(getFunc);

class MathFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        shared_buffer_plugin::install(&record);
        plugin_ = axLoadVectorPlugin("mock");
        ASSERT_NE(plugin_, nullptr);
        calls.clear();
    }
    void TearDown() override
    {
        // Vectors bound to the plug-in go first, while the plug-in still exists.
        for (DVector *v : vectors_) xdvfree(v);
        axFreeVectorPlugin(plugin_);
        shared_buffer_plugin::install(nullptr);
    }
    // The fixture keeps the pointer and frees it in TearDown, so a test can build vectors inside
    // an expression and must not free them itself.
    DVector *bound(std::vector<double> values)
    {
        DVector *x = xdvallocplugin(plugin_, static_cast<int>(values.size()));
        memcpy(x->data, values.data(), sizeof(double) * values.size());
        vectors_.push_back(x);
        return x;
    }
    // Made without the plug-in, so it has no instance and its operations stay on the host.
    DVector *host(std::vector<double> values)
    {
        vectors_.push_back(vec(values));
        return vectors_.back();
    }
    AxPlugin *plugin_ = nullptr;
    std::vector<DVector *> vectors_;
};

TEST_F(MathFrame, ServedOperationsSkipTheHost)
{
    DVector *x = bound({-1, -2});
    dvabs(x);
    EXPECT_EQ(re(x), (std::vector<double>{42, -2}));
    DVector *s = bound({3, 1, 2});
    EXPECT_EQ(dvsum(s), 7.9);
    EXPECT_EQ(dvzerocross(s, -1), 9);
    int index = -1;
    EXPECT_EQ(dvmax(s, &index), 1e9);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(dvdot(s, bound({1, 1, 1})), -3.5);
    EXPECT_EQ(calls, (std::vector<std::string>{"abs 2", "sum 3", "zerocross 3 -1", "maxfunc 3", "dot 3"}));
    calls.clear();
    EXPECT_EQ(dvsum(host({1, 2})), 3);
    // One operand without an instance is enough to bypass the slot: the host computes 3 + 1 + 2 =
    // 6 where the slot would answer -3.5.
    EXPECT_EQ(dvdot(s, host({1, 1, 1})), 6);
    dvsquare(x);
    // Square is not among the served names, so the host squares what the abs slot left in the
    // shared buffer: 42 and -2 become 1764 and 4.
    EXPECT_EQ(re(x), (std::vector<double>{1764, 4}));
    EXPECT_TRUE(calls.empty());
}

TEST_F(MathFrame, IntegerMembersTruncateASlotsDouble)
{
    LVector *l = xlvallocplugin(plugin_, 2);
    l->data[0] = 1, l->data[1] = 2;
    // The slot's 7.9 is cut to 7, not rounded to 8.
    EXPECT_EQ(lvsum(l), 7);
    double mean = 0;
    // The truncated sum also feeds the variance: the mean is 7 / 2 = 3.5, the squared deviations
    // from 1 and 2 are 6.25 and 2.25, and their total 8.5 is divided by n - 1 = 1.
    EXPECT_EQ(lvvar(l, &mean), 8.5);
    EXPECT_EQ(mean, 3.5);
    xlvfree(l);
}

TEST_F(MathFrame, PhaseIsOfferedOnlyForComplexVectorsAndEndsReal)
{
    DVector *real = bound({-1, 2});
    dvangle(real);
    EXPECT_TRUE(calls.empty());
    DVector *c = bound({-1, 2});
    // Gives the vector a zero imaginary part, which makes it complex and so brings the slot into
    // play.
    dviinit(c, 0, 0, 2);
    dvangle(c);
    EXPECT_EQ(calls, std::vector<std::string>{"angle 2"});
    // The slot does not touch the imaginary part, so dropping it is the work of dvangle itself.
    EXPECT_EQ(c->imag, nullptr);
    EXPECT_EQ(c->data[0], 42);
}

TEST_F(MathFrame, TwoVectorOfferNeedsBothInstances)
{
    DVector *x = bound({1, 5, 3});
    dvelmax(x, bound({4, 2}));
    // The slot is told the shorter length, 2 of 3 and 2, and the third element of x keeps its
    // value.
    EXPECT_EQ(calls, std::vector<std::string>{"elmax 2"});
    EXPECT_EQ(re(x), (std::vector<double>{42, 5, 3}));
    calls.clear();
    DVector *y = bound({1, 5, 3});
    dvelmax(y, host({4, 2}));
    EXPECT_TRUE(calls.empty());
    // The host follows the same length rule: the larger of 1 and 4, of 5 and 2, then 3 untouched.
    EXPECT_EQ(re(y), (std::vector<double>{4, 5, 3}));
}

TEST_F(MathFrame, DecibelsWithoutTheirSlotTakeTheLogarithmPath)
{
    ErrorCapture capture;
    DVector *x = bound({100, 0});
    dvdecibelp(x);
    // 100 gives 10 * log10(100) = 20. Zero has no logarithm, so it is reported and stored as -100.
    EXPECT_EQ(re(x), (std::vector<double>{20, -100}));
    EXPECT_EQ(capture.take(), "warning: clog: log of zero\n");
    DVector *back = bound({20, -20});
    dvundecibela(back);
    // The inverse is 10^(x / 20), so 20 gives 10 and -20 gives 0.1. A tolerance is needed because
    // the results are rounded.
    EXPECT_NEAR(back->data[0], 10, 1e-12);
    EXPECT_NEAR(back->data[1], 0.1, 1e-15);
}

TEST_F(MathFrame, MedianUsesTheSortSlot)
{
    DVector *x = bound({4, 1, 3, 2});
    // An even count averages the two middle elements, (2 + 3) / 2. The sort runs on the argument,
    // which stays sorted afterwards.
    EXPECT_EQ(dvmedian(x), 2.5);
    EXPECT_EQ(calls, std::vector<std::string>{"sort 4"});
    EXPECT_EQ(re(x), (std::vector<double>{1, 2, 3, 4}));
}

} // namespace
