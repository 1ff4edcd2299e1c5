#pragma once
// Conversions between the coordinates of a wave window: sample positions,
// pixels of the waveform area and the overview strip, display dimensions
// (seconds or hertz) and orders of multi-order data; the look-ups under a
// position.
//
// Failure values: a conversion answers -1 (or -1.0) for a missing window,
// a missing wave or a negative input, and 0 when the displayed range holds
// at most one sample.
//
// Pixel results are ints. Every pixel computed from a double is clamped to
// [-OV_PIXEL_LIMIT, OV_PIXEL_LIMIT] before the conversion (a NaN gives 0):
// a long file at close zoom puts far samples billions of pixels away, and
// the limit leaves room for callers that add a width or subtract two
// positions without overflowing. Sample results computed from a double are
// clamped likewise to [-OV_SAMPLE_LIMIT, OV_SAMPLE_LIMIT].
//
// Custom axes (bin centre frequencies, ascending): a fractional bin index
// i + t means the value interpolated between bins i and i + 1 at t, in
// hertz, or in log10 hertz on a logarithmic frequency axis. The whole index
// for a value is the nearest bin, that is the fractional index rounded
// with halves going down; pixel conversions take the whole part and
// interpolate, so value -> fractional index -> value is exact.

#include <cstdint>

struct AxComponent;
struct DVector;
struct OvSubAreaRec;
struct OvWaveRec;
struct OvWindowRec;

#define OV_PIXEL_LIMIT 0x3fffffff            // INT_MAX / 2
#define OV_SAMPLE_LIMIT 0x3fffffffffffffffLL // INT64_MAX / 2

// --- Widths and bands ---

// The width left to the waveform: the canvas less the meter and, with
// with_keys, the vertical piano keys; never below 40.
double ovGetWaveformWidth(OvWindowRec *window, int with_keys);
// The same rule from a given width (in place of the canvas less the meter).
double ovCalcWaveformWidth(OvWindowRec *window, double width, int with_keys);
// The width of the vertical piano keys beside a waveform of draw_width.
double ovCalcVerticalKeysWidth(double draw_width);
// The pixel rows of a channel's band; either pointer may be NULL.
void ovGetChannelDrawRange(int channel, int *draw_min, int *draw_max, double top, double channel_height);
int ovIsLogFrequencyAxis(OvWindowRec *window);
// The mouse position of the current callback of canvas, in waveform
// coordinates unless raw (the piano keys taken off); 1 when known.
int ovGetWaveMousePosition(AxComponent *canvas, OvWindowRec *window, int raw, int *x, int *y);

// --- Sample to pixel ---

int ovSampToDrawWidth(OvWindowRec *window, double width, double samp);
int ovSampToDrawPos(OvWindowRec *window, double samp);
int ovSampToOverviewDisp(OvWindowRec *window, double samp);
// Seconds (hertz in a frequency window) to a pixel.
int ovSecToDrawWidth(OvWindowRec *window, double width, double sec);
int ovSecToDrawPos(OvWindowRec *window, double sec);
int ovSampLengthToDrawWidth(OvWindowRec *window, double width, int64_t n);
int ovSampLengthToPixels(OvWindowRec *window, int64_t n);

// --- Pixel to sample ---

int64_t ovDrawWidthToSamp(OvWindowRec *window, double width, double disp);
int64_t ovDrawPosToSamp(OvWindowRec *window, double disp);
int64_t ovOverviewDispToSamp(OvWindowRec *window, double disp);

// --- Sample and display dimension (seconds or hertz) ---

// log_aware 1: bin 0 of a custom axis at or below 0 Hz answers the lowest
// frequency a logarithmic axis draws.
double ovTargetSampToDim(OvWindowRec *window, OvWaveRec *wave, int log_aware, int64_t samp);
double ovSampToDim(OvWindowRec *window, int64_t samp);
// The value shown to the user: hertz, milliseconds, the point number or
// seconds by the time format.
double ovTargetSampToUnitValue(OvWindowRec *window, OvWaveRec *wave, int64_t samp);
double ovSampToUnitValue(OvWindowRec *window, int64_t samp);
int64_t ovTargetDimToSamp(OvWindowRec *window, OvWaveRec *wave, double x);
double ovTargetDimToSampFraction(OvWindowRec *window, OvWaveRec *wave, double x);
int64_t ovDimToSamp(OvWindowRec *window, double x);
// A sample of the window's wave as a sample of another wave of the window
// (through the display dimension), and back.
int64_t ovSampToTargetSamp(OvWindowRec *window, OvWaveRec *wave, int64_t samp);
double ovSampToTargetSampFraction(OvWindowRec *window, OvWaveRec *wave, int64_t samp);
int64_t ovTargetSampToSamp(OvWindowRec *window, OvWaveRec *wave, int64_t samp);

// --- Custom and logarithmic axes ---

// log10 of the lowest frequency a logarithmic custom axis draws.
double ovGetCustomXAxisLogMin(DVector *axis);
// The same from the bin count and the first three bin frequencies.
double ovGetCustomXAxisLogMinValues(int64_t count, double f0, double f1, double f2);
// The bin nearest x_value, walking from start_pos (end_pos is not used);
// *fraction receives the fractional bin index.
int64_t ovXValueToCustomXIndex(DVector *axis, int64_t start_pos, int64_t end_pos, int log_flag,
                               double *fraction, double x_value);
int64_t ovFindCustomXIndex(DVector *axis, int64_t length, int log_flag, double *fraction, double x);
int sampToDrawWidthLog(DVector *axis, double width, int64_t offset, int64_t length, double samp);
int ovSampToDrawWidthCustom(DVector *axis, double width, int64_t offset, int64_t length, double samp);
int64_t drawWidthToCustomXIndexLinear(DVector *axis, double width, int64_t offset, int64_t length,
                                      double disp);
int64_t drawWidthToSampLog(OvWindowRec *window, DVector *axis, double width, int64_t offset, int64_t length,
                           double disp);

// --- Orders (vertical axis of multi-order data) ---

double ovOrderToFreq(OvWindowRec *window, OvSubAreaRec *area, int order);
int ovFreqToOrder(OvWindowRec *window, OvSubAreaRec *area, double freq);
// The y offset (0 at the top) of order_internal (a bin frequency with a
// custom axis, else an order) inside a band of height pixels.
int ovOrderToYPosCore(OvWindowRec *window, OvWaveRec *wave, int log_flag, double height,
                      double order_internal);
// The order under y in the band [draw_min, draw_max].
int ovYPosToOrderCore(OvWindowRec *window, OvWaveRec *wave, int draw_min, int draw_max, int y, int log_flag,
                      double order_min, double order_max);
int ovOrderToYPos(OvWindowRec *window, OvSubAreaRec *area, int order);
// The order under y inside the band of channel of the sub-area.
int ovYPosToOrder(OvWindowRec *window, OvSubAreaRec *area, int channel, int y);

// --- Look-ups under a position ---

OvSubAreaRec *ovGetCursorWaveSubArea(OvWindowRec *window, int y);
// The channel under y (-1 none); *order, when given, the order under y.
int ovGetCursorOrder(OvWindowRec *window, OvSubAreaRec *area, int y, int *order);
int ovGetCursorChannel(OvWindowRec *window, int y);
int ovIsInsideRegion(OvWindowRec *window, int x, int y);
int ovIsNearEdge(OvWindowRec *window, int x, int y, int *left_dist, int *right_dist);
int ovIsNearChannelBoundary(OvWindowRec *window, int x, int y);
int ovIsShiftPressed(OvWindowRec *window);
int ovIsCtrlPressed(OvWindowRec *window);
int ovIsShiftPressOnRegionChannel(OvWindowRec *window, int y);
