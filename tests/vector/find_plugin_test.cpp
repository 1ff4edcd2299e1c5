// The allocating forms, find, gather and the index sort against an
// in-process "vector 1.2" plug-in whose instances share the host buffers:
// what is offered under which slot, and that arguments stay as they were.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "shared_buffer_plugin.h"
#include "vector/alloc_forms.h"
#include "vector/find.h"
#include "vector/plugin_hook.h"
#include "vector/vector.h"

namespace {

// Log shared by the slots and the tests. A slot appends its name and sizes as it runs, and SetUp
// empties the log, so a test can compare the whole of it, order included.
std::vector<std::string> calls;

using shared_buffer_plugin::Instance;

template <class E> E *realOf(void *vinstance)
{
    return static_cast<E *>(static_cast<Instance *>(vinstance)->real);
}

// Descending on purpose: the host search lists positions in ascending order, so 2 before 0 shows
// that the slot's answer was used.
int32_t kFound[] = {2, 0};

// Changes element 0 only. 42 is no absolute value of the test data, so {-1, -2} becoming {42, -2}
// can only come from here.
int slotAbs(void *vinstance, int32_t n)
{
    calls.push_back("abs " + std::to_string(n));
    realOf<double>(vinstance)[0] = 42;
    return 1;
}

// The answer does not depend on the data: two positions, handed over as a new Instance that points
// at the static kFound array.
void *slotFind(void *, int32_t n, int *count)
{
    calls.push_back("find " + std::to_string(n));
    *count = 2;
    auto *found = new Instance;
    found->real = kFound;
    return found;
}

int slotRemap(void *r, void *idx, int32_t m, void *x, int32_t n)
{
    calls.push_back("remap " + std::to_string(m) + " " + std::to_string(n));
    // There is no range check, so the positions must lie in 0 to n - 1. With {2, 0} over {10, 0,
    // 30} this writes {30, 10}.
    for (int i = 0; i < m; i++) realOf<double>(r)[i] = realOf<double>(x)[realOf<int32_t>(idx)[i]];
    return 1;
}

int slotSortidx(void *x, void *r, int32_t n)
{
    calls.push_back("sortidx " + std::to_string(n));
    double *a = realOf<double>(x);
    int32_t *order = realOf<int32_t>(r);
    // The order array must already hold the positions 0 to n - 1, because std::sort only
    // rearranges it. The comparison reads the values, so they may be sorted only afterwards: {3,
    // 1, 2} first gives the order {1, 2, 0}, then becomes {1, 2, 3}.
    std::sort(order, order + n, [a](int32_t i, int32_t j) { return a[i] < a[j]; });
    std::sort(a, a + n);
    return 1;
}

// A null answer leaves the operation to the host. Only element type 'd' is served, and the complex
// flag is not looked at.
void *getFunc(void *, char type, int, const char *name)
{
    if (type != 'd') return nullptr;
    if (strcmp(name, "abs") == 0) return reinterpret_cast<void *>(slotAbs);
    if (strcmp(name, "find") == 0) return reinterpret_cast<void *>(slotFind);
    if (strcmp(name, "remap") == 0) return reinterpret_cast<void *>(slotRemap);
    if (strcmp(name, "sortidx") == 0) return reinterpret_cast<void *>(slotSortidx);
    return nullptr;
}
const AxVectorPluginRec record = shared_buffer_plugin::makeRecord(getFunc);

std::vector<double> values(const DVector *x) { return {x->data, x->data + x->length}; }

class FindFrame : public ::testing::Test {
protected:
    // The record has to be installed before the plug-in is loaded, and the log is cleared last so
    // that a test starts from an empty one.
    void SetUp() override
    {
        shared_buffer_plugin::install(&record);
        plugin_ = axLoadVectorPlugin("mock");
        ASSERT_NE(plugin_, nullptr);
        calls.clear();
    }
    // Tests free their vectors in their own bodies, so none bound to the plug-in is left when it
    // is freed here.
    void TearDown() override
    {
        axFreeVectorPlugin(plugin_);
        shared_buffer_plugin::install(nullptr);
    }
    DVector *bound(std::vector<double> v)
    {
        DVector *x = xdvallocplugin(plugin_, static_cast<int>(v.size()));
        // Writing through the host pointer is enough, because the instance shares that buffer.
        memcpy(x->data, v.data(), sizeof(double) * v.size());
        return x;
    }
    AxPlugin *plugin_ = nullptr;
};

TEST_F(FindFrame, AllocatingFormsOfferTheCloneAndLeaveTheArgument)
{
    DVector *x = bound({-1, -2});
    DVector *r = xdvabs(x);
    EXPECT_EQ(calls, (std::vector<std::string>{"abs 2"}));
    // The -2 shows that the result was filled with a copy of the argument before the slot ran.
    EXPECT_EQ(values(r), (std::vector<double>{42, -2}));
    EXPECT_EQ(values(x), (std::vector<double>{-1, -2}));
    EXPECT_EQ(r->plugin, x->plugin);
    xdvfree(r);
    xdvfree(x);
}

TEST_F(FindFrame, IndexSortIsServedOnTheArgument)
{
    DVector *x = bound({3, 1, 2});
    LVector *r = xdvsortidx(x);
    EXPECT_EQ(calls, (std::vector<std::string>{"sortidx 3"}));
    EXPECT_EQ(std::vector<int32_t>(r->data, r->data + 3), (std::vector<int32_t>{1, 2, 0}));
    // Unlike the allocating abs, the slot works on the argument itself, which ends up sorted.
    EXPECT_EQ(values(x), (std::vector<double>{1, 2, 3}));
    xlvfree(r);
    xdvfree(x);
}

TEST_F(FindFrame, FindAndGatherAreServed)
{
    DVector *x = bound({10, 0, 30});
    LVector *p = xdvfind(x);
    EXPECT_EQ(p->length, 2);
    EXPECT_EQ(p->instance != nullptr, true);
    DVector *v = xdvfindv(x);
    // The first entry belongs to xdvfind. xdvfindv adds the other two: a search, then a gather of
    // 2 positions out of 3 elements.
    EXPECT_EQ(calls, (std::vector<std::string>{"find 3", "find 3", "remap 2 3"}));
    EXPECT_EQ(values(v), (std::vector<double>{30, 10}));
    EXPECT_EQ(values(x), (std::vector<double>{10, 0, 30}));
    calls.clear();
    const int32_t positions[] = {0, 0, 2};
    LVector *idx = xlvfromarray(positions, 3);
    DVector *host_idx = xdvremap(x, idx);
    EXPECT_TRUE(calls.empty()) << "an index vector without an instance is gathered on the host";
    EXPECT_EQ(values(host_idx), (std::vector<double>{10, 10, 30}));
    for (DVector *d : {x, v, host_idx}) xdvfree(d);
    xlvfree(p);
    xlvfree(idx);
}

} // namespace
