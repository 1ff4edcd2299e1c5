/*
 * Drives the plugin core with records linked into the test: they are added to the core's list,
 * loaded by name into handles, given instances and released again. The records' functions write to
 * file-level variables, so tests can see which calls the core made, in what order and with what
 * data. The core keeps the address of an added record, so a record local to a test must be
 * released from the list before it goes out of scope. Several tests use further threads to check
 * locking, admission of instances and counting.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "base/exit.h"
#include "base/options.h"
#include "base/plugin/plugin.h"
#include "tests/base/plugin_harness.h"

namespace {

// Linked-in records whose functions log what the core calls.
std::vector<std::string> call_log;
// What initA returns; a test sets it to 0 to play a plugin that refuses to start. SetUp puts it
// back to 1.
int init_result = 1;
std::string init_language;

// Logs the call even when it is about to report failure, so attempts can be counted. The language
// is copied, as the pointer is only used during the call.
int initA(const char *language)
{
    call_log.push_back("init A");
    init_language = language;
    return init_result;
}
void freeA(void) { call_log.push_back("free A"); }
void freeB(void) { call_log.push_back("free B"); }
// Pairs with deleteInstance, which deletes an int. A record that swaps in another maker must
// return a new int too, or replace the deleter as well.
void *newInstance(const char *) { return new int(7); }
int deleteInstance(void *instance)
{
    delete static_cast<int *>(instance);
    return 1;
}

// Value initialisation leaves the hooks that are not set here null. The id is stored as a pointer,
// so it must outlive the record; the callers pass literals.
AxPluginRec makeRec(const char *id, uint32_t flags)
{
    AxPluginRec rec{};
    rec.type = "input 1.3";
    rec.id = id;
    // Read back as major 2 and minor 5: 2005 is 2 x 1000 + 5.
    rec.version = 2005;
    rec.priority = 3;
    rec.flags = flags;
    rec.description = "Linked-in test record";
    rec.information = "test 2.5\n";
    rec.init_instance = newInstance;
    rec.free_instance = deleteInstance;
    return rec;
}

// Offers two records that differ in what they allow: rec_a has init and free hooks but no flags,
// so it takes one instance at a time, while rec_b is marked thread safe. Both are rebuilt for each
// test because the core writes host_data into them.
class CoreTest : public PluginTest {
protected:
    void SetUp() override
    {
        // The base class goes first, so the log is emptied after whatever its set-up does.
        PluginTest::SetUp();
        call_log.clear();
        init_result = 1;
        rec_a = makeRec("alpha", 0);
        rec_a.init = initA;
        rec_a.free = freeA;
        rec_b = makeRec("beta", AX_PLUGIN_FLAG_THREAD_SAFE);
        rec_b.free = freeB;
    }
    AxPluginRec rec_a;
    AxPluginRec rec_b;
};

TEST(PluginTypeTest, TypesCompareByNameVersionAndRevision)
{
    // An asked type without a version accepts any version of that name; with one, version and
    // revision must both match. A version without a revision ("input 1") matches nothing, not even
    // itself. Names are compared with case, and empty texts never match.
    struct {
        const char *own;
        const char *asked;
        int expected;
    } cases[] = {
        {"input 1.3", "input 1.3", 1}, {"input 1.3", "input", 1},
        {"input 1.3", "input 1.2", 0}, {"input 1.3", "input 2.3", 0},
        {"input 1.3", "input 1", 0},   {"input 1.3", "output 1.3", 0},
        {"input 1.3", "output", 0},    {"input 1.3", "", 0},
        {"susie", "susie", 1},         {"susie", "susie 1.0", 0},
        {"susie", "Susie", 0},         {"input 1", "input 1", 0},
        {"input 1", "input", 0},       {"", "", 0},
    };
    for (const auto &entry : cases) {
        EXPECT_EQ(axEqPluginTypeString(entry.own, entry.asked), entry.expected)
            << "'" << entry.own << "' against '" << entry.asked << "'";
    }
    EXPECT_EQ(axEqPluginTypeString(nullptr, "input"), 0);
}

TEST(PluginNameTest, FileNamesDenoteOnePluginByBaseNameWithoutSuffix)
{
    // Directory and suffix are ignored, case is not. A trailing slash leaves no base name, so that
    // path matches nothing.
    struct {
        const char *first;
        const char *second;
        int expected;
    } cases[] = {
        {"/p/q/wavio.so", "wavio", 1}, {"wavio.so", "wavio", 1}, {"/a/wavio.so", "/b/wavio", 1},
        {"wavio", "WAVIO", 0},         {"wavio", "wavio2", 0},   {"/p/wavio.so/", "wavio", 0},
    };
    for (const auto &entry : cases) {
        EXPECT_EQ(axEqPluginFileName(entry.first, entry.second), entry.expected)
            << entry.first << " / " << entry.second;
    }
}

TEST_F(CoreTest, LinkedInRecordsAreListedOnceAndLoadedByName)
{
    EXPECT_EQ(axAddBuiltinPluginRec(&rec_a, "alpha"), 1);
    // A record can be listed once only, even under another name.
    EXPECT_EQ(axAddBuiltinPluginRec(&rec_a, "other"), 0);
    // The name is taken as well: "/somewhere/alpha.so" reduces to "alpha", which rec_a already
    // holds.
    EXPECT_EQ(axAddBuiltinPluginRec(&rec_b, "/somewhere/alpha.so"), 0);
    EXPECT_NE(takeMessages().find("plugin already added: /somewhere/alpha.so"), std::string::npos);
    EXPECT_EQ(axAddBuiltinPluginRec(&rec_b, "beta"), 1);
    // Listing alone does not start the plugin; host_data is filled when it is first loaded.
    EXPECT_EQ(rec_a.host_data, nullptr);

    AxPlugin *first = axLoadPlugin("alpha");
    AxPlugin *second = axLoadPlugin("alpha.so");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->rec, &rec_a);
    EXPECT_EQ(first->handle, nullptr);
    // Two handles share one host record, so the count is 2 but init has run once.
    EXPECT_EQ(axGetPluginRefCount(&rec_a), 2);
    EXPECT_EQ(call_log, std::vector<std::string>{"init A"});
    EXPECT_STREQ(axGetPluginName(second), "alpha");
    axFreePlugin(first);
    axFreePlugin(second);
    // The count stays at 1 with both handles gone, because the list keeps the started plugin for
    // later loads. That is why host_data is still set.
    EXPECT_EQ(axGetPluginRefCount(&rec_a), 1);
    EXPECT_NE(rec_a.host_data, nullptr);

    // Indexes follow the order of adding; one past the end or below zero gives null.
    EXPECT_STREQ(axGetPluginRecListName(0, 1), "alpha");
    EXPECT_STREQ(axGetPluginRecListName(1, 0), "beta");
    EXPECT_EQ(axGetPluginRecListName(2, 0), nullptr);
    EXPECT_EQ(axGetPluginRecListName(-1, 0), nullptr);
}

TEST_F(CoreTest, RemovingRecordsCallsTheirFreeLastListedFirst)
{
    axAddBuiltinPluginRec(&rec_a, "alpha");
    axAddBuiltinPluginRec(&rec_b, "beta");
    // Loading and freeing at once leaves no handle open but does leave the record started, so its
    // free hook has something to end.
    axFreePlugin(axLoadPlugin("alpha"));
    axFreePlugin(axLoadPlugin("beta"));
    // With 1 as the last argument, linked-in records stay started; the call with 0 below ends them
    // and empties the list.
    EXPECT_EQ(axFreeAllPluginRecList(axGetPluginHostData(), 1), 1);
    EXPECT_NE(rec_a.host_data, nullptr);

    EXPECT_EQ(axFreeAllPluginRecList(axGetPluginHostData(), 0), 1);
    // Release runs against the order of adding, so beta's free comes before alpha's.
    EXPECT_EQ(call_log, (std::vector<std::string>{"init A", "free B", "free A"}));
    EXPECT_EQ(rec_a.host_data, nullptr);
    EXPECT_EQ(rec_b.host_data, nullptr);
    EXPECT_EQ(axGetPluginRecListName(0, 0), nullptr);

    EXPECT_EQ(axRemovePluginRecList(&rec_a), 0);
    axAddBuiltinPluginRec(&rec_a, "alpha");
    axFreePlugin(axLoadPlugin("alpha"));
    // This record was listed but not loaded since the list was emptied; removing it succeeds all
    // the same.
    EXPECT_EQ(axRemovePluginRecList(&rec_b), 1);
    EXPECT_EQ(axRemovePluginRecList(&rec_a), 1);
    EXPECT_EQ(rec_a.host_data, nullptr);
    EXPECT_EQ(call_log.back(), "free A");
}

TEST_F(CoreTest, TheExitRoutineReleasesThePlugins)
{
    axAddBuiltinPluginRec(&rec_a, "alpha");
    axFreePlugin(axLoadPlugin("alpha"));
    // The first use registers the core's clean-up with the exit callbacks. Calling those directly
    // shows the effect without ending the process.
    EXPECT_EQ(axGetPluginHostData()->exit_callback_added, 1);
    axCallExitCallbacks();
    EXPECT_EQ(call_log.back(), "free A");
    EXPECT_EQ(rec_a.host_data, nullptr);
    EXPECT_EQ(axGetPluginRecListName(0, 0), nullptr);
}

TEST_F(CoreTest, AFailedInitLeavesTheRecordWithoutHostRecord)
{
    axAddBuiltinPluginRec(&rec_a, "alpha");
    init_result = 0;
    EXPECT_EQ(axLoadPlugin("alpha"), nullptr);
    EXPECT_NE(takeMessages().find("allocPlugin: init failed\n"), std::string::npos);
    // A failed start must leave no trace in the record; otherwise the next load would take it for
    // a running plugin and skip init.
    EXPECT_EQ(rec_a.host_data, nullptr);
    EXPECT_EQ(call_log, std::vector<std::string>{"init A"});
    init_result = 1;
    AxPlugin *plugin = axLoadPlugin("alpha");
    ASSERT_NE(plugin, nullptr);
    // The second load calls init again, so the log holds two entries: one failed and one
    // successful.
    EXPECT_EQ(call_log.size(), 2u);
    axFreePlugin(plugin);
}

TEST_F(CoreTest, RegistrationChecksTheTwoVersions)
{
    // The first number is the system version and the second the supported version. 1003 with 1007
    // is accepted, a system version of 1002 is too old, and a supported version of 1008 is too
    // new.
    struct {
        int32_t system_version;
        int32_t supported_version;
        int listed;
        const char *message;
    } cases[] = {
        {1003, 1007, 1, ""},
        {1002, 1003, 0, "old plugin file\n"},
        {1007, 1008, 0, "unsupported plugin file\n"},
    };
    for (const auto &entry : cases) {
        // Empties the list first, so that a refusal cannot come from "beta" being listed already.
        axCleanupPlugins();
        takeMessages();
        EXPECT_EQ(_axRegisterPluginRec(&rec_b, "beta", entry.system_version, entry.supported_version),
                  entry.listed);
        // For the accepted case the expected message is empty, and an empty text is found in any
        // string, so only the refusals are really checked here.
        EXPECT_NE(takeMessages().find(entry.message), std::string::npos);
    }
}

// The getter is a plain function without a context argument, so the test passes its answers
// through these variables.
int32_t unique_system_version;
int32_t unique_supported_version;
AxPluginRec unique_rec;
AxPluginRec *uniqueGetter(int32_t *system_version, int32_t *supported_version)
{
    // Zero leaves the caller's variable alone, as a getter would that does not report this
    // version. The test shows that the supported version may be left out, but the system version
    // may not.
    if (unique_system_version != 0) *system_version = unique_system_version;
    if (unique_supported_version != 0) *supported_version = unique_supported_version;
    return &unique_rec;
}

TEST_F(CoreTest, TheUniqueGetterIsRefusedForOutOfRangeVersions)
{
    struct {
        int32_t system_version;
        int32_t supported_version;
        bool accepted;
    } cases[] = {{1003, 1007, true}, {1007, 0, true}, {0, 1003, false}, {1007, 1008, false}};
    for (const auto &entry : cases) {
        unique_system_version = entry.system_version;
        unique_supported_version = entry.supported_version;
        AxPluginRec *rec = axCallUniqueGetPluginRecFunc(uniqueGetter);
        EXPECT_EQ(rec != nullptr, entry.accepted) << entry.system_version;
    }
    EXPECT_NE(takeMessages().find("not supported version: 1007, 1008\n"), std::string::npos);
}

TEST_F(CoreTest, AccessorsReadTheRecordAndTolerateNull)
{
    // Listed by path and loaded by bare name; both reduce to "beta".
    axAddBuiltinPluginRec(&rec_b, "/lib/beta.so");
    AxPlugin *plugin = axLoadPlugin("beta");
    ASSERT_NE(plugin, nullptr);
    int major = 0, minor = 0;
    EXPECT_EQ(axGetPluginVersion(plugin, &major, &minor), 1);
    EXPECT_EQ(major, 2);
    EXPECT_EQ(minor, 5);
    EXPECT_EQ(axGetPluginVersionId(plugin), 2005);
    EXPECT_EQ(axGetPluginPriority(plugin), 3);
    EXPECT_STREQ(axGetPluginId(plugin), "beta");
    EXPECT_STREQ(axGetPluginDescription(plugin), "Linked-in test record");
    EXPECT_STREQ(axGetPluginInformation(plugin), "test 2.5\n");
    // One shared bit is enough: THREAD_SAFE is set and 0x40 is not, yet asking for both gives 1.
    EXPECT_EQ(axTestPluginFlags(plugin, AX_PLUGIN_FLAG_THREAD_SAFE | 0x40), 1);
    EXPECT_EQ(axTestPluginFlags(plugin, 0x40), 0);
    EXPECT_EQ(axEqPluginType(plugin, "input"), 1);
    // Plugin names are compared without case, unlike the file names tested above.
    EXPECT_EQ(axEqPluginName(plugin, "BETA"), 1);
    EXPECT_EQ(axEqPluginName(plugin, "gamma"), 0);
    EXPECT_EQ(axGetPluginNumInstance(plugin), 0);
    axFreePlugin(plugin);

    EXPECT_EQ(axGetPluginPriority(nullptr), 5);
    EXPECT_EQ(axGetPluginVersionId(nullptr), -1);
    EXPECT_EQ(axGetPluginFlags(nullptr), 0u);
    // rec_a is neither listed nor loaded in this test, so there is no host record to count in and
    // the result is -1.
    EXPECT_EQ(axGetPluginRefCount(&rec_a), -1);
    EXPECT_EQ(axGetPluginNumInstance(&rec_a), -1);
    EXPECT_EQ(axGetPluginName(nullptr), nullptr);
    EXPECT_EQ(axFreePlugin(nullptr), 0);
    EXPECT_EQ(axLoadPlugin(nullptr), nullptr);
}

TEST_F(CoreTest, HostDataLookupsNameTheirFailures)
{
    axAddBuiltinPluginRec(&rec_b, "beta");
    EXPECT_EQ(axLoadPluginFromHostData(nullptr, "beta"), nullptr);
    EXPECT_NE(takeMessages().find("host_data is null\n"), std::string::npos);
    EXPECT_EQ(axLoadPluginFromHostData(axGetPluginHostData(), "gamma"), nullptr);
    EXPECT_NE(takeMessages().find("searchPluginRecList failed\n"), std::string::npos);
    AxPlugin *plugin = axLoadPluginFromHostData(axGetPluginHostData(), "beta.so");
    ASSERT_NE(plugin, nullptr);
    // The second form starts from a loaded plugin's host record, and so lets one plugin reach
    // another in the same list.
    AxPlugin *through_host = axLoadPluginFromHostData2(plugin->host, "beta");
    ASSERT_NE(through_host, nullptr);
    EXPECT_EQ(through_host->rec, &rec_b);
    axFreePlugin(through_host);
    axFreePlugin(plugin);
}

// Admission of a second instance on the same thread and on another.
struct Admission {
    uint32_t flags;
    // Whether a second instance may be made on the thread that already holds one.
    bool same_thread;
    bool other_thread;
    // The message expected when the same thread is refused; null where it is admitted.
    const char *refusal;
};

// Loads its own handle on a new thread, asks whether an instance would be allowed, then tries to
// make one. Prediction and result are returned separately so the caller can check that they agree.
// The handle is freed on that thread, and the join comes before either value is read.
bool instanceOnOtherThread(const char *name, bool *predicted)
{
    bool made = false;
    std::thread other([&] {
        AxPlugin *plugin = axLoadPlugin(name);
        *predicted = axIsPluginInstantiatable(plugin) == 1;
        made = axInitPluginInstance(plugin) == 1;
        axFreePlugin(plugin);
    });
    other.join();
    return made;
}

TEST_F(CoreTest, InstancesAreAdmittedByTheThreadRules)
{
    // Without flags one instance is the limit for the whole process; thread safe sets no limit
    // here; thread instance allows one for each thread.
    const Admission cases[] = {
        {0, false, false, "axInitPluginInstance: not instantiatable\n"},
        {AX_PLUGIN_FLAG_THREAD_SAFE, true, true, nullptr},
        {AX_PLUGIN_FLAG_THREAD_INSTANCE, false, true,
         "axInitPluginInstance: an instance for this thread already exists in "
         "thread-by-thread basis mode\n"},
    };
    for (const Admission &entry : cases) {
        axCleanupPlugins();
        AxPluginRec rec = makeRec("gamma", entry.flags);
        axAddBuiltinPluginRec(&rec, "gamma");
        AxPlugin *first = axLoadPluginInstance("gamma");
        ASSERT_NE(first, nullptr);
        AxPlugin *second = axLoadPlugin("gamma");
        // Drops messages from the loading, so the search below sees only what the refused attempt
        // printed.
        takeMessages();
        EXPECT_EQ(axIsPluginInstantiatable(second) == 1, entry.same_thread) << entry.flags;
        EXPECT_EQ(axInitPluginInstance(second) == 1, entry.same_thread) << entry.flags;
        if (entry.refusal != nullptr) {
            EXPECT_NE(takeMessages().find(entry.refusal), std::string::npos) << entry.flags;
        }
        bool predicted = false;
        EXPECT_EQ(instanceOnOtherThread("gamma", &predicted), entry.other_thread) << entry.flags;
        EXPECT_EQ(predicted, entry.other_thread) << entry.flags;

        // Frees the instance but keeps the handle. The place is then open again, so the second
        // handle gets its instance under each of the three rules.
        axFreePluginInstance(first);
        EXPECT_EQ(axInitPluginInstance(second), 1) << entry.flags;
        EXPECT_EQ(axGetPluginNumInstance(second), 1);
        axFreePlugin(second);
        axFreePlugin(first);
        // Freeing a handle also ends the instance it holds, which brings the count back to zero.
        EXPECT_EQ(axGetPluginNumInstance(&rec), 0);
        // The record is local to the loop body, so the core must let go of it before the next
        // round.
        axCleanupPlugins();
    }
}

// An instance whose making waits for another thread's use of the core.
std::thread helper_thread;
// Set before the maker returns and read by the test after the join.
bool helper_finished_in_time = false;

// Starts a thread that loads and frees another plugin, then waits for it. If the core kept its
// lock while calling a maker, that thread could not proceed; the limit of ten seconds turns such a
// standstill into a failed check.
void *instanceWaitingForAnotherThread(const char *)
{
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    helper_thread = std::thread([&done] {
        axFreePlugin(axLoadPlugin("beta"));
        done.set_value();
    });
    helper_finished_in_time = finished.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    return new int(0);
}

TEST_F(CoreTest, MakingAnInstanceDoesNotHoldTheCoreFromOtherThreads)
{
    AxPluginRec rec = makeRec("waiting", AX_PLUGIN_FLAG_THREAD_SAFE);
    rec.init_instance = instanceWaitingForAnotherThread;
    axAddBuiltinPluginRec(&rec, "waiting");
    axAddBuiltinPluginRec(&rec_b, "beta");
    AxPlugin *plugin = axLoadPluginInstance("waiting");
    // The thread object is global and must be joined before the core is cleaned up; otherwise the
    // helper could still be using it.
    helper_thread.join();
    EXPECT_TRUE(helper_finished_in_time);
    axFreePlugin(plugin);
    axCleanupPlugins();
}

TEST_F(CoreTest, AFailedInstanceLeavesTheHandleWithoutOne)
{
    // A lambda without captures converts to the plain function pointer that the record holds.
    rec_b.init_instance = [](const char *) -> void * { return nullptr; };
    axAddBuiltinPluginRec(&rec_b, "beta");
    AxPlugin *plugin = axLoadPlugin("beta");
    EXPECT_EQ(axInitPluginInstance(plugin), 0);
    EXPECT_NE(takeMessages().find("init_instance failed\n"), std::string::npos);
    EXPECT_EQ(axGetPluginInstance(plugin), nullptr);
    EXPECT_EQ(axGetPluginNumInstance(plugin), 0);
    EXPECT_EQ(axLoadPluginInstance("beta"), nullptr);
    // Loading with an instance has to give back its own handle when the maker fails. The count is
    // still 1, for the handle loaded above.
    EXPECT_EQ(axGetPluginRefCount(plugin), 1);
    axFreePlugin(plugin);
}

TEST_F(CoreTest, TheScratchBufferStartsAt8192AndGrowsKeepingItsContents)
{
    axAddBuiltinPluginRec(&rec_b, "beta");
    AxPlugin *plugin = axLoadPlugin("beta");
    // Asking for 0 still gives the smallest buffer.
    EXPECT_EQ(axReservePluginBuffer(plugin, 0), 1);
    EXPECT_EQ(plugin->host->buffer_size, 8192);
    // Five bytes, so the terminator is kept with the four letters and the text can be compared
    // after the buffer has grown.
    memcpy(plugin->host->buffer, "kept", 5);
    // The bare record leads to the same buffer as the handle, and a smaller request does not
    // shrink it.
    EXPECT_EQ(axReservePluginBuffer(&rec_b, 100), 1);
    EXPECT_EQ(plugin->host->buffer_size, 8192);
    EXPECT_EQ(axReservePluginBuffer(plugin, 20000), 1);
    // Beyond the first size the buffer takes exactly the size asked for, without rounding up.
    EXPECT_EQ(plugin->host->buffer_size, 20000);
    EXPECT_STREQ(static_cast<char *>(plugin->host->buffer), "kept");
    EXPECT_EQ(axReservePluginBuffer(nullptr, 10), 0);
    axFreePlugin(plugin);
}

TEST_F(CoreTest, TheHostAreaIsZeroFilledAndReplaced)
{
    axAddBuiltinPluginRec(&rec_b, "beta");
    AxPlugin *plugin = axLoadPlugin("beta");
    EXPECT_EQ(axGetPluginHostArea(plugin), nullptr);
    EXPECT_EQ(axAllocPluginHostArea(&rec_b, 64), 1);
    auto *area = static_cast<unsigned char *>(axGetPluginHostArea(plugin));
    ASSERT_NE(area, nullptr);
    for (int i = 0; i < 64; i++) EXPECT_EQ(area[i], 0);
    // A size of zero succeeds and leaves the host without an area.
    EXPECT_EQ(axAllocPluginHostAreaByHost(plugin->host, 0), 1);
    EXPECT_EQ(axGetPluginHostAreaByHost(plugin->host), nullptr);
    axFreePlugin(plugin);
}

// Holds the arguments of the latest callback, so the test can compare them once the call has
// returned.
struct CallbackCall {
    void *rec;
    int reason;
    void *call_data;
    void *callback_data;
    intptr_t first_extra;
    intptr_t second_extra;
};
CallbackCall last_callback;

// Reads two further arguments each time, both as intptr_t, so any call that reaches it must pass
// two of that type.
int recordCallback(void *rec, int reason, void *call_data, void *callback_data, ...)
{
    va_list args;
    va_start(args, callback_data);
    // Initialisers in braces are evaluated from left to right, so the two va_arg reads happen in
    // the right order; as function arguments they would have no fixed order.
    last_callback = {rec, reason, call_data, callback_data, va_arg(args, intptr_t), va_arg(args, intptr_t)};
    va_end(args);
    return 42;
}

TEST_F(CoreTest, TheHostCallbackGetsItsDataAndTheFurtherArguments)
{
    axAddBuiltinPluginRec(&rec_b, "beta");
    AxPlugin *plugin = axLoadPlugin("beta");
    int call_data = 0, callback_data = 0;
    EXPECT_EQ(axIsPluginHostCallbackSet(plugin), 0);
    // With no callback set the call returns 0, so no further arguments are needed here.
    EXPECT_EQ(axCallPluginHostCallback(&rec_b, 256, &call_data), 0);
    EXPECT_EQ(axSetPluginHostCallback(plugin, recordCallback, &callback_data), 1);
    EXPECT_EQ(axIsPluginHostCallbackSet(&rec_b), 1);
    // The casts matter: a plain 5 would travel as an int and be read back as an intptr_t. The
    // result 42 shows that the callback's own answer is passed on.
    EXPECT_EQ(axCallPluginHostCallback(&rec_b, 257, &call_data, static_cast<intptr_t>(5),
                                       static_cast<intptr_t>(-9)),
              42);
    EXPECT_EQ(last_callback.rec, &rec_b);
    EXPECT_EQ(last_callback.reason, 257);
    EXPECT_EQ(last_callback.call_data, &call_data);
    EXPECT_EQ(last_callback.callback_data, &callback_data);
    EXPECT_EQ(last_callback.first_extra, 5);
    EXPECT_EQ(last_callback.second_extra, -9);
    axFreePlugin(plugin);
}

TEST_F(CoreTest, TheHostMutexExcludesOtherThreads)
{
    axAddBuiltinPluginRec(&rec_b, "beta");
    AxPlugin *plugin = axLoadPlugin("beta");
    EXPECT_EQ(axLockPluginMutex(plugin), 1);
    // The same thread may lock again, through the handle or the record, which lead to one mutex.
    // Each lock needs its own unlock, hence the two below.
    EXPECT_EQ(axLockPluginMutex(&rec_b), 1);
    int unlocked_elsewhere = -1;
    std::thread other([&] { unlocked_elsewhere = axUnlockPluginMutex(plugin); });
    other.join();
    // A thread that does not hold the mutex cannot release it, and the attempt reports 0 without
    // disturbing the holder.
    EXPECT_EQ(unlocked_elsewhere, 0);
    EXPECT_EQ(axUnlockPluginMutex(plugin), 1);
    EXPECT_EQ(axUnlockPluginMutex(&rec_b), 1);
    EXPECT_EQ(axLockPluginMutex(nullptr), 0);
    axFreePlugin(plugin);
}

TEST_F(CoreTest, ThePluginLanguageReachesInit)
{
    EXPECT_STREQ(axGetPluginLanguage(), "");
    axSetPluginLanguage("ja_JP.UTF-8");
    // An empty or null name is ignored, so the Japanese locale set above is the one that reaches
    // init.
    axSetPluginLanguage("");
    axSetPluginLanguage(nullptr);
    axAddBuiltinPluginRec(&rec_a, "alpha");
    AxPlugin *plugin = axLoadPlugin("alpha");
    EXPECT_EQ(init_language, "ja_JP.UTF-8");
    EXPECT_STREQ(axGetPluginHostData()->language, "ja_JP.UTF-8");
    std::string long_name(300, 'x');
    axSetPluginLanguage(long_name.c_str());
    // A name of 300 characters is cut to 191.
    EXPECT_EQ(strlen(axGetPluginLanguage()), 191u);
    axFreePlugin(plugin);
    // An empty name would be ignored, so "C" is set to replace the long text.
    axSetPluginLanguage("C");
}

// A record whose instance is an options object over one integer setting.
// The tests that list such a local record release the core before it goes.
struct OptionsInstance {
    int level;
    // The row points at level in the same object, so the instance must not be moved or copied
    // after it is set up.
    AxOption table[1];
    AxOptions *options;
    int set_calls;
    AxOptions *last_set;
};

// Creates the object first and fills in the table afterwards, because the row needs the final
// address of level. The options object in turn refers to that table.
void *newOptionsInstance(const char *)
{
    auto *instance = new OptionsInstance{};
    instance->table[0] = {"-level", nullptr, "noise level", "level", AX_TYPE_INT, &instance->level, "3"};
    instance->options = axAllocOptions(1, instance->table);
    return instance;
}

int deleteOptionsInstance(void *instance)
{
    auto *own = static_cast<OptionsInstance *>(instance);
    // The options go first, since they refer to the table inside the instance.
    axFreeOptions(own->options);
    delete own;
    return 1;
}

AxOptions *getOptions(void *instance, const char *)
{
    return static_cast<OptionsInstance *>(instance)->options;
}

// Keeps only the pointer and counts the call. Null is accepted too, which the test of default
// options relies on.
int setOptions(void *instance, AxOptions *options)
{
    auto *own = static_cast<OptionsInstance *>(instance);
    own->set_calls++;
    own->last_set = options;
    return 1;
}

TEST_F(CoreTest, OptionsPassBetweenTheInstanceAndTheCaller)
{
    AxPluginRec rec = makeRec("delta", AX_PLUGIN_FLAG_THREAD_SAFE);
    rec.init_instance = newOptionsInstance;
    rec.free_instance = deleteOptionsInstance;
    rec.get_options = getOptions;
    rec.set_options = setOptions;
    axAddBuiltinPluginRec(&rec, "delta");
    AxPlugin *plugin = axLoadPlugin("delta");
    // Options come from an instance, so a bare handle has none to give.
    EXPECT_EQ(axGetPluginOptions(plugin), nullptr);
    ASSERT_EQ(axInitPluginInstance(plugin), 1);
    auto *instance = static_cast<OptionsInstance *>(axGetPluginInstance(plugin));
    AxOptions *options = axGetPluginOptions(plugin);
    EXPECT_EQ(options, instance->options);
    EXPECT_EQ(axSetPluginOptions(plugin, nullptr), 0);
    EXPECT_EQ(axSetPluginOptions(plugin, options), 1);
    EXPECT_EQ(instance->last_set, options);
    // The result is 0 here, where the plugin already has an instance; the next test starts without
    // one and gets 1.
    EXPECT_EQ(axSetPluginDefaultOptions(plugin), 0);
    axFreePlugin(plugin);

    char *printed = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&printed, &size);
    // Sends the library's output to memory. The normal streams are put back before the memory
    // stream is closed, so the library is not left with a closed one.
    axSetStdFiles(stdin, out, stderr);
    EXPECT_EQ(axPrintPluginOptionsByName("delta"), 1);
    EXPECT_EQ(axPrintPluginOptionsByName("nothing_here"), 0);
    axSetStdFiles(stdin, stdout, stderr);
    // The buffer pointer and size of a memory stream are only dependable after a flush or a close,
    // so this comes before the text is read.
    fclose(out);
    EXPECT_NE(std::string(printed).find("noise level"), std::string::npos) << printed;
    free(printed);
    // Lets go of the local record before it leaves scope.
    axCleanupPlugins();
}

TEST_F(CoreTest, DefaultOptionsAreSetThroughAFreshInstance)
{
    AxPluginRec rec = makeRec("epsilon", AX_PLUGIN_FLAG_THREAD_SAFE);
    rec.init_instance = newOptionsInstance;
    rec.free_instance = deleteOptionsInstance;
    rec.set_options = setOptions;
    axAddBuiltinPluginRec(&rec, "epsilon");
    AxPlugin *plugin = axLoadPlugin("epsilon");
    // No instance was made beforehand: the call makes one itself and then passes null to
    // set_options, which stands for the defaults. The instance stays with the handle and can be
    // inspected.
    EXPECT_EQ(axSetPluginDefaultOptions(plugin), 1);
    auto *instance = static_cast<OptionsInstance *>(axGetPluginInstance(plugin));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->set_calls, 1);
    EXPECT_EQ(instance->last_set, nullptr);
    axFreePlugin(plugin);
    axCleanupPlugins();
}

TEST_F(CoreTest, ConcurrentLoadsAndInstancesKeepTheCountsRight)
{
    // One plugin comes from an installed library and the other is linked in, so both ways of
    // loading are under load at once.
    install("tp_good");
    axAddBuiltinPluginRec(&rec_b, "beta");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++) {
        // Four threads each make and free 50 pairs, 200 instances of each plugin. The handles are
        // freed in the reverse order of loading.
        threads.emplace_back([] {
            for (int i = 0; i < 50; i++) {
                AxPlugin *listed = axLoadPluginInstance("beta");
                AxPlugin *library = axLoadPluginInstance("tp_good");
                axFreePlugin(library);
                axFreePlugin(listed);
            }
        });
    }
    // The counts below are final only after all four threads have ended.
    for (std::thread &thread : threads) thread.join();
    // No handles remain, and the count rests at 1 for the started plugin; a lost or doubled update
    // would leave another number.
    EXPECT_EQ(axGetPluginRefCount(&rec_b), 1);
    EXPECT_EQ(axGetPluginNumInstance(&rec_b), 0);
    AxPlugin *plugin = axLoadPlugin("tp_good");
    ASSERT_NE(plugin, nullptr);
    // One for the plugin that stayed loaded and one for the new handle. A single init call shows
    // that the threads did not start it twice.
    EXPECT_EQ(axGetPluginRefCount(plugin), 2);
    EXPECT_EQ(testRec(plugin)->init_calls, 1);
    EXPECT_EQ(testRec(plugin)->live_instances, 0);
    axFreePlugin(plugin);
}

} // namespace
