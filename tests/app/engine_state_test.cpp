/*
 * Checks the helpers that synchronise a GUI thread with a worker through a wave's core, the
 * callback slots of a wave state, and the data type a core carries with its name and unit. Most
 * tests build a small wave record on the stack and compare return codes, where 1 means done and 0
 * means something needed was missing. The thread test is the one that depends on order: the events
 * are reset and the mutex taken before the worker exists, and the worker is joined before its
 * stack data goes away.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "app/wave/data_type.h"
#include "app/wave/engine_state.h"
#include "app/wave/wave_rec.h"
#include "base/event.h"
#include "base/mutex.h"
#include "base/thread.h"

namespace {

// A document version with just the core that the helpers reach.
struct BareWave {
    OvWaveRec wave{};
    OvWaveCoreRec core{};
    OvWaveStateRec state{};

    // The wave points into this same object, so a copy would still refer to the original's core
    // and state. Without handles, the three handle pointers stay null from the value
    // initialisation of core.
    explicit BareWave(bool with_handles)
    {
        wave.core = &core;
        wave.wave_state = &state;
        ovInitWaveStateRec(&state);
        if (!with_handles) return;
        core.wave_mutex = axCreateMutex(nullptr);
        core.answer_event = axCreateEvent(1, 1);
        core.start_event = axCreateEvent(1, 1);
    }
    ~BareWave()
    {
        axDestroyMutex(core.wave_mutex);
        axDestroyEvent(core.answer_event);
        axDestroyEvent(core.start_event);
    }
};

TEST(EngineStateHelpers, MissingWaveCoreOrHandleGivesZero)
{
    BareWave without_handles(false);
    OvWaveRec coreless{};
    // The cast gives the list a single element type, as a bare nullptr would stop its deduction.
    // The three cases fail one level deeper each time: no wave, no core, a core with null handles.
    for (OvWaveRec *wave : {static_cast<OvWaveRec *>(nullptr), &coreless, &without_handles.wave}) {
        EXPECT_EQ(ovLockMutex(wave), 0);
        EXPECT_EQ(ovUnlockMutex(wave), 0);
        EXPECT_EQ(ovWaitMutex(wave), 0);
        EXPECT_EQ(ovSetEvent(wave), 0);
        EXPECT_EQ(ovResetEvent(wave), 0);
        EXPECT_EQ(ovWaitEvent(wave), 0);
        EXPECT_EQ(ovSetThreadStartEvent(wave), 0);
        EXPECT_EQ(ovResetThreadStartEvent(wave), 0);
        EXPECT_EQ(ovWaitThreadStartEvent(wave), 0);
    }
}

struct WorkerArgs {
    OvWaveRec *wave;
    // Atomic because the main thread reads it while the worker may be writing it.
    std::atomic<int> locked_after_main_unlocked{0};
};

// Signals its start before trying the lock, so the main thread can wait for the start while still
// holding the mutex. The lock result is stored only once the mutex is free, and the return value 7
// comes back through the join.
unsigned worker(void *arg)
{
    auto *args = static_cast<WorkerArgs *>(arg);
    ovSetThreadStartEvent(args->wave);
    args->locked_after_main_unlocked = ovLockMutex(args->wave);
    ovUnlockMutex(args->wave);
    ovWaitEvent(args->wave);
    return 7;
}

TEST(EngineStateHelpers, WorkerMeetsTheGuiOnTheCoresMutexAndEvents)
{
    BareWave bare(true);
    WorkerArgs args{&bare.wave};
    // Resetting after the thread was created could wipe out the worker's start signal and leave
    // the wait below hanging.
    ASSERT_EQ(ovResetThreadStartEvent(&bare.wave), 1);
    ASSERT_EQ(ovResetEvent(&bare.wave), 1);
    ASSERT_EQ(ovLockMutex(&bare.wave), 1);
    AxThread *thread = ovCreateProcessThread(AX_THREAD_PRIORITY_BELOW_NORMAL, worker, &args);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(ovWaitThreadStartEvent(&bare.wave), 1);
    EXPECT_EQ(args.locked_after_main_unlocked.load(), 0); // still held here
    EXPECT_EQ(ovUnlockMutex(&bare.wave), 1);
    EXPECT_EQ(ovWaitMutex(&bare.wave), 1);
    // Releases the worker from its last wait; joining before this would block, as the event was
    // reset above.
    EXPECT_EQ(ovSetEvent(&bare.wave), 1);
    EXPECT_EQ(waitThreadWin(thread), 7);
    // Read after the join, so the worker's store has certainly happened.
    EXPECT_EQ(args.locked_after_main_unlocked.load(), 1);
    axDestroyThread(thread);
}

TEST(EngineStateHelpers, GraphicsLockNeedsTheRegisteredMutex)
{
    EXPECT_EQ(ovLockGraphics(), 0);
    void *mutex = axCreateMutex(nullptr);
    ovSetGraphicsMutex(mutex);
    EXPECT_EQ(ovLockGraphics(), 1);
    EXPECT_EQ(ovUnlockGraphics(), 1);
    // The registration outlives this test, so it is cleared before the mutex is destroyed.
    ovSetGraphicsMutex(nullptr);
    EXPECT_EQ(ovUnlockGraphics(), 0);
    axDestroyMutex(mutex);
}

// Each body returns a number of its own, so a setter that filled the wrong slot would show up as
// the wrong result.
int errorBody(OvWaveRec *, int, int, int, void *) { return 11; }
int optionBody(OvWaveRec *, int, AxOptions *, void *) { return 12; }
int playBody(OvWaveRec *, int, int64_t, void *) { return 13; }
int readBody(OvWaveRec *, int, int64_t, void *) { return 14; }
int editBody(OvWaveRec *, int, int64_t, int, void *) { return 15; }
int editFinishBody(OvWaveRec *, OvWaveRec *, int, int, void *) { return 16; }
int threadWaitBody(OvWaveRec *, AxThread *, void *) { return 17; }

TEST(EngineStateCallbacks, EachSetterFillsItsOwnSlot)
{
    OvWaveStateRec state;
    ovInitWaveStateRec(&state);
    EXPECT_EQ(ovSetErrorFunc(&state, errorBody), 1);
    EXPECT_EQ(ovSetOptionFunc(&state, optionBody), 1);
    EXPECT_EQ(ovSetPlayFunc(&state, playBody), 1);
    EXPECT_EQ(ovSetReadFunc(&state, readBody), 1);
    EXPECT_EQ(ovSetEditFunc(&state, editBody), 1);
    EXPECT_EQ(ovSetEditFinishFunc(&state, editFinishBody), 1);
    EXPECT_EQ(ovSetThreadWaitFunc(&state, threadWaitBody), 1);
    EXPECT_EQ(state.error_func(nullptr, 0, 0, 0, nullptr), 11);
    EXPECT_EQ(state.option_func(nullptr, 0, nullptr, nullptr), 12);
    EXPECT_EQ(state.play_func(nullptr, 0, OV_PROCESS_FINAL_POSITION, nullptr), 13);
    EXPECT_EQ(state.read_func(nullptr, 0, OV_PROCESS_STARTED, nullptr), 14);
    EXPECT_EQ(state.edit_func(nullptr, 0, 0, 0, nullptr), 15);
    EXPECT_EQ(state.edit_finish_func(nullptr, nullptr, 0, 0, nullptr), 16);
    EXPECT_EQ(state.thread_wait_func(nullptr, nullptr, nullptr), 17);

    EXPECT_EQ(ovSetErrorFunc(nullptr, errorBody), 0);
    EXPECT_EQ(ovSetOptionFunc(nullptr, optionBody), 0);
    EXPECT_EQ(ovSetPlayFunc(nullptr, playBody), 0);
    EXPECT_EQ(ovSetReadFunc(nullptr, readBody), 0);
    EXPECT_EQ(ovSetEditFunc(nullptr, editBody), 0);
    EXPECT_EQ(ovSetEditFinishFunc(nullptr, editFinishBody), 0);
    EXPECT_EQ(ovSetThreadWaitFunc(nullptr, threadWaitBody), 0);
}

TEST(DocumentDataType, CodeAndRowGoIntoTheCore)
{
    BareWave bare(false);
    EXPECT_EQ(ovSetDataType(&bare.wave, 134), 1);
    EXPECT_EQ(bare.core.data_type, 134);
    EXPECT_STREQ(ovGetDataTypeName(&bare.wave), "Amplitude");
    EXPECT_EQ(ovGetDataTypeUnit(&bare.wave, 0), nullptr);
    EXPECT_DOUBLE_EQ(bare.core.data_type_rec->default_min, -1.0);
    EXPECT_DOUBLE_EQ(bare.core.data_type_rec->default_max, 1.0);

    // A rejected code does not keep the earlier type: 134 was set above, yet the code falls to 0
    // and the row to null, so name and unit are null too.
    EXPECT_EQ(ovSetDataType(&bare.wave, 1026), 0);
    EXPECT_EQ(bare.core.data_type, 0);
    EXPECT_EQ(bare.core.data_type_rec, nullptr);
    EXPECT_EQ(ovGetDataTypeName(&bare.wave), nullptr);
    EXPECT_EQ(ovGetDataTypeUnit(&bare.wave, 1), nullptr);

    OvWaveRec coreless{};
    EXPECT_EQ(ovSetDataType(&coreless, 134), 0);
    EXPECT_EQ(ovSetDataType(nullptr, 134), 0);
    EXPECT_EQ(ovGetDataTypeName(nullptr), nullptr);
}

TEST(DocumentDataType, UnitTexts)
{
    const struct {
        int code;
        int linear_spectrum;
        const char *plain; // nullptr: no unit
        const char *bracketed;
    } cases[] = {
        {129, 0, "dB", "[dB]"},     {129, 1, nullptr, nullptr}, // a linear spectrum has no unit
        {262, 1, "dB", "[dB]"},                                 // power stays in dB
        {70, 0, "Hz", "[Hz]"},      {1025, 0, "s", "[s]"},
        {513, 0, "rad", "[rad]"},   {2050, 0, nullptr, nullptr}, // cepstrum
        {134, 0, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " linear " << c.linear_spectrum);
        BareWave bare(false);
        // The unit depends on this flag as well as on the code: 129 gives "dB" with 0 and no unit
        // with 1.
        bare.state.linear_spectrum = c.linear_spectrum;
        ASSERT_EQ(ovSetDataType(&bare.wave, c.code), 1);
        const char *plain = ovGetDataTypeUnit(&bare.wave, 0);
        const char *bracketed = ovGetDataTypeUnit(&bare.wave, 1);
        // EXPECT_STREQ takes two null pointers as equal and null against any text as different, so
        // the rows without a unit need no branch.
        EXPECT_STREQ(plain, c.plain);
        EXPECT_STREQ(bracketed, c.bracketed);
    }
}

} // namespace
