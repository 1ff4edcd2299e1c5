#pragma once
// Labels and region marks on the wave canvas.

struct AxComponent;
struct AxGraphics;
struct OvWindowRec;

// Fills (with the "XOR" graphics: inverts) the span between two pixel
// positions of the waveform area over one channel band, or over every
// channel for channel -1. no_keys_offset 1 keeps x from being shifted past
// vertical keys at the left.
void ovFillRegion(AxComponent *target, AxGraphics *graphics, OvWindowRec *window, int channel, int start_d,
                  int end_d, int no_keys_offset, double y_top, double width, double channel_height);
// Shades the span of every region label over the whole canvas height.
void ovDrawRegionLabels(AxComponent *target, OvWindowRec *window);
// Draws the labels of the window's document over the canvas: those whose
// marks reach it. When more reach it than the waveform has pixel columns,
// of the labels of one kind and channel starting on one column only the
// last (and the active label) is drawn.
void ovDrawLabels(AxComponent *target, OvWindowRec *window);
// One label on a canvas of width x height pixels whose waveform area starts
// at keys_offset: a point label when end_x < 0, else a region label from x
// to end_x, over one channel band of num_channel (channel -1: all bands).
// active 1 marks it as the active label.
void ovDrawLabel(AxComponent *target, int width, int height, int keys_offset, int num_channel, int x,
                 int end_x, int channel, const char *text, int active);
// The same over all channels.
void ovDrawLabelAllChannels(AxComponent *target, int width, int height, int keys_offset, int x, int end_x,
                            const char *text, int active);

// Brings canvas columns left .. right - 1 up to date from the wave image,
// with the region shading and the labels a whole refresh draws there (a
// step of a read drew only those columns of the image). Columns that add
// up to less than an eighth of the canvas get the image alone for now:
// their labels come with the next columns or the next whole refresh. 0
// when it cannot (no labels shown, no image): the caller refreshes the
// whole canvas.
int ovRefreshLabelColumns(OvWindowRec *window, int left, int right);

// What the drawing has done since the process started: labels drawn (calls
// of ovDrawLabel that drew) and label texts measured (each text is
// measured once for each font).
struct OvLabelDrawCounts {
    long labels_drawn;
    long texts_measured;
};
OvLabelDrawCounts ovGetLabelDrawCounts(void);

// Every label text drawn is also handed to the recorder (when set) with
// the graphics, the canvas x where it starts and the y of its underline:
// the check that no text covers another reads where they went.
typedef void (*OvLabelTextRecorder)(void *data, AxGraphics *graphics, int x, int y, const char *text);
void ovSetLabelTextRecorder(OvLabelTextRecorder recorder, void *data);
