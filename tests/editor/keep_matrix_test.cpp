// Every command that makes a new version or writes a file, from every
// state a user leaves a window in, must keep what it does not touch. A row
// opens a document written by numpy (tools/fixtures/editor_keep_matrix.py:
// 8, 16, 24, 32-bit and float WAV, one, two and four channels, tags and
// labels), leaves the window in a state by mouse and menu as a user does
// (nothing, a click on a channel, a drag on one channel or across them,
// everything, a drag to the end, a drag of no length), runs the command
// through the entry its menu uses with the dialog's own values, saves the
// document and its labels, and hands both files to the oracle
// (keep_matrix_oracle.h): libsndfile and a small label reader judge them
// against the table of what each command may change (keep_matrix_table.h).
//
// A greyed item or a refusal with a message keeps everything by itself; a
// row fails when the command changed what the table does not allow.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "../toolkit/dialog_script.h"
#include "app/dialogs/insert_pause_dialog.h"
#include "app/dialogs/value_change_dialog.h"
#include "app/settings/config.h"
#include "app/settings/engine_settings.h"
#include "app/wave/label_store.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/commands/edit_commands.h"
#include "app/window/commands/label_commands.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/life/window.h"
#include "app/window/life/window_close.h"
#include "app/window/view/selection.h"
#include "edit_table_support.h"
#include "editor_harness.h"
#include "keep_matrix_oracle.h"
#include "keep_matrix_table.h"
#include "menu_test_support.h"
#include "toolkit/widgets/button.h"

namespace {

using namespace keep_matrix;
using edit_table::Step;
using editor_harness::Responder;
using editor_harness::responder;

constexpr double kRate = 8000.0;
// The clipboard the paste family reads: points kClipFirst .. kClipLast of
// the document itself, copied before the state is set.
constexpr int64_t kClipFirst = 100, kClipLast = 599;
// The point of the label "two words" of every document.
constexpr double kLabelPoint = 1000.0;

// ---- The states a user leaves a window in ----

enum class StateKind {
    none,         // just opened
    click_first,  // a click on the first channel
    click_second, // a click on the second channel
    drag_one,     // a drag on the first channel
    drag_across,  // a drag from the first channel to the last
    everything,   // Select All
    drag_to_end,  // a drag from inside to past the right edge
    drag_nothing, // a drag that ends on the point it began, zoomed in: no selection
};

struct StateRow {
    StateKind kind;
    const char *name;
    bool needs_channels; // only for documents of two or more channels
};

const StateRow kStates[] = {
    {StateKind::none, "none", false},
    {StateKind::click_first, "click_ch1", false},
    {StateKind::click_second, "click_ch2", true},
    {StateKind::drag_one, "drag_ch1", false},
    {StateKind::drag_across, "drag_all", true},
    {StateKind::everything, "select_all", false},
    {StateKind::drag_to_end, "drag_to_end", false},
    {StateKind::drag_nothing, "drag_zero", false},
};

// ---- The commands and what each may change ----

enum class Prepare {
    nothing,
    clip,     // the clipboard holds kClipFirst .. kClipLast
    maximize, // Maximize with its own values, before the command (undo)
    undone,   // Maximize, then undo (redo)
    on_label, // the pointer moved onto a label, which puts the cursor there
};

using Callback = void (*)(AxComponent *, void *);

// Where a command puts a piece of the document.
enum class Piece {
    none,
    window,   // a new window, saved here as the user would
    autosave, // a file beside the document, "<name>-01.wav"
};

// What the piece of a selection must be.
const MayChange kPiece{Samples::none, Length::only_selection, true};

// What the scripted user does in the command's dialog: OK on the values it
// shows, or the one change without which the command would change nothing.
enum class Dialog { none, ok, title, pause, value, bits, bits_normalized, rate, confirm };

struct CommandRow {
    const char *name;
    const char *item;  // the menu-bar item, or NULL for the popup's callback
    Callback callback; // the popup menu's callback
    Prepare prepare;
    Dialog dialog;
    MayChange may;
    const char *why; // where the table follows a rule the user might not expect
    // Save As into a file of this suffix ("By Extension") instead of a
    // command and a save; that file is judged.
    const char *suffix = nullptr;
    int sf_type = 0; // the libsndfile major type that file must be
    // A command that writes a piece of the document: the piece is judged
    // as a crop of the selection would be, the document by may.
    Piece piece = Piece::none;
};

const MayChange kNothing{Samples::none, Length::same};

const CommandRow kCommands[] = {
    {"crop",
     "cropWave",
     nullptr,
     Prepare::nothing,
     Dialog::none,
     {Samples::none, Length::only_selection, true, false, false, false, Labels::follow},
     "a crop of a one-channel selection keeps that channel alone"},
    {"delete",
     "deleteWave",
     nullptr,
     Prepare::nothing,
     Dialog::none,
     {Samples::none, Length::less_selection, false, false, false, false, Labels::follow},
     nullptr},
    {"cut",
     "cutWave",
     nullptr,
     Prepare::nothing,
     Dialog::none,
     {Samples::none, Length::less_selection, false, false, false, false, Labels::follow},
     nullptr},
    {"erase",
     "eraseWave",
     nullptr,
     Prepare::nothing,
     Dialog::none,
     {Samples::selection, Length::same},
     nullptr},
    {"copy", "copyWave", nullptr, Prepare::nothing, Dialog::none, kNothing, nullptr},
    {"amplify",
     "amplifyWave",
     nullptr,
     Prepare::nothing,
     Dialog::ok,
     {Samples::selection, Length::same},
     nullptr},
    {"invert",
     "invertWave",
     nullptr,
     Prepare::nothing,
     Dialog::none,
     {Samples::selection, Length::same},
     nullptr},
    {"fade_in",
     "fadeInWave",
     nullptr,
     Prepare::nothing,
     Dialog::none,
     {Samples::selection, Length::same},
     nullptr},
    {"fade_out",
     "fadeOutWave",
     nullptr,
     Prepare::nothing,
     Dialog::none,
     {Samples::selection, Length::same},
     nullptr},
    {"swap",
     "swapWaveChannel",
     nullptr,
     Prepare::nothing,
     Dialog::none,
     {Samples::selection_all, Length::same},
     "channels trade places over the selection, whichever channel it names"},
    {"rate_conv",
     "sampFreqConv",
     nullptr,
     Prepare::nothing,
     Dialog::rate,
     {Samples::every, Length::any, false, true, false, false},
     nullptr},
    {"monauralize",
     "monauralize",
     nullptr,
     Prepare::nothing,
     Dialog::none,
     {Samples::every, Length::same, true, false, false, false},
     nullptr},
    {"filtering",
     "filtering",
     nullptr,
     Prepare::nothing,
     Dialog::ok,
     {Samples::every, Length::same},
     "a filter runs over the whole file, every channel"},
    {"metadata",
     "infoDialog",
     nullptr,
     Prepare::nothing,
     Dialog::title,
     {Samples::none, Length::same, false, false, false, true},
     nullptr},
    {"cat",
     "cat",
     nullptr,
     Prepare::clip,
     Dialog::none,
     {Samples::none, Length::more_at_end, false, false, false, false, Labels::follow},
     nullptr},
    {"cattop",
     "cattop",
     nullptr,
     Prepare::clip,
     Dialog::none,
     {Samples::none, Length::more_at_start, false, false, false, false, Labels::follow},
     nullptr},
    {"paste",
     nullptr,
     ovPasteWaveCB,
     Prepare::clip,
     Dialog::none,
     {Samples::from_point, Length::same},
     nullptr},
    {"mix", nullptr, ovMixWaveCB, Prepare::clip, Dialog::none, {Samples::from_point, Length::same}, nullptr},
    {"insert",
     nullptr,
     ovInsertWaveCB,
     Prepare::clip,
     Dialog::none,
     {Samples::none, Length::more_at_point, false, false, false, false, Labels::follow},
     nullptr},
    {"replace",
     nullptr,
     ovReplaceWaveCB,
     Prepare::clip,
     Dialog::none,
     {Samples::none, Length::replace_selection, false, false, false, false, Labels::follow},
     nullptr},
    {"pause",
     nullptr,
     ovInsertPauseDialogCB,
     Prepare::nothing,
     Dialog::pause,
     {Samples::none, Length::more_at_point, false, false, false, false, Labels::follow},
     nullptr},
    {"value",
     nullptr,
     ovValueChangeCB,
     Prepare::nothing,
     Dialog::value,
     {Samples::one_value, Length::same},
     nullptr},
    {"label_simple",
     nullptr,
     ovInsertSimpleLabelCB,
     Prepare::nothing,
     Dialog::none,
     {Samples::none, Length::same, false, false, false, false, Labels::one},
     nullptr},
    {"label_insert",
     nullptr,
     ovInsertLabelCB,
     Prepare::nothing,
     Dialog::ok,
     {Samples::none, Length::same, false, false, false, false, Labels::one},
     nullptr},
    {"label_erase",
     nullptr,
     ovEraseLabelCB,
     Prepare::on_label,
     Dialog::confirm,
     {Samples::none, Length::same, false, false, false, false, Labels::one},
     nullptr},
    {"save", "save", nullptr, Prepare::nothing, Dialog::none, kNothing, nullptr},
    {"extract", "extractWave", nullptr, Prepare::nothing, Dialog::none, kNothing, nullptr, nullptr, 0,
     Piece::window},
    {"autosave", "extractAutosaveWave", nullptr, Prepare::nothing, Dialog::none, kNothing, nullptr, nullptr,
     0, Piece::autosave},
    {"generate", "generate", nullptr, Prepare::nothing, Dialog::ok, kNothing,
     "a generated sound opens in a window of its own"},
    {"label_drag",
     nullptr,
     nullptr,
     Prepare::on_label,
     Dialog::none,
     {Samples::none, Length::same, false, false, false, false, Labels::one},
     nullptr},
    // Save As, into every type the writers offer that libsndfile reads
    // back. The values agree to the coarser of the two sample formats; a
    // lossy type keeps only channels, rate and the time.
    {"save_as_wav", nullptr, nullptr, Prepare::nothing, Dialog::none, kNothing, nullptr, "wav",
     SF_FORMAT_WAV},
    {"save_as_aiff",
     nullptr,
     nullptr,
     Prepare::nothing,
     Dialog::none,
     {Samples::none, Length::same, false, false, true, true},
     nullptr,
     "aiff",
     SF_FORMAT_AIFF},
    {"save_as_au",
     nullptr,
     nullptr,
     Prepare::nothing,
     Dialog::none,
     {Samples::none, Length::same, false, false, true, true},
     "the type holds no tags",
     "au",
     SF_FORMAT_AU},
    {"save_as_flac",
     nullptr,
     nullptr,
     Prepare::nothing,
     Dialog::none,
     {Samples::none, Length::same, false, false, true},
     nullptr,
     "flac",
     SF_FORMAT_FLAC},
    {"save_as_caf",
     nullptr,
     nullptr,
     Prepare::nothing,
     Dialog::none,
     {Samples::none, Length::same, false, false, true, true},
     "the type holds no tags libsndfile reads",
     "caf",
     SF_FORMAT_CAF},
    {"save_as_w64",
     nullptr,
     nullptr,
     Prepare::nothing,
     Dialog::none,
     {Samples::none, Length::same, false, false, true, true},
     "the type holds no tags libsndfile reads",
     "w64",
     SF_FORMAT_W64},
    {"save_as_rf64",
     nullptr,
     nullptr,
     Prepare::nothing,
     Dialog::none,
     {Samples::none, Length::same, false, false, true},
     nullptr,
     "rf64",
     SF_FORMAT_RF64},
    {"save_as_raw",
     nullptr,
     nullptr,
     Prepare::nothing,
     Dialog::none,
     {Samples::none, Length::same, false, false, true, true},
     "the type holds no tags, and 8-bit samples signed",
     "raw",
     SF_FORMAT_RAW},
    {"save_as_ogg",
     nullptr,
     nullptr,
     Prepare::nothing,
     Dialog::none,
     {Samples::every, Length::any, false, false, true},
     "a lossy type",
     "ogg",
     SF_FORMAT_OGG},
    {"save_as_mp3",
     nullptr,
     nullptr,
     Prepare::nothing,
     Dialog::none,
     {Samples::every, Length::any, false, false, true},
     "a lossy type",
     "mp3",
     SF_FORMAT_MPEG},
    // Maximize asks, for floating-point samples, to take them as running
    // from -1 to 1, and is answered yes.
    {"maximize",
     "maximizeWave",
     nullptr,
     Prepare::nothing,
     Dialog::ok,
     {Samples::file_channel, Length::same},
     "maximize works on the whole file, on the channel a click or drag chose"},
    {"undo", "undoWave", nullptr, Prepare::maximize, Dialog::none, kNothing, nullptr},
    {"redo",
     "redoWave",
     nullptr,
     Prepare::undone,
     Dialog::none,
     {Samples::file_channel, Length::same},
     nullptr},
    // The setting "float_normalized" (the dialog's check box; off when a
    // row starts) decides whether floating-point samples run from -1 to 1;
    // left off, a conversion between integers and floating point keeps the
    // integer magnitudes.
    {"bit_conv",
     "bitConv",
     nullptr,
     Prepare::nothing,
     Dialog::bits,
     {Samples::none, Length::same, false, false, true, false, Labels::same, true},
     "with \"normalized\" off, integers become floating-point values of their magnitude"},
    {"bit_conv_normalized",
     "bitConv",
     nullptr,
     Prepare::nothing,
     Dialog::bits_normalized,
     {Samples::none, Length::same, false, false, true},
     nullptr},
};

// ---- The documents ----

struct Document {
    int channels;
    const char *depth;
};

const char *const kDepths[] = {"s16", "u8", "s24", "f32", "s32"};

// The document of a row: every command runs from every state on one, two
// and four channels, and the depth turns with the command and the state,
// so that each command meets every depth on every channel count.
Document documentOf(int channels, size_t command, size_t state)
{
    return Document{channels, kDepths[(command + state) % std::size(kDepths)]};
}

std::string documentName(const Document &d) { return "keep_" + std::to_string(d.channels) + "ch_" + d.depth; }

std::string fixture(const std::string &name) { return std::string(AX_FIXTURE_DIR) + "/editor/keep/" + name; }

// ---- Driving the window as a user does ----

class Window {
public:
    explicit Window(OvWindowRec *window) : w_(window) {}
    OvWindowRec *get(void) const { return w_; }

    HWND canvas(void) const { return axGetWindowHandleWin(w_->canvas); }
    int width(void) const { return static_cast<int>(ovGetWaveformWidth(w_, 1)); }
    // Canvas pixels of the waveform's x: past the piano keys drawn left.
    int clientX(int x) const
    {
        const bool left = w_->draw_vertical_keys == 1 && w_->config->vertical_piano_keys_right != 1;
        return x + (left ? static_cast<int>(std::floor(w_->keys_width + 0.5)) : 0);
    }
    // The middle of a channel's band, away from its edges.
    int channelY(int channel) const
    {
        int top = -1, bottom = -1;
        for (int y = 0; y < w_->height; y++) {
            if (ovGetCursorChannel(w_, y) != channel || ovIsNearChannelBoundary(w_, clientX(width() / 2), y))
                continue;
            if (top < 0) top = y;
            bottom = y;
        }
        return top < 0 ? w_->height / 2 : (top + bottom) / 2;
    }
    void move(int x, int y, UINT buttons = 0)
    {
        nativeTestMouseMove(canvas(), clientX(x), y, buttons);
        menu_test::pumpWithShortcuts();
    }
    void button(int x, int y, int down)
    {
        nativeTestMouseButton(canvas(), clientX(x), y, 0, down, 0);
        menu_test::pumpWithShortcuts();
    }
    void click(int x, int y)
    {
        move(x, y);
        button(x, y, 1);
        button(x, y, 0);
    }
    void drag(int x0, int y0, int x1, int y1)
    {
        move(x0, y0);
        button(x0, y0, 1);
        move((x0 + x1) / 2, (y0 + y1) / 2, MK_LBUTTON);
        move(x1, y1, MK_LBUTTON);
        button(x1, y1, 0);
    }

private:
    OvWindowRec *w_;
};

bool choose(OvWindowRec *window, const char *item) { return edit_table::choose(window, item); }

Step pressOk(void) { return edit_table::pressOk(); }

Step newTitle(void)
{
    return [](AxComponent *frame) {
        AxComponent *row = findNamed(frame, "infoTitleText");
        AxComponent *field = row && axIsParamField(row) ? AX_PARAM_FIELD(row)->field : row;
        if (!field) return ADD_FAILURE() << "no title field";
        axSetTextString(field, "");
        typeInto(field, "A New Title");
    };
}

// The bit conversion's "normalized" check box turned on or off.
Step normalizedBox(bool on)
{
    return [on](AxComponent *frame) {
        AxComponent *box = findNamed(frame, "floatNormalizedButton");
        if (!box) return ADD_FAILURE() << "no check box";
        int state = 0;
        axGetToggleState(box, &state);
        if ((state != 0) != on) clickOn(box);
    };
}

std::vector<Step> answersOf(Dialog dialog)
{
    switch (dialog) {
    case Dialog::none:
    case Dialog::confirm: return {};
    case Dialog::ok: return {pressOk()};
    case Dialog::title: return {newTitle(), pressOk()};
    case Dialog::pause: return {edit_table::typeInRow("stringChangeText", "0.01"), pressOk()};
    case Dialog::value: return {edit_table::typeInRow("stringChangeText", "1"), pressOk()};
    case Dialog::bits: return {normalizedBox(false), edit_table::keyInRow("bitComboBox", VK_DOWN), pressOk()};
    case Dialog::bits_normalized:
        return {normalizedBox(true), edit_table::keyInRow("bitComboBox", VK_DOWN), pressOk()};
    case Dialog::rate: return {edit_table::typeInRow("sampFreqField", "16000"), pressOk()};
    }
    return {};
}

// The labels of the window's version, a line each, to see whether a
// command changed them.
std::string labelText(OvWindowRec *window)
{
    std::ostringstream out;
    OvLabelsRec *labels = window->wave ? ovGetLabels(window->wave) : nullptr;
    for (int i = 0; labels && i < labels->num_buffer; i++) {
        const OvLabelRec &l = labels->label[i];
        if (l.time >= 0.0)
            out << l.time << ' ' << l.end_time << ' ' << l.channel << ' ' << l.string << ' ' << l.data
                << '\n';
    }
    return out.str();
}

// Leaves the window in the state; false when the input did not reach it.
bool enterState(Window &w, StateKind kind, int channels)
{
    OvWindowRec *window = w.get();
    const int width = w.width();
    const int first = w.channelY(0);
    const int last = w.channelY(channels - 1);
    switch (kind) {
    case StateKind::none: return true;
    case StateKind::click_first: w.click(width * 2 / 5, first); return window->sel_st < 0;
    case StateKind::click_second: w.click(width * 2 / 5, w.channelY(1)); return window->sel_st < 0;
    case StateKind::drag_one:
        w.drag(width * 3 / 10, first, width * 11 / 20, first);
        return window->sel_st >= 0 && window->sel_ed > window->sel_st;
    case StateKind::drag_across:
        w.drag(width * 3 / 10, first, width * 11 / 20, last);
        return window->sel_st >= 0 && window->wave->sel_channel == -1;
    case StateKind::everything: return choose(window, "selectAll") && window->sel_st == 0;
    case StateKind::drag_to_end:
        w.drag(width * 7 / 10, first, width + 30, first);
        return std::max(window->sel_st, window->sel_ed) == window->wave->total_length - 1;
    case StateKind::drag_nothing: {
        // Zoomed in until a point spans pixels, a drag from a point's first
        // pixel to its second selects that point alone.
        for (int i = 0; i < 8 && window->length * 4 > width; i++) choose(window, "zoomIn");
        const int64_t at = window->offset + window->length / 2;
        const int x = ovSampToDrawPos(window, static_cast<double>(at));
        w.move(x, first);
        w.button(x, first, 1);
        w.move(x + 1, first, MK_LBUTTON);
        w.button(x + 1, first, 0);
        // The window keeps no selection of no length: the drag leaves none,
        // as a click does, in a view zoomed in.
        return window->sel_st < 0 && window->length * 4 <= width;
    }
    }
    return false;
}

State stateOf(OvWindowRec *window)
{
    State s;
    s.first = window->sel_st;
    s.last = window->sel_ed;
    s.channel = window->wave ? window->wave->sel_channel : -1;
    s.point = window->point;
    return s;
}

std::string stateText(const State &s)
{
    std::ostringstream out;
    out << "selection " << s.first << ".." << s.last << ", channel " << s.channel << ", cursor " << s.point;
    return out.str();
}

// ---- One document: every command from every state ----

class KeepMatrixTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        editor_harness::startEditor({"-width", "480", "-height", "300"});
        menu_test::enterMainLoop();
    }
    void TearDown() override { editor_harness::stopEditor(); }

    OvConfigRec *config(void)
    {
        std::vector<OvWindowRec *> all = editor_harness::windows();
        return all.empty() ? nullptr : all.front()->config;
    }

    // The row's own copy of the document and its labels.
    OvWindowRec *open(const std::string &path)
    {
        ovCreateWindow(path.c_str(), nullptr, 0, config(), 0.0, -1.0);
        menu_test::pumpWithShortcuts();
        for (OvWindowRec *window : menu_test::openWindows())
            if (window->wave && window->wave->filename && path == window->wave->filename) {
                edit_table::waitForIdle(window);
                return window;
            }
        return nullptr;
    }

    // Closes the row's windows, unsaved changes dropped.
    void closeAll(void)
    {
        for (OvWindowRec *window : menu_test::openWindows()) {
            if (!window->wave) continue;
            edit_table::waitForIdle(window);
            responder().box_answers = {IDNO, IDNO, IDNO};
            responder().next_answer = 0;
            ovCloseWindow(window, 0, 1);
            menu_test::pumpWithShortcuts();
        }
    }

    // The piece a command wrote, saved where the oracle reads it; "" when
    // there is none.
    std::string pieceOf(OvWindowRec *window, const CommandRow &c, const std::string &path)
    {
        if (c.piece == Piece::autosave) return path.substr(0, path.size() - 4) + "-01.wav";
        OvWindowRec *created = nullptr;
        for (OvWindowRec *other : menu_test::openWindows())
            if (other != window && other->wave) created = other;
        if (!created) return "";
        const std::string piece = path.substr(0, path.size() - 4) + "_piece.wav";
        Responder &r = responder();
        r.file_answers = {{piece, 0}};
        r.next_file = 0;
        if (!choose(created, "saveAs")) return "";
        edit_table::pumpFor([&] {
            const char *own = editor_harness::isIdle(created) ? ovGetOrigFileName(created->wave) : nullptr;
            return own && piece == own;
        });
        return piece;
    }

    bool copyClip(OvWindowRec *window)
    {
        ovSelectRegion(window, -1, kClipFirst, kClipLast);
        if (!choose(window, "copyWave")) return false;
        OvWindowRec *clipboard = edit_table::clipboardWindow();
        const bool copied = clipboard && edit_table::pumpFor([&] {
                                return clipboard->wave &&
                                       clipboard->wave->total_length == kClipLast - kClipFirst + 1 &&
                                       editor_harness::isIdle(clipboard);
                            });
        ovSelectRegion(window, -1, -1, -1);
        return copied;
    }

    bool maximize(OvWindowRec *window)
    {
        responder().steps = {pressOk()};
        responder().next_step = 0;
        responder().box_answers = {IDYES};
        responder().next_answer = 0;
        OvWaveRec *before = window->wave;
        return choose(window, "maximizeWave") && edit_table::waitForNewVersion(window, before);
    }

    // Runs one row; what went wrong, or "" when the command kept all it
    // must. *outcome: "greyed", "refused", "done" or "no change".
    std::string runRow(const Document &d, const StateRow &st, const CommandRow &c, std::string *outcome)
    {
        const std::string base = std::string("row_") + c.name + "_" + st.name;
        const std::string path = editor_harness::scratchFolder() + "/" + base + ".wav";
        const std::string labels = editor_harness::scratchFolder() + "/" + base + ".txt";
        std::filesystem::copy_file(fixture(documentName(d) + ".wav"), path,
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(fixture("keep_" + std::to_string(d.channels) + "ch.txt"), labels,
                                   std::filesystem::copy_options::overwrite_existing);
        // Each row starts from the settings of a new start: a row before
        // may have said that floating-point samples are normalised.
        if (OvConfigRec *settings = config(); settings && settings->wave_state)
            settings->wave_state->float_normalized = 0;
        OvWindowRec *window = open(path);
        if (!window) return "the document did not open";
        Window w(window);
        std::string problem;
        if (c.prepare == Prepare::clip && !copyClip(window)) problem = "the clipboard was not filled";
        if (problem.empty() && !enterState(w, st.kind, d.channels))
            problem = "the state was not reached: " + stateText(stateOf(window));
        if (problem.empty() && (c.prepare == Prepare::maximize || c.prepare == Prepare::undone) &&
            !maximize(window))
            *outcome = "greyed (maximize)";
        if (problem.empty() && c.prepare == Prepare::undone && outcome->empty()) {
            if (!choose(window, "undoWave") || !edit_table::waitForIdle(window)) problem = "the undo failed";
        }
        if (problem.empty() && c.prepare == Prepare::on_label)
            w.move(ovSampToDrawPos(window, kLabelPoint), w.channelY(0));
        State state = stateOf(window);
        if (OvWindowRec *clipboard = edit_table::clipboardWindow(); clipboard && clipboard->wave)
            state.clip = clipboard->wave->total_length;
        if (problem.empty() && outcome->empty()) problem = runCommand(window, c, outcome);
        // A command that was greyed or refused keeps everything.
        const bool acted = outcome->rfind("done", 0) == 0 || *outcome == "no change";
        CommandRow judged = c;
        if (!acted && !c.suffix) judged.may = kNothing;
        if (problem.empty()) problem = saveAndJudge(d, window, judged, state, path, labels);
        if (problem.empty() && c.piece != Piece::none && outcome->rfind("done", 0) == 0)
            problem = judgePiece(d, pieceOf(window, c, path), state);
        closeAll();
        return problem.empty() ? "" : problem + " (" + stateText(state) + ")";
    }

    // The label under the pointer clicked, which makes it the active one,
    // then dragged a little to the right.
    void dragLabel(OvWindowRec *window)
    {
        Window w(window);
        const int x = ovSampToDrawPos(window, kLabelPoint), y = w.channelY(0);
        w.button(x, y, 1);
        w.button(x, y, 0);
        w.button(x, y, 1);
        w.move(x + 10, y, MK_LBUTTON);
        w.move(x + 20, y, MK_LBUTTON);
        w.button(x + 20, y, 0);
    }

    std::string runCommand(OvWindowRec *window, const CommandRow &c, std::string *outcome)
    {
        Responder &r = responder();
        r.boxes.clear();
        r.box_answers.clear();
        r.next_answer = 0;
        r.steps = answersOf(c.dialog);
        r.next_step = 0;
        if (c.dialog == Dialog::confirm) r.box_answers = {IDOK};
        // Maximize asks first, for floating-point samples, whether they run
        // from -1 to 1.
        if (c.dialog == Dialog::ok) r.box_answers = {IDYES};
        OvWaveRec *before = window->wave;
        const int modified = before->modified;
        const std::string labels = labelText(window);
        const size_t windows = menu_test::openWindows().size();
        if (c.suffix) return saveAs(window, c, outcome);
        if (c.item) {
            if (!choose(window, c.item)) {
                *outcome = "greyed";
                return "";
            }
        } else if (c.callback) {
            c.callback(nullptr, window);
            menu_test::pumpWithShortcuts();
        } else {
            dragLabel(window);
        }
        if (!edit_table::waitForIdle(window)) return "the command did not end";
        const bool changed = window->wave != before || window->wave->modified != modified ||
                             labelText(window) != labels || menu_test::openWindows().size() != windows;
        const bool told = r.boxes.size() > (c.dialog == Dialog::confirm ? 1u : 0u);
        const std::string box = told ? r.boxes.back() : "";
        *outcome = told ? (changed ? "done, told: " : "refused: ") + box : (changed ? "done" : "no change");
        return "";
    }

    std::string judgePiece(const Document &d, const std::string &piece, const State &state)
    {
        if (piece.empty()) return "no piece was written";
        const Sound before = readSound(fixture(documentName(d) + ".wav"));
        const Sound after = readSound(piece);
        if (!after.read) return "libsndfile cannot read the piece " + piece;
        Verdict v;
        if (after.rate != before.rate) v.fail("the piece's rate is " + std::to_string(after.rate));
        checkSamples(before, after, kPiece, state, v);
        return v.ok() ? "" : "\n  the piece:\n" + v.text();
    }

    std::string saveAs(OvWindowRec *window, const CommandRow &c, std::string *outcome)
    {
        Responder &r = responder();
        const std::string target = std::string(ovGetOrigFileName(window->wave)) + "." + c.suffix;
        r.file_answers = {{target, 0}};
        r.next_file = 0;
        if (!choose(window, "saveAs")) {
            *outcome = "greyed";
            return "";
        }
        if (!edit_table::pumpFor([&] {
                const char *own = editor_harness::isIdle(window) ? ovGetOrigFileName(window->wave) : nullptr;
                return (own && target == own) || !r.boxes.empty();
            }))
            return "the save did not end";
        *outcome = r.boxes.empty() ? "done" : "refused: " + r.boxes.front();
        return "";
    }

    // A headerless file as the raw writer writes the document: its samples
    // in the document's format, 8-bit ones signed, in the machine's order.
    static SF_INFO rawLike(const Sound &document)
    {
        SF_INFO info{};
        info.channels = document.channels;
        info.samplerate = document.rate;
        int subtype = document.format & SF_FORMAT_SUBMASK;
        if (subtype == SF_FORMAT_PCM_U8) subtype = SF_FORMAT_PCM_S8;
        info.format = SF_FORMAT_RAW | subtype | SF_ENDIAN_CPU;
        return info;
    }

    std::string saveAndJudge(const Document &d, OvWindowRec *window, const CommandRow &c, const State &state,
                             std::string path, const std::string &labels)
    {
        Responder &r = responder();
        if (c.suffix) {
            if (!r.boxes.empty()) return "";
            path += std::string(".") + c.suffix;
        }
        r.boxes.clear();
        if (!c.suffix && window->wave->modified) {
            if (!choose(window, "save")) return "Save is greyed on a changed document";
            if (!edit_table::waitForIdle(window)) return "the save did not end";
            if (!r.boxes.empty()) return "the save told: " + r.boxes.front();
        }
        AxComponent *save_label = menu_test::find(window->frame, "saveLabel");
        if (save_label && axIsSensitive(save_label)) choose(window, "saveLabel");
        const Sound before = readSound(fixture(documentName(d) + ".wav"));
        const SF_INFO raw = rawLike(before);
        const Sound after = readSound(path, c.sf_type == SF_FORMAT_RAW ? &raw : nullptr);
        if (!before.read) return "the fixture did not read";
        if (!after.read) return "libsndfile cannot read the saved file";
        Verdict v;
        const MayChange &may = c.may;
        if (after.channels != before.channels && !may.channels)
            v.fail("channels " + std::to_string(after.channels) + ", was " + std::to_string(before.channels));
        if (after.rate != before.rate && !may.rate)
            v.fail("rate " + std::to_string(after.rate) + ", was " + std::to_string(before.rate));
        if (c.suffix && (after.format & SF_FORMAT_TYPEMASK) != c.sf_type) {
            std::ostringstream out;
            out << std::hex << "type 0x" << (after.format & SF_FORMAT_TYPEMASK) << ", not 0x" << c.sf_type;
            v.fail(out.str());
        }
        if (after.format != before.format && !may.format) {
            std::ostringstream out;
            out << std::hex << "format 0x" << after.format << ", was 0x" << before.format;
            v.fail(out.str());
        }
        if (!may.tags &&
            (after.title != before.title || after.artist != before.artist || after.comment != before.comment))
            v.fail("tags \"" + after.title + "\", \"" + after.artist + "\", \"" + after.comment + "\"");
        checkSamples(before, after, may, state, v);
        Verdict label_verdict;
        checkLabels(readLabels(fixture("keep_" + std::to_string(d.channels) + "ch.txt"), kRate),
                    readLabels(labels, kRate), may, state, before.frames, after.frames, label_verdict);
        if (!label_verdict.ok()) {
            std::string held;
            for (const FileLabel &l : readLabels(labels, kRate))
                held += " " + std::to_string(l.point) + ":" + std::to_string(l.channel) + ":" + l.texts;
            v.fail(label_verdict.text() + "  the label file holds" + held + ", length " +
                   std::to_string(after.frames) + " after " + std::to_string(before.frames));
        }
        return v.ok() ? "" : "\n" + v.text();
    }
};

// A share of the matrix: the channels of its documents and a part of the
// commands, each a process of its own.
struct Share {
    int channels;
    int part;
};
constexpr int kParts = 2;

void PrintTo(const Share &share, std::ostream *out) { *out << share.channels << "ch_" << share.part; }

class KeepMatrixRunTest : public KeepMatrixTest, public ::testing::WithParamInterface<Share> {};

TEST_P(KeepMatrixRunTest, EveryCommandFromEveryStateKeepsWhatItDoesNotTouch)
{
    const Share &share = GetParam();
    // ORVANE_KEEP_MATRIX_REPORT names a file that takes every row's
    // outcome: "document command state outcome | milliseconds".
    const char *report_path = getenv("ORVANE_KEEP_MATRIX_REPORT");
    std::string report;
    std::vector<std::string> failures;
    for (size_t ci = 0; ci < std::size(kCommands); ci++) {
        if (static_cast<int>(ci % kParts) != share.part) continue;
        const CommandRow &c = kCommands[ci];
        for (size_t si = 0; si < std::size(kStates); si++) {
            const StateRow &st = kStates[si];
            if (st.needs_channels && share.channels < 2) continue;
            // Writers do not look at the selection: Save As runs from the
            // states that differ in what they hand a writer (none, a channel
            // clicked, a stretch of one channel).
            if (c.suffix && st.kind != StateKind::none && st.kind != StateKind::click_second &&
                st.kind != StateKind::drag_one && !(share.channels == 1 && st.kind == StateKind::click_first))
                continue;
            const Document d = documentOf(share.channels, ci, si);
            std::string outcome;
            const auto started = std::chrono::steady_clock::now();
            const std::string problem = runRow(d, st, c, &outcome);
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - started);
            std::replace(outcome.begin(), outcome.end(), '\n', ' ');
            report += documentName(d) + " " + c.name + " " + st.name + " " + outcome + " | " +
                      std::to_string(ms.count()) + "\n";
            if (!problem.empty())
                failures.push_back(documentName(d) + ": " + c.name + " from " + st.name + ": " + problem);
        }
    }
    if (FILE *file = report_path ? fopen(report_path, "a") : nullptr) {
        fputs(report.c_str(), file);
        fclose(file);
    }
    for (const std::string &f : failures) ADD_FAILURE() << f;
}

// Each share a suite of its own, so that the shares run side by side.
std::string shareName(const ::testing::TestParamInfo<Share> &info)
{
    return std::to_string(info.param.channels) + "ch_part" + std::to_string(info.param.part + 1);
}
INSTANTIATE_TEST_SUITE_P(MonoA, KeepMatrixRunTest, ::testing::Values(Share{1, 0}), shareName);
INSTANTIATE_TEST_SUITE_P(MonoB, KeepMatrixRunTest, ::testing::Values(Share{1, 1}), shareName);
INSTANTIATE_TEST_SUITE_P(StereoA, KeepMatrixRunTest, ::testing::Values(Share{2, 0}), shareName);
INSTANTIATE_TEST_SUITE_P(StereoB, KeepMatrixRunTest, ::testing::Values(Share{2, 1}), shareName);
INSTANTIATE_TEST_SUITE_P(QuadA, KeepMatrixRunTest, ::testing::Values(Share{4, 0}), shareName);
INSTANTIATE_TEST_SUITE_P(QuadB, KeepMatrixRunTest, ::testing::Values(Share{4, 1}), shareName);

} // namespace
