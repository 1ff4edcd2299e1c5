// Redraw and reload of wave windows: what the reload reads, aligning the
// views of other windows, redrawing every window, and the length test of
// zooming.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_harness.h"

#include "app/settings/config.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/redraw.h"
#include "app/window/view/zoom.h"
#include "toolkit/core/primitive.h"
#include "toolkit/core/toplevel.h"

namespace {

using namespace editor_harness;

void showWindows(void)
{
    if (AxTopLevel *top = axGetTopLevel()) top->arch.realized = 1;
    for (OvWindowRec *window : windows())
        RedrawWindow(axGetWindowHandleWin(window->frame), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    pump();
}

OvWindowRec *windowOf(const std::string &path)
{
    for (OvWindowRec *window : windows())
        if (window->wave && path == window->wave->filename) return window;
    return nullptr;
}

class RedrawTest : public ::testing::Test {
protected:
    void TearDown() override { stopEditor(); }
};

TEST(RedrawLength, NearlyEqualLengthsTable)
{
    struct Case {
        int64_t length, new_length;
        double percent;
        int expected;
    };
    const Case cases[] = {
        {1000, 1001, 0.1, 1}, {1000, 1002, 0.1, 0},     {1000, 999, 0.1, 1}, {1000, 998, 0.1, 0},
        {1000, 1000, 0.0, 1}, {100000, 100100, 0.1, 1}, {0, 0, 0.1, 1},      {0, 5, 0.1, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ovIsLengthNearlyEqual(c.length, c.new_length, c.percent), c.expected)
            << c.length << " " << c.new_length << " " << c.percent;
}

// The reload reads the displayed range: from sample 0 when the view's first
// sample maps below 0, one sample for a one-sample view.
TEST_F(RedrawTest, ReloadReadsTheDisplayedRange)
{
    std::string path = writeWav("reload.wav", 8000, 20000);
    ASSERT_TRUE(startEditor({path}));
    showWindows();
    OvWindowRec *window = windows()[0];
    OvWaveRec *wave = window->wave;
    EXPECT_EQ(ovReloadWave(nullptr, nullptr, 1, 0), 0);
    EXPECT_EQ(ovRedrawWave(nullptr), 0);
    struct Case {
        int64_t offset, length;
        int64_t read_offset, read_length;
    };
    const Case cases[] = {{5000, 9000, 5000, 9000}, {100, 1, 100, 1}, {-3, 10, 0, 7}, {0, 20000, 0, 20000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.offset);
        window->offset = c.offset;
        window->length = c.length;
        window->first_sub_area->drawn_pos = 0;
        EXPECT_EQ(ovReloadWave(window, nullptr, 1, 0), 1);
        EXPECT_EQ(wave->offset, c.read_offset);
        EXPECT_EQ(wave->range_length, c.read_length);
        EXPECT_EQ(window->first_sub_area->drawn_pos, wave->length) << "drawn again after the read";
    }
}

// Aligning gives every other window of the same data type this window's
// range in seconds, at least two samples.
TEST_F(RedrawTest, AlignGivesOtherWindowsTheSameSeconds)
{
    std::string first = writeWav("align_a.wav", 8000, 20000);
    std::string second = writeWav("align_b.wav", 16000, 40000);
    ASSERT_TRUE(startEditor({first, second}));
    showWindows();
    OvWindowRec *a = windowOf(first);
    OvWindowRec *b = windowOf(second);
    ASSERT_TRUE(a && b);
    struct Case {
        int64_t offset, length;
        int64_t other_offset, other_length;
    };
    // 0.625 s .. 1.749875 s at 16000 Hz: 10000 .. 27998.
    const Case cases[] = {{5000, 9000, 10000, 17999}, {100, 1, 200, 2}, {0, 20000, 0, 39999}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.offset);
        a->offset = c.offset;
        a->length = c.length;
        ovAlignWindowCB(nullptr, a);
        EXPECT_EQ(b->offset, c.other_offset);
        EXPECT_EQ(b->length, c.other_length);
    }
    ovAlignWindowCB(nullptr, nullptr);
}

// After a change that concerns every window each one is drawn again.
TEST_F(RedrawTest, DrawAllWaveRedrawsEveryWindow)
{
    std::string first = writeWav("all_a.wav", 8000, 3000);
    std::string second = writeWav("all_b.wav", 8000, 5000);
    ASSERT_TRUE(startEditor({first, second}));
    showWindows();
    std::vector<OvWindowRec *> shown = windows();
    ASSERT_EQ(shown.size(), 2u);
    for (OvWindowRec *window : shown) window->first_sub_area->drawn_pos = 0;
    ovDrawAllWave(shown[0]);
    for (OvWindowRec *window : shown) EXPECT_EQ(window->first_sub_area->drawn_pos, window->wave->length);
    // A zoom refused (a view outside the wave, or one sample) leaves the view.
    EXPECT_EQ(ovZoomRegion(shown[0], 2999, 5), 0);
    EXPECT_EQ(ovZoomRegion(shown[0], 10, 1), 0);
    EXPECT_EQ(ovZoomRegion(shown[0], 10, 100), 1);
    EXPECT_EQ(shown[0]->offset, 10);
    EXPECT_EQ(shown[0]->length, 100);
}

} // namespace
