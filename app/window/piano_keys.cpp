/*
 * Key drawing calls that draw nothing: the int functions return 0 whatever they are given, and the
 * void ones leave their arguments unread.
 */
#include "app/window/piano_keys.h"

int ovDrawPianoKeys(AxComponent *, OvWindowRec *, int, int, int, int, int, int, double, double, int, int, int,
                    int, int)
{
    return 0;
}

int ovDrawCursorPianoKey(OvWindowRec *, OvWaveRec *, int64_t, int64_t, int, int, int, double, double, double,
                         double, double, double)
{
    return 0;
}

void ovDrawKeyLine(const OvPianoKeysRec *, double, int) {}

void ovFillKey(const OvPianoKeysRec *, double, double, int) {}

void ovDrawCMark(const OvPianoKeysRec *, int, double, double) {}
