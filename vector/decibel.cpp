/*
 * Converts an array to decibels in one shared loop that squares amplitudes first and takes powers
 * as they are, so an amplitude of 10 gives 20.
 */
#include "vector/decibel.h"

#include <cmath>

#include "base/debug.h"

static void powersToDecibels(double *values, int count, bool amplitudes, const char *warning)
{
    bool floored = false;
    for (int i = 0; i < count; i++) {
        double power = amplitudes ? values[i] * values[i] : values[i];
        // Written as a negation so that NaN is floored too.
        if (!(power > 0)) {
            floored = true;
            power = 1e-10;
        }
        values[i] = 10 * std::log10(power);
    }
    if (floored) axWarning("%s", warning);
}

void decibel(double *values, int count)
{
    powersToDecibels(values, count, true, "warning: decibel: log of zero\n");
}
void decibelp(double *values, int count)
{
    powersToDecibels(values, count, false, "warning: decibelp: log of zero\n");
}
