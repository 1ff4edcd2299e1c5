// The checks every edit dialog makes of what was typed into it.

#include "app/dialogs/edit_dialog_values.h"

#include <cstdlib>
#include <string>

#include "app/strings/string_tables.h"
#include "app/wave/engine_state.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/window_rec.h"
#include "base/memory.h"
#include "toolkit/core/component.h"
#include "toolkit/core/dialog.h"
#include "toolkit/core/strings.h"
#include "toolkit/widgets/text_field.h"

namespace {

// Turns dialog text into numbers, reports a bad field, and finds the settings and wave a dialog
// works on. ovComponentNumber fetches a component's text and passes it to ovReadDialogNumber,
// which decides whether the whole text is a number. A caller that rejects the value names the
// field with ovShowParameterError, whose title comes from fieldTitle, an empty text if there is
// none. Nothing is kept between calls.
const char *fieldTitle(AxComponent *field)
{
    const char *title = field ? field->component.title : nullptr;
    return title ? title : "";
}

} // namespace

bool ovReadDialogNumber(const char *text, double *value)
{
    if (!text) return false;
    char *end = nullptr;
    double v = strtod(text, &end);
    // strtod leaves end at text when it converts nothing, as for blanks alone. It accepts "inf"
    // and "nan", so a true result may not be finite.
    if (end == text) return false;
    while (*end == ' ' || *end == '\t') end++;
    if (*end != '\0') return false;
    *value = v;
    return true;
}

bool ovComponentNumber(AxComponent *component, double *value)
{
    char *text = xaxGetTextString(component);
    bool ok = ovReadDialogNumber(text, value);
    axFree(text);
    return ok;
}

bool ovIsDialogAlive(AxComponent *dialog, uint64_t serial)
{
    return dialog && axIsComponentAlive(dialog, serial);
}

void ovShowParameterError(AxComponent *dialog, AxComponent *field)
{
    const std::string message = ovFormatMessage("OV_PARAMETER_ERROR_MESSAGE", fieldTitle(field));
    axDisplayError(dialog, axGetString("OV_ERROR_TITLE"), "%s", message.c_str());
}

OvWaveStateRec *ovDialogWaveState(OvWindowRec *window)
{
    if (window && window->wave && window->wave->wave_state) return window->wave->wave_state;
    return &ovWaveState;
}

bool ovDialogWindowHasWave(OvWindowRec *window)
{
    return window && window->wave && !ovIsWaveNone(window->wave);
}

char **ovDialogListArg(const char *const *list) { return const_cast<char **>(list); }
