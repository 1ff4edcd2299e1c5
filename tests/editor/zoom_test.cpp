// Zoom of a wave window: the horizontal commands as a table of (view,
// cursor, command) -> new view, the vertical zoom about zero or about the
// centre with its stop at full scale, the way back to automatic, and one
// window's vertical range given to another.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/settings/config.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/scroll.h"
#include "app/window/view/zoom.h"
#include "editor_harness.h"
#include "menu_test_support.h"

namespace {

using namespace editor_harness;

// Expected offsets and lengths in the horizontal table are worked out for this wave length, so
// changing it means recalculating the cases that touch the end or the full wave.
constexpr int64_t kSamples = 1000;

class ZoomTest : public ::testing::Test {
protected:
    // gtest also runs this after a failed ASSERT has left the test body early, so the editor is
    // stopped on that path too.
    void TearDown() override { stopEditor(); }

    // Writes the given number of equally long waves under distinct names, starts the editor on
    // them and returns its open windows. Callers check the count before indexing the result.
    std::vector<OvWindowRec *> start(int files)
    {
        std::vector<std::string> paths;
        for (int i = 0; i < files; i++)
            paths.push_back(writeWav("zoom" + std::to_string(i) + ".wav", 8000, static_cast<int>(kSamples)));
        startEditor(paths);
        menu_test::enterMainLoop();
        return menu_test::openWindows();
    }
};

using Command = void (*)(AxComponent *, void *);

// Each case sets the whole view state, so rows don't depend on their order. Zooming in halves the
// length and centres it: cursor 300 with new length 500 gives 300 - 250 = 50. Zooming out doubles
// it, then limits it to the wave: 950 - 100 = 850 would end at 1050, so the offset becomes 800.
TEST_F(ZoomTest, HorizontalCommandsGiveTheExpectedView)
{
    std::vector<OvWindowRec *> open = start(1);
    ASSERT_EQ(open.size(), 1u);
    OvWindowRec *window = open[0];
    ASSERT_EQ(window->wave->total_length, kSamples);
    struct Case {
        const char *what;
        // A point of -1 stands for no cursor; the zoom then uses the middle of the view, 200 + 400
        // / 2 = 400 in the third case.
        int64_t offset, length, point;
        int pause_play;
        // Both ends are inclusive, so 200 to 299 is 100 samples; -1 in both means no selection.
        int64_t sel_st, sel_ed;
        Command command;
        int64_t new_offset, new_length;
    } cases[] = {
        {"in about the cursor", 0, 1000, 300, 0, -1, -1, ovZoomInCB, 50, 500},
        {"in about the view's centre in pause mode", 0, 1000, 300, 1, -1, -1, ovZoomInCB, 250, 500},
        {"in about the centre without cursor", 200, 400, -1, 0, -1, -1, ovZoomInCB, 300, 200},
        {"in on 3 samples gives 2", 100, 3, 101, 0, -1, -1, ovZoomInCB, 100, 2},
        {"in on 2 samples keeps 2 about the cursor", 100, 2, 100, 0, -1, -1, ovZoomInCB, 99, 2},
        {"in near the start stops at 0", 0, 1000, 10, 0, -1, -1, ovZoomInCB, 0, 500},
        {"out about the cursor", 400, 200, 500, 0, -1, -1, ovZoomOutCB, 300, 400},
        {"out never exceeds the wave", 0, 800, 100, 0, -1, -1, ovZoomOutCB, 0, 1000},
        {"out near the end stops at the end", 900, 100, 950, 0, -1, -1, ovZoomOutCB, 800, 200},
        {"out of the whole wave stays", 0, 1000, 500, 0, -1, -1, ovZoomOutCB, 0, 1000},
        {"full out", 100, 50, 120, 0, -1, -1, ovZoomFullOutCB, 0, 1000},
        {"to the selection", 0, 1000, 5, 0, 200, 299, ovZoomRegionCB, 200, 100},
        {"to the selection without selection", 10, 500, 5, 0, -1, -1, ovZoomRegionCB, 10, 500},
        {"to a one-sample selection", 10, 500, 5, 0, 40, 40, ovZoomRegionCB, 10, 500},
    };
    for (const Case &c : cases) {
        window->offset = c.offset;
        window->length = c.length;
        window->point = c.point;
        window->pause_play = c.pause_play;
        window->sel_st = c.sel_st;
        window->sel_ed = c.sel_ed;
        c.command(nullptr, window);
        EXPECT_EQ(window->offset, c.new_offset) << c.what;
        EXPECT_EQ(window->length, c.new_length) << c.what;
        // A lock left set would make the next zoom be dropped.
        EXPECT_EQ(window->scroll_lock, 0) << c.what;
    }
    window->pause_play = 0;

    // A zoom or scroll that arrives while another runs is dropped.
    window->offset = 0;
    window->length = 1000;
    window->point = 500;
    // Setting the lock by hand imitates a zoom still in progress.
    window->scroll_lock = 1;
    ovZoomInCB(nullptr, window);
    EXPECT_EQ(window->length, 1000);
    EXPECT_EQ(ovZoomRegion(window, 100, 100), 0);
    // With the view shorter than the wave there is room to scroll, so an unchanged offset can only
    // come from the lock.
    window->length = 100;
    ovScrollWindowTo(window, 500, 1);
    EXPECT_EQ(window->offset, 0);
    EXPECT_EQ(window->point, 500);
    window->scroll_lock = 0;
    // The same call now moves the view, which shows that the lock alone held it back.
    ovScrollWindowTo(window, 500, 1);
    EXPECT_EQ(window->offset, 500);

    // Ranges past the end or of one sample are refused.
    EXPECT_EQ(ovZoomRegion(window, 990, 100), 0);
    EXPECT_EQ(ovZoomRegion(window, 10, 1), 0);
    EXPECT_EQ(ovZoomRegion(window, -5, 100), 0);
    // The view left by the scroll must survive all three refusals.
    EXPECT_EQ(window->offset, 500);
    EXPECT_EQ(window->length, 100);
}

// A range that contains or touches zero is scaled about zero; otherwise its centre stays put: 200
// to 1000 has centre 600 and becomes 400 to 800. Doubling -20000 to 30000 would give -40000 to
// 60000, so both ends are cut to full scale.
TEST_F(ZoomTest, VerticalZoomAndAlignment)
{
    std::vector<OvWindowRec *> open = start(2);
    ASSERT_EQ(open.size(), 2u);
    OvWindowRec *window = open[0];
    OvWindowRec *other = open[1];
    struct Case {
        // A minimum above the maximum, 0 and -1, marks the automatic range.
        double min, max;
        Command command;
        double new_min, new_max;
    } cases[] = {
        {-32768, 32768, ovZoomInAmplitudeCB, -16384, 16384}, // about zero
        {0, 1000, ovZoomInAmplitudeCB, 0, 500},
        {-1000, 0, ovZoomInAmplitudeCB, -500, 0},
        {200, 1000, ovZoomInAmplitudeCB, 400, 800}, // about the centre
        {-16384, 16384, ovZoomOutAmplitudeCB, -32768, 32768},
        {-20000, 30000, ovZoomOutAmplitudeCB, -32768, 32768}, // stops at full scale
        {-32768, 32768, ovZoomOutAmplitudeCB, -32768, 32768},
        {400, 800, ovZoomOutAmplitudeCB, 200, 1000},
        {-500, 1000, ovZoomFullOutAmplitudeCB, 0, -1}, // back to automatic
    };
    for (const Case &c : cases) {
        window->amp_min = c.min;
        window->amp_max = c.max;
        c.command(nullptr, window);
        EXPECT_DOUBLE_EQ(window->amp_min, c.new_min) << c.min << " " << c.max;
        EXPECT_DOUBLE_EQ(window->amp_max, c.new_max) << c.min << " " << c.max;
    }

    // The other window takes this window's vertical range.
    window->amp_min = -1234;
    window->amp_max = 4321;
    // Starting the other window on automatic ensures that the values checked below come from the
    // alignment.
    other->amp_min = 0;
    other->amp_max = -1;
    ovAlignAmplitudeCB(nullptr, window);
    EXPECT_DOUBLE_EQ(other->amp_min, -1234);
    EXPECT_DOUBLE_EQ(other->amp_max, 4321);
    EXPECT_DOUBLE_EQ(window->amp_min, -1234) << "this window keeps its range";
}

} // namespace
