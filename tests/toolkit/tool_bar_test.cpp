// Tool bars of frames: sizes at 96 and 144 DPI, strip images by index,
// item callbacks and check states, greyed items, tool tips from the items'
// descriptions, the strip from XPM lines or a bitmap file, bars that can
// have no images, and Images drawn or loaded from files.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/folders.h"
#include "base/path.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/xpm.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/canvas.h"
#include "toolkit/widgets/image.h"
#include "toolkit/widgets/tool_bar.h"
#include "toolkit/win/draw_win.h"
#include "toolkit/win/image_win.h"
#include "toolkit_test_support.h"

namespace {

// The position in kCodes and kColours is the image number: image i is filled with the pixel code
// kCodes[i] and is expected on screen as kColours[i], so the two arrays and the colour lines in
// Strip have to change together.
const int kImages = 4;
const char kCodes[] = ".+@#";
const COLORREF kColours[] = {RGB(0xD0, 0x20, 0x20), RGB(0, 0, 255), RGB(0x20, 0xA0, 0x20),
                             RGB(211, 211, 211)};

// A strip of four 16 by 16 images in XPM lines: solid colours (one of them
// by name, one of twelve digits) with a transparent corner.
struct Strip {
    // text owns the characters and lines only points into them. Changing text once lines is
    // filled, or copying a Strip, would leave pointers that do not belong to the copy's own
    // strings.
    std::vector<std::string> text;
    std::vector<const char *> lines;
    Strip()
    {
        // The header reads width, height, number of colours and characters per pixel: 64 is
        // kImages times 16, and five colour lines follow. Of the twelve digits each group of four
        // is one channel, and its high byte counts: 2020, A0A0, 202F become 20, A0, 20, which is
        // kColours[2].
        text = {"64 16 5 1", "  c None", ". c #D02020", "+ c blue", "@ c #2020A0A0202F", "# c light grey"};
        for (int y = 0; y < 16; y++) {
            std::string row;
            // x / 16 picks the image and x % 16 the column inside it, so each image gets a blank 2
            // by 2 corner. In row 1, x = 17 is column 1 of image 1 and stays blank, while x = 18
            // is column 2 and gets '+'.
            for (int x = 0; x < 16 * kImages; x++) row += (x % 16 < 2 && y < 2) ? ' ' : kCodes[x / 16];
            text.push_back(row);
        }
        // The pointers are taken only after the last push_back, because a growing vector moves its
        // strings and would leave earlier pointers dangling.
        for (const std::string &line : text) lines.push_back(line.c_str());
        // The list carries no length of its own; the null pointer ends it.
        lines.push_back(nullptr);
    }
};

// Tests pass the address of one of these as PCallbackData. Two separate counters show not only
// that a callback ran but also that it was the right one.
struct CallCount {
    int activate = 0;
    int changed = 0;
};

void onActivate(AxComponent *, void *data) { static_cast<CallCount *>(data)->activate++; }
void onChanged(AxComponent *, void *data) { static_cast<CallCount *>(data)->changed++; }

class ToolBarTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        // The base class sets up first, since the frame below needs the toolkit running. The light
        // theme is chosen before any window exists because tests here compare pixel colours.
        ToolkitTest::SetUp();
        nativeSetControlTheme(0);
        frame = axCreateFrame("toolbar", "iWidth", 400, "iHeight", 200, nullptr);
        ASSERT_TRUE(frame);
    }
    void TearDown() override
    {
        // The loader outlives a single test, so a fake one set by a test is taken out here, even
        // when an assertion ended that test early.
        axSetBitmapFileLoaderWin(nullptr);
        ToolkitTest::TearDown();
    }
    // Call this before creating what should use the new DPI. The fixture's own frame already
    // exists by then, which is why the size test creates a frame for each DPI.
    void setDpi(int dpi) { top()->arch.dpi_x = top()->arch.dpi_y = dpi; }
    // The image count is passed on as given and need not match the strip, which holds four images:
    // tests ask for 12, 0 or -3 to reach other cases.
    AxComponent *makeBar(int images = kImages)
    {
        return axCreateToolBar(frame, "tool_bar", images, "LBitmapData", strip.lines.data(), nullptr);
    }
    HWND barWindow(AxComponent *bar) { return axGetWindowHandleWin(bar); }
    // Gives the item's rectangle in the client coordinates of its bar. The item's component id is
    // its native command id, but TB_GETITEMRECT wants a position, so the id is turned into an
    // index first.
    RECT rectOf(AxComponent *item)
    {
        HWND hwnd = barWindow(axGetParent(item));
        LRESULT index = SendMessageA(hwnd, TB_COMMANDTOINDEX, WPARAM(axGetComponentId(item)), 0);
        RECT r = {};
        SendMessageA(hwnd, TB_GETITEMRECT, WPARAM(index), LPARAM(&r));
        return r;
    }
    // Clicks the middle of the item and then runs the message queue empty, so the callbacks have
    // run by the time this returns and counters can be checked at once. The bar needs a native
    // window, and the tests call show() first.
    void click(AxComponent *item)
    {
        RECT r = rectOf(item);
        nativeTestClick(barWindow(axGetParent(item)), (r.left + r.right) / 2, (r.top + r.bottom) / 2, 0);
        nativeTestPumpUntilIdle();
    }
    void show()
    {
        axPopupWindow(frame);
        nativeTestPumpUntilIdle();
    }
    // The strip is a member so that the lines handed to a bar stay valid for the whole test.
    Strip strip;
    AxComponent *frame = nullptr;
};

TEST_F(ToolBarTest, SizesFollowTheWindowDpi)
{
    // The images scale with the DPI but the space around them does not: at 144 DPI the side is 16
    // * 150 / 100 = 24, the item is 24 + 8 = 32 and the bar 24 + 12 = 36, with the same 8 and 12
    // added as at 96 DPI.
    struct Case {
        int dpi;
        int bar_height;
        int image_side;
        int item_side;
    } cases[] = {{96, 28, 16, 24}, {144, 36, 24, 32}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dpi);
        setDpi(c.dpi);
        AxComponent *f = axCreateFrame("dpi", "iWidth", 400, "iHeight", 200, nullptr);
        AxComponent *bar =
            axCreateToolBar(f, "tool_bar", kImages, "LBitmapData", strip.lines.data(), nullptr);
        ASSERT_TRUE(bar);
        EXPECT_EQ(AX_FRAME(f)->tool_bar, bar);
        EXPECT_EQ(AX_PRIMITIVE(bar)->scale_factor, c.dpi * 100 / 96);
        EXPECT_EQ(bar->component.height, c.bar_height);
        EXPECT_EQ(AX_TOOL_BAR(bar)->bitmap_width, c.image_side);
        EXPECT_EQ(AX_TOOL_BAR(bar)->bitmap_height, c.image_side);
        // Image 1 is the blue one, which the pixel check further down relies on.
        AxComponent *item = axCreateToolItem(bar, nullptr, "iBitmapIndex", 1, nullptr);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->component.width, c.item_side);
        EXPECT_EQ(item->component.height, c.item_side);
        // The strip was scaled with the images: the native images are of
        // the scaled size and show their colours.
        BITMAPINFO info = {};
        // With no bit count in the header and no buffer for the bits, GetDIBits only fills in the
        // header, so the size of the structure is all it needs to be told.
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        HDC screen = GetDC(nullptr);
        EXPECT_EQ(GetDIBits(screen, AX_TOOL_BAR(bar)->tool_bar_bitmap, 0, 0, nullptr, &info, DIB_RGB_COLORS),
                  c.image_side);
        ReleaseDC(nullptr, screen);
        // The whole strip is measured, not one image: 4 * 24 = 96 pixels at 144 DPI.
        EXPECT_EQ(info.bmiHeader.biWidth, c.image_side * kImages);
        axPopupWindow(f);
        nativeTestPumpUntilIdle();
        RECT r = rectOf(item);
        EXPECT_EQ(r.right - r.left, c.item_side);
        // The middle of the item lies well away from the transparent corner, and a solid colour
        // stays exact when scaled, so the comparison can be strict.
        EXPECT_EQ(nativeTestGetPixel(barWindow(bar), (r.left + r.right) / 2, (r.top + r.bottom) / 2),
                  kColours[1]);
        // The bar sits at the top of the frame over its width.
        RECT bar_rect, client;
        GetWindowRect(barWindow(bar), &bar_rect);
        GetClientRect(axGetWindowHandleWin(f), &client);
        // GetWindowRect answers in screen coordinates and GetClientRect in the frame's own, so the
        // client origin is converted before the tops are compared.
        POINT origin = {0, 0};
        ClientToScreen(axGetWindowHandleWin(f), &origin);
        EXPECT_EQ(bar_rect.top, origin.y);
        EXPECT_EQ(bar_rect.right - bar_rect.left, client.right);
        axDestroyWindow(f);
    }
}

TEST_F(ToolBarTest, ItemsTakeTheNextFreeImage)
{
    // Twelve images leave room for the highest index handed out below, 10. Only the numbering
    // matters here, so it does not matter that the strip is shorter.
    AxComponent *bar = makeBar(12);
    ASSERT_TRUE(bar);
    AxComponent *a = axCreateToolItem(bar, nullptr, nullptr);
    AxComponent *b = axCreateToolItem(bar, nullptr, "iBitmapIndex", 7, nullptr);
    AxComponent *c = axCreateCheckToolItem(bar, nullptr, nullptr);
    AxComponent *separator = axCreateToolSeparator(bar, nullptr, nullptr);
    AxComponent *d = axCreateToolItem(bar, nullptr, nullptr);
    AxComponent *e = axCreateToolItem(bar, nullptr, "iBitmapIndex", 2, nullptr); // lower: no change
    AxComponent *f = axCreateToolItem(bar, nullptr, nullptr);
    ASSERT_TRUE(a && b && c && separator && d && e && f);
    std::vector<int> indexes;
    // The default of -99 is no possible result, so a parameter that cannot be read would show up
    // in the comparison.
    for (AxComponent *item : {a, b, c, d, e, f}) indexes.push_back(axGetIntParam(item, "iBitmapIndex", -99));
    // An item without an index takes one more than the highest used so far: a gets 0, b asks for
    // 7, c gets 8, the separator uses none, d gets 9, e asks for 2 without moving the count back,
    // and f gets 10.
    EXPECT_EQ(indexes, (std::vector<int>{0, 7, 8, 9, 2, 10}));
    EXPECT_EQ(separator->component.width, 3);
    // Native buttons in creation order, with the images and styles.
    HWND hwnd = barWindow(bar);
    // Six items and the separator, which is a native button too and so takes up position 3, after
    // a, b and c.
    ASSERT_EQ(SendMessageA(hwnd, TB_BUTTONCOUNT, 0, 0), 7);
    TBBUTTON button = {};
    SendMessageA(hwnd, TB_GETBUTTON, 3, LPARAM(&button));
    EXPECT_EQ(button.fsStyle, TBSTYLE_SEP);
    EXPECT_EQ(button.idCommand, 0);
    SendMessageA(hwnd, TB_GETBUTTON, 2, LPARAM(&button));
    EXPECT_EQ(button.fsStyle, TBSTYLE_CHECK);
    EXPECT_EQ(button.iBitmap, 8);
    EXPECT_EQ(button.idCommand, axGetComponentId(c));
    EXPECT_TRUE(axIsToolItem(separator));
    EXPECT_TRUE(axIsCheckToolItem(c));
    EXPECT_FALSE(axIsCheckToolItem(a));
    EXPECT_TRUE(axIsToolBar(bar));
    EXPECT_FALSE(axIsToolItem(bar));
    // Creators refuse what is not a created tool bar.
    EXPECT_EQ(axCreateToolItem(frame, nullptr, nullptr), nullptr);
    EXPECT_EQ(axCreateToolItem(nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(axCreateToolBar(bar, "inner", 1, nullptr), nullptr);
}

// A frame made wider (maximized by the window manager) shows its bar over
// the new width too, not the surface left under it.
TEST_F(ToolBarTest, AWiderFrameRepaintsItsBarOverTheNewWidth)
{
    AxComponent *bar = makeBar();
    ASSERT_TRUE(axCreateToolItem(bar, nullptr, "iBitmapIndex", 1, nullptr));
    show();
    HWND frame_hwnd = axGetWindowHandleWin(frame);
    RECT bar_rect;
    GetClientRect(barWindow(bar), &bar_rect);
    const int y = bar_rect.bottom / 2;
    // The sample is taken 5 pixels from the right edge, far from the single item at the left, so
    // it is the colour of the bare bar.
    const COLORREF empty_bar = nativeTestGetPixel(barWindow(bar), bar_rect.right - 5, y);
    RECT outer;
    GetWindowRect(frame_hwnd, &outer);
    MoveWindow(frame_hwnd, outer.left, outer.top, outer.right - outer.left + 300, outer.bottom - outer.top,
               TRUE);
    nativeTestPumpUntilIdle();
    RECT wider;
    GetClientRect(barWindow(bar), &wider);
    RECT client;
    GetClientRect(frame_hwnd, &client);
    // This has to hold before the pixels are read, or the points below could lie outside the bar.
    ASSERT_EQ(wider.right, client.right);
    // Just past the old edge, halfway through the new part, and near the new edge. For widths of
    // 400 and 700 these are 405, 550 and 695.
    for (int x : {bar_rect.right + 5, (bar_rect.right + wider.right) / 2, wider.right - 5})
        EXPECT_EQ(nativeTestGetPixel(barWindow(bar), x, y), empty_bar) << x;
}

TEST_F(ToolBarTest, ClicksRunCallbacksOnceAndCheckItemsKeepTheirState)
{
    AxComponent *bar = makeBar();
    // Each item has its own counter, so a click that reached the wrong item would be noticed.
    CallCount plain, check;
    AxComponent *item = axCreateToolItem(bar, nullptr, "FCallbackFunc", onActivate, "PCallbackData", &plain,
                                         "SDescription", "Open", nullptr);
    AxComponent *toggle = axCreateCheckToolItem(bar, nullptr, "FCallbackFunc", onChanged, "PCallbackData",
                                                &check, "bSet", 1, nullptr);
    ASSERT_TRUE(item && toggle);
    show();
    // Starts at a value that is neither on nor off, so the 1 below must come from the call.
    int state = -1;
    ASSERT_TRUE(axGetCheckToolItemState(toggle, &state));
    EXPECT_EQ(state, 1) << "bSet at creation presses the button";
    EXPECT_FALSE(axGetCheckToolItemState(item, &state));
    click(item);
    EXPECT_EQ(plain.activate, 1);
    // The button starts pressed, so the first click releases it and the second presses it again;
    // the changed callback runs for both directions.
    click(toggle);
    EXPECT_EQ(check.changed, 1);
    EXPECT_EQ(plain.activate, 1);
    ASSERT_TRUE(axGetToggleState(toggle, &state));
    EXPECT_EQ(state, 0);
    click(toggle);
    ASSERT_TRUE(axGetToggleState(toggle, &state));
    EXPECT_EQ(state, 1);
    EXPECT_EQ(check.changed, 2);
    // The toggle state of buttons moves the native button; bSet given
    // through the parameters does not.
    ASSERT_TRUE(axSetToggleState(toggle, 0));
    EXPECT_FALSE(SendMessageA(barWindow(bar), TB_ISBUTTONCHECKED, WPARAM(axGetComponentId(toggle)), 0));
    // The state was just set to 0, so a bSet that did reach the native button would show as
    // pressed here.
    axSetParams(toggle, "bSet", 1, nullptr);
    EXPECT_FALSE(SendMessageA(barWindow(bar), TB_ISBUTTONCHECKED, WPARAM(axGetComponentId(toggle)), 0));
    ASSERT_TRUE(axSetCheckToolItemState(toggle, 1));
    EXPECT_TRUE(SendMessageA(barWindow(bar), TB_ISBUTTONCHECKED, WPARAM(axGetComponentId(toggle)), 0));
    EXPECT_EQ(check.changed, 2) << "setting the state runs no callback";
}

TEST_F(ToolBarTest, GreyedItemsDoNothing)
{
    AxComponent *bar = makeBar();
    CallCount count;
    AxComponent *item =
        axCreateToolItem(bar, nullptr, "FCallbackFunc", onActivate, "PCallbackData", &count, nullptr);
    show();
    axSetSensitive(item, 0);
    EXPECT_FALSE(SendMessageA(barWindow(bar), TB_ISBUTTONENABLED, WPARAM(axGetComponentId(item)), 0));
    click(item);
    EXPECT_EQ(count.activate, 0);
    // Clicking the same spot once the item is enabled shows that the earlier click was aimed
    // correctly and was held back only by the greying.
    axSetSensitive(item, 1);
    click(item);
    EXPECT_EQ(count.activate, 1);
}

TEST_F(ToolBarTest, ToolTipsShowTheItemsDescriptions)
{
    AxComponent *bar = makeBar();
    AxComponent *described = axCreateToolItem(bar, nullptr, "SDescription", "Play from the cursor", nullptr);
    AxComponent *silent = axCreateToolItem(bar, nullptr, nullptr);
    show();
    // The frame answers the bar's request by command id.
    NMTTDISPINFOA info = {};
    info.hdr.hwndFrom = nullptr;
    info.hdr.idFrom = UINT_PTR(axGetComponentId(described));
    info.hdr.code = TTN_NEEDTEXTA;
    SendMessageA(axGetWindowHandleWin(frame), WM_NOTIFY, info.hdr.idFrom, LPARAM(&info));
    ASSERT_NE(info.lpszText, nullptr);
    EXPECT_STREQ(info.lpszText, "Play from the cursor");
    // Hovering: the described item's tip appears after the delay, the other
    // has none.
    HWND tip = reinterpret_cast<HWND>(SendMessageA(barWindow(bar), TB_GETTOOLTIPS, 0, 0));
    ASSERT_NE(tip, nullptr);
    // The described item comes first, so the round for the silent one also shows that the earlier
    // tip has gone.
    struct Case {
        AxComponent *item;
        bool shown;
    } cases[] = {{described, true}, {silent, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        // The pointer first rests on the frame away from the items and time passes, so each round
        // starts a new hover instead of continuing the last one.
        nativeTestMouseMove(axGetWindowHandleWin(frame), 300, 150, 0);
        nativeTestPumpUntilIdle();
        nativeTestAdvanceClock(300);
        nativeTestPumpUntilIdle();
        RECT r = rectOf(c.item);
        nativeTestMouseMove(barWindow(bar), (r.left + r.right) / 2, (r.top + r.bottom) / 2, 0);
        nativeTestPumpUntilIdle();
        // The clock is moved in two steps to enclose the delay: no tip may show at 400, and the
        // described item's must show at 400 + 100 = 500.
        nativeTestAdvanceClock(400);
        nativeTestPumpUntilIdle();
        EXPECT_FALSE(IsWindowVisible(tip)) << "not before the delay";
        nativeTestAdvanceClock(100);
        nativeTestPumpUntilIdle();
        EXPECT_EQ(IsWindowVisible(tip) != 0, c.shown);
    }
}

// A tool bar needs at least one image: with none (or fewer) it gets no
// native bar at any scale, and its items are still components.
TEST_F(ToolBarTest, BarWithoutImagesHasNoNativeBar)
{
    for (int dpi : {96, 144})
        for (int images : {0, -3}) {
            // Folds both loop values into one label: 9597 means 96 DPI with -3 images.
            SCOPED_TRACE(dpi * 100 + images);
            setDpi(dpi);
            AxComponent *bar = makeBar(images);
            ASSERT_TRUE(bar);
            EXPECT_EQ(barWindow(bar), nullptr);
            AxComponent *item = axCreateToolItem(bar, nullptr, nullptr);
            AxComponent *toggle = axCreateCheckToolItem(bar, nullptr, "bSet", 1, nullptr);
            ASSERT_TRUE(item && toggle);
            // Starts at 0 so that the 1 proves the component itself keeps bSet, with no native
            // button to hold it.
            int state = 0;
            EXPECT_TRUE(axGetCheckToolItemState(toggle, &state));
            EXPECT_EQ(state, 1);
            // Nothing is checked afterwards: the call only has to cope with an item that has no
            // native button.
            axSetSensitive(item, 0);
            // The frame is shared by all rounds, so each bar is removed before the next is
            // created.
            axDestroyComponent(bar, 0);
        }
}

struct BadXpm {
    const char *name;
    std::vector<const char *> lines; // without the ending NULL
};

// Both ways in are tried with the same lines: the parser must fail with a message, and a tool bar
// given them must still be created but without a native window. In the short row case, for
// example, the header promises three pixels and the row has two.
TEST_F(ToolBarTest, BadXpmIsRefused)
{
    const BadXpm cases[] = {
        {"no header", {}},
        {"header not numbers", {"sixteen 16 1 1", ". c red", "."}},
        {"zero width", {"0 1 1 1", ". c red", ""}},
        {"negative height", {"1 -1 1 1", ". c red"}},
        {"huge", {"100000 100000 1 1", ". c red"}},
        {"no colours", {"1 1 0 1", "."}},
        {"zero characters per pixel", {"1 1 1 0", ". c red", "."}},
        {"lines end early", {"2 2 1 1", ". c red", ".."}},
        {"colour line shorter than its code", {"1 1 1 2", ".", ".."}},
        {"colour without a key", {"1 1 1 1", ". red", "."}},
        {"unknown colour name", {"1 1 1 1", ". c no such colour", "."}},
        {"bad hex colour", {"1 1 1 1", ". c #12345", "."}},
        {"key without a value", {"1 1 1 1", ". c", "."}},
        {"short pixel row", {"3 1 1 1", ". c red", ".."}},
        {"pixel without a colour", {"2 1 1 1", ". c red", ".x"}},
    };
    for (const BadXpm &c : cases) {
        SCOPED_TRACE(c.name);
        // The table is const, so the ending null goes onto a copy. For the case without a header
        // it is then the only entry.
        std::vector<const char *> lines = c.lines;
        lines.push_back(nullptr);
        // Both are new for each case, so a message left by an earlier failure cannot satisfy the
        // check.
        AxXpmPicture picture;
        std::string error;
        EXPECT_EQ(axParseXpm(lines.data(), 0, &picture, &error), 0);
        EXPECT_FALSE(error.empty());
        AxComponent *bar = axCreateToolBar(frame, "tool_bar", 1, "LBitmapData", lines.data(), nullptr);
        ASSERT_TRUE(bar);
        EXPECT_EQ(barWindow(bar), nullptr);
        axDestroyComponent(bar, 0);
    }
}

TEST_F(ToolBarTest, XpmColoursAndTransparency)
{
    // Two characters make one pixel, so "aabbccdd" is four pixels wide. #F00 has one digit per
    // channel and gives 255, 0, 0; the entries for the s, g and m keys are passed over in favour
    // of c; None becomes the transparent colour handed to the parser, here 0x123456.
    const char *lines[] = {"4 2 4 2",          "aa c #F00", "bb s sym c None", "cc g grey c #0000FFFF0000",
                           "dd m black c red", "aabbccdd",  "ddccbbaa",        nullptr};
    AxXpmPicture picture;
    std::string error;
    ASSERT_EQ(axParseXpm(lines, 0x123456, &picture, &error), 1) << error;
    EXPECT_EQ(picture.width, 4);
    EXPECT_EQ(picture.height, 2);
    // Pixels are stored row by row from the top, and the second row mirrors the first.
    std::vector<uint32_t> want = {RGB(255, 0, 0), 0x123456,       RGB(0, 255, 0), RGB(255, 0, 0),
                                  RGB(255, 0, 0), RGB(0, 255, 0), 0x123456,       RGB(255, 0, 0)};
    EXPECT_EQ(picture.pixels, want);
}

// Returns a bitmap that belongs to the caller. It is made compatible with the screen rather than
// with the new memory DC, which would give a monochrome one.
HBITMAP solidBitmap(int width, int height, COLORREF colour)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(dc, bitmap);
    HBRUSH brush = CreateSolidBrush(colour);
    RECT all = {0, 0, width, height};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    // The old bitmap is selected back first, so the new one is no longer held by a DC when it is
    // handed out.
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

// The loader is a plain function without a data argument, so what it was asked for and whether it
// should fail are kept in globals. Tests reset them before use, as they keep their values from one
// test to the next.
std::vector<std::string> g_asked;
bool g_load_fails;

// Ignores what the path names and returns 64 by 16 pixels, enough for the four images of a bar at
// 96 DPI.
HBITMAP fakeLoader(const char *path)
{
    g_asked.push_back(path);
    return g_load_fails ? nullptr : solidBitmap(64, 16, RGB(0x40, 0x80, 0xC0));
}

TEST_F(ToolBarTest, StripFromABitmapFileBesideTheProgram)
{
    g_asked.clear();
    g_load_fails = false;
    axSetBitmapFileLoaderWin(fakeLoader);
    // Without LBitmapData the strip comes from a file named after the component: "tool_bar" asks
    // for tool_bar.bmp in the default folder.
    AxComponent *bar = axCreateToolBar(frame, "tool_bar", kImages, nullptr);
    ASSERT_TRUE(bar);
    ASSERT_EQ(g_asked.size(), 1u);
    EXPECT_EQ(g_asked[0], std::string(axGetDefaultDir()) + "/tool_bar.bmp");
    EXPECT_NE(barWindow(bar), nullptr);
    // Without a name, no native bar and no file.
    AxComponent *unnamed = axCreateToolBar(frame, nullptr, kImages, nullptr);
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(barWindow(unnamed), nullptr);
    EXPECT_EQ(g_asked.size(), 1u);
    // A file that does not load: no native bar, the items still come.
    g_load_fails = true;
    AxComponent *missing = axCreateToolBar(frame, "missing", kImages, nullptr);
    ASSERT_TRUE(missing);
    EXPECT_EQ(barWindow(missing), nullptr);
    EXPECT_TRUE(axCreateToolItem(missing, nullptr, nullptr));
}

int g_draws;

// Draws through the image's own DC and touches only the pixels 0 to 3 each way, so the rest shows
// what the image was cleared with. data points to the colour and is read at each drawing, so the
// variable must live as long as the image may be redrawn.
void drawCorner(AxComponent *image, void *data)
{
    g_draws++;
    HDC dc = axGetImageDCArch(image);
    HBRUSH brush = CreateSolidBrush(*static_cast<COLORREF *>(data));
    RECT corner = {0, 0, 4, 4};
    FillRect(dc, &corner, brush);
    DeleteObject(brush);
}

// Reads the width from the bitmap itself, so a test can tell that the surface was really replaced
// and not just the component's size changed.
int bitmapWidth(HBITMAP bitmap)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, bitmap, 0, 0, nullptr, &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return info.bmiHeader.biWidth;
}

TEST_F(ToolBarTest, ImagesAreDrawnAndResized)
{
    g_draws = 0;
    COLORREF colour = RGB(0x10, 0x90, 0x30);
    AxComponent *image = axCreateImage(frame, "waveImage", 40, 30, "FCallbackFunc", drawCorner,
                                       "PCallbackData", &colour, nullptr);
    ASSERT_TRUE(image);
    EXPECT_TRUE(axIsImage(image));
    EXPECT_EQ(g_draws, 1);
    EXPECT_EQ(axGetWindowHandleWin(image), axGetWindowHandleWin(frame)) << "no window of its own";
    HDC dc = axGetImageDCArch(image);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetPixel(dc, 1, 1), colour);
    EXPECT_EQ(GetPixel(dc, 20, 20), GetSysColor(COLOR_BTNFACE)) << "cleared with the face";
    int width = 0, height = 0;
    EXPECT_TRUE(axGetSize(image, &width, &height));
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 30);
    // A new size makes a new surface and draws again; the same size only
    // resizes nothing.
    axRedrawImage(image, 50, 20);
    EXPECT_EQ(g_draws, 2);
    EXPECT_EQ(bitmapWidth(AX_PRIMITIVE(image)->offscreen_bitmap), 50);
    // The image already has this size, so the count stays at 2; the next call changes the width to
    // 60 and raises it to 3.
    axResizeImage(image, 50, 20);
    EXPECT_EQ(g_draws, 2);
    axResizeImage(image, 60, 20);
    EXPECT_EQ(g_draws, 3);
    axRedrawImage(nullptr, 10, 10);
    EXPECT_EQ(axCreateImage(nullptr, "none", 10, 10, nullptr), nullptr);
    // The image reports the frame's window as its own, so destroying the image must not destroy
    // that window.
    axDestroyComponent(image, 0);
    EXPECT_TRUE(IsWindow(axGetWindowHandleWin(frame))) << "the parent's window stays";
}

// Has to be set before the canvas is first drawn, because showImage reads it from here.
AxComponent *g_shown_image;

// Copies the whole 40 by 30 image to (10, 10) on the canvas, so canvas pixel (11, 11) is image
// pixel (1, 1) in the coloured corner, and (30, 30) is (20, 20) in the cleared part.
void showImage(AxComponent *canvas, void *) { axCopyImage(g_shown_image, canvas, 0, 0, 40, 30, 10, 10); }

TEST_F(ToolBarTest, ImagesAreCopiedOntoCanvases)
{
    COLORREF colour = RGB(0xA0, 0x30, 0x90);
    g_shown_image = axCreateImage(frame, "waveImage", 40, 30, "FCallbackFunc", drawCorner, "PCallbackData",
                                  &colour, nullptr);
    ASSERT_TRUE(g_shown_image);
    std::vector<AxArg> args = {AxArg{"iWidth", 120}, AxArg{"iHeight", 80},
                               ptrArg("FDrawFunc", reinterpret_cast<const void *>(showImage))};
    AxComponent *canvas =
        axCreateComponentArg(axCanvasClass, nullptr, "canvas", frame, args.data(), int(args.size()));
    ASSERT_TRUE(canvas);
    show();
    HWND hwnd = axGetWindowHandleWin(canvas);
    EXPECT_EQ(nativeTestGetPixel(hwnd, 11, 11), colour);
    EXPECT_EQ(nativeTestGetPixel(hwnd, 30, 30), GetSysColor(COLOR_BTNFACE)) << "the image's cleared part";
}

TEST_F(ToolBarTest, ImagesFromFiles)
{
    // The file only has to exist and can stay empty, because the fake loader never opens it.
    std::string existing = std::string(AX_BUILD_DIR) + "/tool_bar_test_picture.png";
    FILE *file = fopen(existing.c_str(), "w");
    ASSERT_TRUE(file);
    fclose(file);
    axSetBitmapFileLoaderWin(fakeLoader);
    g_load_fails = false;
    // A path that exists is loaded as it stands; otherwise ".bmp" is added, even after another
    // extension, so pic.png becomes pic.png.bmp.
    struct Case {
        std::string name;
        std::string asked; // empty: refused before loading
    } cases[] = {
        {"logo", "logo.bmp"},
        {"/no/such/pic.png", "/no/such/pic.png.bmp"},
        {existing, existing},
        // Long names are neither cut nor refused.
        {std::string(300, 'a'), std::string(300, 'a') + ".bmp"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.substr(0, 40));
        g_asked.clear();
        AxComponent *image = axCreateImageFromFile(frame, c.name.c_str(), nullptr);
        if (c.asked.empty()) {
            EXPECT_EQ(image, nullptr);
            EXPECT_TRUE(g_asked.empty());
            continue;
        }
        ASSERT_TRUE(image);
        ASSERT_EQ(g_asked.size(), 1u);
        EXPECT_EQ(g_asked[0], c.asked);
        EXPECT_STREQ(axGetName(image), axGetBaseName(c.name.c_str()));
        // No size is given at creation, so 64 by 16 can only come from the loaded bitmap.
        EXPECT_EQ(axGetIntParam(image, "iWidth", 0), 64);
        EXPECT_EQ(axGetIntParam(image, "iHeight", 0), 16);
        // A file image keeps its picture when redrawn.
        axRedrawImage(image, 64, 16);
        EXPECT_EQ(GetPixel(axGetImageDCArch(image), 10, 10), RGB(0x40, 0x80, 0xC0));
        axDestroyComponent(image, 0);
    }
    g_load_fails = true;
    // Unlike a tool bar, which is created without its native window, an image whose file does not
    // load is not created at all.
    EXPECT_EQ(axCreateImageFromFile(frame, "logo", nullptr), nullptr);
    axSetBitmapFileLoaderWin(nullptr);
    EXPECT_EQ(axCreateImageFromFile(frame, "logo", nullptr), nullptr) << "no such file";
    remove(existing.c_str());
}

// The image handlers read the file: colours as stored, pixels less than
// half opaque in the tool bar's transparent colour.
TEST_F(ToolBarTest, ImageFilesLoadThroughTheImageHandlers)
{
    // With no loader set, files are read by the toolkit itself, which is what this test is about.
    axSetBitmapFileLoaderWin(nullptr);
    const std::string dir = std::string(AX_FIXTURE_DIR) + "/toolkit/images/";
    const int width = 5, height = 3;
    for (const char *stem : {"rgb", "rgba"}) {
        SCOPED_TRACE(stem);
        std::ifstream in(dir + stem + "_png.rgba", std::ios::binary);
        // The file holds raw pixels of four bytes each, 5 * 3 * 4 = 60 in all. The extra
        // parentheses keep the line from being read as a function declaration.
        std::vector<uint8_t> rgba((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_EQ(rgba.size(), size_t(width * height * 4));
        AxComponent *image = axCreateImageFromFile(frame, (dir + stem + ".png").c_str(), nullptr);
        ASSERT_TRUE(image);
        EXPECT_EQ(axGetIntParam(image, "iWidth", 0), width);
        EXPECT_EQ(axGetIntParam(image, "iHeight", 0), height);
        bool transparent_seen = false;
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                // Rows follow each other without padding: x = 2, y = 1 is pixel 7 and starts at
                // byte 28.
                const uint8_t *p = &rgba[size_t(y * width + x) * 4];
                // An alpha of 127 counts as transparent and 128 keeps its colour.
                bool transparent = p[3] < 128;
                transparent_seen |= transparent;
                EXPECT_EQ(GetPixel(axGetImageDCArch(image), x, y),
                          transparent ? TB_TRANSPARENT_COLOR : RGB(p[0], p[1], p[2]))
                    << x << "," << y;
            }
        }
        // Checked in both directions: the rgba picture must contain a transparent pixel, or the
        // rule would go untested, and the rgb one must contain none.
        EXPECT_EQ(transparent_seen, std::string(stem) == "rgba") << "the fixture has clear pixels";
        axDestroyComponent(image, 0);
    }
}

} // namespace
