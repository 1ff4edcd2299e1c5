// The filtering dialog driven as a user drives it: the "filtering" menu
// command opens it, the sliders are moved through their value fields, the
// type through its combo box with the keyboard. The designed taps and the
// plotted response are scipy's (tools/fixtures/editor_filtering.py), OK
// filters the document as numpy's convolution does, Cancel and a closed
// target window edit nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../toolkit/dialog_script.h"
#include "app/dialogs/filtering_dialog.h"
#include "app/settings/config.h"
#include "app/strings/string_tables.h"
#include "app/wave/engine_state.h"
#include "app/wave/open_wave.h"
#include "app/wave/sample_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/commands/undo_chain.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/life/window_close.h"
#include "app/window/view/sense_level.h"
#include "audio/io_plugin.h"
#include "dialog_layout_support.h"
#include "edit_test_support.h"
#include "editor_harness.h"
#include "menu_test_support.h"
#include "toolkit/core/strings.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/widgets/dialog_box.h"
#include "toolkit/widgets/list.h"
#include "toolkit/widgets/param_field.h"
#include "toolkit/widgets/slider.h"
#include "vector/vector.h"

namespace {

using editor_harness::pump;
using editor_harness::pumpUntil;
using editor_harness::responder;

std::string fixturePath(const std::string &name) { return std::string(AX_FIXTURE_DIR) + "/editor/" + name; }

template <typename T> std::vector<T> readFixture(const std::string &name)
{
    return edit_test::readRaw<T>(fixturePath(name));
}

OvFilteringDialogRec *record() { return ovGetFilteringDialogRec(); }

class FilteringDialogTest : public ::testing::Test {
protected:
    std::vector<OvWindowRec *> open;

    void TearDown() override { editor_harness::stopEditor(); }
    void start(const std::vector<std::string> &files)
    {
        ASSERT_TRUE(editor_harness::startEditor(files));
        menu_test::enterMainLoop();
        open = menu_test::openWindows();
        ASSERT_EQ(open.size(), files.size());
    }
    // The "filtering" item of the window's edit menu, picked; the modal
    // dialog runs body as the user's one turn at it.
    void runDialog(OvWindowRec *window, const std::function<void()> &body)
    {
        AxComponent *item = menu_test::find(window->frame, "filtering");
        ASSERT_NE(item, nullptr);
        bool ran = false;
        responder().steps.push_back([&](AxComponent *) {
            ran = true;
            pump();
            body();
        });
        SendMessageA(axGetWindowHandleWin(window->frame), WM_COMMAND, WPARAM(axGetComponentId(item)), 0);
        menu_test::pumpWithShortcuts();
        EXPECT_TRUE(ran) << "the menu command shows the dialog";
    }
    AxComponent *frame() { return AX_DIALOG_BOX(record()->dialog)->frame; }
    AxComponent *field(const char *name)
    {
        AxComponent *found = findNamed(frame(), name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    int position(const char *name)
    {
        int value = -1;
        axGetSliderValue(field(name), &value);
        return value;
    }
    // The value typed into the slider's own value field.
    void slide(const char *name, int value)
    {
        AxComponent *pf = field(name);
        if (!pf) return;
        AxComponent *text = AX_PARAM_FIELD(pf)->value_component;
        typeInto(text, std::to_string(value).c_str());
        keyOn(text, VK_RETURN);
        pump();
        EXPECT_EQ(position(name), value) << name;
    }
    // A filter type chosen with the arrow keys, from the first entry on.
    void choose(int type)
    {
        AxComponent *combo = AX_PARAM_FIELD(field("filterTypeCombo"))->field;
        for (int i = 0; i < 5 && axGetSelectedListIndex(combo) > type; i++) {
            keyOn(combo, VK_UP);
            pump();
        }
        for (int i = 0; i < 5 && axGetSelectedListIndex(combo) < type; i++) {
            keyOn(combo, VK_DOWN);
            pump();
        }
        EXPECT_EQ(axGetSelectedListIndex(combo), type);
    }
    void press(int button) { clickOn(AX_DIALOG_BOX(record()->dialog)->buttons[button]); }
    // Every fourth pixel of the canvas in both directions.
    std::vector<COLORREF> canvasPixels()
    {
        std::vector<COLORREF> pixels;
        HWND canvas = axGetWindowHandleWin(record()->canvas);
        for (int y = 0; y < 400; y += 4)
            for (int x = 0; x < 400; x += 4) pixels.push_back(nativeTestGetPixel(canvas, x, y));
        return pixels;
    }
    // The dialog's taps and plotted response against the fixtures.
    void expectDesign(const std::string &name)
    {
        SCOPED_TRACE(name);
        std::vector<double> taps = readFixture<double>("filtering_" + name + "_taps.f64");
        std::vector<double> db = readFixture<double>("filtering_" + name + "_db.f64");
        ASSERT_FALSE(taps.empty());
        ASSERT_NE(record()->filter, nullptr);
        ASSERT_EQ(static_cast<size_t>(record()->filter->length), taps.size());
        for (size_t i = 0; i < taps.size(); i++) EXPECT_NEAR(record()->filter->data[i], taps[i], 1e-9) << i;
        OvWaveRec *spectrum = record()->spectrum;
        ASSERT_NE(spectrum, nullptr);
        ASSERT_EQ(static_cast<size_t>(spectrum->length), db.size());
        // The designer's Bessel series stops at a relative 2e-9: compared
        // as magnitudes, so that the deep stop band counts as much as it
        // weighs, and in decibels where the response is up.
        double worst = 0.0;
        for (size_t k = 0; k < db.size(); k++) {
            double value = 0.0;
            ASSERT_TRUE(ovGetDataValue(spectrum, 0, 0, static_cast<int64_t>(k), &value));
            const double error = std::fabs(std::pow(10.0, value / 20.0) - std::pow(10.0, db[k] / 20.0));
            worst = std::max(worst, error);
            if (db[k] > -60.0) {
                EXPECT_NEAR(value, db[k], 1e-5) << k;
            }
        }
        EXPECT_LT(worst, 1e-9);
    }
    std::vector<std::string> infoLines()
    {
        char lines[OV_FILTER_INFO_MAX_LINES][OV_FILTER_INFO_LINE_SIZE];
        const int n = ovGetFilterInfoLines(record(), lines);
        return std::vector<std::string>(lines, lines + n);
    }
};

TEST_F(FilteringDialogTest, SlidersDesignTheFilterAndItsPlottedResponse)
{
    start({editor_harness::writeWav("tone.wav", 44100, 4410)});
    OvWindowRec *window = open.front();
    OvWaveRec *before = window->wave;
    runDialog(window, [&] {
        ASSERT_NE(record()->dialog, nullptr);
        EXPECT_STREQ(axGetTitle(frame()), "Filtering");
        // The slider panel lies inside the dialog, beside the canvas.
        AxComponent *area = record()->setting_area;
        ASSERT_NE(area, nullptr);
        EXPECT_LE(area->component.x + area->component.current_width, frame()->component.current_width);
        ASSERT_NE(record()->canvas, nullptr) << "the canvas was drawn";
        // The first opening: a band-pass over everything.
        EXPECT_EQ(axGetSelectedListIndex(field("filterTypeCombo")), OV_FILTER_BANDPASS);
        EXPECT_EQ(position("hpCutoffSlider"), 0);
        EXPECT_EQ(position("lpCutoffSlider"), 100);
        EXPECT_EQ(position("sidelobeSlider"), 80);
        EXPECT_EQ(position("transitionSlider"), 5);
        EXPECT_DOUBLE_EQ(record()->samp_rate, 44100.0);
        ASSERT_NE(record()->filter, nullptr);
        ASSERT_NE(record()->spectrum, nullptr);
        EXPECT_EQ(record()->spectrum->length, 513) << "a 1024-point response";

        // A type change moves the high-pass cutoff to its side of the
        // low-pass one and lets only the cutoffs of the type take input.
        // Each row moves the sliders that take input (-1 leaves one alone),
        // then picks the type.
        struct TypeCase {
            int hp, lp, type, hp_after, lp_after;
            bool hp_on, lp_on;
        } const type_cases[] = {
            {20, 60, OV_FILTER_BANDSTOP, 70, 60, true, true},
            {50, 40, OV_FILTER_BANDPASS, 30, 40, true, true},
            {30, 95, OV_FILTER_BANDSTOP, 99, 95, true, true},
            {50, 5, OV_FILTER_BANDPASS, 0, 5, true, true},
            {10, 40, OV_FILTER_LOWPASS, 10, 40, false, true},
            {-1, 40, OV_FILTER_HIGHPASS, 10, 40, true, false},
            {50, -1, OV_FILTER_BANDPASS, 30, 40, true, true},
        };
        for (const TypeCase &c : type_cases) {
            SCOPED_TRACE(testing::Message() << c.hp << " " << c.lp << " type " << c.type);
            if (c.hp >= 0) slide("hpCutoffSlider", c.hp);
            if (c.lp >= 0) slide("lpCutoffSlider", c.lp);
            choose(c.type);
            EXPECT_EQ(record()->filter_type, c.type);
            EXPECT_EQ(position("hpCutoffSlider"), c.hp_after);
            EXPECT_DOUBLE_EQ(record()->hp_cutoff, c.hp_after / 100.0);
            EXPECT_EQ(position("lpCutoffSlider"), c.lp_after);
            EXPECT_EQ(axIsSensitive(field("hpCutoffSlider")) != 0, c.hp_on);
            EXPECT_EQ(axIsSensitive(field("lpCutoffSlider")) != 0, c.lp_on);
        }
        // Moving a slider later applies no such rule.
        slide("hpCutoffSlider", 80);
        EXPECT_DOUBLE_EQ(record()->hp_cutoff, 0.8);

        // The designs against scipy, and the plot follows every move.
        choose(OV_FILTER_LOWPASS);
        std::vector<COLORREF> pixels = canvasPixels();
        slide("lpCutoffSlider", 25);
        slide("sidelobeSlider", 60);
        slide("transitionSlider", 10);
        expectDesign("lowpass");
        EXPECT_NE(canvasPixels(), pixels) << "the plot follows the sliders";
        // The track bar itself, moved with the keyboard, designs too.
        const int taps = record()->filter->length;
        keyOn(AX_PARAM_FIELD(field("sidelobeSlider"))->field, VK_RIGHT);
        pump();
        EXPECT_NE(position("sidelobeSlider"), 60);
        EXPECT_DOUBLE_EQ(record()->sidelobe, position("sidelobeSlider"));
        EXPECT_NE(record()->filter->length, taps);

        choose(OV_FILTER_BANDSTOP);
        slide("hpCutoffSlider", 60);
        slide("lpCutoffSlider", 30);
        slide("sidelobeSlider", 80);
        pixels = canvasPixels();
        slide("transitionSlider", 5);
        expectDesign("bandstop");
        EXPECT_NE(canvasPixels(), pixels);

        // Longer than the 1024-point transform: the response still comes,
        // on a 2048-point one.
        choose(OV_FILTER_BANDPASS);
        slide("hpCutoffSlider", 20);
        slide("lpCutoffSlider", 40);
        slide("sidelobeSlider", 150);
        slide("transitionSlider", 1);
        expectDesign("long");

        // The texts at the top right, in hertz of the document's rate.
        struct InfoCase {
            int type;
            std::vector<std::string> lines;
        } const info_cases[] = {
            {OV_FILTER_LOWPASS, {"Lowpass Cutoff: 11025.0 [Hz]", "Transition:  1102.5 [Hz]"}},
            {OV_FILTER_HIGHPASS, {"Highpass Cutoff:  4410.0 [Hz]", "Transition:  1102.5 [Hz]"}},
            {OV_FILTER_BANDPASS,
             {"Highpass Cutoff:  4410.0 [Hz]", "Lowpass Cutoff: 11025.0 [Hz]", "Transition:  1102.5 [Hz]"}},
        };
        slide("hpCutoffSlider", 20);
        slide("lpCutoffSlider", 50);
        slide("transitionSlider", 5);
        for (const InfoCase &c : info_cases) {
            choose(c.type);
            EXPECT_EQ(infoLines(), c.lines) << "type " << c.type;
        }
        press(1);
    });
    pump();
    EXPECT_EQ(window->wave, before) << "Cancel makes no edit";
    EXPECT_FALSE(ovIsUndoPossible(window->wave));

    // Every opening shows what the record holds.
    record()->filter_type = OV_FILTER_LOWPASS;
    record()->lp_cutoff = 0.3;
    record()->hp_cutoff = 0.1;
    record()->sidelobe = 100.0;
    record()->transition = 0.2;
    runDialog(window, [&] {
        EXPECT_EQ(axGetSelectedListIndex(field("filterTypeCombo")), OV_FILTER_LOWPASS);
        EXPECT_EQ(position("hpCutoffSlider"), 10);
        EXPECT_EQ(position("lpCutoffSlider"), 30);
        EXPECT_EQ(position("sidelobeSlider"), 100);
        EXPECT_EQ(position("transitionSlider"), 20);
        EXPECT_FALSE(axIsSensitive(field("hpCutoffSlider")));
        EXPECT_TRUE(axIsSensitive(field("lpCutoffSlider")));
        press(1);
    });
    pump();
    EXPECT_EQ(window->wave, before);
}

TEST_F(FilteringDialogTest, OkFiltersTheDocumentAsTheConvolutionDoes)
{
    std::vector<int16_t> input = readFixture<int16_t>("filtering_input.s16");
    std::vector<int16_t> expected = readFixture<int16_t>("filtering_lowpass.s16");
    ASSERT_EQ(input.size(), 6000u);
    ASSERT_EQ(expected.size(), input.size());
    start({editor_harness::writeWav16("stereo.wav", 8000, 2, input),
           editor_harness::writeWav("other.wav", 8000, 800)});
    OvWindowRec *window = open.front();
    OvWindowRec *other = open.back();
    OvWaveRec *original = window->wave;
    OvWaveRec *other_wave = other->wave;

    // A target window closed while the dialog is up is not filtered.
    runDialog(other, [&] {
        ASSERT_EQ(record()->window, other);
        ovCloseWindowAlways(other, 0);
        pump();
        press(0);
    });
    pump();
    ASSERT_EQ(menu_test::openWindows().size(), 1u) << "the other window closed";
    EXPECT_EQ(window->wave, original);
    (void)other_wave;

    runDialog(window, [&] {
        EXPECT_DOUBLE_EQ(record()->samp_rate, 8000.0);
        choose(OV_FILTER_LOWPASS);
        slide("lpCutoffSlider", 25);
        slide("sidelobeSlider", 60);
        slide("transitionSlider", 10);
        expectDesign("lowpass");
        press(0);
    });
    ASSERT_TRUE(pumpUntil([&] { return window->wave != original && edit_test::documentIdle(window->wave); }))
        << "OK starts the filtering";
    pump();
    EXPECT_EQ(window->wave->next, original) << "a new version";
    EXPECT_EQ(window->wave->total_length, 3000);
    std::vector<int16_t> filtered = edit_test::samplesOf(window->wave);
    ASSERT_EQ(filtered.size(), expected.size());
    int off = 0;
    for (size_t i = 0; i < expected.size(); i++)
        if (std::abs(filtered[i] - expected[i]) > 1 && off++ < 10)
            ADD_FAILURE() << "sample " << i << ": " << filtered[i] << " != " << expected[i];
    EXPECT_EQ(off, 0);
    ASSERT_NE(record()->filter, nullptr) << "the dialog keeps its taps";

    ASSERT_TRUE(ovUndoRedoWave(window, 0));
    pump();
    EXPECT_EQ(window->wave, original);
    EXPECT_EQ(edit_test::samplesOf(window->wave), input);
}

} // namespace

// Each slider's unit shows whole beside its value, inside the dialog, in
// both languages.
TEST_F(FilteringDialogTest, EverySliderShowsItsUnitInsideTheDialog)
{
    struct Case {
        const char *slider;
        const char *unit;
    };
    const Case cases[] = {
        {"hpCutoffSlider", "%"},
        {"lpCutoffSlider", "%"},
        {"sidelobeSlider", "dB"},
        {"transitionSlider", "%"},
    };
    for (const char *locale : {"", "ja_JP.utf8"}) {
        SCOPED_TRACE(locale);
        nativeTestSetDisplay(1024, 768, 1.0);
        start({editor_harness::writeWav("units.wav", 8000, 800)});
        dialog_layout::useLanguage(locale);
        runDialog(open.front(), [&] {
            for (const Case &c : cases) {
                SCOPED_TRACE(c.slider);
                AxComponent *pf = field(c.slider);
                ASSERT_NE(pf, nullptr);
                AxComponent *unit = AX_PARAM_FIELD(pf)->dimension;
                ASSERT_NE(unit, nullptr) << "no unit beside the slider";
                EXPECT_STREQ(axGetTitle(unit), c.unit);
                EXPECT_LE(axGetControlStringWidth(c.unit), unit->component.current_width);
                EXPECT_TRUE(dialog_layout::insideClientOf(unit, frame()));
                EXPECT_TRUE(dialog_layout::insideClientOf(AX_PARAM_FIELD(pf)->value_component, frame()));
                AxComponent *title = AX_PARAM_FIELD(pf)->title;
                EXPECT_LE(axGetControlStringWidth(axGetTitle(title)), title->component.current_width);
            }
            press(1);
        });
        pump();
        dialog_layout::useLanguage("");
        editor_harness::stopEditor();
    }
}

// Return in a slider's value box takes the value and leaves the dialog up:
// only OK filters.
TEST_F(FilteringDialogTest, ReturnInAValueBoxTakesTheValueWithoutFiltering)
{
    start({editor_harness::writeWav("enter.wav", 8000, 800)});
    OvWindowRec *window = open.front();
    OvWaveRec *before = window->wave;
    AxComponent *item = menu_test::find(window->frame, "filtering");
    ASSERT_NE(item, nullptr);
    bool still_up = false;
    double transition = 0.0;
    responder().steps.push_back([&](AxComponent *) {
        pump();
        AxComponent *text = AX_PARAM_FIELD(field("transitionSlider"))->value_component;
        typeInto(text, "12");
        // The key goes through the dialog's own loop, as the user's does.
        nativeTestKeyPress(VK_RETURN, 0);
    });
    responder().steps.push_back([&](AxComponent *modal) {
        still_up = record()->dialog && modal == frame();
        transition = record()->transition;
        press(1);
    });
    SendMessageA(axGetWindowHandleWin(window->frame), WM_COMMAND, WPARAM(axGetComponentId(item)), 0);
    menu_test::pumpWithShortcuts();
    pumpUntil([&] { return edit_test::documentIdle(window->wave); });
    pump();
    EXPECT_TRUE(still_up) << "Return closed the dialog";
    EXPECT_DOUBLE_EQ(transition, 0.12);
    EXPECT_EQ(window->wave, before) << "Return filtered the document";
}
