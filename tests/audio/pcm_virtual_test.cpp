// The virtual-clock device: buffers move only with the clock, come back on
// the device's own thread, and failures come when asked for.

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/pcm/virtual_port.h"

namespace {

// What the done call-back saw, in order.
struct DoneLog {
    std::mutex lock; // guards everything below
    std::vector<int32_t> indexes;
    std::vector<int32_t> statuses;
    std::vector<int32_t> lengths;
    std::vector<std::thread::id> threads;
};

// Copies the fields instead of keeping the pointer, so the log shows each buffer as it was when it
// came back. The four vectors grow together: one position in them describes one call.
void logDone(AxPcmPort *, AxPcmBuffer *buffer, void *user_data)
{
    auto *log = static_cast<DoneLog *>(user_data);
    std::lock_guard<std::mutex> hold(log->lock);
    log->indexes.push_back(buffer->index);
    log->statuses.push_back(buffer->status);
    log->lengths.push_back(buffer->length);
    log->threads.push_back(std::this_thread::get_id());
}

class VirtualPcmTest : public ::testing::Test {
protected:
    // The clock, the recording and the failure flags are reached without a port, so they are
    // cleared before and after each test to keep one test from affecting the next.
    void SetUp() override { axClearVirtualPcm(); }
    void TearDown() override
    {
        // Closed while log and buffers still exist, as the port may refer to them until then. port
        // is null here if the open failed or the test closed it itself.
        axClosePcmPort(port);
        axClearVirtualPcm();
    }

    // Keeps the port in the fixture for TearDown. A second call overwrites the pointer, so an
    // earlier port must be closed first.
    AxPcmPort *open(int direction, AxPcmFormat format)
    {
        port = axOpenPcmPort(direction, "virtual", &format, logDone, &log);
        return port;
    }

    // Buffers of `bytes` each, filled with distinct bytes.
    void makeBuffers(int count, int bytes)
    {
        // The port gets pointers into storage and buffers, so this must not run again while
        // buffers are pending.
        storage.assign(static_cast<size_t>(count), std::vector<uint8_t>(static_cast<size_t>(bytes)));
        buffers.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; i++) {
            // Buffer 0 starts with 0, buffer 1 with 16 and buffer 2 with 32, modulo 256, so
            // swapped buffers are noticed.
            for (int b = 0; b < bytes; b++) storage[i][b] = static_cast<uint8_t>(i * 16 + b);
            buffers[i] = AxPcmBuffer{storage[i].data(), bytes, bytes, 0, i};
        }
    }

    DoneLog log;
    AxPcmPort *port = nullptr;
    std::vector<std::vector<uint8_t>> storage;
    std::vector<AxPcmBuffer> buffers;
};

TEST_F(VirtualPcmTest, OutputPlaysOnlyAsTheClockMovesAndHandsBuffersBackOnItsOwnThread)
{
    ASSERT_NE(open(AX_PCM_OUTPUT, {16, 2, 44100}), nullptr);
    makeBuffers(3, 400); // 100 stereo frames each
    for (auto &buffer : buffers) ASSERT_EQ(axSubmitPcmBuffer(port, &buffer), 1);

    int64_t position = -1;
    ASSERT_EQ(axGetPcmPosition(port, &position), 1);
    EXPECT_EQ(position, 0);
    EXPECT_TRUE(log.indexes.empty());

    // 150 frames finish buffer 0 and play half of buffer 1. The position counts the half, but only
    // buffer 0 comes back. The checks below do not wait, so they need the call-backs to have run
    // when the advance returns.
    EXPECT_EQ(axAdvanceVirtualPcm(AX_PCM_OUTPUT, 150), 150);
    ASSERT_EQ(axGetPcmPosition(port, &position), 1);
    EXPECT_EQ(position, 150);
    ASSERT_EQ(log.indexes, std::vector<int32_t>({0}));
    EXPECT_EQ(log.statuses[0], AX_PCM_DONE);
    EXPECT_NE(log.threads[0], std::this_thread::get_id());

    // The clock runs dry after the last buffer.
    EXPECT_EQ(axAdvanceVirtualPcm(AX_PCM_OUTPUT, 1000), 150);
    EXPECT_EQ(log.indexes, std::vector<int32_t>({0, 1, 2}));
    // Three buffers of 100 frames: the 1000 frames asked for add just the 150 that were left.
    EXPECT_EQ(axGetVirtualPcmPlayedFrames(), 300);

    std::vector<uint8_t> recorded(1200);
    ASSERT_EQ(axGetVirtualPcmSubmittedSize(), 1200);
    ASSERT_EQ(axReadVirtualPcmSubmitted(recorded.data(), 0, 1200), 1200);
    for (int i = 0; i < 3; i++) EXPECT_EQ(memcmp(recorded.data() + i * 400, storage[i].data(), 400), 0);
}

TEST_F(VirtualPcmTest, ResetHandsBackEveryPendingBufferAsDropped)
{
    ASSERT_NE(open(AX_PCM_OUTPUT, {8, 1, 8000}), nullptr);
    makeBuffers(4, 100);
    for (auto &buffer : buffers) ASSERT_EQ(axSubmitPcmBuffer(port, &buffer), 1);
    // One frame is one byte here, so buffer 0 is finished and buffer 1 half played.
    axAdvanceVirtualPcm(AX_PCM_OUTPUT, 150);

    ASSERT_EQ(axResetPcmPort(port), 1);
    // The buffers come back in the order of submission, and the half-played buffer 1 counts as
    // dropped, not as done.
    EXPECT_EQ(log.indexes, std::vector<int32_t>({0, 1, 2, 3}));
    EXPECT_EQ(log.statuses,
              std::vector<int32_t>({AX_PCM_DONE, AX_PCM_DROPPED, AX_PCM_DROPPED, AX_PCM_DROPPED}));
    EXPECT_EQ(axGetVirtualPcmQueued(AX_PCM_OUTPUT), 0);
    int64_t position = -1;
    ASSERT_EQ(axGetPcmPosition(port, &position), 1);
    EXPECT_EQ(position, 0);
    // Every byte submitted stays recorded, played or not.
    EXPECT_EQ(axGetVirtualPcmSubmittedSize(), 400);
}

TEST_F(VirtualPcmTest, InputRecordsTheRampOnlyAfterStart)
{
    ASSERT_NE(open(AX_PCM_INPUT, {16, 2, 8000}), nullptr);
    makeBuffers(2, 40); // 10 stereo frames each
    for (auto &buffer : buffers) ASSERT_EQ(axSubmitPcmBuffer(port, &buffer), 1);
    // The buffers are queued, but without a start the clock moves no frame and the ramp does not
    // advance.
    EXPECT_EQ(axAdvanceVirtualPcm(AX_PCM_INPUT, 5), 0);

    ASSERT_EQ(axStartPcmPort(port), 1);
    // 10 frames fill buffer 0, and the other 5 put 20 bytes into buffer 1, which stays with the
    // port.
    EXPECT_EQ(axAdvanceVirtualPcm(AX_PCM_INPUT, 15), 15);
    ASSERT_EQ(log.indexes, std::vector<int32_t>({0}));
    EXPECT_EQ(log.lengths[0], 40);
    int16_t samples[20];
    memcpy(samples, storage[0].data(), sizeof(samples));
    // The ramp counts single samples across the channels, so 10 stereo frames hold 0 to 19.
    for (int k = 0; k < 20; k++) EXPECT_EQ(samples[k], k) << k;

    // Reset hands back the partly filled buffer with what it holds.
    ASSERT_EQ(axResetPcmPort(port), 1);
    ASSERT_EQ(log.indexes, std::vector<int32_t>({0, 1}));
    EXPECT_EQ(log.statuses[1], AX_PCM_DROPPED);
    // length gives the bytes filled, 5 frames of 4 bytes, not the 40 bytes of room.
    EXPECT_EQ(log.lengths[1], 20);
    memcpy(samples, storage[1].data(), 20);
    // The ramp goes on across the buffer border: buffer 1 starts at 20.
    for (int k = 0; k < 10; k++) EXPECT_EQ(samples[k], 20 + k) << k;
}

TEST_F(VirtualPcmTest, RampInEverySampleCode)
{
    struct Case {
        int samp_bit;
        // Stored little-endian. The 16-bit ramp value sits in the top bits of the wider codes, so
        // 1 becomes 256 in 24 bits and 65536 in 32; 8-bit samples are unsigned with silence at
        // 128. For float the last byte 0x38 makes the exponent field 112, and 112 - 127 = -15.
        std::vector<uint8_t> first_two_samples;
    };
    const Case cases[] = {
        {8, {128, 128}},                   // 0 and 1 keep the high byte 0
        {16, {0, 0, 1, 0}},                // 0, 1
        {24, {0, 0, 0, 0, 1, 0}},          // 0, 256
        {32, {0, 0, 0, 0, 0, 0, 1, 0}},    // 0, 65536
        {33, {0, 0, 0, 0, 0, 0, 0, 0x38}}, // 0.0f, 1/32768 = 2^-15
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.samp_bit);
        ASSERT_NE(open(AX_PCM_INPUT, {c.samp_bit, 1, 8000}), nullptr);
        // The buffer holds exactly two samples, so an advance by 2 mono frames completes it.
        makeBuffers(1, static_cast<int>(c.first_two_samples.size()));
        ASSERT_EQ(axSubmitPcmBuffer(port, &buffers[0]), 1);
        axStartPcmPort(port);
        EXPECT_EQ(axAdvanceVirtualPcm(AX_PCM_INPUT, 2), 2);
        EXPECT_EQ(storage[0], c.first_two_samples);
        // The input direction takes one port at a time, so the next case can open only after this
        // close. The null keeps TearDown from closing the port again.
        axClosePcmPort(port);
        port = nullptr;
    }
}

TEST_F(VirtualPcmTest, OneOpenPerDirection)
{
    ASSERT_NE(open(AX_PCM_OUTPUT, {16, 1, 8000}), nullptr);
    AxPcmFormat format = {16, 1, 8000};
    EXPECT_EQ(axOpenPcmPort(AX_PCM_OUTPUT, "virtual", &format, logDone, &log), nullptr);
    // Held in a local, since the fixture's port still owns the output, and so closed by the test
    // itself.
    AxPcmPort *input = axOpenPcmPort(AX_PCM_INPUT, "virtual", &format, logDone, &log);
    EXPECT_NE(input, nullptr);
    axClosePcmPort(input);
}

TEST_F(VirtualPcmTest, FailuresOnDemand)
{
    axSetVirtualPcmFailures(AX_VIRTUAL_FAIL_OPEN);
    EXPECT_EQ(open(AX_PCM_OUTPUT, {16, 1, 8000}), nullptr);

    // The call replaces the flags instead of adding to them: the open failure is gone and the next
    // open works.
    axSetVirtualPcmFailures(AX_VIRTUAL_FAIL_SUBMIT | AX_VIRTUAL_FAIL_POSITION);
    ASSERT_NE(open(AX_PCM_OUTPUT, {16, 1, 8000}), nullptr);
    makeBuffers(2, 100);
    // A refused submit makes no call-back, which is why the log at the end has a single entry.
    EXPECT_EQ(axSubmitPcmBuffer(port, &buffers[0]), 0);
    int64_t position;
    EXPECT_EQ(axGetPcmPosition(port, &position), 0);

    axSetVirtualPcmFailures(AX_VIRTUAL_FAIL_PLAY);
    ASSERT_EQ(axSubmitPcmBuffer(port, &buffers[1]), 1);
    // 100 bytes are 50 frames, enough to finish the buffer, but the play failure moves no frame
    // and hands the buffer back as failed.
    EXPECT_EQ(axAdvanceVirtualPcm(AX_PCM_OUTPUT, 50), 0);
    EXPECT_EQ(log.statuses, std::vector<int32_t>({AX_PCM_FAILED}));
}

TEST(PcmPortTest, OpenRefusesFormatsNoPortTakes)
{
    // One fault in each: two unsupported sample codes, no channel, no rate. As no open succeeds,
    // logDone never meets the null user data.
    const AxPcmFormat formats[] = {{12, 1, 8000}, {64, 1, 8000}, {16, 0, 8000}, {16, 1, 0}};
    for (const AxPcmFormat &format : formats) {
        EXPECT_EQ(axOpenPcmPort(AX_PCM_OUTPUT, "virtual", &format, logDone, nullptr), nullptr);
    }
}

TEST(PcmPortTest, DeviceListStartsWithDefaultAndEndsWithVirtual)
{
    int count = axGetNumPcmDevice();
    // With at least two entries, the first and the last are different ones.
    ASSERT_GE(count, 2);
    EXPECT_STREQ(axGetPcmDeviceName(0), "default");
    EXPECT_STREQ(axGetPcmDeviceName(count - 1), "virtual");
    EXPECT_EQ(axGetPcmDeviceName(count), nullptr);
    EXPECT_EQ(axGetPcmDeviceName(-1), nullptr);
    // "default" must not turn up a second time further down the list.
    for (int i = 1; i < count; i++) EXPECT_STRNE(axGetPcmDeviceName(i), "default");
}

} // namespace
