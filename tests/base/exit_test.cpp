/*
 * Checks the exit path: callbacks run in reverse order of registration, the setup writer runs for
 * status 0, and the hook stands in for ending the process. Test callbacks append to a shared
 * string, so its contents show which ran and in what order. The callback list is shared by the
 * whole process, so the fixture drains it after each test.
 */
#include "base/exit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string calls;
void record(void *data) { calls += static_cast<const char *>(data); }

// Starts at a status that no test here exits with, so a hook that was not called shows up.
int hook_status = -100;
int hookReturning7(int status)
{
    hook_status = status;
    return 7;
}

int setup_writes = 0;
void countSetupWrite() { setup_writes++; }

class ExitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        calls.clear();
        setup_writes = 0;
        axSetExitFunc(hookReturning7);
        _axSetExitSetupWriter(countSetupWrite);
    }
    void TearDown() override
    {
        // Runs whatever a test left registered so it cannot leak into the next one; text it
        // appends is wiped by the next SetUp.
        axCallExitCallbacks();
        axSetExitFunc(nullptr);
        _axSetExitSetupWriter(nullptr);
    }
};

TEST_F(ExitTest, CallbacksRunMostRecentFirst)
{
    axAddExitCallback(record, const_cast<char *>("A"));
    axAddExitCallback(record, const_cast<char *>("B"));
    axAddExitCallback(record, const_cast<char *>("C"));
    EXPECT_EQ(axExit(1), 7);
    EXPECT_EQ(calls, "CBA");
    EXPECT_EQ(hook_status, 1);
    EXPECT_EQ(setup_writes, 0);
}

TEST_F(ExitTest, StatusZeroWritesSetupFirst)
{
    axAddExitCallback(record, const_cast<char *>("A"));
    axExit(0);
    EXPECT_EQ(setup_writes, 1);
    EXPECT_EQ(calls, "A");
}

TEST_F(ExitTest, ListIsEmptyAfterExit)
{
    axAddExitCallback(record, const_cast<char *>("A"));
    axExit(1);
    calls.clear();
    axExit(1);
    EXPECT_EQ(calls, "");
}

TEST_F(ExitTest, RemovedCallbackIsNotCalled)
{
    axAddExitCallback(record, const_cast<char *>("A"));
    axAddExitCallback(record, const_cast<char *>("B"));
    EXPECT_EQ(axRemoveExitCallback(record, "A"), 1);
    EXPECT_EQ(axRemoveExitCallback(record, "never"), 0);
    EXPECT_EQ(axRemoveExitCallback(nullptr, "A"), 0);
    axCallExitCallbacks();
    EXPECT_EQ(calls, "B");
}

TEST_F(ExitTest, NullCallbackIsRefused) { EXPECT_EQ(axAddExitCallback(nullptr, nullptr), 0); }

TEST_F(ExitTest, ManyCallbacksAllRunInReverse)
{
    static const char *const digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    std::string expected;
    for (int i = 0; i < 100; i++) {
        ASSERT_EQ(axAddExitCallback(record, const_cast<char *>(digits[i % 10])), 1);
        // Inserting at the front builds the reversed order, so the expected text begins with 9,
        // the last digit registered.
        expected.insert(0, digits[i % 10]);
    }
    axCallExitCallbacks();
    EXPECT_EQ(calls, expected);
}

void registerAnother(void *)
{
    calls += "R";
    axAddExitCallback(record, const_cast<char *>("late"));
}

TEST_F(ExitTest, CallbackRegisteredDuringExitIsNotRevisited)
{
    axAddExitCallback(record, const_cast<char *>("A"));
    // Registered last, so it runs first and adds "late" while the list is being worked through.
    // That entry must not run in the same pass, which leaves "RA".
    axAddExitCallback(registerAnother, nullptr);
    axCallExitCallbacks();
    EXPECT_EQ(calls, "RA");
}

TEST(ExitProcess, EndsProcessWithStatusWithoutHook)
{
    // The block runs in a child process, so a real exit with status 3 does not end the test
    // runner.
    EXPECT_EXIT(
        {
            axSetExitFunc(nullptr);
            axExit(3);
        },
        ::testing::ExitedWithCode(3), "");
}

} // namespace

namespace {

std::atomic<int> thread_calls{0};
void countThreadCall(void *) { thread_calls++; }

TEST_F(ExitTest, RegistrationsFromManyThreadsAreAllKept)
{
    thread_calls = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; t++) {
        threads.emplace_back([] {
            for (int i = 0; i < 100; i++) axAddExitCallback(countThreadCall, nullptr);
        });
    }
    // Joining first ensures that all 8 * 100 registrations are finished before the callbacks run.
    for (auto &thread : threads) thread.join();
    axCallExitCallbacks();
    EXPECT_EQ(thread_calls.load(), 800);
}

} // namespace
