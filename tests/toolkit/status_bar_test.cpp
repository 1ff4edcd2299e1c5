// Status bars: fields from the width list (one limit for fields and the
// width query), texts by index with the default and help fields, and the
// bar at the bottom of its frame.
#include <string>
#include <vector>

#include "toolkit/widgets/container.h"
#include "toolkit/widgets/status_bar.h"
#include "toolkit_test_support.h"

namespace {

// Gives each test a new frame with a requested area of 400 by 200. The helpers ask the native
// control through window messages, so the tests check what Windows holds for the bar and not the
// toolkit's own record of it.
class StatusBarTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        frame = axCreateFrame("status", "iWidth", 400, "iHeight", 200, nullptr);
        ASSERT_TRUE(frame);
    }
    // SB_GETPARTS returns the number of fields and fills in their right edges, measured from the
    // bar's left. An edge of -1 means that the field runs to the right border. The array has room
    // for 32 edges.
    std::vector<int> edges(AxComponent *bar)
    {
        int got[32] = {};
        int count = int(SendMessageA(axGetWindowHandleWin(bar), SB_GETPARTS, 32, LPARAM(got)));
        return std::vector<int>(got, got + count);
    }
    // SB_GETTEXTA is given no buffer size, so texts used with this helper must stay below 64 bytes
    // including the terminator.
    std::string text(AxComponent *bar, int field)
    {
        char buffer[64] = "";
        SendMessageA(axGetWindowHandleWin(bar), SB_GETTEXTA, WPARAM(field), LPARAM(buffer));
        return buffer;
    }
    AxComponent *frame = nullptr;
};

struct FieldCase {
    const char *name;
    std::vector<int32_t> sizes; // empty: no PItemSizes
    int use_last_item;
    std::vector<int> edges;
};

TEST_F(StatusBarTest, FieldsFollowTheWidthList)
{
    // Sixteen widths and their terminator are one more than the bar takes beside a rest field. The
    // sixteenth is dropped, so the edges end at 150 whether or not the rest follows.
    std::vector<int32_t> sixteen(16, 10);
    sixteen.push_back(0);
    std::vector<int> fifteen_edges;
    for (int i = 1; i <= 15; i++) fifteen_edges.push_back(10 * i);
    std::vector<int> with_rest = fifteen_edges;
    with_rest.push_back(-1);
    const FieldCase cases[] = {
        {"no list", {}, 1, {-1}},
        {"two and the rest", {100, 50, 0}, 1, {100, 150, -1}},
        {"exactly two", {100, 50, 0}, 0, {100, 150}},
        {"empty list gives the rest", {0}, 0, {-1}},
        {"negative ends the list", {80, -3, 40}, 1, {80, -1}},
        {"sixteen widths: fifteen fields and the rest", sixteen, 1, with_rest},
        {"sixteen widths without the rest", sixteen, 0, fifteen_edges},
    };
    for (const FieldCase &c : cases) {
        SCOPED_TRACE(c.name);
        AxComponent *f = axCreateFrame("fields", nullptr);
        // An empty list leaves the parameter out altogether, which is a different case from
        // passing a list that holds just the terminating 0.
        AxComponent *bar = c.sizes.empty()
                               ? axCreateStatusBar(f, "bar", "bUseLastItem", c.use_last_item, nullptr)
                               : axCreateStatusBar(f, "bar", "bUseLastItem", c.use_last_item, "PItemSizes",
                                                   c.sizes.data(), nullptr);
        ASSERT_TRUE(bar);
        EXPECT_EQ(edges(bar), c.edges);
        EXPECT_EQ(AX_STATUS_BAR(bar)->num_parts, int(c.edges.size()));
        // The width query answers from the same list with the same limit.
        for (int i = 0; i < int(c.edges.size()); i++) {
            // A width is the distance between neighbouring edges: edges of 100 and 150 give field
            // 1 a width of 50. The rest field has no fixed width, and the query reports it as 0.
            int expected =
                c.edges[size_t(i)] < 0 ? 0 : c.edges[size_t(i)] - (i > 0 ? c.edges[size_t(i - 1)] : 0);
            EXPECT_EQ(axGetStatusItemWidth(bar, i), expected) << i;
        }
        // An index just past the last field is answered with -1, which keeps it apart from the 0
        // of a rest field.
        EXPECT_EQ(axGetStatusItemWidth(bar, int(c.edges.size())), -1);
        axDestroyWindow(f);
    }
    EXPECT_EQ(axGetStatusItemWidth(frame, 0), -1);
}

TEST_F(StatusBarTest, TextsGoToTheFieldOfTheIndex)
{
    int32_t sizes[] = {100, 50, 0};
    AxComponent *bar = axCreateStatusBar(frame, "bar", "PItemSizes", sizes, "iDefaultItemIndex", 1,
                                         "iHelpItemIndex", 2, nullptr);
    ASSERT_TRUE(bar);
    EXPECT_EQ(AX_FRAME(frame)->status_bar, bar);
    // The texts below are set through this box and not through the frame or the bar, so the call
    // has to find the bar from a component inside the frame.
    AxComponent *box = axCreateBox(frame, "box", 40, nullptr);
    // An index of -1 goes to the default field, here 1, and lower ones to the help field, here 2.
    // Index 9 lies past the three fields and also ends up in field 2. A null text clears its
    // field.
    struct Case {
        int index;
        const char *text;
        int field;
        const char *shown;
    } cases[] = {
        {0, "first", 0, "first"}, {1, "second", 1, "second"},      {-1, "default", 1, "default"},
        {-2, "help", 2, "help"},  {-7, "help too", 2, "help too"}, {9, "far", 2, "far"},
        {0, nullptr, 0, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(axSetStatusText(box, c.index, c.text), 1);
        EXPECT_EQ(text(bar, c.field), c.shown) << c.index;
    }
    EXPECT_EQ(axSetStatusHelpText(frame, "menu help"), 1);
    EXPECT_EQ(text(bar, 2), "menu help");
    EXPECT_EQ(axSetStatusDefaultText(frame, "ready"), 1);
    EXPECT_EQ(text(bar, 1), "ready");
    // The field's tool tip says the same.
    char tip[32] = "";
    // The low word of the parameter names the field and the high word gives the buffer size, so
    // this message is bounded where SB_GETTEXTA is not.
    SendMessageA(axGetWindowHandleWin(bar), SB_GETTIPTEXTA, MAKEWPARAM(1, sizeof tip), LPARAM(tip));
    EXPECT_STREQ(tip, "ready");
    // No status bar, not created, not a window parent: nothing shown.
    AxComponent *bare = axCreateFrame("bare", nullptr);
    EXPECT_EQ(axSetStatusHelpText(bare, "x"), 0);
    EXPECT_EQ(axSetStatusText(nullptr, 0, "x"), 0);
    EXPECT_EQ(axCreateStatusBar(box, "inner", nullptr), nullptr);
    EXPECT_TRUE(axIsStatusBar(bar));
}

TEST_F(StatusBarTest, OneFieldTakesEveryIndexAndTheBarSitsAtTheBottom)
{
    AxComponent *bar = axCreateStatusBar(frame, "bar", nullptr);
    axCreateBox(frame, "box", 40, nullptr);
    ASSERT_TRUE(bar);
    EXPECT_EQ(axSetStatusText(frame, 3, "only"), 1);
    EXPECT_EQ(text(bar, 0), "only");
    axPopupWindow(frame);
    nativeTestPumpUntilIdle();
    RECT client, own;
    GetClientRect(axGetWindowHandleWin(frame), &client);
    GetWindowRect(axGetWindowHandleWin(bar), &own);
    // GetWindowRect answers in screen coordinates, so the bar's lower left corner is converted
    // before it is compared with the frame's client area.
    POINT corner = {own.left, own.bottom};
    ScreenToClient(axGetWindowHandleWin(frame), &corner);
    EXPECT_EQ(corner.x, 0);
    EXPECT_EQ(corner.y, client.bottom);
    EXPECT_EQ(own.right - own.left, client.right);
    // The frame's laid-out area keeps its requested height above the bar.
    EXPECT_EQ(client.bottom - (own.bottom - own.top), 200);
    // A bar that goes first is forgotten by its frame.
    axDestroyComponent(bar, 0);
    EXPECT_EQ(AX_FRAME(frame)->status_bar, nullptr);
    EXPECT_EQ(axSetStatusText(frame, 0, "gone"), 0);
}

} // namespace
