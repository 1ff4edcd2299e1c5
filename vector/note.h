#pragma once
// Musical note names (sharps only, "C" to "B"), frequencies with A of the
// base octave at 440 Hz, and the geometry of a piano keyboard in cents.

int axFreqToNoteName(int base_octave, char *name, int *octave, double *cents, double frequency);
int axNoteNameToFreq(const char *name, int octave, int base_octave, double *frequency, double cents);
int axNoteNameToIndex(const char *name);
const char *axNoteIndexToName(int index);
// name must hold three bytes.
int axIncrementNoteName(char *name, int *octave, int steps);
int axGetNearestWhiteKeyIndex(const char *name, int upper_flag);
int axGetNearestWhiteKeyIndexFromIndex(int index, int upper_flag);
int axIsBlackKeyFromIndex(int index);
int axIsWhiteKeyFromIndex(int index);
double axGetWhiteKeyEdgeCents(int index, int upper_flag);
