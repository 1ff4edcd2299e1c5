// Piano keys drawn into a headless canvas, read back pixel by pixel. Key
// edges come from the equal-tempered formula written out here (A of the
// middle-C octave at 440 Hz), independently of the note functions the
// drawing uses.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/settings/config.h"
#include "app/window/drawing/graphics.h"
#include "app/window/drawing/piano_keys.h"
#include "app/window/drawing/window_rec.h"
#include "editor_harness.h"
#include "native/testing.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/primitive.h"
#include "toolkit/core/toplevel.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/graphics.h"
#include "toolkit/widgets/canvas.h"
#include "toolkit/win/draw_win.h"

namespace {

using namespace editor_harness;

// Colours as COLORREF (red in the low byte).
constexpr COLORREF rgb(unsigned r, unsigned g, unsigned b) { return r | g << 8 | b << 16; }
constexpr COLORREF kBlack = rgb(0, 0, 0);
constexpr COLORREF kWhite = rgb(255, 255, 255);
constexpr COLORREF kGrey80 = rgb(204, 204, 204);
constexpr COLORREF kGrey90 = rgb(229, 229, 229);
constexpr COLORREF kGrey50 = rgb(127, 127, 127);
constexpr COLORREF kRed = rgb(255, 0, 0);

// Cents above C of an octave (middle C in octave 3) to hertz.
double keyFreq(int octave, double cents)
{
    return 440.0 * std::pow(2.0, (cents / 100.0 + 12.0 * (octave - 3) - 9.0) / 12.0);
}

// Upper edges of the white keys C, D, E, F, G, A, B in cents.
// C, D and E share the 500 cents from C - 50; F, G, A and B the 700 above.
const double kWhiteUpper[7] = {350.0 / 3, 850.0 / 3, 450, 625, 800, 975, 1150};
const int kBlackKeys[5] = {1, 3, 6, 8, 10};
// A point inside black key k clear of the white-key boundary that runs
// under it (at C|D 116.67, D|E 283.33, F|G 625, G|A 800, A|B 975 cents).
double blackKeyCents(int k)
{
    switch (k) {
    case 1: return 75;
    case 3: return 325;
    case 6: return 585;
    case 8: return 775;
    default: return 1015;
    }
}

class PianoKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        startEditor({});
        std::vector<OvWindowRec *> open = windows();
        ASSERT_FALSE(open.empty());
        window = open.front();
        ASSERT_NE(window->config, nullptr);
        window->config->mid_C_octave_index = 3;
        ovCreateGraphics(window->config);
        ASSERT_NE(ovGetGraphicsRec(), nullptr);
    }
    void TearDown() override { stopEditor(); }

    // A canvas of the size whose drawing clears it to white and runs draw.
    void makeCanvas(int width, int height, std::function<void()> draw)
    {
        w = width;
        h = height;
        drawing = std::move(draw);
        frame = axCreateFrame("keysTest", nullptr);
        ASSERT_NE(frame, nullptr);
        canvas = axCreateCanvas(frame, "keys", width, height, "FCallbackFunc", drawCB, "PCallbackData", this,
                                nullptr);
        ASSERT_NE(canvas, nullptr);
        // As in the main loop: windows paint once the top level is realized.
        if (AxTopLevel *top = axGetTopLevel()) top->arch.realized = 1;
        axPopupWindow(frame);
        pump();
        ASSERT_EQ(drawn, 1) << "the strip was drawn once";
    }
    static void drawCB(AxComponent *target, void *data)
    {
        PianoKeysTest *test = static_cast<PianoKeysTest *>(data);
        AxGraphics *white = axCreateGraphics("keysTestWhite", "SForeground", "white", nullptr);
        axFillRectangle(target, white, 0, 0, test->w, test->h);
        axDestroyGraphics(white);
        test->drawn++;
        test->canvas = target;
        test->drawing();
    }
    COLORREF pixel(int x, int y) const { return GetPixel(axGetImageDCArch(canvas), x, y) & 0xffffff; }
    // 1 when the colour is within one pixel of x along a row.
    bool nearX(int x, int y, COLORREF color) const
    {
        for (int dx = -1; dx <= 1; dx++)
            if (pixel(x + dx, y) == color) return true;
        return false;
    }
    bool nearY(int x, int y, COLORREF color) const
    {
        for (int dy = -1; dy <= 1; dy++)
            if (pixel(x, y + dy) == color) return true;
        return false;
    }
    int countColor(int x0, int x1, int y0, int y1, COLORREF color) const
    {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) n += pixel(x, y) == color;
        return n;
    }

    // The window with the strip as a PNG in the build folder, for a look
    // by eye.
    void saveArtefact(const std::string &name) const
    {
        axRefreshCanvas(canvas);
        pump();
        std::string path = std::string(AX_BUILD_DIR) + "/piano_keys_" + name + ".png";
        nativeTestSaveWindowPng(axGetWindowHandleWin(frame), path.c_str());
    }

    OvWindowRec *window = nullptr;
    std::function<void()> drawing;
    int drawn = 0;
    AxComponent *frame = nullptr;
    AxComponent *canvas = nullptr;
    int w = 0, h = 0;
};

// Horizontal keys over 20 .. 20 000 Hz on a logarithmic axis.
struct LogAxis {
    double width;
    double pos(double f) const { return (std::log10(f) - std::log10(20.0)) / 3.0 * width; }
    int px(double f) const { return static_cast<int>(std::floor(pos(f) + 0.5)); }
};

TEST_F(PianoKeysTest, WideLogAxisShowsEveryWhiteKeyBoundary)
{
    int result = 0;
    makeCanvas(1000, 40, [&] {
        result = ovDrawPianoKeys(canvas, window, 0, 0, 1000, 40, 0, 40, 20, 20000, -1, -1, 1, 0, 1);
    });
    ASSERT_EQ(result, 1);
    saveArtefact("wide");
    LogAxis axis{1000};
    // Below the black keys (63 % of 40 = 25 pixels) every boundary is a line.
    for (int octave = 0; octave <= 8; octave++)
        for (double cents : kWhiteUpper) {
            double f = keyFreq(octave, cents);
            EXPECT_TRUE(nearX(axis.px(f), 32, kBlack)) << "octave " << octave << " edge " << cents;
        }
    // The middle of each white key stays white below the black keys.
    for (int octave = 0; octave <= 8; octave++)
        for (int k = 0; k < 7; k++) {
            double lower = k == 0 ? -50.0 : kWhiteUpper[k - 1];
            int x = axis.px(keyFreq(octave, (lower + kWhiteUpper[k]) / 2));
            if (k == 0 && octave == 3) continue; // the middle-C mark
            EXPECT_EQ(pixel(x, 30), kWhite) << octave << " key " << k;
        }
    // Black keys from the top edge, 25 pixels deep.
    for (int octave = 0; octave <= 8; octave++)
        for (int k : kBlackKeys) {
            int x = axis.px(keyFreq(octave, blackKeyCents(k)));
            EXPECT_EQ(pixel(x, 10), kBlack) << octave << " " << k;
            EXPECT_EQ(pixel(x, 23), kBlack) << octave << " " << k;
            EXPECT_NE(pixel(x, 27), kBlack) << octave << " " << k;
        }
    // Beyond the keyboard (C0 - 50 cents, B8 + 50 cents) the strip is grey.
    EXPECT_EQ(pixel(axis.px(keyFreq(0, -50)) - 5, 20), kGrey80);
    EXPECT_EQ(pixel(axis.px(keyFreq(8, 1150)) + 5, 20), kGrey80);
    EXPECT_EQ(pixel(axis.px(keyFreq(0, -50)) + 5, 35), kWhite);
    // Middle C carries the red mark.
    int c3_lo = axis.px(keyFreq(3, -50)), c3_hi = axis.px(keyFreq(3, 350.0 / 3));
    EXPECT_GT(countColor(c3_lo, c3_hi, 26, 40, kRed), 0);
}

TEST_F(PianoKeysTest, NarrowLogAxisShowsOnlyOctaveLinesBlackKeysAndMiddleC)
{
    int result = 0;
    makeCanvas(300, 40, [&] {
        result = ovDrawPianoKeys(canvas, window, 0, 0, 300, 40, 0, 40, 20, 20000, -1, -1, 1, 0, 1);
    });
    ASSERT_EQ(result, 1);
    saveArtefact("narrow");
    LogAxis axis{300};
    for (int octave = 1; octave <= 7; octave++) {
        // B|C runs across the whole strip.
        int bc = axis.px(keyFreq(octave, 1150));
        EXPECT_TRUE(nearX(bc, 5, kBlack)) << octave;
        EXPECT_TRUE(nearX(bc, 35, kBlack)) << octave;
        // Other white boundaries are left out below the black keys.
        for (double cents : {625.0, 975.0, 450.0}) {
            int x = axis.px(keyFreq(octave, cents));
            EXPECT_EQ(pixel(x, 32), kWhite) << octave << " " << cents;
        }
        for (int k : kBlackKeys) EXPECT_EQ(pixel(axis.px(keyFreq(octave, 100.0 * k)), 10), kBlack) << octave;
    }
    // Only middle C is marked.
    auto redIn = [&](int octave) {
        return countColor(axis.px(keyFreq(octave, -50)), axis.px(keyFreq(octave, 350.0 / 3)) + 1, 26, 40,
                          kRed);
    };
    EXPECT_GT(redIn(3), 0);
    for (int octave : {1, 2, 4, 5, 6}) EXPECT_EQ(redIn(octave), 0) << octave;
}

TEST_F(PianoKeysTest, LongOctavesGetTextMarksOnEveryC)
{
    // Three octaves over 1200 pixels on a strip 120 high: C keys of about
    // 55 pixels, marks of about 35, room for the text.
    double lo = keyFreq(2, -50), hi = keyFreq(4, 1150);
    int result = 0;
    makeCanvas(1200, 120, [&] {
        result = ovDrawPianoKeys(canvas, window, 0, 0, 1200, 120, 0, 120, lo, hi, -1, -1, 1, 0, 1);
    });
    ASSERT_EQ(result, 1);
    saveArtefact("marks");
    auto x = [&](double f) {
        return static_cast<int>(
            std::floor((std::log10(f) - std::log10(lo)) / (std::log10(hi) - std::log10(lo)) * 1200 + 0.5));
    };
    // Below the black keys (76 pixels), within each C key.
    for (int octave : {2, 3, 4}) {
        int a = x(keyFreq(octave, -50)), b = x(keyFreq(octave, 350.0 / 3));
        EXPECT_GT(countColor(a, b, 77, 120, kRed), 0) << "C" << octave;
    }
    // Middle C: a red box with the text in white inside it.
    int a = x(keyFreq(3, -50)), b = x(keyFreq(3, 350.0 / 3));
    int x0 = b, x1 = a, y0 = 120, y1 = 0;
    for (int y = 77; y < 120; y++)
        for (int xx = a; xx < b; xx++)
            if (pixel(xx, y) == kRed)
                x0 = std::min(x0, xx), x1 = std::max(x1, xx), y0 = std::min(y0, y), y1 = std::max(y1, y);
    EXPECT_GE(x1 - x0, 20);
    EXPECT_EQ(x1 - x0, y1 - y0) << "a square box";
    EXPECT_EQ(y1, 116) << "3 pixels clear of the strip's edge";
    EXPECT_GT(countColor(x0, x1 + 1, y0, y1 + 1, kWhite), 10) << "white text inside";
    // The other Cs have no box: their marks are red text on white.
    int a4 = x(keyFreq(4, -50)), b4 = x(keyFreq(4, 350.0 / 3));
    EXPECT_LT(countColor(a4, b4, 77, 120, kRed), countColor(x0, x1 + 1, y0, y1 + 1, kRed) / 2);
}

TEST_F(PianoKeysTest, RangeBelowTheKeyboardIsAllGrey)
{
    int result = 0;
    makeCanvas(200, 30, [&] {
        result = ovDrawPianoKeys(canvas, window, 0, 0, 200, 30, 0, 30, 10, 25, -1, -1, 1, 0, 1);
    });
    ASSERT_EQ(result, 1);
    // Row 0 holds the border line.
    EXPECT_EQ(countColor(0, 200, 1, 30, kGrey80), 200 * 29);
}

TEST_F(PianoKeysTest, HighlightOfDKeepsItsBlackNeighboursBlack)
{
    // A linear axis over 250 .. 350 Hz: 10 pixels per hertz.
    auto x = [](double f) { return static_cast<int>(std::floor((f - 250.0) * 10.0 + 0.5)); };
    int key = 2, whole = 0, highlight = 0;
    makeCanvas(1000, 40, [&] {
        whole = ovDrawPianoKeys(canvas, window, 0, 0, 1000, 40, 0, 40, 250, 350, -1, -1, 1, 0, 0);
        highlight = ovDrawPianoKeys(canvas, window, 0, 0, 1000, 40, 0, 40, 250, 350, 3, key, 1, 0, 0);
    });
    ASSERT_EQ(whole, 1);
    ASSERT_EQ(highlight, 1);
    saveArtefact("highlight");
    int d_lo = x(keyFreq(3, 350.0 / 3)), d_hi = x(keyFreq(3, 850.0 / 3));
    int d_mid = (d_lo + d_hi) / 2;
    EXPECT_EQ(pixel(d_mid, 35), kGrey90);
    EXPECT_EQ(pixel(d_mid, 5), kGrey90);
    EXPECT_EQ(pixel(x(keyFreq(3, 100)), 5), kBlack); // C sharp
    EXPECT_EQ(pixel(x(keyFreq(3, 300)), 5), kBlack); // D sharp
    EXPECT_EQ(pixel(d_lo + 5, 35), kGrey90);
    EXPECT_EQ(pixel(d_lo - 5, 35), kWhite); // C
    EXPECT_EQ(pixel(d_hi + 5, 35), kWhite); // E
    // Highlighting a black key greys it.
    key = 3;
    axRedrawCanvas(canvas);
    pump();
    ASSERT_EQ(drawn, 2);
    EXPECT_EQ(pixel(x(keyFreq(3, 300)), 5), kGrey50);
}

TEST_F(PianoKeysTest, FarSideMovesBlackKeysAndMarksAndLengthensEveryLine)
{
    // Vertical keys 60 pixels wide over 20 .. 20 000 Hz, 600 pixels high.
    auto y = [](double f) {
        return static_cast<int>(std::floor((std::log10(20000.0) - std::log10(f)) / 3.0 * 600 + 0.5));
    };
    struct Case {
        int far_side, black_x, white_x, mark_x, no_mark_x;
    } cases[] = {{0, 5, 55, 54, 5}, {1, 55, 5, 5, 54}};
    for (const Case &c : cases) {
        int result = 0;
        drawn = 0;
        makeCanvas(60, 600, [&] {
            result =
                ovDrawPianoKeys(canvas, window, 0, 0, 60, 600, 0, 600, 20, 20000, -1, -1, 0, c.far_side, 1);
        });
        ASSERT_EQ(result, 1);
        saveArtefact(c.far_side ? "vertical_far" : "vertical");
        for (int octave = 1; octave <= 7; octave++)
            for (int k : kBlackKeys) {
                int yk = y(keyFreq(octave, blackKeyCents(k)));
                EXPECT_EQ(pixel(c.black_x, yk), kBlack) << c.far_side << " " << octave << " " << k;
                EXPECT_NE(pixel(c.white_x, yk), kBlack) << c.far_side << " " << octave << " " << k;
            }
        // Higher frequencies at the top: C0 lies near the bottom with grey
        // below it.
        EXPECT_EQ(pixel(30, 598), kGrey80);
        // The middle-C mark sits on the side away from the black keys.
        int yc = y(keyFreq(3, 100.0 / 3));
        bool red_at_mark = nearY(c.mark_x, yc, kRed);
        EXPECT_TRUE(red_at_mark) << c.far_side;
        EXPECT_FALSE(nearY(c.no_mark_x, yc, kRed)) << c.far_side;
        // A white-key boundary under a black key (C|D) reaches the edge
        // beside the black keys' opposite side; with far_side also the
        // other edge.
        int ycd = y(keyFreq(4, 350.0 / 3));
        EXPECT_TRUE(nearY(2, ycd, kBlack)) << c.far_side;
        EXPECT_TRUE(nearY(57, ycd, kBlack)) << c.far_side;
        axDestroyComponent(frame, 0);
        pump();
    }
}

TEST_F(PianoKeysTest, BadStripsAreRefusedAndEmptyRangesDrawNothing)
{
    std::vector<int> results;
    makeCanvas(100, 40, [&] {
        results = {
            ovDrawPianoKeys(canvas, window, 0, 0, 0, 40, 0, 40, 20, 20000, -1, -1, 1, 0, 1),
            ovDrawPianoKeys(canvas, window, 0, 0, 100, 40, 40, 40, 20, 20000, -1, -1, 1, 0, 1),
            ovDrawPianoKeys(canvas, window, 0, 0, 100, 40, 0, 40, 500, 500, -1, -1, 1, 0, 1),
            ovDrawPianoKeys(canvas, window, 0, 0, 100, 40, 0, 40, 0, 500, -1, -1, 1, 0, 1),
        };
    });
    EXPECT_EQ(results, std::vector<int>(4, 0));
    EXPECT_EQ(countColor(0, 100, 0, 40, kWhite), 100 * 40);
}

} // namespace
