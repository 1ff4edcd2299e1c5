/*
 * Checks the debug, warning, message and error printers by pointing the library's output and error
 * slots at in-memory streams and comparing the text that arrives. Levels, flags, callback, exit
 * hook and slots outlive a single test, so the fixture sets them before each one and detaches the
 * streams afterwards. The exit hook just records the status and returns, which lets a test call
 * axError and carry on.
 */
#include "base/debug.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/exit.h"

namespace {

std::string callback_text;
void captureCallback(const char *text) { callback_text += text; }

int exit_statuses_seen = 0;
int last_exit_status = 0;
int recordExit(int status)
{
    exit_statuses_seen++;
    last_exit_status = status;
    return 0;
}

// Streams backed by memory, read back after each test step.
class PrinterTest : public ::testing::Test {
protected:
    char *out_data = nullptr, *err_data = nullptr;
    size_t out_size = 0, err_size = 0;
    FILE *out = nullptr, *err = nullptr;

    void SetUp() override
    {
        out = open_memstream(&out_data, &out_size);
        err = open_memstream(&err_data, &err_size);
        axSetStdFiles(stdin, out, err);
        // Level -1 keeps even level 1 debug text silent, so a test that wants debug output raises
        // the level itself.
        axSetDebugLevel(-1);
        axSetDebugToStdout(0);
        axSetWarningFlag(1);
        axSetMessageFlag(1);
        axSetMessageCallback(nullptr);
        axSetExitFunc(recordExit);
        callback_text.clear();
        exit_statuses_seen = 0;
    }
    void TearDown() override
    {
        // The slots are cleared first so the library keeps no pointer to a closed stream. The
        // buffers are freed last because fclose may still write to them.
        axSetStdFiles(nullptr, nullptr, nullptr);
        axSetMessageCallback(nullptr);
        axSetExitFunc(nullptr);
        fclose(out);
        fclose(err);
        free(out_data);
        free(err_data);
    }
    std::string outText()
    {
        // open_memstream updates the pointer and size on flush or close, and the buffer can move
        // as it grows, so both are read after flushing.
        fflush(out);
        return std::string(out_data, out_size);
    }
    std::string errText()
    {
        fflush(err);
        return std::string(err_data, err_size);
    }
};

TEST_F(PrinterTest, DebugLevelGatesOutput)
{
    axDebug(1, "f", "silent at -1\n");
    EXPECT_EQ(errText(), "");
    axSetDebugLevel(50);
    // The limit is inclusive: at a setting of 50, level 50 prints and level 60 does not.
    axDebug(50, "f", "at %d\n", 50);
    axDebug(60, "f", "too detailed\n");
    EXPECT_EQ(errText(), "f: at 50\n");
}

TEST_F(PrinterTest, DebugPrefixOnlyWithFunctionName)
{
    axSetDebugLevel(10);
    axDebug(1, nullptr, "a\n");
    axDebug(1, "", "b\n");
    axDebug(1, "fn", "c\n");
    EXPECT_EQ(errText(), "a\nb\nfn: c\n");
}

TEST_F(PrinterTest, DebugToStdoutUsesOutputSlotOnly)
{
    axSetDebugLevel(10);
    axSetDebugToStdout(1);
    axDebug(1, "f", "x\n");
    EXPECT_EQ(outText(), "f: x\n");
    EXPECT_EQ(errText(), "");

    // With debug text directed to a null output slot, the line is dropped, not diverted to the
    // error stream.
    axSetStdFiles(stdin, nullptr, err);
    axDebug(1, "f", "lost\n");
    EXPECT_EQ(errText(), "");
}

TEST_F(PrinterTest, NothingPrintedBeforeStreamsAreSet)
{
    // Null slots silence the callback too, yet axError still reaches the exit hook with its
    // status.
    axSetStdFiles(nullptr, nullptr, nullptr);
    axSetMessageCallback(captureCallback);
    axSetDebugLevel(100);
    axDebug(1, "f", "x\n");
    axWarning("w\n");
    axMessage("m\n");
    axError(3, "e\n");
    EXPECT_EQ(callback_text, "");
    EXPECT_EQ(exit_statuses_seen, 1);
    EXPECT_EQ(last_exit_status, 3);
}

TEST_F(PrinterTest, CallbackTakesOverAllText)
{
    axSetMessageCallback(captureCallback);
    axWarning("warn %s\n", "here");
    axMessage("msg\n");
    EXPECT_EQ(callback_text, "warn here\nmsg\n");
    EXPECT_EQ(errText(), "");
}

TEST_F(PrinterTest, MessageFlagSilencesOnlyMessages)
{
    axSetMessageFlag(0);
    axMessage("m\n");
    axWarning("w\n");
    axError(2, "e\n");
    EXPECT_EQ(errText(), "w\ne\n");
    EXPECT_EQ(last_exit_status, 2);
}

TEST_F(PrinterTest, NamedErrorPrefixesAndExitsWithOne)
{
    axNamedError("load", "bad %d\n", 7);
    EXPECT_EQ(errText(), "load: bad 7\n");
    EXPECT_EQ(last_exit_status, 1);
}

TEST_F(PrinterTest, LongTextIsCutNotOverrun)
{
    std::string big(5000, 'x');
    axWarning("%s", big.c_str());
    // One byte of the buffer is kept for the terminating null.
    EXPECT_EQ(errText().size(), AX_MESSAGE_BUFFER_SIZE - 1u);
}

TEST_F(PrinterTest, FPutMessageRules)
{
    // Null text is refused with 0, while a null stream selects the error slot.
    EXPECT_EQ(axFPutMessage(nullptr, out), 0);
    axFPutMessage("to out", out);
    axFPutMessage("to err slot", nullptr);
    EXPECT_EQ(outText(), "to out");
    EXPECT_EQ(errText(), "to err slot");
}

TEST_F(PrinterTest, GettersFallBackToProcessStreams)
{
    axSetStdFiles(nullptr, nullptr, nullptr);
    EXPECT_EQ(axGetStdIn(), stdin);
    EXPECT_EQ(axGetStdOut(), stdout);
    EXPECT_EQ(axGetStdErr(), stderr);
}

TEST_F(PrinterTest, LinesFromThreadsDoNotInterleave)
{
    axSetDebugLevel(10);
    const int kThreads = 8, kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; i++)
                axDebug(1, "thread", "%c%c%c%c%c%c%c%c\n", 'a' + t, 'a' + t, 'a' + t, 'a' + t, 'a' + t,
                        'a' + t, 'a' + t, 'a' + t);
        });
    }
    for (auto &thread : threads) thread.join();
    std::string text = errText();
    size_t start = 0;
    int lines = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // Stopping here matters: without a newline, end + 1 would wrap to 0 and the loop would
        // start over.
        ASSERT_NE(end, std::string::npos);
        std::string line = text.substr(start, end - start);
        // The prefix "thread: " and eight letters make 16 characters. Checking the length first
        // keeps line[8] in range, and mixed letters after it would reveal interleaving.
        ASSERT_EQ(line.size(), 16u) << line;
        EXPECT_EQ(line.substr(8), std::string(8, line[8])) << line;
        start = end + 1;
        lines++;
    }
    EXPECT_EQ(lines, kThreads * kLines);
}

} // namespace
