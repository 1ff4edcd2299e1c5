#pragma once
// The information lines over each sub-area of a wave window: the cursor
// position (with order, frequency and note where they apply), the
// selection and its length, the value of every channel at the cursor, the
// level meter, and the highlight of the note under the cursor on the piano
// keys. The three formatters serve dialogs too.

#include "app/window/drawing/scales.h"

struct OvWindowRec;
struct OvSubAreaRec;
struct OvWaveRec;

// Size of the buffers of ovGetDimString, ovGetValueString and
// ovGetDecibelString.
#define OV_INFO_STRING_SIZE 192

void ovDrawWaveSubAreaStrings(OvWindowRec *window);
// Adds the rows where the channels' value lines of a sub-area are written
// (the whole width; nothing without the fonts).
void ovGetValueLineRows(OvWindowRec *window, OvSubAreaRec *area, OvScaleTextBoxes *rows);
// Adds the rows where the lines at the bottom of a sub-area are written
// (the cursor's, and for the target wave the selection's and its length's,
// each row a narrow canvas breaks a line into) as their drawing lays them
// out now (the whole width; nothing without the fonts).
void ovGetInfoLineRows(OvWindowRec *window, OvSubAreaRec *area, OvScaleTextBoxes *rows);
void ovDrawWaveSubAreaString(OvWindowRec *window, OvSubAreaRec *area);
// A position in the window's display unit, 9 characters wide (left-aligned
// with left_justify 1). 0 with an empty text when the window has no wave.
int ovGetDimString(OvWindowRec *window, char *buf, int left_justify, double value);
// A sample value as the information line shows it: percent of full scale,
// or in the precision of the sample format. padded 1 pads to a fixed width.
void ovGetValueString(OvWaveRec *wave, char *buf, int percent, int padded, double full_scale, double value);
// The decibels of a value relative to full scale; "-oo" for silence.
void ovGetDecibelString(char *buf, int padded, double full_scale, double value);

// Every information line drawn is also handed to the recorder (when set)
// with its baseline position: the check that what the user reads matches
// the data, without reading glyphs back from pixels.
typedef void (*OvInfoStringRecorder)(void *data, int x, int y, const char *text);
void ovSetInfoStringRecorder(OvInfoStringRecorder recorder, void *data);
