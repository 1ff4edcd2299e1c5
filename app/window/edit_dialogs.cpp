// The edit-parameter dialogs and the percent/decibel text helper.
#include "app/window/edit_dialogs.h"

#include <cmath>
#include <cstdio>

// Writes the gain as 20 * log10(percent / 100) with three decimals: 100 gives 0.000, 50 gives
// -6.021 and 200 gives 6.021. The buffer must hold OV_DB_STRING_SIZE bytes, since that is the
// limit handed to snprintf.
char *percentageTodBString(char *buffer, double percent)
{
    // The negated test also catches NaN, for which a plain percent <= 1e-10 would be false. Zero
    // and negative values stop here too, before log10 could yield an infinity or NaN.
    if (!(percent > 1e-10))
        snprintf(buffer, OV_DB_STRING_SIZE, "-Inf");
    else
        snprintf(buffer, OV_DB_STRING_SIZE, "%.3f", 20.0 * std::log10(percent / 100.0));
    // Returning the caller's own buffer lets the call stand directly as a string argument.
    return buffer;
}

OvRateChangeDialogRec *rateChangeDialog(const char *, const char *, const char *const *, const char *,
                                        const char *const *, double)
{
    return nullptr;
}

// Returns 0 and leaves the double unwritten, so the caller's value stays as it was.
int ovPopupRateChangeDialog(OvRateChangeDialogRec *, double *) { return 0; }

void updateRateChangeDialog(AxComponent *, OvRateChangeDialogRec *, double) {}

void rateChangeTrackBarCB(AxComponent *, void *) {}

void ovRateChangeRateComboCB(AxComponent *, void *) {}

void ovRateChangedBComboCB(AxComponent *, void *) {}

void popdownRateChangeDialogCB(AxComponent *, void *) {}

OvStringChangeDialogRec *stringChangeDialog(const char *, const char *, const char *, int, int)
{
    return nullptr;
}

char *ovPopupStringChangeDialog(OvStringChangeDialogRec *, const char *, const char *) { return nullptr; }

void ovBitConvDialog(OvWindowRec *) {}

void popdownBitConvDialogCB(AxComponent *, void *) {}

void ovSampFreqConvDialog(OvWindowRec *) {}

void popdownSampFreqConvDialogCB(AxComponent *, void *) {}

void ovBitConvDialogCB(AxComponent *, void *) {}

void ovSampFreqConvDialogCB(AxComponent *, void *) {}

void ovPopupAmplifyDialogCB(AxComponent *, void *) {}

void ovPopupMaximizeDialogCB(AxComponent *, void *) {}

void ovValueChangeCB(AxComponent *, void *) {}

void ovInsertPauseDialogCB(AxComponent *, void *) {}
