// The selection of a wave window set through ovSelectRegion: the ends in
// either order, clamped to the document, a request that meets itself or
// lies wholly outside clears it; the pixels always follow the samples and
// a selection narrower than a pixel is still shown one pixel wide.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/settings/config.h"
#include "app/wave/wave_rec.h"
#include "app/window/commands/selection_commands.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/frame/info_area.h"
#include "app/window/view/selection.h"
#include "app/window/view/sense_level.h"
#include "app/window/view/zoom.h"
#include "editor_harness.h"
#include "menu_test_support.h"
#include "native/testing.h"
#include "tests/support/png_picture.h"
#include "toolkit/core/component.h"
#include "toolkit/widgets/text_field.h"

namespace {

using namespace editor_harness;

class SelectionTest : public ::testing::Test {
protected:
    OvWindowRec *window = nullptr;

    void open(const std::string &file, int xor_mode, bool info = false)
    {
        std::vector<std::string> args = {"-width", "400", "-height", "200", file};
        if (info) args.insert(args.begin(), "-info");
        startEditor(args);
        menu_test::enterMainLoop();
        std::vector<OvWindowRec *> open = menu_test::openWindows();
        ASSERT_EQ(open.size(), 1u);
        window = open[0];
        ovGetTopLevelRec()->rubber_band_selection = xor_mode;
        window->config->display_meter = 0;
        ovDrawWave(window);
        ASSERT_TRUE(pumpUntil([&] { return isIdle(window); }));
        ovSetSelectionSenseLevel(window, 0);
        pump();
    }
    void TearDown() override { stopEditor(); }

    bool deleteSensitive(void)
    {
        AxComponent *item = menu_test::find(window->frame, "deleteWave");
        return item != nullptr && axIsSensitive(item);
    }
    HWND canvas(void) const { return axGetWindowHandleWin(window->canvas); }
};

TEST_F(SelectionTest, EndsAreOrderedClampedAndARequestThatMeetsItselfClears)
{
    std::vector<int16_t> samples(2 * 8000, 0);
    open(writeWav16("two.wav", 8000, 2, samples), 0);
    constexpr int64_t kLast = 7999;
    struct Case {
        const char *what;
        int channel;
        int64_t start, end;
        int64_t st, ed; // -1: cleared
    } cases[] = {
        {"reversed ends", 1, 500, 100, 100, 500},
        {"start before the document", -1, -20, 100, 0, 100},
        {"end beyond the document", 0, 100, 123456, 100, kLast},
        {"equal ends", -1, 300, 300, -1, -1},
        {"ends that clamp to one sample", -1, -5, 0, -1, -1},
        {"the last sample alone", -1, kLast, kLast + 10, -1, -1},
        {"both beyond the end", -1, 8000, 9000, -1, -1},
        {"both negative", -1, -3, -1, -1, -1},
        {"the whole document", 1, 0, kLast, 0, kLast},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ovSelectRegion(window, 0, 2000, 3000);
        ASSERT_EQ(window->sel_st, 2000);
        ovSelectRegion(window, c.channel, c.start, c.end);
        EXPECT_EQ(window->sel_st, c.st);
        EXPECT_EQ(window->sel_ed, c.ed);
        if (c.st < 0) {
            EXPECT_EQ(window->sel_st_d, -1);
            EXPECT_EQ(window->sel_ed_d, -1);
            EXPECT_EQ(window->wave->sel_channel, 0) << "clearing leaves the channel";
            EXPECT_FALSE(deleteSensitive()) << "nothing to delete";
        } else {
            EXPECT_EQ(window->sel_st_d, ovSampToDrawPos(window, static_cast<double>(c.st)));
            EXPECT_GE(window->sel_ed_d, window->sel_st_d + 1);
            EXPECT_EQ(window->wave->sel_channel, c.channel);
            // Deleting takes every channel: only an all-channel
            // selection offers it.
            EXPECT_EQ(deleteSensitive(), c.channel < 0);
        }
    }
}

// The information area's selection tab follows every change of the
// selection, its clearing included (a click inside the selection, the
// "selectRegion" toggle), as it does after a click outside it.
TEST_F(SelectionTest, ClearingTheSelectionShowsInTheInformationArea)
{
    std::vector<int16_t> samples(8000, 0);
    open(writeWav16("one.wav", 8000, 1, samples), 0, true);
    OvInfoAreaRec *area = window->info_area;
    ASSERT_NE(area, nullptr);
    auto text = [](AxComponent *field) {
        const char *value = field ? axGetTextString(field) : nullptr;
        return std::string(value ? value : "(none)");
    };
    ovSelectRegion(window, -1, 500, 700);
    pump();
    ASSERT_EQ(text(area->length_point_text), "200");
    ovSelectRegion(window, -1, -1, -1);
    pump();
    EXPECT_EQ(text(area->start_point_text), "500") << "the start number stays";
    EXPECT_EQ(text(area->end_point_text), "500");
    EXPECT_EQ(text(area->length_point_text), "0");

    window->offset = 1000;
    window->length = 2000;
    ovSelectRegionCB(nullptr, window);
    pump();
    ASSERT_EQ(text(area->length_point_text), "1999");
    ovSelectRegionCB(nullptr, window);
    pump();
    EXPECT_EQ(window->sel_st, -1);
    EXPECT_EQ(text(area->length_point_text), "0");
}

// Three samples in a view of a million samples: one column of the canvas
// shows them, in either drawing method, and the column beside it does not.
TEST_F(SelectionTest, ThreeSamplesInAMillionShowOnePixelWide)
{
    constexpr int64_t kLength = 1000000;
    std::vector<int16_t> samples(static_cast<size_t>(kLength), 0);
    open(writeWav16("long.wav", 8000, 1, samples), 0);
    ovZoomRegion(window, 0, kLength);
    pump();
    ASSERT_EQ(window->length, kLength);
    // Near the band's top: clear of the zero line and of the information
    // lines, which stack up from the bottom and change with the selection.
    const int row = 4;
    auto column = [&](int x) { return nativeTestGetPixel(canvas(), x, row); };
    for (int xor_mode : {0, 1}) {
        SCOPED_TRACE(xor_mode);
        // With nothing selected the method can change for the test.
        ovGetTopLevelRec()->rubber_band_selection = xor_mode;
        ovDrawWave(window);
        pump();
        const int64_t st = 500001;
        const int x = ovSampToDrawPos(window, static_cast<double>(st));
        const COLORREF bare = column(x), beside = column(x + 1);
        ovSelectRegion(window, -1, st, st + 2);
        pump();
        EXPECT_EQ(window->sel_st_d, x);
        EXPECT_EQ(window->sel_ed_d, x + 1);
        EXPECT_NE(column(x), bare) << "the selection shows";
        EXPECT_EQ(column(x + 1), beside) << "and no wider than a pixel";
        ovSelectRegion(window, -1, -1, -1);
        pump();
        EXPECT_EQ(column(x), bare) << "clearing takes it away";
    }
}

// Select All after a selection on one channel shows every channel
// selected, as a full redraw of the same selection does.
TEST_F(SelectionTest, SelectAllAfterAOneChannelSelectionCoversEveryChannel)
{
    std::vector<int16_t> samples(2 * 8000);
    for (size_t i = 0; i < samples.size(); i++) samples[i] = static_cast<int16_t>((i % 80) * 300 - 12000);
    open(writeWav16("two.wav", 8000, 2, samples), 0);
    const std::string path = scratchFolder() + "/shown.png";
    auto picture = [&] {
        pump();
        EXPECT_EQ(nativeTestSaveWindowPng(canvas(), path.c_str()), 1);
        return test_png::readPng(path).pixels;
    };
    for (int xor_mode : {0, 1}) {
        SCOPED_TRACE(xor_mode);
        ovSelectRegion(window, -1, -1, -1);
        ovGetTopLevelRec()->rubber_band_selection = xor_mode;
        ovDrawWave(window);
        pump();
        const int64_t end = window->wave->total_length - 1;
        ovSelectRegion(window, 1, end / 4, end / 2);
        pump();
        ovSelectAllCB(nullptr, window);
        ASSERT_EQ(window->sel_st, 0);
        ASSERT_EQ(window->wave->sel_channel, -1);
        std::vector<uint32_t> shown = picture();
        ovDrawWave(window);
        std::vector<uint32_t> redrawn = picture();
        ASSERT_EQ(shown.size(), redrawn.size());
        size_t differ = 0;
        for (size_t i = 0; i < shown.size(); i++) differ += shown[i] != redrawn[i];
        EXPECT_EQ(differ, 0u) << "pixels that differ from a full redraw";
    }
}

} // namespace
