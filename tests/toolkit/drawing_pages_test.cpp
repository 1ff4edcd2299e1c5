// Targets and pages of plug-in canvases: a scripted drawing plug-in linked
// into the test program records its slot calls; the page loop is checked
// as a table of page counts, ranges and capabilities, then the target and
// setup dialogs (with the standard dialogs scripted), page ranges, scale,
// state that must not outlive a target, and the installed plug-in list.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/debug.h"
#include "base/memory.h"
#include "tests/toolkit/toolkit_test_support.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/plugin_canvas.h"
#include "toolkit/plugins/drawing_plugin_recs.h"

namespace {

// Drives the plug-in canvas API against a plug-in record built from lambdas and compares the
// ordered log of slot calls with what each test expects. The lambdas capture nothing, so what they
// answer and record lives in the global g_script, and the scripted dialogs keep theirs in
// g_dialog; SetUp resets both. The usual path is makeRec, then slots set to null to reach a
// fallback, then makeCanvas, which registers the record and creates a canvas that draws through
// logPage. A test then tunes the script, opens a target and makes its drawing calls. Between two
// canvases dropCanvas must run, because makeCanvas overwrites the record and frame_.
constexpr uint32_t kMultiPageCap = 0x10u;
constexpr unsigned kA4 = 0x1000004u;

// What the plug-in answers and what it was told.
struct Script {
    // Slots and logPage write to this one list, so an expected list also pins how "next_page"
    // calls and drawn pages interleave.
    std::vector<std::string> log;
    std::vector<int> reasons; // the canvas's call reason at each page
    // Returned as it is by is_target_opened. The dialog and file slots set it and close_target
    // clears it; tests also write it directly to play a plug-in that loses or gains a target by
    // itself.
    int opened = 0;
    uint32_t caps = kMultiPageCap;
    // Handed out by get_page_range. Besides page numbers, the table of cases uses 0 for no chosen
    // range, -4 for the current page and -3 for a selection.
    int range_start = 0, range_end = 0;
    // The results below are slot answers: 1 accepts and 0 refuses.
    int start_result = 1;
    int next_result = 1;
    int dialog_result = 1;
    int set_paper_result = 1;
    int set_scale_result = 1;
    int host_pages = 0; // pages end_drawing asks for through the host callback
    AxDrawingPluginRec *rec = nullptr;
};
Script g_script;

void note(const std::string &text) { g_script.log.push_back(text); }

// Each number gets a leading space, so the result can be appended straight to a slot name:
// join({1, 4, 4}) after "set_page_range" gives "set_page_range 1 4 4".
std::string join(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values) out += " " + std::to_string(v);
    return out;
}

// Parallel lists ended by a null pointer: index 1 means the second description together with
// "*.eps". The save dialog test compares the addresses of both arrays, not just their text.
const char *kDescriptions[] = {"Postscript", "Encapsuled Postscript", nullptr};
const char *kFilters[] = {"*.ps", "*.eps", nullptr};

// Fills the slots for a file type plug-in that accepts by default. The record comes back by value,
// so a test can set single slots to null before makeCanvas copies it.
AxDrawingPluginRec makeRec(uint32_t flags)
{
    AxDrawingPluginRec rec{};
    rec.header.type = AX_DRAWING_PLUGIN_TYPE;
    rec.header.id = "PageTest";
    rec.header.version = 100;
    rec.header.flags = flags;
    rec.header.description = "page test";
    rec.header.information = "records its pages";
    // The instance just has to be a non-null pointer. The slots ignore it and use g_script
    // directly, which is also why free_instance has nothing to release.
    rec.header.init_instance = [](const char *) -> void * { return &g_script; };
    rec.header.free_instance = [](void *) { return 1; };
    rec.drawing_type = AX_DRAWING_TYPE_FILE;
    rec.file_description_list = kDescriptions;
    rec.file_filter_list = kFilters;
    // Logs the number of key and value pairs and the first key; the count test keeps args[0] from
    // being read when no keywords came. A result other than 1 leaves the target closed, even if
    // one was open before.
    rec.open_target_dialog = [](void *, const AxArg *args, int count) {
        note("open_target_dialog " + std::to_string(count) +
             (count > 0 ? std::string(" ") + args[0].key : ""));
        g_script.opened = g_script.dialog_result == 1;
        return g_script.dialog_result;
    };
    rec.open_target_file = [](void *, const char *file_name) {
        note(std::string("open_target_file ") + file_name);
        g_script.opened = 1;
        return 1;
    };
    rec.set_file_type_index = [](void *, int index) {
        note("set_file_type_index " + std::to_string(index));
        return 1;
    };
    rec.close_target = [](void *) {
        note("close_target");
        g_script.opened = 0;
        return 1;
    };
    rec.is_target_opened = [](void *) { return g_script.opened; };
    rec.get_drawing_caps = [](void *) { return g_script.caps; };
    rec.open_setup_dialog = [](void *, const AxArg *, int count) {
        note("open_setup_dialog " + std::to_string(count));
        return g_script.dialog_result;
    };
    rec.set_paper = [](void *, int paper, int orientation, double left, double right, double top,
                       double bottom) {
        // Margins are cut to whole numbers in the log, so a test that checks this line needs whole
        // margins.
        note("set_paper" + join({paper, orientation, int(left), int(right), int(top), int(bottom)}));
        return g_script.set_paper_result;
    };
    rec.set_page_range = [](void *, int start, int end, int count) {
        note("set_page_range" + join({start, end, count}));
        return 1;
    };
    // Writes through both pointers without a check. A caller of axGetPageRange may pass null for
    // one of them, so the toolkit has to hand this slot storage of its own.
    rec.get_page_range = [](void *, int *start, int *end) {
        *start = g_script.range_start;
        *end = g_script.range_end;
        return 1;
    };
    rec.set_scale = [](void *, double x, double y) {
        // Scales are logged in tenths, as a plain int would turn 0.5 into 0: a scale of 2.0 by 0.5
        // reads "set_scale 20 5".
        note("set_scale" + join({int(x * 10), int(y * 10)}));
        return g_script.set_scale_result;
    };
    rec.get_printable_size = [](void *, double *width, double *height) {
        *width = 190.0;
        *height = 277.0;
        return 1;
    };
    rec.start_drawing = [](void *, const char *document) {
        note(std::string("start_drawing ") + (document ? document : "(null)"));
        return g_script.start_result;
    };
    rec.next_page = [](void *) {
        note("next_page");
        return g_script.next_result;
    };
    // Notes itself before asking for pages, so the pages drawn through the callback follow
    // "end_drawing" in the log. With host_pages at 0 it draws nothing.
    rec.end_drawing = [](void *) {
        note("end_drawing");
        for (int i = 0; i < g_script.host_pages; i++)
            axCallPluginHostCallback(g_script.rec, AX_DRAWING_PLUGIN_HOST_CR_DRAW, nullptr);
        return 1;
    };
    rec.draw_line = [](void *, AxGraphics *, int, int, int, int) {
        note("draw_line");
        return 1;
    };
    return rec;
}

// Draw function of the test canvases. The page number goes into the shared log, while the call
// reason is kept apart so that the page lists stay comparable.
void logPage(AxComponent *canvas, void *)
{
    note("page " + std::to_string(axGetCurrentPage(canvas)));
    g_script.reasons.push_back(canvas->component.call_reason);
}

// Debug traces of the code under test, collected while in scope.
std::string g_trace;
// Holds the debug settings for one scope. The message callback captures nothing and therefore
// appends to the global g_trace, so two captures must not be nested: the inner one would empty the
// text and remove the callback of the outer one.
class TraceCapture {
public:
    TraceCapture() : level_(axGetDebugLevel()), in_(axGetStdIn()), out_(axGetStdOut()), err_(axGetStdErr())
    {
        g_trace.clear();
        // The process's own streams are lent when no error stream is set; the destructor puts the
        // previous ones back, null or not.
        if (!err_) axSetStdFiles(stdin, stdout, stderr);
        axSetDebugLevel(10);
        axSetMessageCallback([](const char *text) { g_trace += text; });
    }
    ~TraceCapture()
    {
        // The callback goes first, so that nothing printed while the level and files are restored
        // lands in g_trace.
        axSetMessageCallback(nullptr);
        axSetDebugLevel(level_);
        axSetStdFiles(in_, out_, err_);
    }

private:
    int level_;
    FILE *in_, *out_, *err_;
};

// Scripted standard dialogs.
struct DialogScript {
    // Keywords in the order they were passed, each as "key=value".
    std::vector<std::string> keys;
    const void *types = nullptr, *filters = nullptr;
    // Stays at -1 if the file type index was not passed, which tells that apart from a passed
    // index of 0.
    int index_seen = -1;
    AxComponent *parent = nullptr;
    unsigned paper = 0, orientation = 0;
    // In the order left, right, top, bottom.
    double margins[4] = {};
};
DialogScript g_dialog;

// Plays a user who accepts the dialog: it records what the toolkit offered, changes the file type
// and answers with a path.
char *scriptedSaveFileName(AxComponent *parent, const char *, const AxArg *args, int count)
{
    g_dialog.parent = parent;
    for (int i = 0; i < count; i++) {
        std::string key = args[i].key;
        // Values of keys starting with "b" are plain numbers and can be compared. The others carry
        // addresses, which differ from run to run, so they are logged as "*".
        g_dialog.keys.push_back(key + "=" + (key[0] == 'b' ? std::to_string(args[i].value) : "*"));
        const void *pointer = reinterpret_cast<const void *>(intptr_t(args[i].value));
        if (key == "LFileTypes") g_dialog.types = pointer;
        if (key == "LFileFilters") g_dialog.filters = pointer;
        if (key == "PFileFilterIndex") {
            // The index goes both ways: the value offered is recorded before it is overwritten
            // with 1, which the toolkit is then expected to pass on as "set_file_type_index 1".
            int *index = static_cast<int *>(const_cast<void *>(pointer));
            g_dialog.index_seen = *index;
            *index = 1; // the user picks the second type
        }
    }
    return xaxStrClone("/tmp/chosen.eps");
}

// Plays a user who changes just two values. The offered ones are recorded first, because the same
// pointers carry the answer back; the values left alone must reach set_paper unchanged.
int scriptedPageSetup(AxComponent *parent, unsigned *paper, unsigned *orientation, double *left,
                      double *right, double *top, double *bottom, const AxArg *, int count)
{
    g_dialog.parent = parent;
    g_dialog.paper = *paper;
    g_dialog.orientation = *orientation;
    g_dialog.margins[0] = *left;
    g_dialog.margins[1] = *right;
    g_dialog.margins[2] = *top;
    g_dialog.margins[3] = *bottom;
    EXPECT_EQ(count, 0);
    *orientation = 16; // landscape
    *left = 10.0;
    return 1;
}

class DrawingPagesTest : public ToolkitTest {
protected:
    // The script, the dialog record and the dialog seams are global and outlive a test, so each
    // test starts by resetting them. With null seams no standard dialog is installed.
    void SetUp() override
    {
        ToolkitTest::SetUp();
        g_script = Script{};
        g_dialog = DialogScript{};
        axSetDrawingDialogSeams(nullptr);
    }

    // The record leaves the plug-in list after the base class has torn down its part, and before
    // rec_ goes away with the fixture, since the list was given its address.
    void TearDown() override
    {
        axSetDrawingDialogSeams(nullptr);
        ToolkitTest::TearDown();
        if (registered_) axRemovePluginRecList(&rec_.header);
    }

    // A canvas of the scripted plug-in with the given record under a frame.
    AxComponent *makeCanvas(const AxDrawingPluginRec &rec)
    {
        // A previous record has the same address as the new one, so it must be taken off the list
        // before rec_ is overwritten.
        if (registered_) axRemovePluginRecList(&rec_.header);
        rec_ = rec;
        // The host callback is told which plug-in is asking by this address. Resetting g_script
        // after makeCanvas would lose it.
        g_script.rec = &rec_;
        // True just for an accepted registration, so that TearDown does not remove a record that
        // was not added.
        registered_ = axAddBuiltinPluginRec(&rec_.header, "PageTest") == 1;
        EXPECT_TRUE(registered_);
        frame_ = axCreateFrame("pages-frame", nullptr);
        // The first nullptr is the value of PDrawData and the second one ends the keyword list.
        AxComponent *canvas =
            axCreatePluginCanvas(frame_, "PageTest", "FDrawFunc", logPage, "PDrawData", nullptr, nullptr);
        EXPECT_TRUE(axIsPluginCanvasCreated(canvas));
        return canvas;
    }

    // Destroys the canvas along with its frame. The record stays registered until the next
    // makeCanvas or TearDown.
    void dropCanvas(void)
    {
        axDestroyComponent(frame_, 0);
        frame_ = nullptr;
    }

    // Gives access to the canvas's internal state. The cast does not check the type, so the
    // component must be a plug-in canvas, not the frame.
    AxPluginCanvasPart *part(AxComponent *canvas)
    {
        return &reinterpret_cast<AxPluginCanvas *>(canvas)->canvas;
    }

    AxDrawingPluginRec rec_{};
    bool registered_ = false;
    AxComponent *frame_ = nullptr;
};

// One row of the page loop table: what the plug-in declares and answers, what the caller sets, and
// the log and result to expect.
struct PageCase {
    const char *name;
    uint32_t flags;
    uint32_t caps;
    // False sets get_page_range to null, and the two range fields below then have no effect.
    bool range_slot;
    int range_start, range_end;
    // An answer of 0 means that the count was refused and stays at 1.
    int pages, pages_result; // axSetNumPage and its answer
    // 0 stands for no current page.
    int current;             // axSetCurrentPage before drawing
    int start_result, next_result;
    // The leading "start_drawing doc" is left out here, because the loop adds it to each row.
    std::vector<std::string> drawn; // after start_drawing
    int result;
};

// Several pages take both the plug-in flag and the target's capability: without the flag the count
// is refused, and without the capability a count of 5 is accepted but just page 1 is drawn.
TEST_F(DrawingPagesTest, ThePageLoopDrawsThePagesTheTargetTakes)
{
    constexpr uint32_t kMulti = AX_DRAWING_PLUGIN_FLAG_MULTI_PAGE;
    const std::string n = "next_page";
    // "next_page" separates pages, so 3 pages take 2 calls. The range 2 to 9 of 4 pages is cut at
    // the count and draws 2, 3 and 4, with no call for the skipped page 1. The range 5 to 9 starts
    // past the count, so it draws nothing and still succeeds.
    const PageCase cases[] = {
        {"a file of 3 pages, range start 0",
         kMulti,
         kMultiPageCap,
         true,
         0,
         0,
         3,
         1,
         0,
         1,
         1,
         {"page 1", n, "page 2", n, "page 3"},
         1},
        {"printer pages 2 to 9 of 4",
         kMulti,
         kMultiPageCap,
         true,
         2,
         9,
         4,
         1,
         0,
         1,
         1,
         {"page 2", n, "page 3", n, "page 4"},
         1},
        {"current page 3 of 4", kMulti, kMultiPageCap, true, -4, 0, 4, 1, 3, 1, 1, {"page 3"}, 1},
        {"current page asked without one",
         kMulti,
         kMultiPageCap,
         true,
         -4,
         0,
         4,
         1,
         0,
         1,
         1,
         {"page 1", n, "page 2", n, "page 3", n, "page 4"},
         1},
        {"selection means all pages",
         kMulti,
         kMultiPageCap,
         true,
         -3,
         0,
         2,
         1,
         0,
         1,
         1,
         {"page 1", n, "page 2"},
         1},
        {"a range past the page count", kMulti, kMultiPageCap, true, 5, 9, 4, 1, 0, 1, 1, {}, 1},
        {"no range slot: every page",
         kMulti,
         kMultiPageCap,
         false,
         0,
         0,
         2,
         1,
         0,
         1,
         1,
         {"page 1", n, "page 2"},
         1},
        {"a single-page type of 5 pages", kMulti, 0, true, 0, 0, 5, 1, 0, 1, 1, {"page 1"}, 1},
        {"2 pages refused without the flag", 0, kMultiPageCap, true, 0, 0, 2, 0, 0, 1, 1, {"page 1"}, 1},
        {"a refused next page ends the loop",
         kMulti,
         kMultiPageCap,
         true,
         0,
         0,
         3,
         1,
         0,
         1,
         0,
         {"page 1", n},
         0},
        {"a refused start draws nothing", kMulti, kMultiPageCap, true, 0, 0, 3, 1, 0, 0, 1, {}, 0},
        {"the plug-in asks for pages itself",
         kMulti | AX_DRAWING_PLUGIN_FLAG_HOST_DRAW,
         kMultiPageCap,
         true,
         0,
         0,
         3,
         1,
         0,
         1,
         1,
         {},
         1},
    };
    for (const PageCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Comes before makeCanvas, which stores the record's address in the script; the row's
        // answers are filled in afterwards.
        g_script = Script{};
        AxDrawingPluginRec rec = makeRec(c.flags);
        if (!c.range_slot) rec.get_page_range = nullptr;
        AxComponent *canvas = makeCanvas(rec);
        g_script.caps = c.caps;
        g_script.range_start = c.range_start;
        g_script.range_end = c.range_end;
        g_script.start_result = c.start_result;
        g_script.next_result = c.next_result;
        {
            // The capture covers just this call, so the debug level and callback are back to
            // normal before any drawing.
            TraceCapture trace;
            EXPECT_EQ(axSetNumPage(canvas, c.pages), c.pages_result);
            if (!c.pages_result) {
                EXPECT_NE(g_trace.find("multi-page not supported\n"), std::string::npos) << g_trace;
            }
        }
        EXPECT_EQ(axGetNumPage(canvas), c.pages_result ? c.pages : 1);
        ASSERT_EQ(axOpenDrawingTargetDialog(canvas, nullptr), 1);
        axSetCurrentPage(canvas, c.current);
        // Drops the entries that setting the page count and opening the target have left.
        g_script.log.clear();

        EXPECT_EQ(axStartDrawing(canvas, "doc"), c.result);
        std::vector<std::string> expected = {"start_drawing doc"};
        expected.insert(expected.end(), c.drawn.begin(), c.drawn.end());
        EXPECT_EQ(g_script.log, expected);
        bool host = c.flags & AX_DRAWING_PLUGIN_FLAG_HOST_DRAW;
        // When axStartDrawing runs the page loop itself, the drawing is no longer started on
        // return, and the log shows no "end_drawing". A plug-in with the host draw flag stays
        // started if its start was accepted, since its pages are still to come.
        EXPECT_EQ(part(canvas)->drawing_started, host && c.start_result ? 1 : 0);
        // The call reason holds a real value just during a page's draw function and is back at -1
        // afterwards.
        EXPECT_EQ(canvas->component.call_reason, -1);
        if (!c.start_result) {
            EXPECT_EQ(part(canvas)->current_page, 0);
        }
        dropCanvas();
    }
}

// A client width of -1 marks a target that has not been measured. The first drawing finds it and
// reports a resize; with 400 x 300 filled in by hand, the second one reports an expose. Each
// drawing has one page, hence two reasons.
TEST_F(DrawingPagesTest, TheFirstDrawingAfterANewTargetIsAResize)
{
    AxComponent *canvas = makeCanvas(makeRec(AX_DRAWING_PLUGIN_FLAG_MULTI_PAGE));
    ASSERT_EQ(axOpenDrawingTargetDialog(canvas, nullptr), 1);
    EXPECT_EQ(canvas->component.client_width, -1);
    EXPECT_EQ(axStartDrawing(canvas, "doc"), 1);
    canvas->component.client_width = 400; // measured since
    canvas->component.client_height = 300;
    EXPECT_EQ(axStartDrawing(canvas, "doc"), 1);
    EXPECT_EQ(g_script.reasons, (std::vector<int>{AX_CR_RESIZE, AX_CR_EXPOSE}));
}

// With the host draw flag axStartDrawing draws no page. The pages come when axEndDrawing calls the
// plug-in's end_drawing, whose three callbacks each draw the next page, so "page 1" follows
// "end_drawing" in the log.
TEST_F(DrawingPagesTest, AHostDrawnPluginGetsItsPagesThroughTheCallback)
{
    AxComponent *canvas =
        makeCanvas(makeRec(AX_DRAWING_PLUGIN_FLAG_MULTI_PAGE | AX_DRAWING_PLUGIN_FLAG_HOST_DRAW));
    ASSERT_EQ(axSetNumPage(canvas, 3), 1);
    ASSERT_EQ(axOpenDrawingTargetDialog(canvas, nullptr), 1);
    g_script.host_pages = 3;
    g_script.log.clear();
    EXPECT_EQ(axStartDrawing(canvas, "doc"), 1);
    EXPECT_EQ(axDrawLine(canvas, nullptr, 0, 0, 1, 1), 1); // drawing stays started
    EXPECT_EQ(axEndDrawing(canvas), 1);
    EXPECT_EQ(axCloseDrawingTarget(canvas), 1);
    const std::vector<std::string> expected = {
        "start_drawing doc", "draw_line", "end_drawing", "page 1", "page 2", "page 3", "close_target"};
    EXPECT_EQ(g_script.log, expected);
    EXPECT_EQ(part(canvas)->current_page, 0);
}

// Covers two ways a target can end, lost by the plug-in or closed by the caller. The host draw
// flag is needed because the drawing then stays started after axStartDrawing, which leaves state
// that could leak.
TEST_F(DrawingPagesTest, NothingOfATargetLeaksIntoTheNextOne)
{
    AxComponent *canvas =
        makeCanvas(makeRec(AX_DRAWING_PLUGIN_FLAG_MULTI_PAGE | AX_DRAWING_PLUGIN_FLAG_HOST_DRAW));
    ASSERT_EQ(axOpenDrawingTargetDialog(canvas, nullptr), 1);
    ASSERT_EQ(axStartDrawing(canvas, "first"), 1); // host-drawn: stays started
    ASSERT_EQ(axIsPluginCanvasDrawingStarted(canvas), 1);
    // The target goes away without a close (the plug-in lost it), then a
    // new one opens: it starts undrawn.
    g_script.opened = 0;
    ASSERT_EQ(axOpenDrawingTargetDialog(canvas, nullptr), 1);
    g_script.log.clear();
    EXPECT_EQ(axIsPluginCanvasDrawingStarted(canvas), 0);
    EXPECT_EQ(axDrawLine(canvas, nullptr, 0, 0, 1, 1), 0);
    // A callback that arrives while no drawing is started must not draw a page, so the log stays
    // empty.
    axCallPluginHostCallback(&rec_, AX_DRAWING_PLUGIN_HOST_CR_DRAW, nullptr);
    EXPECT_TRUE(g_script.log.empty());

    // After a close nothing is started either, and the next target is
    // measured afresh.
    ASSERT_EQ(axStartDrawing(canvas, "second"), 1);
    // Plays a measured target, so that the -1 after the close is known to come from the close.
    canvas->component.client_width = 400;
    canvas->component.client_height = 300;
    EXPECT_EQ(axCloseDrawingTarget(canvas), 1);
    EXPECT_EQ(part(canvas)->drawing_started, 0);
    EXPECT_EQ(canvas->component.client_width, -1);
    // An open target is not enough to draw: the started flag was cleared by the close, so the line
    // is refused.
    g_script.opened = 1; // a plug-in that reports a target open by itself
    EXPECT_EQ(axDrawLine(canvas, nullptr, 0, 0, 1, 1), 0);
}

TEST_F(DrawingPagesTest, TargetDialogOfThePluginOrTheSaveFileDialog)
{
    // The plug-in's own dialog gets the caller's keywords; its refusal
    // takes back the early start of a plug-in without start_drawing.
    AxDrawingPluginRec own = makeRec(0);
    // Without a start_drawing slot, opening the target already counts as starting to draw.
    own.start_drawing = nullptr;
    AxComponent *canvas = makeCanvas(own);
    EXPECT_EQ(axOpenDrawingTargetDialog(canvas, "iStartPage", 2, "iEndPage", 3, nullptr), 1);
    // The plug-in hears the page range before its dialog opens, here the single page "1 1 1". The
    // caller's two keywords then arrive as a count of 2 with iStartPage first.
    EXPECT_EQ(g_script.log,
              (std::vector<std::string>{"set_page_range 1 1 1", "open_target_dialog 2 iStartPage"}));
    EXPECT_EQ(axIsPluginCanvasDrawingStarted(canvas), 1);
    g_script.dialog_result = 0;
    EXPECT_EQ(axOpenDrawingTargetDialog(canvas, nullptr), 0);
    EXPECT_EQ(part(canvas)->drawing_started, 0);
    dropCanvas();

    // Without a dialog nor a file to open there is no target.
    AxDrawingPluginRec none = makeRec(0);
    none.open_target_dialog = nullptr;
    none.open_target_file = nullptr;
    canvas = makeCanvas(none);
    EXPECT_EQ(axOpenDrawingTargetDialog(canvas, nullptr), 0);
    dropCanvas();

    // A file plug-in: with no save dialog installed it counts as cancelled,
    // and the plug-in still hears the type index.
    AxDrawingPluginRec file = makeRec(0);
    file.open_target_dialog = nullptr;
    // Keeps the page range out of the log, which leaves just the file type and file calls to
    // compare.
    file.set_page_range = nullptr;
    canvas = makeCanvas(file);
    g_script.log.clear();
    EXPECT_EQ(axOpenDrawingTargetDialog(canvas, nullptr), 0);
    EXPECT_EQ(g_script.log, (std::vector<std::string>{"set_file_type_index 0"}));

    // Value initialisation leaves the other seam null, so just the save dialog is scripted.
    AxDrawingDialogSeams seams{};
    seams.get_save_file_name = scriptedSaveFileName;
    axSetDrawingDialogSeams(&seams);
    g_script.log.clear();
    EXPECT_EQ(axOpenDrawingTargetDialog(canvas, nullptr), 1);
    // The type index comes before the file name, so the plug-in knows which format to write when
    // it opens the file.
    EXPECT_EQ(g_script.log,
              (std::vector<std::string>{"set_file_type_index 1", "open_target_file /tmp/chosen.eps"}));
    EXPECT_EQ(g_dialog.keys, (std::vector<std::string>{"bOverwritePrompt=1", "LFileTypes=*", "LFileFilters=*",
                                                       "PFileFilterIndex=*"}));
    EXPECT_EQ(g_dialog.types, static_cast<const void *>(kDescriptions));
    EXPECT_EQ(g_dialog.filters, static_cast<const void *>(kFilters));
    EXPECT_EQ(g_dialog.index_seen, 0);
    // The dialog belongs to the frame around the canvas, not to the canvas itself.
    EXPECT_EQ(g_dialog.parent, frame_);
    EXPECT_EQ(axIsPluginCanvasDrawable(canvas), 1);
    EXPECT_EQ(canvas->component.client_width, -1);
}

// Setup goes to the plug-in's own dialog if it has one, else to the page setup dialog if the
// plug-in can take a paper, and otherwise fails. An accepted setup makes the canvas forget its
// measured size.
TEST_F(DrawingPagesTest, SetupDialogOfThePluginOrThePageSetupDialog)
{
    AxComponent *canvas = makeCanvas(makeRec(0));
    EXPECT_EQ(axOpenDrawingSetupDialog(canvas, "bSomething", 1, nullptr), 1);
    EXPECT_EQ(g_script.log, (std::vector<std::string>{"open_setup_dialog 1"}));
    EXPECT_EQ(canvas->component.client_width, -1);
    dropCanvas();

    AxDrawingPluginRec neither = makeRec(0);
    neither.open_setup_dialog = nullptr;
    neither.set_paper = nullptr;
    canvas = makeCanvas(neither);
    EXPECT_EQ(axOpenDrawingSetupDialog(canvas, nullptr), 0);
    dropCanvas();

    // Paper only: the toolkit's page setup, cancelled while not installed.
    AxDrawingPluginRec paper = makeRec(0);
    paper.open_setup_dialog = nullptr;
    canvas = makeCanvas(paper);
    g_script.log.clear();
    EXPECT_EQ(axOpenDrawingSetupDialog(canvas, nullptr), 0);
    EXPECT_TRUE(g_script.log.empty());

    AxDrawingDialogSeams seams{};
    seams.get_page_setup = scriptedPageSetup;
    axSetDrawingDialogSeams(&seams);
    // A measured size set by hand, so that the reset to -1 after an accepted setup can be seen.
    canvas->component.client_width = 400;
    EXPECT_EQ(axOpenDrawingSetupDialog(canvas, nullptr), 1);
    // Without a get_paper slot the dialog starts from defaults: this paper, orientation 0 and
    // margins of 20.
    EXPECT_EQ(g_dialog.paper, kA4);
    EXPECT_EQ(g_dialog.orientation, 0u);
    for (double margin : g_dialog.margins) EXPECT_EQ(margin, 20.0);
    EXPECT_EQ(g_dialog.parent, frame_);
    // Orientation 16 and left margin 10 come from the scripted user; the paper and the other three
    // margins are the defaults passed through.
    EXPECT_EQ(g_script.log, (std::vector<std::string>{"set_paper" + join({int(kA4), 16, 10, 20, 20, 20})}));
    EXPECT_EQ(canvas->component.client_width, -1);

    // A paper the plug-in refuses is not an accepted setup.
    g_script.set_paper_result = 0;
    canvas->component.client_width = 400;
    EXPECT_EQ(axOpenDrawingSetupDialog(canvas, nullptr), 0);
    // A refused paper leaves the measured size alone, as nothing about the target has changed.
    EXPECT_EQ(canvas->component.client_width, 400);
    dropCanvas();

    // The plug-in's own paper is where the dialog starts.
    AxDrawingPluginRec known = paper;
    known.get_paper = [](void *, int *paper_id, int *orientation, double *left, double *right, double *top,
                         double *bottom) {
        *paper_id = 0x10000001;
        *orientation = 16;
        *left = *right = 5.0;
        *top = *bottom = 7.5;
        return 1;
    };
    canvas = makeCanvas(known);
    // The refusal scripted above is still in force, because makeCanvas does not reset the script.
    g_script.set_paper_result = 1;
    EXPECT_EQ(axOpenDrawingSetupDialog(canvas, nullptr), 1);
    EXPECT_EQ(g_dialog.paper, 0x10000001u);
    EXPECT_EQ(g_dialog.orientation, 16u);
    EXPECT_EQ(g_dialog.margins[0], 5.0);
    EXPECT_EQ(g_dialog.margins[3], 7.5);
}

TEST_F(DrawingPagesTest, PageCountsRangesAndCurrentPage)
{
    AxComponent *canvas = makeCanvas(makeRec(AX_DRAWING_PLUGIN_FLAG_MULTI_PAGE));
    EXPECT_EQ(axSetNumPage(canvas, 4), 1);
    // The third number is the page count, and a range can raise it: from 4 to 6 here.
    EXPECT_EQ(axSetPageRange(canvas, 2, 3, 6), 1);
    EXPECT_EQ(axGetNumPage(canvas), 6);
    EXPECT_EQ(axSetPageRange(canvas, 1, 2, 2), 1); // never lowers the count
    EXPECT_EQ(axGetNumPage(canvas), 6);
    // The plug-in hears each call with its own numbers, even the last one, which leaves the
    // canvas's count at 6. axSetNumPage(4) is passed on as the range 1 to 4 of 4.
    EXPECT_EQ(g_script.log, (std::vector<std::string>{"set_page_range 1 4 4", "set_page_range 2 3 6",
                                                      "set_page_range 1 2 2"}));

    g_script.range_start = 3;
    g_script.range_end = 5;
    int start = 0, end = 0;
    EXPECT_EQ(axGetPageRange(canvas, &start, &end), 1);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 5);
    EXPECT_EQ(axGetPageRange(canvas, nullptr, &end), 1);

    // The current page shows only while drawing; a next page moves it.
    EXPECT_EQ(axGetCurrentPage(canvas), -1);
    EXPECT_EQ(axOpenDrawingTargetDialog(canvas, nullptr), 1);
    EXPECT_EQ(axNextDrawingPage(canvas), 0); // not started
    // Set by hand, because axStartDrawing would run the whole page loop and leave the drawing no
    // longer started.
    part(canvas)->drawing_started = 1;
    part(canvas)->current_page = 2;
    // An accepted next page moves the current page from 2 to 3; the refused one below leaves it at
    // 3.
    EXPECT_EQ(axNextDrawingPage(canvas), 1);
    EXPECT_EQ(axGetCurrentPage(canvas), 3);
    g_script.next_result = 0;
    EXPECT_EQ(axNextDrawingPage(canvas), 0);
    EXPECT_EQ(axGetCurrentPage(canvas), 3);
    dropCanvas();

    AxDrawingPluginRec bare = makeRec(AX_DRAWING_PLUGIN_FLAG_MULTI_PAGE);
    bare.set_page_range = nullptr;
    bare.get_page_range = nullptr;
    canvas = makeCanvas(bare);
    EXPECT_EQ(axSetNumPage(canvas, 3), 1);
    // Without the slot the range is answered with 0, yet the page count still rises to 5.
    EXPECT_EQ(axSetPageRange(canvas, 1, 5, 5), 0);
    EXPECT_EQ(axGetNumPage(canvas), 5);
    // Cleared so that the 1 to 1 checked below must have been written by the call. It is the
    // fallback range of a plug-in without get_page_range, whatever the page count.
    start = end = 0;
    EXPECT_EQ(axGetPageRange(canvas, &start, &end), 1);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 1);

    // Other components are one-page targets.
    EXPECT_EQ(axSetNumPage(frame_, 1), 1);
    EXPECT_EQ(axSetNumPage(frame_, 2), 0);
    EXPECT_EQ(axSetPageRange(frame_, 1, 1, 1), 1);
    EXPECT_EQ(axSetPageRange(frame_, 1, 2, 2), 0);
    EXPECT_EQ(axGetPageRange(frame_, &start, &end), 0);
    EXPECT_EQ(axEndDrawing(frame_), 1);
    EXPECT_EQ(axCloseDrawingTarget(frame_), 1);
    EXPECT_EQ(axNextDrawingPage(frame_), 0);
}

TEST_F(DrawingPagesTest, ScaleForgetsTheSizesAndPrintableSizeNeedsATarget)
{
    AxComponent *canvas = makeCanvas(makeRec(0));
    double width = 0, height = 0;
    EXPECT_EQ(axSetDrawingScale(canvas, 2.0, 2.0), 0); // no target yet
    EXPECT_EQ(axGetDrawingPrintableSize(canvas, &width, &height), 0);
    ASSERT_EQ(axOpenDrawingTargetDialog(canvas, nullptr), 1);
    AxComponentPart &c = canvas->component;
    // All four sizes are filled in, because an accepted scale must forget the outer size as well
    // as the client size. A refused scale keeps them.
    c.current_width = c.client_width = 400;
    c.current_height = c.client_height = 300;
    g_script.set_scale_result = 0;
    EXPECT_EQ(axSetDrawingScale(canvas, 2.0, 0.5), 0);
    EXPECT_EQ(c.client_width, 400);
    g_script.set_scale_result = 1;
    EXPECT_EQ(axSetDrawingScale(canvas, 2.0, 0.5), 1);
    EXPECT_EQ(c.current_width, -1);
    EXPECT_EQ(c.current_height, -1);
    EXPECT_EQ(c.client_width, -1);
    EXPECT_EQ(c.client_height, -1);
    EXPECT_EQ(g_script.log.back(), "set_scale 20 5");

    EXPECT_EQ(axGetDrawingPrintableSize(canvas, &width, &height), 1);
    EXPECT_EQ(width, 190.0);
    EXPECT_EQ(height, 277.0);
    // Both results may be left out, although the scripted slot writes to both pointers unchecked.
    EXPECT_EQ(axGetDrawingPrintableSize(canvas, nullptr, nullptr), 1);
}

// The whole plug-in name has to match, but its case does not matter: "printer" counts, "Printers"
// does not. Null and other components answer 0.
TEST_F(DrawingPagesTest, PrinterCanvasesAreKnownByName)
{
    AxComponent *frame = axCreateFrame("printer-frame", nullptr);
    AxComponent *printer = axCreatePrinterCanvas(frame, nullptr);
    AxComponent *lower = axCreatePluginCanvas(frame, "printer", nullptr);
    AxComponent *other = axCreatePluginCanvas(frame, "Printers", nullptr);
    EXPECT_EQ(axIsPrinterCanvas(printer), 1);
    EXPECT_EQ(axIsPrinterCanvas(lower), 1);
    EXPECT_EQ(axIsPrinterCanvas(other), 0);
    EXPECT_EQ(axIsPrinterCanvas(frame), 0);
    EXPECT_EQ(axIsPrinterCanvas(nullptr), 0);
    // No printer plug-in is installed here: an inert canvas.
    EXPECT_EQ(axStartDrawing(printer, "doc"), 0);
    // Unlike a plain frame, which answers 1 to this call, a canvas without its plug-in fails.
    EXPECT_EQ(axEndDrawing(printer), 0);
    EXPECT_EQ(axOpenDrawingTargetDialog(printer, nullptr), 0);
    EXPECT_EQ(axOpenDrawingSetupDialog(printer, nullptr), 0);
}

// Records of the linked-in drawing plug-ins, as their modules hand them over.
AxDrawingPluginRec builtinRec(const char *id, uint32_t type, const char *description)
{
    AxDrawingPluginRec rec = makeRec(0);
    rec.header.id = id;
    rec.header.description = description;
    rec.drawing_type = type;
    return rec;
}

TEST_F(DrawingPagesTest, TheInstalledDrawingPluginsAreListedByType)
{
    // The linked-in records registered at start make way for this test's own.
    axUnregisterBuiltinDrawingPlugins();
    // An index of -1 frees the cached list of names and returns null. Without it, lookups keep
    // showing the list as it was before the records changed.
    axGetDrawingPluginName(-1, 0);
    // Static, so that the records outlive the calls that register them by address.
    static AxDrawingPluginRec printer = builtinRec("Printer", AX_DRAWING_TYPE_PRINTER, "Printer");
    static AxDrawingPluginRec postscript = builtinRec("Postscript", AX_DRAWING_TYPE_FILE, "PostScript file");
    static AxDrawingPluginRec emf = builtinRec("EMF", AX_DRAWING_TYPE_FILE, "Enhanced metafile");
    const AxBuiltinDrawingPluginRecs recs = {.printer = &printer, .postscript = &postscript, .emf = &emf};
    axSetBuiltinDrawingPluginRecs(&recs);
    axRegisterBuiltinDrawingPlugins();
    // Must not list the records twice: index 3 below is expected to be empty.
    axRegisterBuiltinDrawingPlugins(); // once per run
    axGetDrawingPluginName(-1, 0);     // a list made before the records came

    // The second argument is a mask of drawing types and the index counts just the matches. Mask 6
    // covers both types, 4 the files and 2 the printer, so index 0 is "Printer" with 6 but
    // "Postscript" with 4.
    EXPECT_STREQ(axGetDrawingPluginName(0, 6), "Printer");
    EXPECT_STREQ(axGetDrawingPluginName(1, 6), "Postscript");
    EXPECT_STREQ(axGetDrawingPluginName(2, 6), "EMF");
    EXPECT_EQ(axGetDrawingPluginName(3, 6), nullptr);
    EXPECT_STREQ(axGetDrawingPluginName(0, 4), "Postscript");
    EXPECT_STREQ(axGetDrawingPluginName(1, 4), "EMF");
    EXPECT_EQ(axGetDrawingPluginName(2, 4), nullptr);
    EXPECT_STREQ(axGetDrawingPluginDescription("EMF"), "Enhanced metafile");
    EXPECT_STREQ(axGetDrawingPluginInformation("Printer"), "records its pages");
    EXPECT_EQ(axGetDrawingPluginDescription("emf"), nullptr); // names match exactly
    EXPECT_EQ(axGetDrawingPluginDescription(""), nullptr);
    EXPECT_EQ(axGetDrawingPluginDescription(nullptr), nullptr);
    // The functions with the "xax" prefix return a copy that the caller releases with axFree; a
    // missing entry still gives null.
    char *copy = xaxGetDrawingPluginDescription("Postscript");
    EXPECT_STREQ(copy, "PostScript file");
    axFree(copy);
    copy = xaxGetDrawingPluginName(0, 2);
    EXPECT_STREQ(copy, "Printer");
    axFree(copy);
    EXPECT_EQ(xaxGetDrawingPluginName(5, 2), nullptr);

    // Unlisting removes them; the list is made again after it was freed.
    EXPECT_EQ(axUnregisterBuiltinDrawingPlugins(), 1);
    EXPECT_STREQ(axGetDrawingPluginName(0, 6), "Printer"); // the cached list
    EXPECT_EQ(axGetDrawingPluginName(-1, 0), nullptr);
    EXPECT_EQ(axGetDrawingPluginName(0, 6), nullptr);
    // The lookup just before cached an empty list, so it has to be freed before the newly
    // registered records can show up.
    axGetDrawingPluginName(-1, 0);
    axRegisterBuiltinDrawingPlugins();
    EXPECT_STREQ(axGetDrawingPluginName(2, 6), "EMF");

    EXPECT_EQ(axUnregisterBuiltinDrawingPlugins(), 1);
    axGetDrawingPluginName(-1, 0);
    axSetBuiltinDrawingPluginRecs(nullptr);
    axRegisterBuiltinDrawingPlugins(); // nothing to list
    EXPECT_EQ(axUnregisterBuiltinDrawingPlugins(), 0);

    // Puts the real linked-in records back for the tests that run later in this program. The
    // checks above are EXPECTs, which do not leave the test on failure, so this part is still
    // reached.
    const AxBuiltinDrawingPluginRecs linked = {.printer = axGetPrinterDrawingPluginRec(),
                                               .postscript = axGetPSDrawingPluginRec(),
                                               .emf = axGetEMFDrawingPluginRec()};
    axSetBuiltinDrawingPluginRecs(&linked);
    axRegisterBuiltinDrawingPlugins();
    axGetDrawingPluginName(-1, 0);
}

} // namespace
