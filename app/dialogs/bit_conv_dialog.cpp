// The bits-per-sample conversion dialog. It is built on first use and
// kept; when the toolkit destroyed it (the program closed every window)
// the next use builds it again.

#include "app/dialogs/bit_conv_dialog.h"

#include <vector>

#include "app/dialogs/edit_dialog_values.h"
#include "app/dialogs/preference_dialog.h"
#include "app/wave/engine_state.h"
#include "app/wave/wave_access.h"
#include "app/window/commands/edit_commands.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/text_room.h"
#include "base/memory.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/component.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/strings.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/dialog_box.h"
#include "toolkit/widgets/list.h"
#include "toolkit/widgets/param_field.h"
#include "toolkit/widgets/text_field.h"

namespace {

// Asks for a new sample size and converts the window's wave to it. Each opening rebuilds the list
// around the wave's present size, presets the record and shows the dialog; the button callback
// writes the answer into the record and closes it. Only then does the opening function compare the
// answer with the old size and start the conversion. The one static record carries the data
// between the two, so its window is set only while the dialog is up.
constexpr int kTextSize = 128;

// The sample-bits texts of the bit lists: "32 (float)" stands for 33.
const char kFloatBitsText[] = "32 (float)";

const char *const kBitList[] = {"8", "16", "24", "32", kFloatBitsText, "64", nullptr};

// Compares numbers and not texts, so 33 is found through its entry "32 (float)".
bool isListedBits(int bits)
{
    for (int i = 0; kBitList[i]; i++)
        if (ovStringToSampBit(kBitList[i]) == bits) return true;
    return false;
}

OvWindowRec *windowOf(void *data) { return static_cast<OvWindowRec *>(data); }

struct BitConvRecord {
    AxComponent *dialog;
    uint64_t serial;
    AxComponent *bit_combo;
    AxComponent *normalized_button;
    OvWindowRec *window;
    int bits; // the chosen bits
    int reason;
};

BitConvRecord g_bit_conv;

bool buildBitConvDialog(BitConvRecord *r)
{
    // A dialog the toolkit has destroyed fails this test, and the record is then cleared so that
    // no pointer to its old controls remains.
    if (ovIsDialogAlive(r->dialog, r->serial)) return true;
    *r = BitConvRecord{};
    r->dialog =
        axCreateDialogBox("bitConvDialog", "STitle", axGetString("OV_BIT_CONV_DIALOG_TITLE"), "eCloseStyle",
                          1, "FCallbackFunc", popdownBitConvDialogCB, "PCallbackData", r, nullptr);
    if (!r->dialog) return false;
    r->serial = axGetComponentSerial(r->dialog);
    r->bit_combo = axCreateParamField(
        r->dialog, "bitComboBox", 0, "STitle", axGetString("OV_BIT_LABEL"), "SDimension", "bits/sample",
        "eFieldType", AX_PARAM_FIELD_COMBO, "bEditable", 0, "bSelectOnly", 1, "iFieldOffset", 120,
        "iFieldSize", 120, "LListStrings", ovDialogListArg(kBitList), "iSelectedListIndex", 1, nullptr);
    const char *normalized = axGetString("OV_FLOAT_NORMALIZED_LABEL");
    r->normalized_button = axCreateCheckBox(r->dialog, "floatNormalizedButton", "STitle", normalized,
                                            "iWidth", ovCheckBoxWidth(normalized), nullptr);
    return r->bit_combo && r->normalized_button;
}

// The bit list with the document's own bits selected; bits outside the
// list (12 bits, say) take an entry of their own among the others, so that
// the combo never shows what the document is not.
void showBitChoices(AxComponent *combo, int wave_bits)
{
    char own[kTextSize];
    ovSampBitToString(own, wave_bits);
    std::vector<const char *> choices;
    bool placed = isListedBits(wave_bits);
    for (int i = 0; kBitList[i]; i++) {
        // The extra entry goes before the first larger size: 12 bits lands between "8" and "16". A
        // size above 64 meets no larger entry and is added after the loop.
        if (!placed && ovStringToSampBit(kBitList[i]) > wave_bits) {
            choices.push_back(own);
            placed = true;
        }
        choices.push_back(kBitList[i]);
    }
    if (!placed) choices.push_back(own);
    choices.push_back(nullptr);
    axDeleteAllListItem(combo);
    axAddListStrings(combo, ovDialogListArg(choices.data()), -1);
    axSelectListItem(combo, own);
}

} // namespace

void ovBitConvDialog(OvWindowRec *window)
{
    if (!ovDialogWindowHasWave(window)) return;
    BitConvRecord *r = &g_bit_conv;
    if (!buildBitConvDialog(r)) return;
    // Remembered to notice a wave replaced while the dialog was up; the chosen size was compared
    // with this one, so the conversion is then dropped.
    OvWaveRec *wave = window->wave;
    const int wave_bits = ovGetSampBit(wave);
    showBitChoices(r->bit_combo, wave_bits);
    r->window = window;
    r->bits = wave_bits;
    // Stands for no answer yet, so that the OK of an earlier opening cannot start a conversion.
    r->reason = -1;
    axSetToggleState(r->normalized_button, ovDialogWaveState(window)->float_normalized ? 1 : 0);
    axPopupWindow(r->dialog);
    r->window = nullptr;
    // The dialog is down: the conversion may ask its own questions.
    if (r->reason == AX_CR_OK && r->bits != wave_bits && window->wave == wave) ovBitConvWave(window, r->bits);
}

void popdownBitConvDialogCB(AxComponent *component, void *data)
{
    BitConvRecord *r = static_cast<BitConvRecord *>(data);
    int reason = axGetCallbackReason(component);
    // Other reasons leave both the dialog and the record as they are.
    if (reason != AX_CR_OK && reason != AX_CR_CANCEL) return;
    if (reason == AX_CR_OK) {
        char *text = xaxGetTextString(r->bit_combo);
        int bits = ovStringToSampBit(text);
        axFree(text);
        // r->bits still holds the wave's own size here, so an unlisted 12 passes when the wave has
        // 12 bits. Any other unlisted size brings the error and keeps the dialog open.
        if (!isListedBits(bits) && bits != r->bits) {
            ovShowParameterError(r->dialog, r->bit_combo);
            return;
        }
        r->bits = bits;
        int state = 0;
        axGetToggleState(r->normalized_button, &state);
        // Stored on OK even when the size stays the same and no conversion follows.
        ovDialogWaveState(r->window)->float_normalized = state ? 1 : 0;
    }
    // Set before the dialog goes down, because ovBitConvDialog reads it as soon as its popup call
    // returns.
    r->reason = reason;
    axPopdownWindow(r->dialog);
}

void ovBitConvDialogCB(AxComponent *, void *window) { ovBitConvDialog(windowOf(window)); }
