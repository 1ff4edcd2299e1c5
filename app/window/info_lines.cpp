/*
 * Draws nothing and produces empty text.
 */
#include "app/window/info_lines.h"

void ovDrawWaveSubAreaStrings(OvWindowRec *) {}

void ovDrawWaveSubAreaString(OvWindowRec *, OvSubAreaRec *) {}

int ovGetDimString(OvWindowRec *, char *buf, int, double)
{
    // The int argument is not consulted, so a non-null buf needs room for at least one char.
    if (buf != nullptr) buf[0] = '\0';
    return 0;
}

void ovGetValueString(OvWaveRec *, char *buf, int, int, double, double)
{
    if (buf != nullptr) buf[0] = '\0';
}

void ovGetDecibelString(char *buf, int, double, double)
{
    if (buf != nullptr) buf[0] = '\0';
}
