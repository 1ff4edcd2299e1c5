#pragma once
// Piano keys beside a frequency axis: a keyboard drawn to the axis's own
// scale (linear or logarithmic), vertical beside a spectrogram or
// horizontal under or over a spectrum, and the highlight of one key.

#include <cstdint>

struct AxComponent;
struct AxGraphics;
struct OvWindowRec;
struct OvWaveRec;

// The keyboard covers octaves 0 .. 8 of the numbering whose middle C lies
// in the settings' mid_C_octave_index.
#define OV_PIANO_KEYS_MAX_OCTAVE 8
// Octaves at least this many pixels long show every white-key boundary and
// every C mark; shorter ones only the B|C boundaries, the black keys and
// the mark of middle C.
#define OV_PIANO_KEYS_DETAIL_PIXELS 60.0

// One strip being drawn: where it lies, how frequencies map to positions
// along it and on which side the black keys stand. x1 .. x2 and y1 .. y2
// are the strip's extent; positions along the axis are pixels.
struct OvPianoKeysRec {
    AxComponent *target;
    AxGraphics *graphics; // "Foreground"
    int horizontal;       // 1: frequency to the right; 0: upwards
    int far_side;         // 1: black keys at x2 (vertical keys only)
    int x1, x2, y1, y2;
    int x_width, y_width;
    int draw_min, draw_max;
    int log_flag;
    double l_min, l_max; // axis ends, log10 of the frequency with log_flag
    double factor;       // pixels per unit of l
    int thickness;       // extent across the keys
    int black_key_size;
    int c_mark_default_size;
    int mid_c_octave;
};

// Draws the keys for [min_freq, max_freq] into a strip: horizontal keys
// span x_offset .. x_offset + x_width along the axis and draw_min ..
// draw_max across; vertical keys span draw_min .. draw_max along the axis
// (higher frequencies at the top) and x_offset .. x_offset + x_width
// across. octave -1 with only_key -1 draws the whole keyboard; octave >= 0
// with only_key 0 .. 11 highlights that key. 1 when something was drawn.
int ovDrawPianoKeys(AxComponent *target, OvWindowRec *window, int channel, int x_offset, int x_width,
                    int y_width, int draw_min, int draw_max, double min_freq, double max_freq, int octave,
                    int only_key, int horizontal, int far_side, int log_flag);
// Highlights one key on the main canvas, on the horizontal keys and on the
// vertical keys of every channel, laid out as the wave image lays out the
// sub-area. 1 when keys are shown.
int ovDrawCursorPianoKey(OvWindowRec *window, OvWaveRec *wave, int64_t offset, int64_t length, int octave,
                         int key, int specgram_flag, double y_top, double width, double channel_height,
                         double keys_height, double min, double max);

// Primitives of the strip.
// A key boundary across the strip at a position along the axis; a short
// one (long_flag 0) stops at the black keys.
void ovDrawKeyLine(const OvPianoKeysRec *keys, double position, int long_flag);
// Fills a key between two positions along the axis, size deep from the
// black-key side.
void ovFillKey(const OvPianoKeysRec *keys, double lower, double upper, int size);
// The "C<octave>" mark of a C key.
void ovDrawCMark(const OvPianoKeysRec *keys, int octave, double lower_pos, double upper_pos);
