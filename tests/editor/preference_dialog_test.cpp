// The preference dialog met through its menu item: filled from the
// settings when built, keeping its own values across showings, Cancel
// changing nothing, Apply keeping it up, values the program cannot take
// left out without a word, a look painting every window, the
// Alt/Ctrl swap warning, and OK on every tab kept across a restart through
// the setup file. Also the value helpers other dialogs share.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../toolkit/dialog_script.h"
#include "app/dialogs/preference_dialog.h"
#include "app/settings/config.h"
#include "app/strings/string_tables.h"
#include "app/wave/engine_state.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/frame/components.h"
#include "editor_harness.h"
#include "file_test_support.h"
#include "menu_test_support.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/strings.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/list.h"
#include "toolkit/widgets/param_field.h"
#include "toolkit/widgets/tab_box.h"

namespace {

using namespace editor_harness;
using menu_test::openWindows;

// These are the page indexes handed to axMapTabItem, so their order must be that of the tabs in
// the dialog. The layout check also loops from the first to the last of them; a tab added at the
// end has to move that bound.
enum { kFileTab, kLookTab, kDisplayTab, kSoundTab, kLabelTab, kAutosaveTab };

// --- Value helpers against numpy ---

std::map<std::string, std::vector<std::string>> readFixture(void)
{
    // Each line is a key, a tab and entries separated by white space, so an entry cannot contain a
    // space. Lines without a tab are skipped, and a key that occurs again adds to its earlier
    // entries. A file that cannot be opened gives an empty map.
    std::map<std::string, std::vector<std::string>> rows;
    std::ifstream in(std::string(AX_FIXTURE_DIR) + "/editor/preference.tsv");
    std::string line;
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        std::istringstream entries(line.substr(tab + 1));
        std::string entry;
        while (entries >> entry) rows[line.substr(0, tab)].push_back(entry);
    }
    return rows;
}

std::vector<std::string> split(const std::string &text, char separator)
{
    // An empty part in the middle is kept and one at the end is not: "a::b" gives three parts,
    // "a:" just one. Callers check the number of parts before they index.
    std::vector<std::string> parts;
    std::istringstream in(text);
    std::string part;
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

TEST(PreferenceValueTest, DecibelTextsBothWaysMatchNumpy)
{
    auto rows = readFixture();
    // Looking up an absent key in the map creates an empty list, and the loops below would then
    // pass without comparing anything. These two checks turn a missing fixture into a failure.
    ASSERT_FALSE(rows["db_text"].empty());
    ASSERT_FALSE(rows["db_to_percent"].empty());
    char buffer[OV_DB_STRING_SIZE];
    // An entry is "percentage:text".
    for (const std::string &entry : rows["db_text"]) {
        const std::vector<std::string> parts = split(entry, ':');
        ASSERT_EQ(parts.size(), 2u) << entry;
        EXPECT_STREQ(percentageTodBString(buffer, std::stod(parts[0])), parts[1].c_str()) << entry;
    }
    // An entry is the text, the two further arguments of the call and the expected percentage,
    // joined by colons.
    for (const std::string &entry : rows["db_to_percent"]) {
        const std::vector<std::string> parts = split(entry, ':');
        ASSERT_EQ(parts.size(), 4u) << entry;
        const double expected = std::stod(parts[3]);
        // The tolerance is absolute near zero and relative for large values: 1e-9 for an expected
        // 0, about 1e-7 for an expected 100.
        EXPECT_NEAR(ovDBStringToPercentage(parts[0].c_str(), std::stod(parts[1]), std::stod(parts[2])),
                    expected, 1e-9 * (1.0 + expected))
            << entry;
    }
    // The round trip of the dialogs: the text of 50 % reads back as 50 %.
    EXPECT_NEAR(ovDBStringToPercentage(percentageTodBString(buffer, 50.0), 0.0, 0.0), 50.0, 0.01);
}

TEST(PreferenceValueTest, BitsTextsMapFloatTo33AndBack)
{
    struct Case {
        int bits;
        const char *text;
    };
    // 33 is the code for 32-bit floating point, which keeps it apart from 32-bit integers. The
    // other sizes are written as their plain number.
    const Case cases[] = {{8, "8"}, {16, "16"}, {24, "24"}, {32, "32"}, {33, "32 (float)"}, {64, "64"}};
    char buffer[OV_DB_STRING_SIZE];
    for (const Case &c : cases) {
        EXPECT_STREQ(ovSampBitToString(buffer, c.bits), c.text);
        EXPECT_EQ(ovStringToSampBit(c.text), c.bits) << c.text;
    }
    // No text at all gives 0. A remark in brackets other than "(float)" does not turn 32 into the
    // float code: "32 (double)" is read as 32.
    EXPECT_EQ(ovStringToSampBit(nullptr), 0);
    EXPECT_EQ(ovStringToSampBit("32 (double)"), 32);
}

// --- The dialog ---

AxComponent *named(AxComponent *frame, const char *name)
{
    // EXPECT and not ASSERT, because ASSERT can be used only in functions that return void. A
    // missing name is reported here and null goes back to the caller.
    AxComponent *component = findNamed(frame, name);
    EXPECT_NE(component, nullptr) << name;
    return component;
}

// A page shown is laid out before the user clicks on it.
void showTab(AxComponent *frame, int tab)
{
    axMapTabItem(named(frame, "preferenceTabBox"), tab);
    pump();
}

void typeField(AxComponent *frame, int tab, const char *name, const char *text)
{
    // The page comes to the front first, so that the field has its place and can take the typing.
    // The text goes into the inner field of the parameter row, not into the row component that
    // carries the name.
    showTab(frame, tab);
    typeInto(AX_PARAM_FIELD(named(frame, name))->field, text);
    pump();
}

void clickCheck(AxComponent *frame, int tab, const char *name)
{
    // This is a real click, so it flips whatever state the box has. The outcome depends on the
    // state before, which is why tests compare with a remembered value or start from known
    // defaults.
    showTab(frame, tab);
    clickNamed(frame, name);
}

int checked(AxComponent *frame, const char *name)
{
    // Starts at -1, so a state that was not read is taken for neither on nor off.
    int state = -1;
    axGetToggleState(named(frame, name), &state);
    return state;
}

std::string shown(AxComponent *frame, const char *name)
{
    // A component without text counts as empty, which lets the results be compared as strings.
    const char *text = axGetTextString(named(frame, name));
    return text ? text : "";
}

// Every setting the dialog edits, as "key value" lines.
std::string settingsText(const OvConfigRec *c)
{
    // The rules other code relies on: each setting is one line, the key ends at the first space,
    // and the text ends with a newline. The buffer size appears twice, once from the settings and
    // once, as engine_buffer_size, from the wave state, so that a value stored in just one of them
    // shows up. The keys are also matched with those of the setup file in the restart test.
    const OvWaveStateRec *s = c->wave_state;
    // Numbers are written with the stream's default six significant digits. The rate 12345.5 used
    // below just fits; one digit more would be rounded away before the comparison.
    std::ostringstream out;
    out << "use_default " << c->use_default << "\nfile_format " << c->file_format << "\nbits_per_sample "
        << c->bits_per_sample << "\nsamp_freq " << c->samp_freq << "\nnum_channel " << c->num_channel
        << "\nwave_fg " << c->wave_fg << "\nwave_bg " << c->wave_bg << "\npoint_fg " << c->point_fg
        << "\nlabel_fg " << c->label_fg << "\nstring_fg " << c->string_fg << "\nscale_fg " << c->scale_fg
        << "\ncanvas_font " << c->canvas_font << "\nwindow_width " << c->window_width << "\nwindow_height "
        << c->window_height << "\nprint_width " << c->print_width << "\nprint_height " << c->print_height
        << "\ninfo_area_width " << c->info_area_width << "\nalt_ctrl_swap " << c->alt_ctrl_swap
        << "\nscroll_left_by_wheel_down " << c->scroll_left_by_wheel_down << "\nno_tool_bar "
        << c->no_tool_bar << "\ndisplay_meter " << c->display_meter << "\ndraw_selection_times "
        << c->draw_selection_times << "\ndraw_selection_length " << c->draw_selection_length
        << "\ndraw_scale " << c->draw_scale << "\ndraw_grid " << c->draw_grid << "\npercent_amplitude "
        << c->percent_amplitude << "\nlog_frequency_axis " << c->log_frequency_axis
        << "\ndraw_piano_keys_for_specgram " << c->draw_piano_keys_for_specgram
        << "\nvertical_piano_keys_right " << c->vertical_piano_keys_right << "\ndraw_piano_keys_for_spectrum "
        << c->draw_piano_keys_for_spectrum << "\nhorizontal_piano_keys_top " << c->horizontal_piano_keys_top
        << "\nuse_play " << c->use_play << "\nplay_command " << c->play_command << "\naudio_driver "
        << s->audio_driver << "\naudio_buffer_size " << c->audio_buffer_size << "\nengine_buffer_size "
        << s->audio_buffer_size << "\nuse_loop_play " << c->use_loop_play << "\nuse_sync_play "
        << c->use_sync_play << "\nplay_draw " << c->play_draw << "\nuse_thread " << s->use_thread
        << "\ndisplay_info_area " << c->display_info_area << "\ndisplay_freq_info_area "
        << c->display_freq_info_area << "\nlink_region_label " << c->link_region_label
        << "\nerase_label_prompt " << c->erase_label_prompt << "\nshow_dialog_in_first_label_save "
        << c->show_dialog_in_first_label_save << "\nadd_default_label_suffix_for_save_as "
        << c->add_default_label_suffix_for_save_as << "\nload_default_label " << s->load_default_label
        << "\ndefault_label_suffix " << s->default_label_suffix << "\ndefault_region_label_suffix "
        << s->default_region_label_suffix << "\nautosave_dir " << c->autosave_dir << "\nautosave_id_type "
        << c->autosave_id_type << "\nautosave_id_prefix " << c->autosave_id_prefix
        << "\nautosave_label_suffix " << c->autosave_label_suffix << "\nautosave_label_fullpath "
        << c->autosave_label_fullpath << "\nautosave_by_drop " << c->autosave_by_drop << "\n";
    return out.str();
}

class PreferenceDialogTest : public ::testing::Test {
protected:
    void TearDown() override { stopEditor(); }
    OvWindowRec *start(const std::vector<std::string> &files)
    {
        // Returns the first open window, or null when none came up. Without file names the editor
        // is started on nothing, as the restart test does.
        startEditor(files);
        menu_test::enterMainLoop();
        std::vector<OvWindowRec *> open = openWindows();
        return open.empty() ? nullptr : open.front();
    }
    // Shows the dialog from the window's menu, answered by steps.
    static void openPreferences(OvWindowRec *window, std::vector<std::function<void(AxComponent *)>> steps)
    {
        // Each step is one answer to the waiting dialog and receives its frame. The steps hold
        // references to the caller's locals, which works because the caller goes on only after the
        // showing is over.
        responder().steps = std::move(steps);
        responder().next_step = 0;
        // Message boxes from starting the editor or from an earlier showing are dropped, so the
        // boxes a test sees belong to this showing.
        responder().boxes.clear();
        responder().next_answer = 0;
        file_test::choose(window, "preferenceDialog");
    }
};

std::string sizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

TEST_F(PreferenceDialogTest, TheDialogKeepsItsEditsAcrossShowingsAndCancelChangesNoSetting)
{
    OvWindowRec *window = start({writeWav("tone.wav", 8000, 800)});
    ASSERT_NE(window, nullptr);
    OvConfigRec *config = window->config;
    // A snapshot of the settings as text. Comparing the whole of it later also catches a change in
    // a setting the test does not mention.
    const std::string before = settingsText(config);
    std::map<std::string, std::string> first;
    int driver_items = -1;
    const int grid_before = config->draw_grid;
    // The values are read before the first edit, since they must show what the dialog was filled
    // with.
    openPreferences(window, {[&](AxComponent *frame) {
                        for (const char *name :
                             {"sizeText", "printSizeText", "infoAreaWidthText", "sampRateComboBox",
                              "channelComboBox", "bitComboBox", "formatComboBox", "bufferSizeComboBox",
                              "autosaveIdPrefixCombo", "lookComboBox"})
                            first[name] = shown(frame, name);
                        first["useToolBarButton"] = std::to_string(checked(frame, "useToolBarButton"));
                        driver_items = axGetNumListItem(named(frame, "audioDriverComboBox"));
                        // Edits on several tabs, then Cancel.
                        typeField(frame, kLookTab, "sizeText", "1024x300");
                        clickCheck(frame, kLookTab, "useToolBarButton");
                        axSelectListItem(named(frame, "lookComboBox"), "Sky");
                        typeField(frame, kFileTab, "sampRateComboBox", "22050");
                        typeField(frame, kSoundTab, "bufferSizeComboBox", "4096");
                        clickCheck(frame, kDisplayTab, "drawGridButton");
                        // Cancel ends the showing with six edits pending, on four different tabs.
                        // The second half of the test looks for them again.
                        clickNamed(frame, "_CancelButton");
                    }});
    EXPECT_TRUE(responder().boxes.empty());
    char bits[OV_DB_STRING_SIZE];
    // Most of the expected texts are built from the settings themselves, so the test does not
    // depend on particular defaults. The rate goes through int because to_string on a double would
    // add six decimals. No look is chosen at first, hence the empty text.
    EXPECT_EQ(first, (std::map<std::string, std::string>{
                         {"sizeText", sizeText(config->window_width, config->window_height)},
                         {"printSizeText", sizeText(config->print_width, config->print_height)},
                         {"infoAreaWidthText", std::to_string(config->info_area_width)},
                         {"sampRateComboBox", std::to_string(static_cast<int>(config->samp_freq))},
                         {"channelComboBox", std::to_string(config->num_channel)},
                         {"bitComboBox", ovSampBitToString(bits, config->bits_per_sample)},
                         {"formatComboBox", "Raw"},
                         {"bufferSizeComboBox", std::to_string(config->audio_buffer_size)},
                         {"autosaveIdPrefixCombo", config->autosave_id_prefix},
                         {"lookComboBox", ""},
                         {"useToolBarButton", "1"},
                     }));
    // The driver list ends with a null pointer, and the combo box must offer exactly one item for
    // each name before it.
    int devices = 0;
    for (char **name = getAudioDriverList(); *name; name++) devices++;
    EXPECT_EQ(driver_items, devices);
    EXPECT_EQ(settingsText(config), before);

    // The next showing offers the cancelled edits, not what changed
    // elsewhere since; OK then stores them.
    ovToggleToolBarCB(window->frame, window);
    ASSERT_EQ(config->no_tool_bar, 1);
    // Together with the tool bar toggle above, this changes settings behind the dialog's back. A
    // dialog that refilled itself from the settings would show 11025.5 here instead of the
    // cancelled 22050.
    config->samp_freq = 11025.5;
    std::map<std::string, std::string> second;
    openPreferences(
        window, {[&](AxComponent *frame) {
            second["useToolBarButton"] = std::to_string(checked(frame, "useToolBarButton"));
            second["drawGridButton"] = std::to_string(checked(frame, "drawGridButton"));
            for (const char *name : {"sizeText", "sampRateComboBox", "bufferSizeComboBox", "lookComboBox"})
                second[name] = shown(frame, name);
            clickNamed(frame, "_OkButton");
        }});
    // The cancelled click had turned the tool bar box from 1 to 0 and flipped the grid box; both
    // come back flipped, next to the typed texts and the chosen look.
    EXPECT_EQ(second, (std::map<std::string, std::string>{
                          {"useToolBarButton", "0"},
                          {"drawGridButton", std::to_string(grid_before == 1 ? 0 : 1)},
                          {"sizeText", "1024x300"},
                          {"sampRateComboBox", "22050"},
                          {"bufferSizeComboBox", "4096"},
                          {"lookComboBox", "Sky"},
                      }));
    EXPECT_TRUE(responder().boxes.empty());
    EXPECT_EQ(config->window_width, 1024);
    EXPECT_EQ(config->window_height, 300);
    EXPECT_EQ(config->samp_freq, 22050.0);
    EXPECT_EQ(config->audio_buffer_size, 4096);
    // A background taken from the "Sky" look, which shows that the choice made before Cancel is
    // applied by this OK.
    EXPECT_EQ(config->wave_bg, std::string("royalblue3"));
    EXPECT_EQ(config->draw_grid, grid_before == 1 ? 0 : 1);
    // The toggle outside the dialog and the box offered as unchecked agree here: either way the
    // tool bar is off.
    EXPECT_EQ(config->no_tool_bar, 1);
}

// The settings text with some settings replaced.
std::string withSettings(std::string text, const std::vector<std::pair<std::string, std::string>> &changes)
{
    for (const auto &[key, value] : changes) {
        // The newline in front and the space behind make the key match as a whole word at the
        // start of a line. The very first line, use_default, has no newline before it and so
        // cannot be replaced this way.
        const size_t at = text.find("\n" + key + " ");
        EXPECT_NE(at, std::string::npos) << key;
        if (at == std::string::npos) continue;
        // Skips the newline, the key and the space. For "num_channel", 11 characters long, the
        // value starts 13 characters after the match and runs up to the next newline, which the
        // last line has as well.
        const size_t start = at + key.size() + 2;
        text.replace(start, text.find('\n', start) - start, value);
    }
    return text;
}

// OK takes each typed value the program can work with; a text that gives
// none keeps its setting, with no message, and OK closes the dialog.
TEST_F(PreferenceDialogTest, TextsThatGiveNoUsableValueKeepTheirSettingsWithoutAWord)
{
    // A command of 1100 characters is expected to be left out as a whole, not cut to a length that
    // fits.
    const std::string long_command(1100, 'x');
    // The changes list what OK may alter. An empty list means that the settings text must stay the
    // same down to the last line.
    struct Case {
        int tab;
        const char *field;
        std::string text;
        std::vector<std::pair<std::string, std::string>> changes;
    };
    // The cases build on each other, since the settings are not reset between them. "0x300"
    // follows "1000 200": its zero width is left out, so the width stays 1000 and just the height
    // changes to 300. "1024x20000" is different: the height is too large, and the width beside it
    // is not taken either.
    const Case cases[] = {
        {kFileTab, "sampRateComboBox", "0", {}},
        {kFileTab, "sampRateComboBox", "fast", {}},
        {kFileTab, "sampRateComboBox", "3e9", {}},
        {kFileTab, "sampRateComboBox", "12345.5", {{"samp_freq", "12345.5"}}},
        {kFileTab, "channelComboBox", "0", {}},
        {kFileTab, "channelComboBox", "1025", {}},
        {kFileTab, "channelComboBox", "3", {{"num_channel", "3"}}},
        {kLookTab, "sizeText", "wide", {}},
        {kLookTab, "sizeText", "1024x20000", {}},
        {kLookTab, "sizeText", "1000 200", {{"window_width", "1000"}, {"window_height", "200"}}},
        {kLookTab, "sizeText", "0x300", {{"window_height", "300"}}},
        {kLookTab, "printSizeText", "A4", {}},
        {kLookTab, "printSizeText", "300,400", {{"print_width", "300"}, {"print_height", "400"}}},
        {kLookTab, "infoAreaWidthText", "0", {}},
        {kLookTab, "infoAreaWidthText", "5000", {}},
        {kLookTab, "infoAreaWidthText", "300", {{"info_area_width", "300"}}},
        // Neither a power of two nor within the list: taken as typed.
        {kSoundTab,
         "bufferSizeComboBox",
         "1000",
         {{"audio_buffer_size", "1000"}, {"engine_buffer_size", "1000"}}},
        {kSoundTab,
         "bufferSizeComboBox",
         "128",
         {{"audio_buffer_size", "128"}, {"engine_buffer_size", "128"}}},
        {kSoundTab, "bufferSizeComboBox", "0", {}},
        {kSoundTab, "bufferSizeComboBox", "2000000000", {}},
        {kSoundTab, "playCommandText", long_command, {}},
        {kSoundTab, "playCommandText", "aplay %s", {{"play_command", "aplay %s"}}},
    };
    OvWindowRec *window = start({writeWav("tone.wav", 8000, 800)});
    ASSERT_NE(window, nullptr);
    OvConfigRec *config = window->config;
    // A first OK stores the list's text for the format keyword ("raw"
    // becomes "Raw"); every case starts from there.
    openPreferences(window, {[&](AxComponent *frame) { clickNamed(frame, "_OkButton"); }});
    // The dialog is opened anew for each case and still holds the texts of the earlier ones, so OK
    // goes through those again too. They must give the same result as before, or the comparison
    // fails.
    for (const Case &c : cases) {
        // The text is cut to 20 characters so that the long command does not flood the failure
        // message.
        SCOPED_TRACE(std::string(c.field) + " = " + c.text.substr(0, 20));
        const std::string before = settingsText(config);
        openPreferences(window, {[&](AxComponent *frame) {
                            typeField(frame, c.tab, c.field, c.text.c_str());
                            clickNamed(frame, "_OkButton");
                        }});
        EXPECT_TRUE(responder().boxes.empty());
        // The dialog's record outlives the showing. Its reason tells that the dialog closed
        // through OK and not in some other way, even when the typed text was no use.
        OvPreferenceDialogRec *record = ovGetPreferenceDialog(config);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->reason, AX_CR_OK);
        // Retaking the text before each showing and changing only the listed keys checks two
        // things at once: the new value arrived, and nothing else moved.
        EXPECT_EQ(settingsText(config), withSettings(before, c.changes));
    }
}

// The pixel the window's canvas shows at its top middle, away from the
// waveform of a silent document.
constexpr COLORREF rgb(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); }

COLORREF canvasPixel(OvWindowRec *window)
{
    RECT r{};
    HWND canvas = axGetWindowHandleWin(window->canvas);
    GetClientRect(canvas, &r);
    // Four pixels below the top edge, halfway across: in a client area 400 wide this is the point
    // 200, 4.
    return nativeTestGetPixel(canvas, (r.right - r.left) / 2, 4);
}

// The right edge of a component, in its window's coordinates.
int rightEdgeInWindow(AxComponent *component)
{
    // Adds the width to the component's own x and to that of each parent below the window. A field
    // 80 wide at x 10, on a page at x 5, ends at 95. The loop stops at the window itself, whose x
    // is not a distance inside it.
    int x = component->component.current_width;
    for (AxComponent *c = component; c && !c->object.klass->window_flag; c = axGetParent(c))
        x += c->component.x;
    return x;
}

// Every field lies inside the dialog and shows its whole title: a check
// box beside its square, a field's title before the column of its value.
void expectEveryFieldFitsTheDialog(AxComponent *frame)
{
    const int width = frame->component.current_width;
    AxComponent *tab_box = named(frame, "preferenceTabBox");
    EXPECT_LE(rightEdgeInWindow(tab_box), width);
    for (int tab = kFileTab; tab <= kAutosaveTab; tab++) {
        showTab(frame, tab);
        // Read again for each tab, because the selected page is another component after showTab.
        AxComponent *page = axGetSelectedTabItem(tab_box);
        // A failed ASSERT leaves just this helper. The step that called it goes on to press
        // Cancel, so the dialog does not stay open.
        ASSERT_NE(page, nullptr);
        EXPECT_LE(rightEdgeInWindow(page), width) << "tab " << tab;
        for (AxComponent *f = axGetChild(page); f; f = axGetNextSibling(f)) {
            // A field lies in the row of its title, value and unit.
            const AxParamFieldPart *p = axIsParamField(f) ? AX_PARAM_FIELD(f) : nullptr;
            AxComponent *shown_part = p ? p->box : f;
            const int title_width = axGetControlStringWidth(f->component.title);
            if (p) {
                // The row must be wide enough for the title column and the value column together:
                // with an offset of 120 and a field of 200, at least 320 pixels.
                EXPECT_GE(shown_part->component.current_width, p->field_offset + p->field_size)
                    << f->object.name;
                // The value column starts at field_offset, so a wider title would run into the
                // value.
                EXPECT_LE(title_width, p->field_offset) << f->object.name << ": " << f->component.title;
            } else {
                // In pixels, the square and the space between it and the title. A title 100 wide
                // needs a check box of at least 117.
                const int check_square_and_gap = 13 + 4;
                EXPECT_LE(title_width + check_square_and_gap, f->component.current_width)
                    << f->object.name << ": " << f->component.title;
            }
            EXPECT_LE(rightEdgeInWindow(shown_part), width) << f->object.name;
        }
    }
}

TEST_F(PreferenceDialogTest, EveryFieldOfEveryTabLiesInsideTheDialogWithItsWholeTitle)
{
    OvWindowRec *window = start({writeWav("tone.wav", 8000, 800)});
    ASSERT_NE(window, nullptr);
    openPreferences(window, {[&](AxComponent *frame) {
                        expectEveryFieldFitsTheDialog(frame);
                        // The showing has to be ended by the step itself, after all tabs have been
                        // measured.
                        clickNamed(frame, "_CancelButton");
                    }});
}

TEST_F(PreferenceDialogTest, JapaneseTitlesFitTheDialogToo)
{
    OvWindowRec *window = start({writeWav("tone.wav", 8000, 800)});
    ASSERT_NE(window, nullptr);
    // The tables a start in a Japanese locale merges.
    axFreeStringTable();
    // The editor is already running at this point, but the dialog has not been built yet. It is
    // built at its first showing and takes its titles from the tables in force then, so the switch
    // must come before openPreferences.
    axSetInternalLanguage("ja_JP.utf8");
    ovAddStringTables();
    axInitStringTable();
    openPreferences(window, {[&](AxComponent *frame) {
                        // Proves that the Japanese tables are in use; otherwise the fitting check
                        // would pass by measuring the English titles a second time.
                        EXPECT_STRNE(frame->component.title, "Preference");
                        expectEveryFieldFitsTheDialog(frame);
                        clickNamed(frame, "_CancelButton");
                    }});
    // The next test starts in English again.
    axFreeStringTable();
    axSetInternalLanguage("");
    ovAddStringTables();
    axInitStringTable();
}

TEST_F(PreferenceDialogTest, SkyWithApplyPaintsEveryWindowKeepsTheDialogAndTheSwapWarnsAtOnce)
{
    // Two silent documents, because a look has to reach each window and not just the one the
    // dialog was opened from. Silence keeps the waveform away from the pixel that is read.
    const std::vector<int16_t> silence(800, 0);
    startEditor({writeWav16("a.wav", 8000, 1, silence), writeWav16("b.wav", 8000, 1, silence)});
    menu_test::enterMainLoop();
    std::vector<OvWindowRec *> open = openWindows();
    ASSERT_EQ(open.size(), 2u);
    OvConfigRec *config = open[0]->config;
    const COLORREF white = rgb(255, 255, 255);
    const COLORREF royal_blue3 = rgb(58, 95, 205);
    // Both canvases must be white first, so that the blue read after Apply is known to come from
    // the look.
    for (OvWindowRec *window : open) EXPECT_EQ(canvasPixel(window), white);

    struct SizeCase {
        const char *text;
        int result, width, height;
    };
    // The numbers 7 and 9 are what the variables hold before the call. A part that is zero,
    // negative or missing leaves its variable alone, and the result is 1 as soon as one part was
    // taken: "0x300" gives 1 with 7x300, "-5x-6" gives 0 with 7x9.
    const SizeCase size_cases[] = {
        {"1024x300", 1, 1024, 300}, {"1024 300", 1, 1024, 300},
        {"1024,300", 1, 1024, 300}, {"0x300", 1, 7, 300},
        {"640x0", 1, 640, 9},       {"-5x-6", 0, 7, 9},
        {"wide", 0, 7, 9},          {"", 0, 7, 9},
    };
    std::vector<std::string> size_results;
    bool up_after_apply = false;
    std::vector<COLORREF> after_apply;
    std::vector<std::string> boxes_after_apply, boxes_after_toggle;
    int swap_while_open = -1;
    openPreferences(open[0], {[&](AxComponent *frame) {
                                  showTab(frame, kLookTab);
                                  AxComponent *size = named(frame, "sizeText");
                                  for (const SizeCase &c : size_cases) {
                                      typeInto(AX_PARAM_FIELD(size)->field, c.text);
                                      pump();
                                      // Set anew for each text, so a value left from the text
                                      // before cannot pass for a result.
                                      int width = 7, height = 9;
                                      const int result = ovGetSizeFromTextField(size, &width, &height);
                                      size_results.push_back(std::string(c.text) + " -> " +
                                                             std::to_string(result) + " " +
                                                             sizeText(width, height));
                                  }
                                  int height = 9;
                                  // The field is still empty from the last case, so there is
                                  // nothing to take. Either way, a null pointer is accepted for a
                                  // part the caller does not want.
                                  EXPECT_EQ(ovGetSizeFromTextField(size, nullptr, &height), 0);
                                  // This also matters beyond the next check: the field must hold a
                                  // full size again when Apply is pressed, and 1024 and 300 are
                                  // what the settings are compared with at the end.
                                  typeInto(AX_PARAM_FIELD(size)->field, "1024x300");
                                  pump();
                                  EXPECT_EQ(ovGetSizeFromTextField(size, nullptr, &height), 1);
                                  EXPECT_EQ(height, 300);
                                  axSelectListItem(named(frame, "lookComboBox"), "Sky");
                                  // Apply leaves the dialog waiting, so the next step is run on
                                  // the same showing.
                                  clickNamed(frame, "_ApplyButton");
                              },
                              [&](AxComponent *frame) {
                                  up_after_apply = findNamed(frame, "preferenceTabBox") != nullptr;
                                  // Copied now, before the click on the swap box adds its warning,
                                  // so that Apply's silence can be checked separately.
                                  boxes_after_apply = responder().boxes;
                                  // Read while the dialog is still up: the windows must be
                                  // repainted by Apply itself and not by the closing.
                                  for (OvWindowRec *window : open) after_apply.push_back(canvasPixel(window));
                                  clickCheck(frame, kLookTab, "altCtrlSwapButton");
                              },
                              [&](AxComponent *frame) {
                                  // The warning has to be there by this step, before OK, Apply or
                                  // Cancel has followed the click.
                                  boxes_after_toggle = responder().boxes;
                                  // The click changes the dialog's own value. The setting must
                                  // still be 0 here, since nothing has stored it yet.
                                  swap_while_open = config->alt_ctrl_swap;
                                  clickNamed(frame, "_CancelButton");
                              }});
    std::vector<std::string> expected_sizes;
    for (const SizeCase &c : size_cases)
        expected_sizes.push_back(std::string(c.text) + " -> " + std::to_string(c.result) + " " +
                                 sizeText(c.width, c.height));
    // Compared as whole lists after the dialog has closed, so one failure shows the result of each
    // text.
    EXPECT_EQ(size_results, expected_sizes);
    EXPECT_TRUE(up_after_apply);
    EXPECT_TRUE(boxes_after_apply.empty());
    // One color for each window, in the order in which they were opened.
    EXPECT_EQ(after_apply, (std::vector<COLORREF>{royal_blue3, royal_blue3}));
    EXPECT_EQ(boxes_after_toggle,
              std::vector<std::string>{"Warning: This setting will take effect after restarting."});
    EXPECT_EQ(swap_while_open, 0);
    // Apply stays applied after Cancel; the toggle after it does not.
    EXPECT_EQ(config->alt_ctrl_swap, 0);
    EXPECT_EQ(config->window_width, 1024);
    EXPECT_EQ(config->window_height, 300);
    // Collected as strings so that the six colors of the look are compared by content and in one
    // go.
    const std::vector<std::string> colors = {config->wave_fg,  config->wave_bg,   config->point_fg,
                                             config->label_fg, config->string_fg, config->scale_fg};
    EXPECT_EQ(colors,
              (std::vector<std::string>{"white", "royalblue3", "yellow", "SkyBlue", "yellow", "LightBlue1"}));
}

// --- OK on every tab, kept across a restart ---

std::string setupFile(void) { return testHome() + "/config/orvane/.orvane"; }

// The setup file's values as settingsText writes them: flags as 0 and 1,
// an empty text without its quotes.
std::map<std::string, std::string> setupValues(void)
{
    // The key ends at the first space and the value is the rest of the line, so "Big Endian" stays
    // whole. Lines without a space are skipped and a repeated key keeps its last value. With no
    // file the map is empty, which the count at the end of the restart test catches.
    std::map<std::string, std::string> values;
    std::ifstream in(setupFile());
    std::string line;
    while (std::getline(in, line)) {
        const size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        std::string value = line.substr(space + 1);
        if (value == "True") value = "1";
        if (value == "False") value = "0";
        if (value == "\"\"") value = "";
        values[line.substr(0, space)] = value;
    }
    return values;
}

// What the user changes, one or more per tab.
void editEveryTab(AxComponent *frame, const std::string &folder)
{
    // Typing and clicking bring their tab to the front by themselves. The list choices are made by
    // a call and not by the mouse, so they do not switch tabs.
    typeField(frame, kFileTab, "sampRateComboBox", "44100");
    typeField(frame, kFileTab, "channelComboBox", "2");
    axSelectListItem(named(frame, "bitComboBox"), "32 (float)");
    axSelectListItem(named(frame, "formatComboBox"), "Big Endian");
    // The check boxes are flipped, not set. The values expected after the restart therefore assume
    // that the editor started from its defaults.
    clickCheck(frame, kFileTab, "useDefaultFormatButton");
    // A comma here and a space in the print size below: two of the separators a size may be
    // written with.
    typeField(frame, kLookTab, "sizeText", "1024,300");
    typeField(frame, kLookTab, "printSizeText", "600 400");
    typeField(frame, kLookTab, "infoAreaWidthText", "300");
    axSelectListItem(named(frame, "lookComboBox"), "Forest");
    clickCheck(frame, kLookTab, "scrollLeftByWheelDownButton");
    clickCheck(frame, kDisplayTab, "drawGridButton");
    clickCheck(frame, kDisplayTab, "logFrequencyAxisButton");
    typeField(frame, kSoundTab, "bufferSizeComboBox", "4096");
    clickCheck(frame, kSoundTab, "useLoopButton");
    clickCheck(frame, kLabelTab, "eraseLabelPromptButton");
    typeField(frame, kLabelTab, "defaultLabelSuffixCombo", ".lab");
    typeField(frame, kAutosaveTab, "autosaveDirText", folder.c_str());
    axSelectListItem(named(frame, "autosaveIdTypeCombo"), "Edge Points");
    typeField(frame, kAutosaveTab, "autosaveIdPrefixCombo", "_");
    clickCheck(frame, kAutosaveTab, "autosaveByDropButton");
    clickNamed(frame, "_OkButton");
}

TEST_F(PreferenceDialogTest, OkOnEveryTabIsInTheSetupFileAndTheSettingsAfterARestart)
{
    // In this style gtest runs the test program again for the child instead of carrying on from a
    // fork of a process that may have threads. The child goes through the test from its beginning,
    // so the lines before EXPECT_EXIT are executed in both processes.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A setup file left by an earlier test would change the starting values, and the clicks on the
    // check boxes would then flip them the wrong way.
    unlink(setupFile().c_str());
    const std::string wav = writeWav("tone.wav", 8000, 400);
    const std::string folder = scratchFolder();
    // The editor runs, is edited and quits in a child process, so that its real way out is taken.
    // The exit code tells how far it got: 5 means no window, 6 that an edit was not taken or a
    // message came up, 3 that closing the window did not end the program. Only 0, from the
    // editor's own exit after "Yes", passes.
    EXPECT_EXIT(
        {
            OvWindowRec *window = start({wav});
            if (!window) _exit(5);
            const OvConfigRec before = *window->config;
            openPreferences(window, {[&](AxComponent *frame) { editEveryTab(frame, folder); }});
            // The dialog took every edit before the program ends.
            const OvConfigRec *c = window->config;
            if (c->samp_freq != 44100.0 || c->bits_per_sample != 33 || c->window_width != 1024 ||
                c->use_loop_play == before.use_loop_play || !responder().boxes.empty())
                _exit(6);
            responder().box_answers = {IDYES}; // "Really quit?"
            PostMessageA(axGetWindowHandleWin(window->frame), WM_CLOSE, 0, 0);
            pump();
            _exit(3);
        },
        ::testing::ExitedWithCode(0), "");

    // This is a new editor in the parent process, which has seen none of the child's edits in
    // memory. What it holds now can come only from the file the child left behind.
    OvWindowRec *window = start({});
    ASSERT_NE(window, nullptr);
    const OvConfigRec *c = window->config;
    const OvWaveStateRec *s = c->wave_state;
    EXPECT_EQ(c->samp_freq, 44100.0);
    EXPECT_EQ(c->num_channel, 2);
    // "32 (float)" from the list, stored as its code.
    EXPECT_EQ(c->bits_per_sample, 33);
    EXPECT_STREQ(c->file_format, "Big Endian");
    EXPECT_EQ(c->use_default, 1);
    EXPECT_EQ(c->window_width, 1024);
    EXPECT_EQ(c->window_height, 300);
    EXPECT_EQ(c->print_width, 600);
    EXPECT_EQ(c->print_height, 400);
    EXPECT_EQ(c->info_area_width, 300);
    // The two colors below come from the "Forest" look; the look was chosen by name, and its
    // colors are what is kept.
    EXPECT_STREQ(c->wave_fg, "DarkGreen");
    EXPECT_STREQ(c->wave_bg, "palegreen3");
    EXPECT_EQ(c->scroll_left_by_wheel_down, 1);
    EXPECT_EQ(c->draw_grid, 0); // on by default
    EXPECT_EQ(c->log_frequency_axis, 1);
    EXPECT_EQ(c->audio_buffer_size, 4096);
    // The wave state has its own copy of the buffer size, and it must be filled from the file too.
    EXPECT_EQ(s->audio_buffer_size, 4096);
    EXPECT_EQ(c->use_loop_play, 1);
    EXPECT_EQ(c->erase_label_prompt, 0); // on by default
    EXPECT_STREQ(s->default_label_suffix, ".lab");
    EXPECT_EQ(c->autosave_dir, folder);
    // The list shows "Edge Points", but the setting is stored as a number.
    EXPECT_EQ(c->autosave_id_type, 4);
    EXPECT_STREQ(c->autosave_id_prefix, "_");
    EXPECT_EQ(c->autosave_by_drop, 1);

    // The setup file says what the running program holds.
    std::map<std::string, std::string> file = setupValues();
    // Joins the two by key: each line of the running program's settings is looked up in the file's
    // values. This extends the check to settings that no line above names.
    std::istringstream running(settingsText(c));
    std::string line;
    int compared = 0;
    while (std::getline(running, line)) {
        const size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        auto found = file.find(key);
        // Not every key has to be in the file; engine_buffer_size, for one, is a name made up by
        // settingsText. The count below limits how many may be passed over.
        if (found == file.end()) continue;
        compared++;
        std::string value = line.substr(space + 1);
        // The rate is compared as a number, since the same value can be written in more than one
        // way, such as 44100 and 44100.0.
        if (key == "samp_freq") {
            EXPECT_EQ(std::stod(found->second), std::stod(value)) << key;
        } else {
            EXPECT_EQ(found->second, value) << key;
        }
    }
    // At least 40 of the 55 keys must have been found, so an empty file or one with other key
    // names cannot pass by comparing nothing.
    EXPECT_GE(compared, 40);
}

} // namespace
