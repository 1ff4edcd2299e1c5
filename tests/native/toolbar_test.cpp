// The tool bar: image n of the strip on the button that asks for it (also
// against stored pictures in both themes), clicks and check buttons,
// greyed buttons, the buttons' tool tips through the parent, and the
// messages by command id.
//
// With AX_WRITE_TOOLBAR_FIXTURES set to a folder the picture test writes
// its pictures there instead (tools/fixtures/native_toolbar.sh).
#include <cairo.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/png_picture.h"
#include "window_test_support.h"

namespace {

using test_png::Picture;
using test_png::readPng;

// Side of one square image in pixels. The size checks build on it: a button is 16 + 8 = 24 on a
// side, and the bar is 28 high.
const int kSide = 16;
// The strip's images: solid colours with a transparent corner.
const COLORREF kColours[] = {RGB(0xD0, 0x20, 0x20), RGB(0x20, 0xA0, 0x20), RGB(0x20, 0x40, 0xD0),
                             RGB(0xE0, 0xC0, 0x10)};
// Must equal the number of entries in kColours, because makeStrip() indexes that array with x /
// kSide, which runs from 0 to kImages - 1.
const int kImages = 4;

// Command ids, not indexes. The separator takes an index as well, so kCheck sits at index 2 and
// kGreyed at index 3.
enum : int { kPlain = 101, kCheck = 102, kGreyed = 103, kGroupA = 104, kGroupB = 105 };

// Paints the images side by side into one 64 x 16 bitmap, going through a 32-bit pixel buffer. The
// caller owns the bitmap; the fixture deletes it in TearDown().
HBITMAP makeStrip()
{
    std::vector<uint32_t> rows(size_t(kSide * kImages * kSide));
    for (int y = 0; y < kSide; y++)
        for (int x = 0; x < kSide * kImages; x++) {
            // The top left 3 x 3 pixels of each image get the transparent colour. In row 0, x = 17
            // gives 17 % 16 = 1 and is transparent, while x = 19 gives 3 and takes kColours[1].
            COLORREF c = (x % kSide < 3 && y < 3) ? TB_TRANSPARENT_COLOR : kColours[x / kSide];
            // A COLORREF keeps red in its low byte, but a 32-bit DIB pixel keeps blue there, so
            // the channels are put together afresh. Copying the value over would swap red and
            // blue.
            rows[size_t(y * kSide * kImages + x)] =
                uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
        }
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kSide * kImages, kSide);
    BITMAPINFO info = {};
    // The negative height makes the rows run from the top down, so row 0 of the buffer is the top
    // of the image. With a positive height the transparent corner would land at the bottom left.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), kSide * kImages, -kSide, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    SetDIBits(screen, bitmap, 0, kSide, rows.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

// Fields not set here stay zero. Passing 0 as the state leaves out TBSTATE_ENABLED, which is how
// the fixture gets its greyed button.
TBBUTTON button(int image, int id, BYTE style, BYTE state = TBSTATE_ENABLED)
{
    TBBUTTON b = {};
    b.iBitmap = image;
    b.idCommand = id;
    b.fsState = state;
    b.fsStyle = style;
    return b;
}

// Lives outside tipHook() because the hook hands out a pointer into it that must outlast the call.
// It also keeps the last text given, for the tests to compare.
std::string g_tip_text;

// Answers tool tip requests in the parent's place. Each WM_NOTIFY is reported as handled with
// result 0, whatever its code; other messages are left alone.
bool tipHook(HWND, UINT message, WPARAM, LPARAM lparam, LRESULT *result)
{
    if (message != WM_NOTIFY) return false;
    // The header is the first member of the structure, so its code can be read for other
    // notifications too. The text field may be touched only once the code has matched.
    auto *info = reinterpret_cast<NMTTDISPINFOA *>(lparam);
    if (info->hdr.code == TTN_NEEDTEXTA) {
        // The id in the header is the button's command id, so kCheck yields "tip 102". The next
        // request overwrites the string, and the pointer handed out here holds only until then.
        g_tip_text = "tip " + std::to_string(info->hdr.idFrom);
        info->lpszText = const_cast<char *>(g_tip_text.c_str());
    }
    *result = 0;
    return true;
}

class ToolBarTest : public HeadlessTest {
protected:
    // Builds the bar in the order the control needs: structure size, image size, images, then
    // buttons. The hook goes in before the windows exist, so it is there for their first
    // notifications.
    void SetUp() override
    {
        HeadlessTest::SetUp();
        nativeSetControlTheme(0);
        recorderHook() = tipHook;
        parent = topLevel(10, 10, 300, 80, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        // Created with no size at all: the bar works out its own height from the images, which the
        // first test measures.
        bar = CreateWindowExA(0, TOOLBARCLASSNAMEA, nullptr, WS_CHILD | WS_VISIBLE | TBSTYLE_TOOLTIPS, 0, 0,
                              0, 0, parent, reinterpret_cast<HMENU>(intptr_t(7)), nullptr, nullptr);
        ASSERT_NE(bar, nullptr);
        // The control has to know which TBBUTTON layout the caller was built with before it can
        // read an array of them.
        SendMessageA(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        // The image size must be set before the bitmap is added, since it decides how the strip is
        // cut into images.
        SendMessageA(bar, TB_SETBITMAPSIZE, 0, MAKELONG(kSide, kSide));
        strip = makeStrip();
        // With a null instance the second field is read as a bitmap handle rather than a resource
        // id.
        TBADDBITMAP add = {nullptr, reinterpret_cast<UINT_PTR>(strip)};
        // The result is the index of the first image added, so 0 says the bar held no images
        // before.
        ASSERT_EQ(SendMessageA(bar, TB_ADDBITMAP, kImages, LPARAM(&add)), 0);
        // Images out of creation order: the button's iBitmap picks the image.
        const TBBUTTON buttons[] = {
            button(2, kPlain, TBSTYLE_BUTTON),      button(0, 0, TBSTYLE_SEP),
            button(0, kCheck, TBSTYLE_CHECK),       button(3, kGreyed, TBSTYLE_BUTTON, 0),
            button(1, kGroupA, TBSTYLE_CHECKGROUP), button(3, kGroupB, TBSTYLE_CHECKGROUP),
        };
        // The count must match the array above, separator included.
        ASSERT_TRUE(SendMessageA(bar, TB_ADDBUTTONSA, 6, LPARAM(buttons)));
        nativeTestPumpUntilIdle();
        // Drops what creation caused, so that each test sees just the messages of its own actions.
        recordedMessages().clear();
    }
    void TearDown() override
    {
        // The theme is shared by all controls and outlives a test, and the picture test leaves it
        // dark.
        nativeSetControlTheme(0);
        DeleteObject(strip);
        HeadlessTest::TearDown();
    }
    // TB_GETITEMRECT takes an index, so the id is translated on each call. That keeps it right
    // after buttons before this one have been deleted.
    RECT rectOf(int id)
    {
        RECT r = {};
        SendMessageA(bar, TB_GETITEMRECT, WPARAM(SendMessageA(bar, TB_COMMANDTOINDEX, WPARAM(id), 0)),
                     LPARAM(&r));
        return r;
    }
    // Client coordinates of the bar. The first button spans 2 to 26 both ways, so its centre is
    // (14, 14).
    POINT centre(int id)
    {
        RECT r = rectOf(id);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void clickOn(int id)
    {
        POINT p = centre(id);
        nativeTestClick(bar, p.x, p.y, 0);
        nativeTestPumpUntilIdle();
    }
    // Takes the recorded commands out of the log as well as checking their form: a second call in
    // a row returns an empty list. The script test relies on this to judge each step by itself.
    std::vector<int> commands()
    {
        std::vector<int> out;
        for (const RecordedMessage &m : recordedOf({WM_COMMAND})) {
            EXPECT_EQ(HIWORD(m.wparam), BN_CLICKED);
            EXPECT_EQ(reinterpret_cast<HWND>(m.lparam), bar);
            out.push_back(LOWORD(m.wparam));
        }
        recordedMessages().clear();
        return out;
    }
    bool checked(int id) { return SendMessageA(bar, TB_ISBUTTONCHECKED, WPARAM(id), 0) != 0; }
    HWND parent = nullptr;
    HWND bar = nullptr;
    HBITMAP strip = nullptr;
};

TEST_F(ToolBarTest, ImageNOfTheStripOnButtonN)
{
    char name[64] = "";
    GetClassNameA(bar, name, sizeof name);
    EXPECT_STREQ(name, "ToolbarWindow32");
    RECT r;
    GetWindowRect(bar, &r);
    EXPECT_EQ(r.bottom - r.top, kSide + 8 + 4) << "buttons of image + 8 and a margin of 2";
    struct Case {
        int id;
        int image;
    } cases[] = {{kPlain, 2}, {kCheck, 0}, {kGroupA, 1}, {kGroupB, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // The centre lies 8 pixels into the image, well clear of the transparent corner, so it
        // must have the plain colour.
        POINT p = centre(c.id);
        EXPECT_EQ(nativeTestGetPixel(bar, p.x, p.y), kColours[c.image]);
        // The transparent corner shows the face.
        RECT b = rectOf(c.id);
        // The image is centred in its button. For the first one left is (2 + 26 - 16) / 2 = 6, so
        // pixel 6 is in the 3 x 3 corner and pixel 9 is the first coloured one on the diagonal.
        int left = (b.left + b.right - kSide) / 2, top = (b.top + b.bottom - kSide) / 2;
        EXPECT_NE(nativeTestGetPixel(bar, left, top), TB_TRANSPARENT_COLOR);
        EXPECT_EQ(nativeTestGetPixel(bar, left + 3, top + 3), kColours[c.image]);
    }
    // The greyed button's image is faded, not its own colour.
    POINT greyed = centre(kGreyed);
    EXPECT_NE(nativeTestGetPixel(bar, greyed.x, greyed.y), kColours[3]);
}

TEST_F(ToolBarTest, PicturesInBothThemes)
{
    // One button is checked first so that the pictures also cover the pressed look.
    SendMessageA(bar, TB_CHECKBUTTON, kCheck, TRUE);
    const char *write = getenv("AX_WRITE_TOOLBAR_FIXTURES");
    for (int dark : {0, 1}) {
        SCOPED_TRACE(dark);
        nativeSetControlTheme(dark);
        nativeTestPumpUntilIdle();
        std::string file = dark ? "toolbar-dark.png" : "toolbar-light.png";
        std::string made = std::string(AX_BUILD_DIR) + "/" + file;
        if (write) made = std::string(write) + "/" + file;
        ASSERT_TRUE(nativeTestSaveWindowPng(bar, made.c_str()));
        // When writing new pictures there is nothing to compare with, and the stored ones may not
        // exist yet.
        if (write) continue;
        Picture got = readPng(made);
        Picture want = readPng(std::string(AX_FIXTURE_DIR) + "/native/" + file);
        ASSERT_GT(want.width, 0) << "stored picture missing";
        ASSERT_EQ(got.width, want.width);
        ASSERT_EQ(got.height, want.height);
        int differing = 0;
        // The equal sizes asserted above keep the index within both pictures.
        for (size_t i = 0; i < got.pixels.size(); i++) differing += got.pixels[i] != want.pixels[i];
        EXPECT_EQ(differing, 0);
    }
}

// Runs one script on one bar, so each row starts from the state the row before left behind. Moving
// or removing a row changes what the later ones must expect.
TEST_F(ToolBarTest, ClicksSendOneCommandAndCheckButtonsKeepTheirState)
{
    enum Action { kClick, kPressAndLeave, kDisable, kEnable };
    struct Case {
        const char *name;
        Action action;
        int id;
        std::vector<int> commands;
        std::vector<int> checked; // afterwards, of kCheck, kGroupA, kGroupB
    } script[] = {
        {"plain button", kClick, kPlain, {kPlain}, {0, 0, 0}},
        {"check button goes down", kClick, kCheck, {kCheck}, {1, 0, 0}},
        {"another click elsewhere keeps it", kClick, kPlain, {kPlain}, {1, 0, 0}},
        {"check button comes up", kClick, kCheck, {kCheck}, {0, 0, 0}},
        {"greyed button does nothing", kClick, kGreyed, {}, {0, 0, 0}},
        {"released off the button", kPressAndLeave, kPlain, {}, {0, 0, 0}},
        {"group: first", kClick, kGroupA, {kGroupA}, {0, 1, 0}},
        {"group: second takes over", kClick, kGroupB, {kGroupB}, {0, 0, 1}},
        {"group: checked stays checked", kClick, kGroupB, {kGroupB}, {0, 0, 1}},
        {"disabled check button", kDisable, kCheck, {}, {0, 0, 1}},
        {"enabled again", kEnable, kCheck, {kCheck}, {1, 0, 1}},
    };
    for (const Case &c : script) {
        SCOPED_TRACE(c.name);
        POINT p = centre(c.id);
        switch (c.action) {
        case kClick: clickOn(c.id); break;
        case kPressAndLeave:
            nativeTestMouseButton(bar, p.x, p.y, 0, 1, 0);
            // The last button ends at 2 + 5 * 24 + 8 = 130, so x = 290 is off all of them. The
            // release there must cancel the press without a command.
            nativeTestMouseMove(bar, 290, p.y, MK_LBUTTON);
            nativeTestMouseButton(bar, 290, p.y, 0, 0, 0);
            nativeTestPumpUntilIdle();
            break;
        case kDisable:
            SendMessageA(bar, TB_ENABLEBUTTON, WPARAM(c.id), FALSE);
            // The click on the disabled button has to leave both the command list and the check
            // state as they were.
            clickOn(c.id);
            break;
        case kEnable:
            SendMessageA(bar, TB_ENABLEBUTTON, WPARAM(c.id), TRUE);
            clickOn(c.id);
            break;
        }
        EXPECT_EQ(commands(), c.commands);
        EXPECT_EQ((std::vector<int>{checked(kCheck), checked(kGroupA), checked(kGroupB)}), c.checked);
    }
    // Checking by message sends nothing; a group member unchecks the others.
    SendMessageA(bar, TB_CHECKBUTTON, kGroupA, TRUE);
    EXPECT_TRUE(checked(kGroupA));
    EXPECT_FALSE(checked(kGroupB));
    EXPECT_TRUE(commands().empty());
    EXPECT_FALSE(SendMessageA(bar, TB_ISBUTTONENABLED, kGreyed, 0));
    EXPECT_FALSE(SendMessageA(bar, TB_CHECKBUTTON, 999, TRUE)) << "unknown id";
}

TEST_F(ToolBarTest, ToolTipsAskTheParentAfterTheDelay)
{
    HWND tip = reinterpret_cast<HWND>(SendMessageA(bar, TB_GETTOOLTIPS, 0, 0));
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 5) << "every button but the separator";
    // Returns the ids from the recorded WM_NOTIFY messages and clears the log. The text itself
    // comes from g_tip_text, saved by the hook while the request was being answered.
    auto asked = [] {
        std::vector<UINT_PTR> ids;
        for (const RecordedMessage &m : recordedOf({WM_NOTIFY})) ids.push_back(m.wparam);
        recordedMessages().clear();
        return ids;
    };
    POINT p = centre(kCheck);
    nativeTestMouseMove(bar, p.x, p.y, 0);
    nativeTestPumpUntilIdle();
    // One millisecond short of the 500 ms delay; the single millisecond added below must then
    // bring the tip up. The clock is moved by the test, so nothing really waits.
    nativeTestAdvanceClock(499);
    nativeTestPumpUntilIdle();
    EXPECT_FALSE(IsWindowVisible(tip));
    nativeTestAdvanceClock(1);
    nativeTestPumpUntilIdle();
    EXPECT_TRUE(IsWindowVisible(tip));
    std::vector<UINT_PTR> ids = asked();
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.front(), UINT_PTR(kCheck)) << "TTN_NEEDTEXTA with the button's command id";
    EXPECT_EQ(g_tip_text, "tip 102");
    // A press hides it; moving to another button shows that one's text.
    clickOn(kCheck);
    EXPECT_FALSE(IsWindowVisible(tip));
    p = centre(kGroupB);
    nativeTestMouseMove(bar, p.x, p.y, 0);
    nativeTestPumpUntilIdle();
    nativeTestAdvanceClock(500);
    nativeTestPumpUntilIdle();
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(g_tip_text, "tip 105");
    // The separator has no tip.
    nativeTestMouseMove(parent, 250, 60, 0);
    nativeTestPumpUntilIdle();
    nativeTestAdvanceClock(200);
    nativeTestPumpUntilIdle();
    RECT sep = {};
    // The separator is addressed by its index, 1, because it has no command id of its own for
    // rectOf() to look up.
    SendMessageA(bar, TB_GETITEMRECT, 1, LPARAM(&sep));
    nativeTestMouseMove(bar, (sep.left + sep.right) / 2, 10, 0);
    nativeTestPumpUntilIdle();
    // Twice the normal delay, so a tip that was merely late would show up as well.
    nativeTestAdvanceClock(1000);
    nativeTestPumpUntilIdle();
    EXPECT_FALSE(IsWindowVisible(tip));
}

TEST_F(ToolBarTest, ButtonsByCommandIdAndIndex)
{
    EXPECT_EQ(SendMessageA(bar, TB_BUTTONCOUNT, 0, 0), 6);
    // Buttons of image + 8 from the left margin; the separator is 8 wide.
    const int w = kSide + 8;
    struct Place {
        int id;
        int left;
    } places[] = {{kPlain, 2}, {kCheck, 2 + w + 8}, {kGreyed, 2 + 2 * w + 8}, {kGroupA, 2 + 3 * w + 8}};
    // With w = 24 the left edges are 2, 34, 58 and 82: each button adds 24, and the separator adds
    // 8 once, after the first button.
    for (const Place &p : places) {
        RECT r = rectOf(p.id);
        EXPECT_EQ(r.left, p.left) << p.id;
        EXPECT_EQ(r.right - r.left, w);
        EXPECT_EQ(r.top, 2);
        EXPECT_EQ(r.bottom - r.top, kSide + 8);
    }
    EXPECT_EQ(SendMessageA(bar, TB_COMMANDTOINDEX, kGreyed, 0), 3);
    EXPECT_EQ(SendMessageA(bar, TB_COMMANDTOINDEX, 999, 0), -1);
    // Deleting and hiding move the buttons after them to the left.
    ASSERT_TRUE(SendMessageA(bar, TB_DELETEBUTTON, 0, 0));
    EXPECT_EQ(SendMessageA(bar, TB_COMMANDTOINDEX, kGreyed, 0), 2);
    // With the first button gone the separator starts at the margin, so kCheck begins at 2 + 8 =
    // 10. Hiding kCheck then moves kGreyed to the same place.
    EXPECT_EQ(rectOf(kCheck).left, 2 + 8);
    SendMessageA(bar, TB_HIDEBUTTON, kCheck, TRUE);
    EXPECT_EQ(rectOf(kGreyed).left, 2 + 8);
    TBBUTTON got = {};
    // A hidden button gives up its width but keeps its index, so kGreyed is still at index 2
    // although it is drawn right after the separator.
    ASSERT_TRUE(SendMessageA(bar, TB_GETBUTTON, 2, LPARAM(&got)));
    EXPECT_EQ(got.idCommand, kGreyed);
    EXPECT_EQ(got.iBitmap, 3);
    EXPECT_FALSE(SendMessageA(bar, TB_DELETEBUTTON, 99, 0));
    // A second bitmap's images come after the first's; a dead handle adds none.
    TBADDBITMAP add = {nullptr, reinterpret_cast<UINT_PTR>(strip)};
    EXPECT_EQ(SendMessageA(bar, TB_ADDBITMAP, 2, LPARAM(&add)), kImages);
    TBADDBITMAP dead = {nullptr, 0};
    EXPECT_EQ(SendMessageA(bar, TB_ADDBITMAP, 2, LPARAM(&dead)), -1);
    // The bar follows its parent's width.
    MoveWindow(parent, 10, 10, 500, 80, TRUE);
    // The message carries no size; the bar has to take the new width from its parent.
    SendMessageA(bar, WM_SIZE, 0, 0);
    RECT bar_rect, client;
    GetWindowRect(bar, &bar_rect);
    GetClientRect(parent, &client);
    EXPECT_EQ(bar_rect.right - bar_rect.left, client.right);
}

} // namespace
