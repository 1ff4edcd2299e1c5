/*
 * Reads sizes from text fields and converts levels and sample bit codes to text and back. The
 * functions that write text fill the caller's buffer, which must hold OV_DB_STRING_SIZE bytes, and
 * return it. The audio device list is the one piece of state kept between calls.
 */
#include "app/window/preference_dialog.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/driver.h"
#include "base/memory.h"
#include "toolkit/core/component.h"
#include "toolkit/widgets/text_field.h"

namespace {

// At or below this percent the level is silence: "-Inf" dB.
constexpr double kMinusInfinityPercent = 1e-10;
// bits_per_sample's code for 32-bit floating point.
constexpr int kFloatBits = 33;
constexpr char kFloatBitsText[] = "32 (float)";

// Reads two numbers in one of the size forms; false when none matches.
bool readSize(const char *text, int *first, int *second)
{
    // "640x480", "640 480" and "640, 480" all match; "640 x 480" matches none, since the x must
    // follow the first number directly.
    for (const char *form : {"%dx%d", "%d %d", "%d,%d"})
        if (sscanf(text, form, first, second) == 2) return true;
    return false;
}

} // namespace

const OvLookRec ovLookTable[OV_NUM_LOOK] = {
    {"", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"orvane (original)", {"black", "white", "red", "blue", "red", "grey50"}},
    {"Oscilloscope", {"aquamarine", "black", "orange", "white", "orange", "grey60"}},
    {"Monotone", {"white", "black", "grey70", "grey80", "grey70", "grey60"}},
    {"Sky", {"white", "royalblue3", "yellow", "SkyBlue", "yellow", "LightBlue1"}},
    {"Forest", {"DarkGreen", "palegreen3", "yellow", "green", "yellow", "GreenYellow"}},
    {"Tomato", {"white", "tomato2", "green3", "orange", "green3", "pink"}},
    {"Night Watch", {"yellow", "black", "red", "blue", "red", "white"}},
    {"Lagoon", {"black", "#00afaf", "yellow", "white", "#9400d3", "#0000d2"}},
};

// Built in a later step; until then there is nothing to show.
OvPreferenceDialogRec *ovGetPreferenceDialog(OvConfigRec *) { return nullptr; }

void ovPopupPreferenceDialogCB(AxComponent *, void *) {}

void ovPopdownPreferenceDialogCB(AxComponent *, void *) {}

// Each side is stored on its own: "0x480" sets only *height, leaves *width as it was and still
// returns 1.
int ovGetSizeFromTextField(AxComponent *text, int *width, int *height)
{
    const char *value = text ? axGetTextString(text) : nullptr;
    int w = 0;
    int h = 0;
    if (!value || !readSize(value, &w, &h)) return 0;
    int stored = 0;
    if (w > 0 && width) {
        *width = w;
        stored = 1;
    }
    if (h > 0 && height) {
        *height = h;
        stored = 1;
    }
    return stored;
}

char *percentageTodBString(char *buffer, double percent)
{
    // The negated test also sends NaN to "-Inf"; 50 percent gives "-6.021".
    if (!(percent > kMinusInfinityPercent))
        snprintf(buffer, OV_DB_STRING_SIZE, "-Inf");
    else
        snprintf(buffer, OV_DB_STRING_SIZE, "%.3f", 20.0 * std::log10(percent / 100.0));
    return buffer;
}

// Equal min and max mean no limits. "-6" gives about 50.1 percent; text without a number reads as
// 0 dB, so 100 percent before the limits apply.
double ovDBStringToPercentage(const char *text, double min, double max)
{
    const char *start = text ? axSkipBlank(text) : "";
    if (axStrNCaseCmp(start, "-Inf", 4) == 0) return min == max ? 0.0 : min;
    double percent = 100.0 * std::pow(10.0, atof(start) / 20.0);
    if (min != max) percent = percent < min ? min : (percent > max ? max : percent);
    return percent;
}

char *ovSampBitToString(char *buffer, int bits)
{
    if (bits == kFloatBits)
        snprintf(buffer, OV_DB_STRING_SIZE, "%s", kFloatBitsText);
    else
        snprintf(buffer, OV_DB_STRING_SIZE, "%d", bits);
    return buffer;
}

int ovStringToSampBit(const char *text)
{
    if (!text) return 0;
    // Only the exact text gives the float code: a plain "32" falls through to atoi and stays 32.
    if (strcmp(text, kFloatBitsText) == 0) return kFloatBits;
    return atoi(text);
}

// Built on the first call and returned again afterwards, so callers share one array and must not
// free it.
char **getAudioDriverList(void)
{
    static char **list = nullptr;
    if (list) return list;
    const int count = axGetNumAudioDevice(nullptr);
    list = static_cast<char **>(xaxMalloc(static_cast<int>(sizeof(char *)) * ((count > 0 ? count : 0) + 1)));
    int n = 0;
    // Devices without a name are skipped, which keeps the entries contiguous up to the closing
    // NULL.
    for (int i = 0; i < count; i++)
        if (char *name = xaxGetAudioDeviceName(nullptr, i)) list[n++] = name;
    list[n] = nullptr;
    return list;
}
