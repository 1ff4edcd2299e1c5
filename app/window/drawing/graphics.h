#pragma once
// The named graphics objects every drawing of the editor goes through (one
// set for the whole process, made from the colour and font settings), the
// level meter at the right edge of a time window, the recording level
// display, and two text helpers of the dialogs.

struct AxComponent;
struct AxGraphics;
struct OvConfigRec;
struct OvWaveRec;
struct OvWindowRec;

// Room of a colour name (the toolkit's axPixelToColorName).
#define OV_COLOR_NAME_SIZE 23

// One object per drawing role; NULL until made. The mutex guards the
// parameters of the shared objects while a routine changes them and draws.
struct OvGraphicsRec {
    AxGraphics *foreground;   // "Foreground": waveform lines, piano keys
    AxGraphics *background;   // "Background": background fills
    AxGraphics *xor_graphics; // "XOR": selection marks drawn by XOR
    AxGraphics *pointer;      // "Pointer": cursor
    AxGraphics *string;       // "String": information texts
    AxGraphics *label;        // "Label": point labels
    AxGraphics *region;       // "Region": selection fill, region labels
    AxGraphics *region_bg;    // "RegionBG": selection fill over data
    AxGraphics *scale;        // "Scale": scales, ticks, grid, axis titles
    AxGraphics *meter;        // "Meter": meter bands and ticks
    AxGraphics *shading;      // "Shading": spectrogram cells
    AxGraphics *overview_xor; // "OverviewXOR": marks on the overview strip
    void *mutex;
    int region_step; // -12 on a light background, +32 on a dark one
    char region_color[3][OV_COLOR_NAME_SIZE];
};

// The process-wide record; NULL before the first ovCreateGraphics.
OvGraphicsRec *ovGetGraphicsRec(void);
// Makes the set on the first call, updates the colours and fonts of the
// existing objects on later ones (and remakes objects the toolkit freed
// when its top level went away).
void ovCreateGraphics(OvConfigRec *config);

// The meter of one channel for a sample value at the cursor.
void ovDrawMeter(AxComponent *target, OvWindowRec *window, OvWaveRec *wave, int left, int channel, int top,
                 double channel_height, double value);
// One vertical bar from -meter range to +6 dB, bright up to db.
void ovDrawMeterBar(AxComponent *target, OvWindowRec *window, int left, int top, double height, double db);
// 1 when the window exists and has a meter column.
int ovHasMeter(OvWindowRec *window);
// The width of the meter column: width, or wider by what the meter's
// widest label needs to stand whole between the tick marks at its sides
// in the meter's font at the screen's scale.
int ovGetMeterWidth(OvWindowRec *window, int width);
// Full-scale value of the wave's sample format (1.0 for floating point).
double ovGetWaveFullScale(OvWaveRec *wave);

// Text extent and drawing with the "String" graphics; 0 without graphics.
int ovGetInfoStringExtent(AxComponent *target, const char *text, int *x, int *y, int *width, int *height);
int ovDrawInfoString(AxComponent *target, int x, int y, const char *text);

// Writes a label of a scale or a meter as axDrawString does, and hands it
// to the recorder when one is set: the check that no two texts of the
// window cover each other reads where they went.
typedef void (*OvScaleTextRecorder)(void *data, AxGraphics *graphics, int x, int y, const char *text);
void ovSetScaleTextRecorder(OvScaleTextRecorder recorder, void *data);
int ovDrawScaleText(AxComponent *target, AxGraphics *graphics, int x, int y, const char *text);

// Recording level display: a horizontal bar, the recording indicator
// (type 1 recording, 2 paused) and the bars of all channels with it.
void ovDrawHorizontalMeterBar(AxComponent *target, OvWindowRec *window, double width, int height, int left,
                              int top, double step, double db);
void ovDrawRecIndicator(AxComponent *target, OvWindowRec *window, int box_width, int box_height, int type);
void ovDrawRecBar(AxComponent *target, OvWindowRec *window, int x, int y, int width, int size, int type);
