// The plug-in hook against an in-process "vector 1.2" record that logs what
// the host asks of it.

#include "vector/plugin_hook.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vector/element.h"
#include "vector/operator.h"
#include "vector/random.h"
#include "vector/vector.h"
#include "vector/vector_core.h"

namespace {

// Shared log of what the host asks of the mock. Tests clear it just before the step they examine
// and then often compare the whole vector, so both the order and the number of push_back calls
// matter. A callback that logs one line more or less breaks those comparisons.
std::vector<std::string> calls;
// Counts every lookup, including the ones answered with null.
int get_func_calls = 0;

void logCall(const std::string &text) { calls.push_back(text); }

struct MockInstance {
    char type;
    // Borrowed host buffers: ralloc and ialloc store the pointers, rfree and ifree merely forget
    // them. Deleting the instance frees neither.
    void *real = nullptr;
    void *imag = nullptr;
};

// A loaded mock: what the plug-in core would keep in its handle.
struct MockPlugin {
    const AxVectorPluginRec *rec;
    // Compared by coreEqType, so "FFT 1.3" makes the host turn the plug-in down.
    const char *type;
    // Becomes 1 in coreInitInstance. Its address then doubles as the non-null plug-in instance
    // pointer.
    int instance_made = 0;
    // Owned here: allocated by coreAllocHostArea, freed by coreFree or coreSearch.
    void *host_area = nullptr;
    // Anything below 1007 makes coreAllocHostArea refuse, which is how the "old" plug-in fails to
    // load.
    int host_version = 1007;
};

// AxPlugin is just an opaque label for a MockPlugin here. The cast back in mockOf holds only for
// handles that coreLoad made.
AxPlugin *handle(MockPlugin *mock) { return reinterpret_cast<AxPlugin *>(mock); }
MockPlugin *mockOf(AxPlugin *plugin) { return reinterpret_cast<MockPlugin *>(plugin); }

// Operation slots.
int slotRinit(void *vinstance, int32_t length, int32_t count, double start, double increment)
{
    // std::to_string prints a double with six decimals, so a start of 0 is logged as "0.000000"
    // and the expected strings must be spelled that way.
    logCall("rinit " + std::to_string(length) + " " + std::to_string(count) + " " + std::to_string(start) +
            " " + std::to_string(increment));
    return 1;
}
int slotIinit(void *, int32_t length, int32_t count, double, double)
{
    logCall("iinit " + std::to_string(length) + " " + std::to_string(count));
    return 1;
}
// Reports success without adding anything. A test can therefore tell a handled call from host
// arithmetic, because the elements stay as they were.
int slotPlus(void *, void *, int32_t n)
{
    logCall("plus " + std::to_string(n));
    return 1;
}
int slotSrand(unsigned int seed)
{
    logCall("srand " + std::to_string(seed));
    return 1;
}

// Serves four names for type 'd' and nothing for other types. cplx_flag matters for "plus" alone,
// so the real and complex double lists share the other three slots.
void *getFunc(void *plugin_instance, char type, int cplx_flag, const char *name)
{
    // Counted before the type check, so the total shows how many names the host asked for and not
    // how many were served.
    get_func_calls++;
    if (type != 'd') return nullptr;
    if (strcmp(name, "rinit") == 0) return reinterpret_cast<void *>(slotRinit);
    if (strcmp(name, "iinit") == 0) return reinterpret_cast<void *>(slotIinit);
    if (strcmp(name, "plus") == 0 && !cplx_flag) return reinterpret_cast<void *>(slotPlus);
    if (strcmp(name, "srand") == 0) return reinterpret_cast<void *>(slotSrand);
    return nullptr;
}

// The size is in bytes: four doubles are logged as 32. The block is malloc'ed and not cleared, so
// zeros seen by a test were written by the library.
void *allocMemory(void *, int64_t size)
{
    logCall("alloc_memory " + std::to_string(size));
    return malloc(static_cast<size_t>(size));
}
void freeMemory(void *, void *buffer)
{
    logCall("free_memory");
    free(buffer);
}
void *getVInstance(void *, char type)
{
    logCall(std::string("get_vinstance ") + type);
    auto *instance = new MockInstance;
    instance->type = type;
    return instance;
}
void freeVInstance(void *, void *vinstance)
{
    logCall("free_vinstance");
    delete static_cast<MockInstance *>(vinstance);
}
// Returning the same pointer means that host and instance share one buffer and nothing is copied
// between them.
void *ralloc(void *vinstance, void *buffer, int32_t length)
{
    logCall("ralloc " + std::to_string(length));
    static_cast<MockInstance *>(vinstance)->real = buffer;
    return buffer;
}
// Drops the pointer and leaves the block alone; the separate free_memory call releases it.
void rfree(void *vinstance)
{
    logCall("rfree");
    static_cast<MockInstance *>(vinstance)->real = nullptr;
}
void *ialloc(void *vinstance, void *buffer, int32_t length)
{
    logCall("ialloc " + std::to_string(length));
    static_cast<MockInstance *>(vinstance)->imag = buffer;
    return buffer;
}
void ifree(void *vinstance)
{
    logCall("ifree");
    static_cast<MockInstance *>(vinstance)->imag = nullptr;
}
// Logs the lengths and leaves the instance's stored pointers unchanged.
void resize(void *, void *, void *, int32_t old_length, int32_t new_length)
{
    logCall("resize " + std::to_string(old_length) + " " + std::to_string(new_length));
}
void itor(void *, void *, int32_t) { logCall("itor"); }
void swapParts(void *, void *, void *, int32_t) { logCall("swap"); }
// The flag is part of the log text because the lock test tells a plain lock or unlock from a sync
// by it.
void rlock(void *, void *, int32_t, int flag) { logCall("rlock " + std::to_string(flag)); }
void runlock(void *, void *, int32_t, int flag) { logCall("runlock " + std::to_string(flag)); }
void ilock(void *, void *, int32_t, int flag) { logCall("ilock " + std::to_string(flag)); }
void iunlock(void *, void *, int32_t, int flag) { logCall("iunlock " + std::to_string(flag)); }
void *rptr(void *vinstance) { return static_cast<MockInstance *>(vinstance)->real; }
void *iptr(void *vinstance) { return static_cast<MockInstance *>(vinstance)->imag; }
// Three devices cannot be mistaken for the single device reported when no plug-in is set.
int getNumDevice(void *, int *num)
{
    *num = 3;
    return 1;
}
// Adding 10 proves that the result came from the plug-in: flag 1 gives 11, while the host alone
// answers 0.
int setFastMode(void *, int flag) { return flag + 10; }

AxVectorPluginRec fullRecord()
{
    // Value initialization leaves every slot that is not assigned below null, and the host has to
    // cope with such gaps. The tests on growing a vector and on device names rely on this.
    AxVectorPluginRec rec{};
    rec.get_num_device = getNumDevice;
    rec.set_fast_mode = setFastMode;
    rec.alloc_memory = allocMemory;
    rec.free_memory = freeMemory;
    rec.get_func = getFunc;
    rec.get_vinstance = getVInstance;
    rec.free_vinstance = freeVInstance;
    rec.ralloc = ralloc;
    rec.rfree = rfree;
    rec.ialloc = ialloc;
    rec.ifree = ifree;
    rec.resize = resize;
    rec.itor = itor;
    rec.swap = swapParts;
    rec.rlock = rlock;
    rec.runlock = runlock;
    rec.ilock = ilock;
    rec.iunlock = iunlock;
    rec.rptr = rptr;
    rec.iptr = iptr;
    return rec;
}

// The mock handles keep the address of this record, so it lives at namespace scope and outlasts
// every plug-in.
const AxVectorPluginRec full_record = fullRecord();

// Without memory slots and without runlock: host buffers, handed over at once.
AxVectorPluginRec plainRecord()
{
    AxVectorPluginRec rec = fullRecord();
    rec.alloc_memory = nullptr;
    rec.free_memory = nullptr;
    rec.runlock = nullptr;
    rec.rlock = nullptr;
    return rec;
}
const AxVectorPluginRec plain_record = plainRecord();

// Lacks the lookup function, so no function lists can be built and the load must be refused.
AxVectorPluginRec noGetFuncRecord()
{
    AxVectorPluginRec rec = fullRecord();
    rec.get_func = nullptr;
    return rec;
}
const AxVectorPluginRec no_get_func_record = noGetFuncRecord();

// The name selects the record, type and version to simulate. Each call returns a fresh handle that
// the receiver must release, and an unknown name gives null.
AxPlugin *coreLoad(const char *name)
{
    std::string n = name;
    if (n == "full") return handle(new MockPlugin{&full_record, "vector 1.2"});
    if (n == "plain") return handle(new MockPlugin{&plain_record, "vector 1.2"});
    if (n == "fft") return handle(new MockPlugin{&full_record, "FFT 1.3"});
    if (n == "noget") return handle(new MockPlugin{&no_get_func_record, "vector 1.2"});
    if (n == "old") {
        auto *mock = new MockPlugin{&full_record, "vector 1.2"};
        // One below the 1007 that coreAllocHostArea demands. Type and record are fine, so this
        // version is the sole reason for the refusal.
        mock->host_version = 1006;
        return handle(mock);
    }
    return nullptr;
}
// The log entry lets a test see that a rejected plug-in was released exactly once.
int coreFree(AxPlugin *plugin)
{
    logCall("axFreePlugin");
    // The area hangs off the mock, so it goes first; after the delete its pointer could no longer
    // be read.
    free(mockOf(plugin)->host_area);
    delete mockOf(plugin);
    return 1;
}
int coreEqType(AxPlugin *plugin, const char *type) { return strcmp(mockOf(plugin)->type, type) == 0; }
int coreInitInstance(AxPlugin *plugin)
{
    mockOf(plugin)->instance_made = 1;
    return 1;
}
const AxVectorPluginRec *coreRecord(AxPlugin *plugin) { return mockOf(plugin)->rec; }
// Null until coreInitInstance has run. Afterwards it is a token address that getFunc ignores.
void *coreInstance(AxPlugin *plugin)
{
    return mockOf(plugin)->instance_made ? &mockOf(plugin)->instance_made : nullptr;
}
// Replaces any earlier area. The new one is zeroed, and a size of 0 or less just releases the old
// one. Returns 0, leaving the area alone, for a host_version below 1007.
int coreAllocHostArea(AxPlugin *plugin, int size)
{
    MockPlugin *mock = mockOf(plugin);
    if (mock->host_version < 1007) return 0;
    free(mock->host_area);
    mock->host_area = size > 0 ? calloc(1, static_cast<size_t>(size)) : nullptr;
    return 1;
}
void *coreHostArea(AxPlugin *plugin)
{
    return mockOf(plugin)->host_version >= 1007 ? mockOf(plugin)->host_area : nullptr;
}
// Offers three candidates to the test callback and adds up its answers. "full" and "plain" match
// but "fft" does not, which gives the count of 2 expected from axGetNumVectorPlugin.
int coreSearch(AxPluginTest test, void *data)
{
    int count = 0;
    for (const char *name : {"full", "fft", "plain"}) {
        AxPlugin *p = coreLoad(name);
        count += test(p, data);
        // Released by hand and not through coreFree, so a search leaves no "axFreePlugin" entry in
        // the log.
        free(mockOf(p)->host_area);
        delete mockOf(p);
    }
    return count;
}
char *coreSearchFile(int *, AxPluginTest, void *) { return nullptr; }

// Positional initializers: their order must follow the field order of AxVectorPluginCore.
const AxVectorPluginCore mock_core = {coreLoad,   coreFree,      coreEqType,        coreInitInstance,
                                      coreRecord, coreInstance,  coreAllocHostArea, coreHostArea,
                                      coreSearch, coreSearchFile};

class PluginHook : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must precede every load, since the names "full", "plain" and so on mean something only
        // to this core.
        axSetVectorPluginCore(&mock_core);
        calls.clear();
        get_func_calls = 0;
    }
    void TearDown() override
    {
        // Comes before the core is taken out: a default plug-in left over from a test is a
        // MockPlugin, and coreFree is what deletes it.
        axFreeDefaultVectorPlugin();
        axSetVectorPluginCore(nullptr);
    }
};

TEST_F(PluginHook, LoadingBuildsEightListsByName)
{
    AxPlugin *p = axLoadVectorPlugin("full");
    ASSERT_NE(p, nullptr);
    // Four element types times real and complex make 8 lists, and 8 lists of 120 names make 960
    // lookups.
    EXPECT_EQ(get_func_calls, 960);
    for (int t = 0; t < 4; t++) {
        for (int c = 0; c < 2; c++) {
            void **list = axGetVectorPluginInternalFuncList(p, t, c);
            ASSERT_NE(list, nullptr);
            int32_t marker;
            // Entry 0 holds a number and not a function pointer, so its first four bytes are
            // copied out instead of reading the entry as a pointer.
            memcpy(&marker, &list[0], sizeof(marker));
            EXPECT_EQ(marker, 3);
            // Offsets that belong to no name. They lie between named neighbours, for example
            // scpower at 32 and linplus at 38, and must stay null in every list.
            for (int empty : {33, 34, 35, 36, 37, 56, 114}) EXPECT_EQ(list[empty], nullptr);
            // Index 3 is type 'd'. getFunc serves "plus" for real double only, whereas entry 14 is
            // filled for real and complex double alike.
            bool has_plus = t == 3 && c == 0;
            EXPECT_EQ(list[20] != nullptr, has_plus);
            EXPECT_EQ(list[14] != nullptr, t == 3);
        }
    }
    // The lists live in the plug-in's host area, so releasing the plug-in releases them too and
    // they must not be used afterwards.
    EXPECT_EQ(axGetVectorPluginInternalFuncListTable(p), mockOf(p)->host_area);
    axFreeVectorPlugin(p);
}

TEST_F(PluginHook, PluginsThatCannotServeAreReleased)
{
    // Each fails at a different check: the type string, the missing get_func, the refused host
    // area. The log must hold the release and nothing else.
    for (const char *name : {"fft", "noget", "old"}) {
        calls.clear();
        EXPECT_EQ(axLoadVectorPlugin(name), nullptr) << name;
        EXPECT_EQ(calls, std::vector<std::string>{"axFreePlugin"}) << name;
    }
    // The core returned no handle here, so there is nothing to release.
    EXPECT_EQ(axLoadVectorPlugin("missing"), nullptr);
    EXPECT_EQ(axGetNumVectorPlugin(), 2);
}

TEST_F(PluginHook, DefaultPluginAndForwarders)
{
    // The cast is needed because a braced list in a range-for must deduce a single element type,
    // and a bare nullptr would not agree with const char *.
    for (const char *none : {"None", "DEFAULT", "", static_cast<const char *>(nullptr)})
        EXPECT_EQ(axSetDefaultVectorPlugin(none), nullptr);
    int devices = 0;
    EXPECT_EQ(axGetDefaultVectorPluginNumDevice(&devices), 1);
    EXPECT_EQ(devices, 1);
    // Without a plug-in the index is not checked here: 7 still gets a name, although selecting a
    // device accepts 0 and refuses 1.
    EXPECT_STREQ(axGetDefaultVectorPluginDeviceName(7), "default");
    EXPECT_EQ(axSelectDefaultVectorPluginDevice(0), 1);
    EXPECT_EQ(axSelectDefaultVectorPluginDevice(1), 0);
    EXPECT_EQ(axSetVectorPluginFastMode(1), 0);

    AxPlugin *p = axSetDefaultVectorPlugin("full");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(axGetDefaultVectorPlugin(), p);
    EXPECT_EQ(axGetDefaultVectorPluginNumDevice(&devices), 1);
    EXPECT_EQ(devices, 3);
    // fullRecord sets no slot for device names, so the answer is null and not the host's
    // "default".
    EXPECT_EQ(axGetDefaultVectorPluginDeviceName(0), nullptr);
    EXPECT_EQ(axSetVectorPluginFastMode(1), 11);
    EXPECT_EQ(axVectorPluginQueryA(p), 0);
    // A plain allocation picks up the default plug-in. The vector keeps that handle, so it has to
    // be freed before the plug-in is.
    DVector *x = xdvalloc(2);
    EXPECT_EQ(x->plugin, p);
    xdvfree(x);
    calls.clear();
    EXPECT_EQ(axSetRandSeed(5), 1);
    EXPECT_EQ(calls, std::vector<std::string>{"srand 5"});
    EXPECT_EQ(axFreeDefaultVectorPlugin(), 1);
    EXPECT_EQ(axGetDefaultVectorPlugin(), nullptr);
    // The second release finds no default and returns 0, which also makes the call in TearDown
    // harmless.
    EXPECT_EQ(axFreeDefaultVectorPlugin(), 0);
}

TEST_F(PluginHook, LockProtocolCallOrderAndFlags)
{
    AxPlugin *p = axLoadVectorPlugin("full");
    calls.clear();
    // A last argument of 1 asks for an unlocked vector, so creation goes on to ralloc and runlock.
    // With 2, further down, it stops after get_vinstance and the vector stays locked.
    DVector *x = xdvallocul(p, 4, 1);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"alloc_memory 32", "get_vinstance d", "ralloc 4", "runlock 2"}));
    EXPECT_EQ(x->locked, 0);
    EXPECT_EQ(dvusesvinstance(x), 1);
    calls.clear();
    EXPECT_EQ(dvlock(x), 1);
    // Already locked, so it returns 0 and logs nothing; that is why five lock and sync calls leave
    // four entries.
    EXPECT_EQ(dvlock(x), 0);
    EXPECT_EQ(dvusesvinstance(x), 0);
    // Sync pushes in the direction of the current state: runlock with flag 1 while locked, rlock
    // with flag 1 while unlocked. The state itself does not change.
    EXPECT_EQ(dvsync(x), 1);
    EXPECT_EQ(dvunlock(x), 1);
    EXPECT_EQ(dvsync(x), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"rlock 0", "runlock 1", "runlock 0", "rlock 1"}));
    EXPECT_EQ(dvgetrptr(x), x->data);

    calls.clear();
    dvialloc(x);
    EXPECT_EQ(calls, (std::vector<std::string>{"alloc_memory 32", "ialloc 4"}));
    calls.clear();
    // The instance lets go of each buffer before that buffer is freed, and the instance itself
    // goes last. Any other order would leave it holding a freed pointer.
    xdvfree(x);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"rfree", "free_memory", "ifree", "free_memory", "free_vinstance"}));

    calls.clear();
    DVector *locked = xdvallocul(p, 2, 2);
    EXPECT_EQ(locked->locked, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"alloc_memory 16", "get_vinstance d"}));
    xdvfree(locked);
    calls.clear();
    // Length 0 still gets an instance, but no memory is requested and no buffer is handed over.
    DVector *empty = xdvallocplugin(p, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"get_vinstance d"}));
    xdvfree(empty);
    axFreeVectorPlugin(p);
}

TEST_F(PluginHook, GrowingWithoutReallocMemoryCopiesIntoANewBuffer)
{
    AxPlugin *p = axLoadVectorPlugin("full");
    const double values[] = {1, 2, 3};
    DVector *x = xdvfromarrayplugin(p, values, 3);
    calls.clear();
    ASSERT_EQ(xdvrealloc(x, 5), x);
    // 5 doubles of 8 bytes make 40. The old block is freed after the new one exists, because its
    // elements must be copied first.
    EXPECT_EQ(calls, (std::vector<std::string>{"alloc_memory 40", "free_memory"}));
    EXPECT_EQ(std::vector<double>(x->data, x->data + 5), (std::vector<double>{1, 2, 3, 0, 0}));
    xdvfree(x);
    axFreeVectorPlugin(p);
}

TEST_F(PluginHook, RangeFillIsOfferedToTheInstance)
{
    AxPlugin *p = axLoadVectorPlugin("full");
    calls.clear();
    // From 0 to 4 in steps of 1 includes both ends, hence length 5.
    DVector *x = xdvinitul(p, 0, 1, 4, 1);
    ASSERT_EQ(x->length, 5);
    // Only the last entry is checked, since allocation and handover are logged ahead of it.
    EXPECT_EQ(calls.back(), "rinit 5 5 0.000000 1.000000");
    calls.clear();
    // The length stays 5 while 3 elements are to be filled, which shows that the two numbers are
    // passed on separately.
    EXPECT_EQ(dvriinit(x, 1, 1, 3), 1);
    EXPECT_EQ(calls.back(), "iinit 5 3");
    xdvfree(x);
    // getFunc serves no float slot, so the host must do the fill itself: 0, 1, 2, 3, 4.
    FVector *f = xfvinitul(p, 0, 1, 4, 1);
    EXPECT_EQ(f->data[4], 4.0f);
    xfvfree(f);
    axFreeVectorPlugin(p);
}

TEST_F(PluginHook, TwoVectorOperatorIsOfferedWhenBothHaveInstances)
{
    AxPlugin *p = axLoadVectorPlugin("full");
    DVector *x = xdvinitul(p, 1, 0, 3, 0), *y = xdvinitul(p, 2, 0, 2, 0);
    // Only x is handed over. y is still locked, so the operator first has to pass it on, which
    // explains the ralloc and runlock before "plus". The count is the shorter length, min(3, 2) =
    // 2.
    dvunlock(x);
    calls.clear();
    EXPECT_EQ(dvoper(x, "+", y), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"ralloc 2", "runlock 1", "plus 2"}));
    dvlock(x);
    // slotPlus added nothing, so a 1 here proves that the host did not add as well.
    EXPECT_EQ(x->data[0], 1);
    // This vector has no instance, so the slot is not used and the host computes 1 + 5 = 6.
    DVector *host = xdvinit(5, 0, 3);
    dvoper(x, "+", host);
    EXPECT_EQ(x->data[0], 6);
    for (DVector *v : {x, y, host}) xdvfree(v);
    axFreeVectorPlugin(p);
}

TEST_F(PluginHook, RebindingKeepsTheElements)
{
    AxPlugin *full = axLoadVectorPlugin("full");
    AxPlugin *plain = axLoadVectorPlugin("plain");
    // The real part is 1, 2, 3 and the imaginary part 7, 7, 7. Both must survive each change of
    // plug-in.
    DVector *x = xdvinitul(full, 1, 1, 3, 0);
    dviinit(x, 7, 0, 3);
    EXPECT_EQ(dvsetplugin(x, plain), 1);
    EXPECT_EQ(x->plugin, plain);
    EXPECT_EQ(x->data[2], 3);
    EXPECT_EQ(x->imag[1], 7);
    EXPECT_EQ(dvsetplugin(x, nullptr), 1);
    EXPECT_EQ(x->instance, nullptr);
    EXPECT_EQ(x->data[0], 1);
    // Library buffers move into the plug-in's memory, which later frees them.
    calls.clear();
    EXPECT_EQ(dvsetplugin(x, full), 1);
    // One block of 3 * 8 = 24 bytes for the real part and one for the imaginary part.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "alloc_memory 24"), 2);
    EXPECT_EQ(x->data[1], 2);
    EXPECT_EQ(x->imag[2], 7);
    EXPECT_EQ(dvsetplugin(nullptr, full), 0);
    calls.clear();
    xdvfree(x);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "free_memory"), 2);

    calls.clear();
    // With no runlock slot there is no later moment to hand the buffer over, so ralloc comes at
    // creation and the vector uses its instance at once. No alloc_memory entry appears because the
    // record has no memory slots.
    DVector *eager = xdvallocplugin(plain, 3);
    EXPECT_EQ(calls, (std::vector<std::string>{"get_vinstance d", "ralloc 3"}));
    EXPECT_EQ(dvusesvinstance(eager), 1);
    xdvrealloc(eager, 5);
    EXPECT_EQ(calls.back(), "resize 3 5");
    xdvfree(eager);
    // Every vector is gone by now; a vector keeps its plug-in handle and must not outlive it.
    axFreeVectorPlugin(full);
    axFreeVectorPlugin(plain);
}

// Uses plain TEST and not the fixture, so the mock core is not installed and even "full" cannot be
// loaded.
TEST(PluginHookWithoutPlugin, HostPathEdgeCases)
{
    DVector *x = xdvalloc(3);
    EXPECT_EQ(dvusesvinstance(x), 0);
    EXPECT_EQ(dvsync(x), 0);
    EXPECT_EQ(dvgetrptr(x), x->data);
    EXPECT_EQ(dvgetiptr(x), nullptr);
    EXPECT_EQ(dvlock(x), 0);
    // Returns 1 although nothing changes: without an instance the vector stays locked.
    EXPECT_EQ(dvunlock(x), 1);
    EXPECT_EQ(x->locked, 1);
    EXPECT_EQ(axGetVectorPluginInternalFuncList(nullptr, 3, 1), nullptr);
    EXPECT_EQ(axsizeof('x'), 0);
    EXPECT_EQ(axsizeof('s'), 2);
    EXPECT_EQ(axsizeof('l'), 4);
    EXPECT_EQ(axsizeof('d'), 8);
    EXPECT_EQ(axLoadVectorPlugin("full"), nullptr);
    xdvfree(x);
}

TEST(PluginSideLookups, LastRowWinsAndMasksAreChecked)
{
    int first, second;
    // The search settles on the last row of that name and then checks its masks, without falling
    // back to an earlier row. Complex double therefore finds nothing, although the first row would
    // allow it. The null name ends the table.
    const AxVectorPluginFuncRec table[] = {
        {"plus", AX_VECTOR_FUNC_DOUBLE | AX_VECTOR_FUNC_COMPLEX, &first},
        {"plus", AX_VECTOR_FUNC_DOUBLE | AX_VECTOR_FUNC_FLOAT, &second},
        {nullptr, 0, nullptr},
    };
    EXPECT_EQ(axFindVectorPluginFunc(table, 'd', 0, "plus"), &second);
    EXPECT_EQ(axFindVectorPluginFunc(table, 'd', 1, "plus"), nullptr);
    EXPECT_EQ(axFindVectorPluginFunc(table, 'x', 0, "plus"), nullptr);
    EXPECT_EQ(axFindVectorPluginFunc(table, 's', 0, "plus"), nullptr);
    EXPECT_EQ(axFindVectorPluginFunc(table, 'd', 0, nullptr), nullptr);
    EXPECT_EQ(axFindVectorPluginFuncIndex(table, "plus"), 1);
    EXPECT_EQ(axFindVectorPluginFuncRec(table, "minus"), nullptr);
}

TEST(SlotNames, OneHundredTwentyRowsAtTheirOffsets)
{
    // Offsets run from 1 to 127. Seven of them have no name, which leaves 120.
    EXPECT_EQ(axvec::kNumSlotNames, 120);
    EXPECT_EQ(axvec::slotOf("rset"), 1);
    EXPECT_EQ(axvec::slotOf("scpower"), 32);
    EXPECT_EQ(axvec::slotOf("linplus"), 38);
    EXPECT_EQ(axvec::slotOf("prod"), 57);
    EXPECT_EQ(axvec::slotOf("cos"), 115);
    EXPECT_EQ(axvec::slotOf("log10"), 127);
}

} // namespace
