// The filtering dialog: four sliders design a Kaiser-window FIR filter,
// the canvas shows its magnitude response, OK filters the target document.

#include "app/dialogs/filtering_dialog.h"

#include <cmath>
#include <cstdio>

#include "app/settings/config.h"
#include "app/wave/analysis.h"
#include "app/wave/edit_entry.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/graphics.h"
#include "app/window/drawing/scales.h"
#include "app/window/drawing/wave_image.h"
#include "app/window/drawing/waveform.h"
#include "app/window/drawing/window_rec.h"
#include "base/debug.h"
#include "dsp/fir_design.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/component.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/primitive.h"
#include "toolkit/core/strings.h"
#include "toolkit/widgets/canvas.h"
#include "toolkit/widgets/container.h"
#include "toolkit/widgets/dialog_box.h"
#include "toolkit/widgets/label.h"
#include "toolkit/widgets/list.h"
#include "toolkit/widgets/param_field.h"
#include "toolkit/widgets/slider.h"
#include "vector/vector.h"

namespace {

constexpr char kHelpPath[] = "dialog/filtering.html";
constexpr int kHelpSize = 128;
constexpr int kCanvasSize = 400;
constexpr int kLabelOffset = 130;
constexpr int kFieldSize = 220;
constexpr int kUnitWidth = 30;
// The height of a slider row's parts.
constexpr int kRowHeight = 19;
// Slider units: the cutoffs and the transition in per cent.
constexpr double kPercent = 100.0;
// The low-pass slider's least and the high-pass slider's greatest step
// between the two cutoffs after a type change.
constexpr int kCutoffGap = 10;
// The info lines: their margin from the top right and their spacing.
constexpr int kInfoMargin = 10;
constexpr int kInfoGap = 5;

// The order here is part of the code: selectFilterTypeCB stores the chosen list index unchanged as
// filter_type, and design() compares that number with the OV_FILTER_ constants. A new or moved
// entry needs the constants changed to match. The closing nullptr ends the list.
const char *const kTypeList[] = {"Lowpass Filter", "Highpass Filter", "Bandpass Filter", "Bandstop Filter",
                                 nullptr};

// These values index kSliders, so both must stay in the same order. The switches below handle
// kTransition in their default branch, so a slider added here without its own case would read and
// write the transition value.
enum Slider { kHpCutoff, kLpCutoff, kSidelobe, kTransition, kSliderCount };

// One row of the slider panel. The range is in slider steps, which are whole per cents or
// decibels, not the fractions the record holds; anchor is the part of the help page that belongs
// to the slider.
struct SliderSpec {
    const char *name;
    const char *title_key;
    int minimum, maximum;
    const char *unit;
    const char *anchor;
};

const SliderSpec kSliders[kSliderCount] = {
    {"hpCutoffSlider", "OV_FILTERING_DIALOG_HIGHPASS_CUTOFF", 0, 99, "%", "hp_cutoff"},
    {"lpCutoffSlider", "OV_FILTERING_DIALOG_LOWPASS_CUTOFF", 1, 100, "%", "lp_cutoff"},
    {"sidelobeSlider", "OV_SFC_SIDELOBE_LABEL", 30, 150, "dB", "sidelobe"},
    {"transitionSlider", "OV_FILTERING_DIALOG_TRANSITION", 1, 30, "%", "transition"},
};

// The record with its first values (the raw rate setting is taken when
// the dialog is built).
OvFilteringDialogRec initialRecord()
{
    // The cutoffs and the transition are fractions of half the sampling rate: 0.05 shows as 5 % on
    // its slider. The plot begins at -100 dB and spans 120 dB, so its top is at +20 dB. The type
    // and cutoffs given here make a band-pass from 0 to 1.
    return OvFilteringDialogRec{.dialog = nullptr,
                                .canvas = nullptr,
                                .setting_area = nullptr,
                                .filter_type_combo = nullptr,
                                .hp_cutoff_slider = nullptr,
                                .lp_cutoff_slider = nullptr,
                                .sidelobe_slider = nullptr,
                                .transition_slider = nullptr,
                                .setting_area_width = 380,
                                .plot_bottom = -100.0,
                                .plot_range = 120.0,
                                .canvas_width = 400.0,
                                .canvas_height = 400.0,
                                .x_scale = 0.0,
                                .y_scale = 0.0,
                                .config = nullptr,
                                .filter_type = OV_FILTER_BANDPASS,
                                .hp_cutoff = 0.0,
                                .lp_cutoff = 1.0,
                                .sidelobe = 80.0,
                                .transition = 0.05,
                                .gain = 1.0,
                                .samp_rate = 0.0,
                                .spectrum = nullptr,
                                .filter = nullptr,
                                .window = nullptr,
                                .window_frame = nullptr,
                                .window_serial = 0,
                                .dialog_serial = 0,
                                .updating = 0};
}

// The one record behind the dialog. It is also the callback data of the controls, so its address
// must stay the same while the dialog exists; forgetDialogCB therefore overwrites its contents in
// place.
OvFilteringDialogRec g_record = initialRecord();

// The pointer alone does not tell whether the component still exists, so the serial noted when the
// dialog was built is checked with it.
bool dialogAlive()
{
    return g_record.dialog != nullptr && axIsComponentAlive(g_record.dialog, g_record.dialog_serial);
}

// Returns the address of the record's field, not its value, so that createSettings can fill the
// slot and the other helpers can read it through the same mapping.
AxComponent **sliderSlot(OvFilteringDialogRec *record, int slider)
{
    switch (slider) {
    case kHpCutoff: return &record->hp_cutoff_slider;
    case kLpCutoff: return &record->lp_cutoff_slider;
    case kSidelobe: return &record->sidelobe_slider;
    default: return &record->transition_slider;
    }
}

// The slider's position for the record's value: per cent, or decibels.
int positionOf(const OvFilteringDialogRec *record, int slider)
{
    // Rounding matters because the stored fractions are not exact: position 29 is stored as 0.29,
    // and 0.29 * 100 gives 28.999..., which a plain cast would turn into 28.
    switch (slider) {
    case kHpCutoff: return static_cast<int>(std::lround(record->hp_cutoff * kPercent));
    case kLpCutoff: return static_cast<int>(std::lround(record->lp_cutoff * kPercent));
    case kSidelobe: return static_cast<int>(std::lround(record->sidelobe));
    default: return static_cast<int>(std::lround(record->transition * kPercent));
    }
}

// The reverse of positionOf: position 5 of the transition slider becomes 0.05, while the sidelobe
// stays in decibels. It changes the record alone; the caller redesigns the filter.
void storeValue(OvFilteringDialogRec *record, int slider, int position)
{
    switch (slider) {
    case kHpCutoff: record->hp_cutoff = position / kPercent; break;
    case kLpCutoff: record->lp_cutoff = position / kPercent; break;
    case kSidelobe: record->sidelobe = position; break;
    default: record->transition = position / kPercent; break;
    }
}

// Asks the control first, since it may have limited the value it was given. If the slider gives no
// value, the position worked out from the record stands in.
int sliderPosition(OvFilteringDialogRec *record, int slider)
{
    int value = 0;
    if (!axGetSliderValue(*sliderSlot(record, slider), &value)) return positionOf(record, slider);
    return value;
}

// Moves a slider from code. The updating flag makes sliderCB return at once, so the move neither
// stores a value nor starts a design; a caller that wants the value in the record must store it
// itself. The flag is cleared on return, so this must not be called inside a section that still
// needs it set.
void setSliderPosition(OvFilteringDialogRec *record, int slider, int position)
{
    AxComponent *field = *sliderSlot(record, slider);
    if (!field) return;
    record->updating = 1;
    axSetParams(field, "iValue", position, nullptr);
    record->updating = 0;
}

// Which slider a callback came from: the parameter field itself, its
// track bar or its value text; -1 for none of them.
int sliderOf(OvFilteringDialogRec *record, AxComponent *component)
{
    if (!component) return -1;
    for (int i = 0; i < kSliderCount; i++) {
        AxComponent *field = *sliderSlot(record, i);
        if (!field) continue;
        const AxParamFieldPart *p = AX_PARAM_FIELD(field);
        if (component == field || component == p->field || component == p->value_component) return i;
    }
    return -1;
}

// A low-pass has no high-pass cutoff and a high-pass no low-pass cutoff, so the slider that
// design() would ignore is disabled. The two band types leave both enabled.
void setCutoffSensitivity(OvFilteringDialogRec *record)
{
    const int type = record->filter_type;
    if (record->hp_cutoff_slider) axSetSensitive(record->hp_cutoff_slider, type != OV_FILTER_LOWPASS);
    if (record->lp_cutoff_slider) axSetSensitive(record->lp_cutoff_slider, type != OV_FILTER_HIGHPASS);
}

// The controls show the record: every opening, and a dialog built again.
void fillControls(OvFilteringDialogRec *record)
{
    // The flag keeps selectFilterTypeCB from treating this selection as the user's and designing a
    // filter. It is dropped before the loop because setSliderPosition sets and clears it for each
    // slider.
    record->updating = 1;
    if (record->filter_type_combo) axSetSelectedListIndex(record->filter_type_combo, record->filter_type);
    record->updating = 0;
    for (int i = 0; i < kSliderCount; i++) setSliderPosition(record, i, positionOf(record, i));
    setCutoffSensitivity(record);
}

// A slider row has no unit of its own: its value box takes the unit's
// width. The unit goes after the value box, in the row, as wide as its
// text in the controls' font.
bool addUnit(AxComponent *slider, const char *unit)
{
    AxParamFieldPart *p = AX_PARAM_FIELD(slider);
    const char *texts[] = {unit, nullptr};
    p->dimension = axCreateLabel(p->box, "_ParamField_DimensionLabel", "STitle", unit, "eAlignment", 0,
                                 "iWidth", axGetParamFieldTitleOffset(kUnitWidth, texts), "iHeight",
                                 kRowHeight, "bSpacingOn", slider->component.spacing_on, nullptr);
    return p->dimension != nullptr;
}

// Builds one row from its kSliders entry, starting at the record's value. The help path joins page
// and anchor, for example dialog/filtering.html#hp_cutoff. A row whose unit label cannot be made
// counts as a failure, and createSettings then gives up.
AxComponent *createSlider(OvFilteringDialogRec *record, AxComponent *parent, int slider)
{
    const SliderSpec &spec = kSliders[slider];
    char help[kHelpSize];
    snprintf(help, sizeof help, "%s#%s", kHelpPath, spec.anchor);
    AxComponent *field = axCreateParamField(
        parent, spec.name, 0, "STitle", axGetString(spec.title_key), "SDimension", spec.unit, "eFieldType",
        AX_PARAM_FIELD_TRACK_TEXT, "bShowValue", 1, "bShowScale", 1, "bTrackCallbackOn", 1, "iMinimum",
        spec.minimum, "iMaximum", spec.maximum, "iValue", positionOf(record, slider), "iFieldOffset",
        kLabelOffset, "iFieldSize", kFieldSize, "iDimensionSize", kUnitWidth, "SHelpPath", help,
        "FCallbackFunc", sliderCB, "PCallbackData", record, nullptr);
    if (field && !addUnit(field, spec.unit)) return nullptr;
    return field;
}

// The slider whose value box holds the keyboard focus, or -1: Return there
// presses the dialog's default button, and it means only "take this value".
int sliderWithFocusedValue(OvFilteringDialogRec *record)
{
    for (int i = 0; i < kSliderCount; i++) {
        AxComponent *field = *sliderSlot(record, i);
        AxComponent *value = field ? AX_PARAM_FIELD(field)->value_component : nullptr;
        // The focus is recorded as a native window handle, so the value box is compared by its own
        // handle rather than by component pointer. A slider without a value box or window is
        // passed over.
        AxPrimitiveArch *window = value ? axPrimitiveArchOf(axGetWindow(value)) : nullptr;
        if (window && window->focused_edit && window->focused_edit == axGetWindowHandleWin(value)) return i;
    }
    return -1;
}

// Builds the right-hand panel: the type list, then the sliders in enum order. It stops at the
// first control that fails and leaves the cleanup to ovCreateFilteringDialog, which destroys the
// whole dialog.
bool createSettings(OvFilteringDialogRec *record)
{
    record->setting_area = axCreateBox(record->dialog, "filteringSettingArea", record->setting_area_width,
                                       "bSpacingOn", 1, nullptr);
    if (!record->setting_area) return false;
    char help[kHelpSize];
    snprintf(help, sizeof help, "%s#filter_type", kHelpPath);
    record->filter_type_combo = axCreateParamField(
        record->setting_area, "filterTypeCombo", 0, "STitle", axGetString("OV_FILTERING_DIALOG_FILTER_TYPE"),
        "eFieldType", AX_PARAM_FIELD_COMBO, "bEditable", 0, "bSelectOnly", 1, "LListStrings",
        const_cast<char **>(kTypeList), "iSelectedListIndex", record->filter_type, "iFieldOffset",
        kLabelOffset, "iFieldSize", kFieldSize, "iDimensionSize", kUnitWidth, "SHelpPath", help,
        "FCallbackFunc", selectFilterTypeCB, "PCallbackData", record, nullptr);
    if (!record->filter_type_combo) return false;
    for (int i = 0; i < kSliderCount; i++) {
        *sliderSlot(record, i) = createSlider(record, record->setting_area, i);
        if (!*sliderSlot(record, i)) return false;
    }
    return true;
}

// The taps and the response go with the dialog (the program's end); a
// later start in the same process begins with the first values again.
void forgetDialogCB(AxComponent *, void *)
{
    // The taps and the spectrum must be released before the record is overwritten, as it holds the
    // pointers used here to free them. The reset also clears the dialog pointer, so dialogAlive()
    // turns false and the next request builds a new dialog.
    xdvfree(g_record.filter);
    if (g_record.spectrum) ovFreeWaveHistory(g_record.spectrum);
    g_record = initialRecord();
}

// The target window still stands and shows a document. The window record
// goes with its frame: the frame's serial is asked before the record.
bool targetHasDocument(const OvFilteringDialogRec *record)
{
    if (!record->window || !record->window_frame) return false;
    if (!axIsComponentAlive(record->window_frame, record->window_serial)) return false;
    // The record must still belong to the frame noted at opening, and its document may have been
    // closed while the window stayed open.
    return record->window->frame == record->window_frame && !ovIsWindowWaveNone(record->window);
}

// Clearing the pointer matters: if the following design yields no filter, updateFilterImage must
// find no spectrum instead of a freed one.
void freeSpectrum(OvFilteringDialogRec *record)
{
    if (record->spectrum) ovFreeWaveHistory(record->spectrum);
    record->spectrum = nullptr;
}

OvWaveStateRec *engineState(OvFilteringDialogRec *record)
{
    return record->config ? record->config->wave_state : nullptr;
}

double lifterOf(OvFilteringDialogRec *record) { return record->config ? record->config->lifter : 0.0; }

// Cutoffs are passed as fractions of half the sampling rate. The two band types take their edges
// in opposite order: a band-pass with hp 0.2 and lp 0.6 keeps the range between them, while a
// band-stop with lp 0.2 and hp 0.6 removes it. Any type not listed is designed as a low-pass.
DVector *design(const OvFilteringDialogRec *r)
{
    switch (r->filter_type) {
    case OV_FILTER_BANDPASS:
        return xdvbandpassonly(r->hp_cutoff, r->lp_cutoff, r->sidelobe, r->transition, r->gain);
    // The stop band lies between the two cutoffs.
    case OV_FILTER_BANDSTOP:
        return xdvbandstop(r->lp_cutoff, r->hp_cutoff, r->sidelobe, r->transition, r->gain);
    case OV_FILTER_HIGHPASS: return xdvhighpass(r->hp_cutoff, r->sidelobe, r->transition, r->gain);
    default: return xdvlowpass(r->lp_cutoff, r->sidelobe, r->transition, r->gain);
    }
}

// The canvas can be drawn before the shared graphics record has its background, so
// updateFilterImage calls this ahead of its first drawing. Without a config nothing is created.
void ensureGraphics(OvFilteringDialogRec *record)
{
    OvGraphicsRec *graphics = ovGetGraphicsRec();
    if ((!graphics || !graphics->background) && record->config) ovCreateGraphics(record->config);
}

} // namespace

OvFilteringDialogRec *ovGetFilteringDialogRec(void) { return &g_record; }

// Builds the dialog on first use and returns the existing one afterwards, in which case config is
// not looked at. Returns NULL if any part cannot be made. The filter is not designed here but at
// the canvas's first draw.
AxComponent *ovCreateFilteringDialog(OvConfigRec *config)
{
    if (dialogAlive()) return g_record.dialog;
    OvFilteringDialogRec *record = &g_record;
    if (config) record->config = config;
    // A provisional rate for a dialog built without a document; ovPopupFilteringDialogCB replaces
    // it with the document's own. A rate already set is kept.
    if (!(record->samp_rate > 0.0)) record->samp_rate = record->config ? record->config->raw_samp_freq : 0.0;
    // The draw callback sets this field. Until then updateFilterImage and selectFilterTypeCB
    // return early, as there is nothing to draw on yet.
    record->canvas = nullptr;
    record->dialog = axCreateDialogBox(
        "filteringDialog", "STitle", axGetString("OV_FILTERING_DIALOG_TITLE"), "eDialogBoxButtonType", 1,
        "eCloseStyle", 1, "bSpacingOn", 1, "eOrientation", 0, "bHelpButtonVisible", 1, "SHelpPath", kHelpPath,
        "FCallbackFunc", ovPopdownFilteringDialogCB, "PCallbackData", record, nullptr);
    if (!record->dialog) return nullptr;
    record->dialog_serial = axGetComponentSerial(record->dialog);
    // A fixed plot: a canvas that takes the rest of the row would leave the
    // slider panel after it out of the dialog's width.
    AxComponent *canvas =
        axCreateCanvas(record->dialog, "filteringCanvas", kCanvasSize, kCanvasSize, "iWidth", kCanvasSize,
                       "iHeight", kCanvasSize, "bBorderOn", 1, "bUseArrowKey", 1, "FCallbackFunc",
                       ovFilteringCanvasDrawCB, "PCallbackData", record, nullptr);
    if (!canvas || !createSettings(record)) {
        axDestroyComponent(record->dialog, 0);
        record->dialog = nullptr;
        return nullptr;
    }
    AxComponent *frame = AX_DIALOG_BOX(record->dialog)->frame;
    // Attached after every part has been built, so the failure path above destroys the dialog
    // without running forgetDialogCB.
    axAddCallback(frame ? frame : record->dialog, AX_DESTROY_CALLBACK, forgetDialogCB, record);
    fillControls(record);
    return record->dialog;
}

// Opens the dialog for the window passed as data, and does nothing if it shows no document. The
// settings of the last use stay, since the record outlives each opening; the target and the rate
// are taken anew.
void ovPopupFilteringDialogCB(AxComponent *, void *data)
{
    OvWindowRec *window = static_cast<OvWindowRec *>(data);
    if (!window || ovIsWindowWaveNone(window)) return;
    if (!ovCreateFilteringDialog(window->config)) return;
    OvFilteringDialogRec *record = &g_record;
    // The window may be closed while the dialog is up. Its frame and the frame's serial are noted
    // so that targetHasDocument() can find that out before it reads the window record.
    record->window = window;
    record->window_frame = window->frame;
    record->window_serial = axGetComponentSerial(window->frame);
    record->samp_rate = ovGetSampRate(window->wave);
    fillControls(record);
    // The axis and the Hz texts follow the document's rate; the taps are
    // normalised and stay.
    if (record->canvas && record->filter && record->spectrum) updateFilterImage(record);
    axPopupWindow(record->dialog);
}

// Handles the dialog's buttons. Help leaves it open, OK closes it and filters, and any other
// reason closes it without touching the document.
void ovPopdownFilteringDialogCB(AxComponent *component, void *data)
{
    OvFilteringDialogRec *record = static_cast<OvFilteringDialogRec *>(data);
    if (!record || !dialogAlive()) return;
    const int reason = axGetCallbackReason(component ? component : record->dialog);
    if (reason == AX_CR_HELP) return;
    // Asked for OK alone, so that Cancel closes the dialog even while a value box has the focus.
    const int typed = reason == AX_CR_OK ? sliderWithFocusedValue(record) : -1;
    if (typed >= 0) {
        // The box shows the value the slider took (a typed value beyond the
        // range is held at its end).
        setSliderPosition(record, typed, sliderPosition(record, typed));
        return;
    }
    axPopdownWindow(record->dialog);
    if (reason != AX_CR_OK) return;
    // A window closed while the dialog was up is not filtered.
    if (!targetHasDocument(record) || !record->filter) return;
    // Passes the very taps whose response is on the canvas; nothing is designed again at this
    // point.
    ovFilterWave(record->window->wave, record->filter);
}

// The first draw finds no filter and designs one, which also draws it. Later draws reuse the taps
// and the spectrum and just paint again, so a repaint costs no new design.
void ovFilteringCanvasDrawCB(AxComponent *canvas, void *data)
{
    OvFilteringDialogRec *record = static_cast<OvFilteringDialogRec *>(data);
    if (!record || !canvas) return;
    record->canvas = canvas;
    if (record->filter && record->spectrum)
        updateFilterImage(record);
    else
        updateFilter(record);
}

// Takes a new filter type from the list. Calls made while fillControls sets the selection are
// ignored, and an index outside the four types leaves the record as it was.
void selectFilterTypeCB(AxComponent *combo, void *data)
{
    OvFilteringDialogRec *record = static_cast<OvFilteringDialogRec *>(data);
    if (!record || record->updating || !record->canvas) return;
    const int index = axGetSelectedListIndex(combo ? combo : record->filter_type_combo);
    if (index < 0 || index > OV_FILTER_BANDSTOP) return;
    record->filter_type = index;
    // This has to come before updateFilter: it may move the high-pass cutoff, and the design reads
    // that value from the record.
    ovUpdateFilterSliders(record);
    updateFilter(record);
}

// The callback may come from a part inside the field, so sliderOf finds the row first and the
// value is then read from the row's own field. Each accepted change designs the filter and draws
// the response anew.
void sliderCB(AxComponent *slider, void *data)
{
    OvFilteringDialogRec *record = static_cast<OvFilteringDialogRec *>(data);
    if (!record || record->updating) return;
    const int which = sliderOf(record, slider);
    int value = 0;
    if (which < 0 || !axGetSliderValue(*sliderSlot(record, which), &value)) return;
    storeValue(record, which, value);
    updateFilter(record);
}

// Puts the cutoffs in the order the new type needs by moving the high-pass one; the low-pass one
// stays. Band-pass needs hp below lp: with both at 50, hp goes to 40, and with lp at 5 it stops at
// 0. Band-stop needs hp above lp: with lp at 50 and hp at 20, hp goes to 60. Low-pass and
// high-pass change nothing.
void ovUpdateFilterSliders(OvFilteringDialogRec *record)
{
    if (!record) return;
    setCutoffSensitivity(record);
    const int hp = sliderPosition(record, kHpCutoff);
    const int lp = sliderPosition(record, kLpCutoff);
    int moved = hp;
    if (record->filter_type == OV_FILTER_BANDPASS && hp >= lp)
        moved = lp - kCutoffGap > 0 ? lp - kCutoffGap : 0;
    else if (record->filter_type == OV_FILTER_BANDSTOP && hp <= lp)
        moved = lp + kCutoffGap < 100 ? lp + kCutoffGap : 100;
    if (moved == hp) return;
    // sliderCB ignores this move because of the updating flag, so the record is brought in step by
    // hand just below. With lp at 95 the wanted position is 100, the slider holds at 99, and 0.99
    // is stored.
    setSliderPosition(record, kHpCutoff, moved);
    // The slider keeps to its range (0 .. 99): the value is what it shows.
    storeValue(record, kHpCutoff, sliderPosition(record, kHpCutoff));
}

// Replaces taps, spectrum and picture together, in that order, since each is made from the one
// before. If no filter results, the spectrum stays NULL and the canvas shows an empty background.
void updateFilter(OvFilteringDialogRec *record)
{
    if (!record) return;
    xdvfree(record->filter);
    record->filter = design(record);
    axDebug(10, "updateFilter", "filter length = %ld\n",
            static_cast<long>(record->filter ? record->filter->length : 0));
    freeSpectrum(record);
    if (record->filter)
        record->spectrum = ovGetBlockSpectrum(engineState(record), record->filter->data,
                                              record->filter->length, 2.0, lifterOf(record));
    updateFilterImage(record);
}

// Paints the stored spectrum without computing a new one, so it also serves when just the sampling
// rate has changed. It returns quietly while the canvas is not created or has no area.
void updateFilterImage(OvFilteringDialogRec *record)
{
    if (!record || !record->canvas || !axIsCreated(record->canvas)) return;
    AxComponent *canvas = record->canvas;
    const int w = canvas->component.client_width;
    const int h = canvas->component.client_height;
    if (w <= 0 || h <= 0) return;
    ensureGraphics(record);
    ovFillBackground(canvas, w, h);
    OvWaveRec *spectrum = record->spectrum;
    if (spectrum && spectrum->length > 0) {
        const int64_t length = spectrum->length;
        // Pixels per spectrum point: 800 points on a canvas 400 wide give 0.5.
        record->x_scale = static_cast<double>(w) / static_cast<double>(length);
        const double nyquist = record->samp_rate / 2.0;
        // The points run from 0 Hz to half the rate with both ends included, so there is one
        // interval fewer than points: at 8000 Hz, 5 points lie 4000 / 4 = 1000 Hz apart. A single
        // point would divide by zero and takes 1.0 instead.
        const double step = length < 2 ? 1.0 : nyquist / static_cast<double>(length - 1);
        ovDrawHScale(record->config, canvas, OV_WINDOW_FREQUENCY_DATA, 1, 0, w, 0.0, nyquist, step, h, 0, h,
                     0);
        double zero_offset = 0.0;
        // This must run before the curve is drawn, because it fills in y_scale and zero_offset,
        // which place the curve on the same decibel axis.
        ovDrawVScale(record->config, canvas, 1, 0, 1.0, w, 0, record->plot_bottom,
                     record->plot_bottom + record->plot_range, 1.0, h, 0, 0, h, "Magnitude [dB]", 1, 0,
                     &record->y_scale, &zero_offset);
        ovDrawWaveformLine(canvas, spectrum, 0, 0, 0, 0, h, record->x_scale, record->y_scale, zero_offset, 0,
                           length, 0, 0);
        updateFilterInfoString(record, w);
    }
    axRefreshCanvas(canvas);
}

// Writes the texts for the plot and returns how many there are; lines needs room for three. The
// cutoff the type does not use is left out, so low-pass and high-pass give two lines and the band
// types three.
int ovGetFilterInfoLines(const OvFilteringDialogRec *record, char lines[][OV_FILTER_INFO_LINE_SIZE])
{
    if (!record) return 0;
    // Turns the stored fractions into frequencies: at a rate of 44100 Hz a cutoff of 0.5 is shown
    // as 11025.0 Hz and a transition of 0.05 as 1102.5 Hz.
    const double hz = record->samp_rate / 2.0;
    struct Line {
        bool shown;
        const char *key;
        double value;
    } const all[] = {
        {record->filter_type != OV_FILTER_LOWPASS, "OV_FILTERING_DIALOG_HIGHPASS_CUTOFF", record->hp_cutoff},
        {record->filter_type != OV_FILTER_HIGHPASS, "OV_FILTERING_DIALOG_LOWPASS_CUTOFF", record->lp_cutoff},
        {true, "OV_FILTERING_DIALOG_TRANSITION", record->transition},
    };
    int count = 0;
    for (const Line &line : all) {
        if (!line.shown) continue;
        snprintf(lines[count++], OV_FILTER_INFO_LINE_SIZE, "%s: %7.1f [Hz]", axGetString(line.key),
                 line.value * hz);
    }
    return count;
}

// Writes the lines right-aligned in the top right corner. It is called after the curve so that the
// text lies over it. If a line cannot be measured, that line and those after it are left out.
void updateFilterInfoString(OvFilteringDialogRec *record, int width)
{
    if (!record || !record->canvas) return;
    char lines[OV_FILTER_INFO_MAX_LINES][OV_FILTER_INFO_LINE_SIZE];
    const int count = ovGetFilterInfoLines(record, lines);
    // The top edge of the next line, not its drawing point. With a text height of 15 the first
    // line begins at 10 and the second at 10 + 15 + 5 = 30. If the extent gives y as -12, the
    // first line is drawn at 10 + 12 = 22.
    int top = kInfoMargin;
    for (int i = 0; i < count; i++) {
        int x = 0, y = 0, w = 0, h = 0;
        if (!ovGetInfoStringExtent(record->canvas, lines[i], &x, &y, &w, &h)) return;
        // The extent is measured from the drawing point: its left and top
        // edges are x and y from there.
        ovDrawInfoString(record->canvas, width - kInfoMargin - (x + w), top - y, lines[i]);
        top += h + kInfoGap;
    }
}
