// A view whose read of the document's file fails or ends early (the file
// deleted or cut short since it was opened) holds only what it read: the
// window draws the samples of the range it shows, or nothing there, never
// what its buffer held from another range or thinning.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/zoom.h"
#include "changed_file_support.h"
#include "edit_test_support.h"
#include "editor_harness.h"
#include "native/testing.h"

namespace {

using namespace editor_harness;

constexpr int kRate = 8000;
constexpr int64_t kPoints = 60 * kRate; // a minute

// A signal that rises all through the file: each value tells where it
// stands, and no stretch of it looks like another.
int16_t valueAt(int64_t point) { return static_cast<int16_t>(point / 16 - 15000); }

std::vector<int16_t> risingSamples()
{
    std::vector<int16_t> samples(static_cast<size_t>(kPoints));
    for (int64_t i = 0; i < kPoints; i++) samples[static_cast<size_t>(i)] = valueAt(i);
    return samples;
}

// Every value of the version's thinned view lies where it stands in the
// file: with thinning t, the pair k holds the extremes of the points from
// offset + 2tk on, 2t of them.
::testing::AssertionResult holdsOnlyWhatWasRead(OvWaveRec *wave)
{
    const OvDisplayBuffer shown = ovGetDisplayBuffer(wave, 0);
    const int64_t offset = ovGetWaveOffset(wave);
    const int64_t thin = std::max<int64_t>(shown.thin, 1);
    if (shown.length > 0 && shown.buffer == nullptr) return ::testing::AssertionFailure() << "no buffer";
    for (int64_t i = 0; i < shown.length; i++) {
        int16_t value = 0;
        memcpy(&value, static_cast<const char *>(shown.buffer) + i * 2, 2);
        const int64_t first = thin > 1 ? offset + i / 2 * 2 * thin : offset + i;
        const int64_t last = std::min(thin > 1 ? first + 2 * thin - 1 : first, kPoints - 1);
        if (value < valueAt(first) || value > valueAt(last))
            return ::testing::AssertionFailure()
                   << "value " << i << " of " << shown.length << " (thinning " << thin << ", from point "
                   << offset << ") is " << value << ", not within " << valueAt(first) << " .. "
                   << valueAt(last);
    }
    return ::testing::AssertionSuccess() << shown.length << " values";
}

enum class Change { Deleted, CutAtHalf };

class GoneFileViewTest : public ::testing::Test {
protected:
    void TearDown() override { stopEditor(); }
};

TEST_F(GoneFileViewTest, AZoomIntoADeletedOrShortenedFileShowsOnlyWhatItRead)
{
    const struct {
        const char *name;
        Change change;
        double from_s;
        double to_s;
    } cases[] = {
        {"deleted, 30.2 to 30.4 s", Change::Deleted, 30.2, 30.4},
        {"deleted, 30 to 35 s (thinned)", Change::Deleted, 30.0, 35.0},
        {"cut at 30 s, 30.2 to 30.4 s", Change::CutAtHalf, 30.2, 30.4},
        {"cut at 30 s, 29.9 to 30.1 s", Change::CutAtHalf, 29.9, 30.1},
        {"cut at 30 s, 25 to 35 s (thinned)", Change::CutAtHalf, 25.0, 35.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = writeWav16("minute.wav", kRate, 1, risingSamples());
        OvWindowRec *window = edit_test::startOnVirtualDevice(path);
        ASSERT_NE(window, nullptr);
        // The whole view as it was read.
        ASSERT_TRUE(holdsOnlyWhatWasRead(window->wave));
        if (c.change == Change::Deleted)
            ASSERT_EQ(unlink(path.c_str()), 0);
        else
            ASSERT_EQ(truncate(path.c_str(), changed_file::kHeaderBytes + kPoints), 0);

        const auto from = static_cast<int64_t>(c.from_s * kRate);
        const auto to = static_cast<int64_t>(c.to_s * kRate);
        ovZoomRegion(window, from, to - from);
        nativeTestAdvanceClock(20);
        pump();
        EXPECT_TRUE(holdsOnlyWhatWasRead(window->wave));
        // Out to the whole minute, from the peaks made at the open, and in
        // again.
        ovZoomRegion(window, 0, kPoints);
        nativeTestAdvanceClock(20);
        pump();
        EXPECT_TRUE(holdsOnlyWhatWasRead(window->wave));
        ovZoomRegion(window, from + 100, to - from);
        nativeTestAdvanceClock(20);
        pump();
        EXPECT_TRUE(holdsOnlyWhatWasRead(window->wave));
        stopEditor();
    }
}

} // namespace
