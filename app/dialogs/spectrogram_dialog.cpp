// The spectrogram dialog. Its controls change the look of the spectrogram
// only (range, threshold, simplified drawing, grey scale): the kept
// spectrogram document is drawn again, never computed again. The controls
// are filled from the settings when the dialog is made and keep what the
// user left in them; every opening makes the opening window the one they
// act on.

#include "app/dialogs/spectrogram_dialog.h"

#include <cstring>
#include <string>

#include "app/settings/config.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/life/window.h"
#include "app/window/view/clipboard_window.h"
#include "app/window/view/selection.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/component.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/strings.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/dialog_box.h"
#include "toolkit/widgets/param_field.h"
#include "toolkit/widgets/slider.h"

namespace {

// The dialog edits the settings live. Opening it points one static record at the window and its
// settings, builds the toolkit dialog unless one is still alive, and pops it up. From then on each
// control's callback stores its new value straight into the settings and redraws the target
// window, provided that window still lives and shows a spectrogram. Nothing waits for OK, so
// Cancel closes the dialog without bringing old values back. The callbacks test the dialog's
// serial before they use its pointers.
constexpr char kHelpPath[] = "dialog/spectrogram.html";
constexpr int kFieldOffset = 120;
constexpr int kFieldSize = 180;

OvSpectrogramDialogRec g_record;
// Set after the first successful build and not cleared again, so ovGetSpectrogramDialog goes on
// returning the record even when its dialog has since been destroyed.
bool g_made = false;

// The pointer alone cannot tell whether the toolkit has destroyed the dialog, so it is checked
// together with the serial taken at creation. A zeroed record counts as not alive.
bool dialogAlive(const OvSpectrogramDialogRec *record)
{
    return record != nullptr && record->dialog != nullptr &&
           axIsComponentAlive(record->dialog, record->serial);
}

// For example, "spectrogram_range" gives "dialog/spectrogram.html#spectrogram_range".
std::string helpOf(const char *anchor) { return std::string(kHelpPath) + "#" + anchor; }

// The column where both track bars begin: right of the wider title, in
// any language ("Limiting Threshold (dB)" is wider than the usual column).
int trackBarColumn(void)
{
    // Both titles are measured for either bar, so the two calls get the same column and the bars
    // line up. The null ends the list.
    const char *const titles[] = {axGetString("OV_SPECTROGRAM_RANGE_LABEL"),
                                  axGetString("OV_SPECTROGRAM_LIMIT_THRESHOLD_LABEL"), nullptr};
    return axGetParamFieldTitleOffset(kFieldOffset, titles);
}

AxComponent *trackBar(OvSpectrogramDialogRec *r, const char *name, const char *title_key, int minimum,
                      int maximum, int value, const char *anchor)
{
    const std::string help = helpOf(anchor);
    // The record goes along as callback data, so it must outlive the dialog; the static record
    // does.
    return axCreateParamField(r->dialog, name, 0, "STitle", axGetString(title_key), "eFieldType",
                              AX_PARAM_FIELD_TRACK, "iFieldOffset", trackBarColumn(), "iFieldSize",
                              kFieldSize, "bShowScale", 1, "bShowValue", 1, "bTrackCallbackOn", 1, "iMinimum",
                              minimum, "iMaximum", maximum, "iValue", value, "SHelpPath", help.c_str(),
                              "FCallbackFunc", spectrogramTrackBarCB, "PCallbackData", r, nullptr);
}

AxComponent *checkBox(OvSpectrogramDialogRec *r, const char *name, const char *title_key, const char *anchor)
{
    const std::string help = helpOf(anchor);
    return axCreateCheckBox(r->dialog, name, "STitle", axGetString(title_key), "SHelpPath", help.c_str(),
                            "FCallbackFunc", spectrogramCheckBoxCB, "PCallbackData", r, nullptr);
}

// The component is the control or a part of it (a track bar's slider).
bool isPartOf(AxComponent *source, AxComponent *control)
{
    if (source == nullptr || control == nullptr) return false;
    if (source == control) return true;
    // The cast below is valid only for a parameter field; a check box can match only as itself, in
    // the test above.
    if (!axIsParamField(control)) return false;
    AxParamFieldPart *p = AX_PARAM_FIELD(control);
    return source == p->field || source == p->value_component;
}

void fillFromSettings(OvSpectrogramDialogRec *r)
{
    const OvConfigRec *config = r->config;
    axSetParams(r->range_track_bar, "iValue", config->spectrogram_range, nullptr);
    axSetParams(r->limit_threshold_track_bar, "iValue", config->spectrogram_limit_threshold, nullptr);
    axSetToggleState(r->simplified_button, config->spectrogram_simplified ? 1 : 0);
    axSetToggleState(r->gray_scale_button, config->spectrogram_gray_scale ? 1 : 0);
}

// The target window when it still lives (a closed window's record is
// gone: its pointer is only compared, never followed).
OvWindowRec *liveTarget(const OvSpectrogramDialogRec *r)
{
    if (r->window == nullptr) return nullptr;
    for (OvWindowRec *window : ovLiveWindows())
        if (window == r->window) return window;
    return nullptr;
}

void redrawTarget(OvSpectrogramDialogRec *r)
{
    // The callers have already stored the value, so a closed window or one without a spectrogram
    // on show only skips the drawing.
    OvWindowRec *window = liveTarget(r);
    if (window != nullptr && ovIsSpectrogramShown(window)) ovDrawWave(window);
}

} // namespace

OvSpectrogramDialogRec *ovGetSpectrogramDialog(void) { return g_made ? &g_record : nullptr; }

AxComponent *ovCreateSpectrogramDialog(OvSpectrogramDialogRec *r)
{
    if (r == nullptr) return nullptr;
    if (dialogAlive(r)) return r->dialog;
    // The track bars need starting values, so a record without settings falls back to the
    // program's own.
    if (r->config == nullptr) r->config = &ovConfig;
    const OvConfigRec *config = r->config;
    r->dialog = axCreateDialogBox("spectrogramDialog", "STitle", axGetString("OV_SPECTROGRAM_DIALOG_TITLE"),
                                  "eDialogBoxButtonType", 0, "ePopupStyle", 1, "eCloseStyle", 1, "bSpacingOn",
                                  1, "bHelpButtonVisible", 1, "SHelpPath", kHelpPath, "FCallbackFunc",
                                  ovPopdownSpectrogramDialogCB, "PCallbackData", r, nullptr);
    if (r->dialog == nullptr) return nullptr;
    // Taken as soon as the dialog exists, since a second call returns this dialog only if the
    // serial matches.
    r->serial = axGetComponentSerial(r->dialog);
    r->range_track_bar = trackBar(r, "spectrogramRangeTrackBar", "OV_SPECTROGRAM_RANGE_LABEL", 10, 120,
                                  config->spectrogram_range, "spectrogram_range");
    r->limit_threshold_track_bar =
        trackBar(r, "spectrogramLimitThresholdTrackBar", "OV_SPECTROGRAM_LIMIT_THRESHOLD_LABEL", -100, 0,
                 config->spectrogram_limit_threshold, "spectrogram_limit_threshold");
    r->simplified_button = checkBox(r, "spectrogramSimplifiedCheckBox", "OV_SPECTROGRAM_SIMPLIFIED_LABEL",
                                    "spectrogram_simplified");
    r->gray_scale_button = checkBox(r, "spectrogramGrayScaleCheckBox", "OV_SPECTROGRAM_GRAY_SCALE_LABEL",
                                    "spectrogram_gray_scale");
    // A dialog lacking any control is dropped whole. With the pointer cleared, dialogAlive fails
    // and the next opening builds again.
    if (!r->range_track_bar || !r->limit_threshold_track_bar || !r->simplified_button ||
        !r->gray_scale_button) {
        axDestroyComponent(r->dialog, 0);
        r->dialog = nullptr;
        return nullptr;
    }
    fillFromSettings(r);
    return r->dialog;
}

void ovPopupSpectrogramDialogCB(AxComponent *, void *data)
{
    OvWindowRec *window = static_cast<OvWindowRec *>(data);
    // A dead dialog leaves stale control pointers behind, so the whole record is cleared and only
    // the settings pointer is carried over.
    if (!dialogAlive(&g_record)) {
        OvConfigRec *config = g_record.config;
        g_record = OvSpectrogramDialogRec{};
        g_record.config = config;
    }
    // Without a window, or with one that has no settings, the earlier settings pointer stays in
    // use.
    if (window != nullptr && window->config != nullptr) g_record.config = window->config;
    // Set on every opening, even when the dialog is already alive, so the controls move over to
    // the newest window. With a null window they still store values but redraw nothing.
    g_record.window = window;
    if (!ovCreateSpectrogramDialog(&g_record)) return;
    g_made = true;
    axPopupWindow(g_record.dialog);
}

void ovPopdownSpectrogramDialogCB(AxComponent *component, void *data)
{
    // Without callback data the program's own record is meant.
    OvSpectrogramDialogRec *r = data ? static_cast<OvSpectrogramDialogRec *>(data) : &g_record;
    if (!dialogAlive(r)) return;
    const int reason = axGetCallbackReason(component ? component : r->dialog);
    // Any other reason leaves the dialog open.
    if (reason == AX_CR_OK || reason == AX_CR_CANCEL || reason == AX_CR_CLOSE) axPopdownWindow(r->dialog);
}

void spectrogramTrackBarCB(AxComponent *component, void *data)
{
    OvSpectrogramDialogRec *r = static_cast<OvSpectrogramDialogRec *>(data);
    if (!dialogAlive(r) || r->config == nullptr) return;
    // The source may be the field itself, its slider or its value display, so it is matched
    // against the parts of each bar.
    const bool range = isPartOf(component, r->range_track_bar);
    AxComponent *field = range ? r->range_track_bar : r->limit_threshold_track_bar;
    // The threshold bar was only assumed when the range bar did not match; a source that belongs
    // to neither changes nothing.
    if (!range && !isPartOf(component, field)) return;
    // Read from the field and not from the source, which may be just a part of it. Moving the
    // threshold bar to -40 thus stores -40 in spectrogram_limit_threshold.
    const int value = AX_PARAM_FIELD(field)->value;
    if (range)
        r->config->spectrogram_range = value;
    else
        r->config->spectrogram_limit_threshold = value;
    redrawTarget(r);
}

void spectrogramCheckBoxCB(AxComponent *component, void *data)
{
    OvSpectrogramDialogRec *r = static_cast<OvSpectrogramDialogRec *>(data);
    if (!dialogAlive(r) || r->config == nullptr || component == nullptr) return;
    int state = 0;
    axGetToggleState(component, &state);
    // The state is stored as 0 or 1, and a component that is neither check box returns before the
    // redraw.
    if (component == r->simplified_button)
        r->config->spectrogram_simplified = state ? 1 : 0;
    else if (component == r->gray_scale_button)
        r->config->spectrogram_gray_scale = state ? 1 : 0;
    else
        return;
    redrawTarget(r);
}
