#pragma once
// Scales of the wave windows: data ranges, tick steps and labels, and the
// horizontal and vertical scales with their grid and axis titles.

#include <cstdint>
#include <vector>

struct AxComponent;
struct OvConfigRec;
struct OvWaveRec;
struct OvWindowRec;

// Room a caller gives ovFormatTickLabel and ovGetYAxisTitle.
#define OV_TICK_LABEL_SIZE 64
#define OV_AXIS_TITLE_SIZE 256

// Pixels per division of the horizontal and vertical screen scales.
#define OV_HSCALE_PIXELS_PER_DIVISION 110.0
#define OV_VSCALE_PIXELS_PER_DIVISION 35.0

// --- Ranges ---

// The data range of a wave as the vertical scale shows it: dmax - dmin
// (0 when unknown).
double ovGetDataRange(OvWindowRec *window, OvWaveRec *wave, int log_flag, double *dmin, double *dmax);
// ovGetDataRange, with 0 .. 1 when the range is empty.
double ovGetDataRangeDefault(OvWindowRec *window, OvWaveRec *wave, int log_flag, double *min, double *max);
// The window's manual range (in log10 when scaled on a logarithmic
// frequency axis), or the data range when automatic; returns dmax - dmin.
double ovGetAmplitudeRange(OvWindowRec *window, OvWaveRec *wave, int scaled, double *dmin, double *dmax);
// The vertical range of multi-order data clipped into the order axis;
// 1 on success.
int ovGetOrderMinMax(OvWindowRec *window, OvWaveRec *wave, int log_flag, int output_linear, double *min,
                     double *max);
// ovGetOrderMinMax in linear units; returns the extent (in decades on a
// logarithmic axis).
double ovGetOrderRange(OvWindowRec *window, OvWaveRec *wave, int log_flag, double *min, double *max);
// Display values of the first and last sample of a range; 1 on success.
int ovGetXRange(OvWindowRec *window, int64_t offset, int64_t length, double *x_min, double *x_max,
                double *unit_per_sample);
// The factor from data values to scale values; scales min and max by it.
double ovCalcDataFactor(OvWindowRec *window, OvWaveRec *wave, int specgram_flag, double *min_out,
                        double *max_out, int *log_flag, double min, double max);

// --- Ticks ---

// The mantissa of the tick step (1, 2, 5, 0.1, 0.2, 0.5) and its power pn.
double ovGetScaleTick(double width, int *pn, double data_width, double pixels_per_division);
int ovCalcScaleTickParams(double width, double *tick, double *ntick, double *n, int *pn, double *data_width,
                          int *ndmin, double min, double max, double pixels_per_division, int *ndmax);
int ovCalcLogScaleTickParams(double *tick, double *ntick, double *n, int *pn, double *data_width, int *ndmin,
                             int *ndmax, double *log_min, double unit_step, double min, double max,
                             double *log_max);
int ovCalcScaleRangeFromTicks(int ndmin, int ndmax, double *width, double *min, double *max, double ntick);
// Pixels per unit; zero_offset is where the value 0 lies.
double ovCalcScaleFactor(double width, double sign, int vertical, double *zero_offset, double min,
                         double max);
int ovGetHScaleParams(double width, int log_flag, double *factor, double *zero_offset, double *x_min,
                      double *x_max, double min, double max, double unit_step, double pixels_per_division,
                      double *tick, double *ntick, double *n, int *pn, int *ndmin, int *ndmax);
int ovGetVScaleParams(double sign, double height, int log_flag, double *factor, double *zero_offset,
                      double *y_min, double *y_max, double min, double max, double unit_step,
                      double pixels_per_division, double *tick, double *ntick, double *n, int *pn, int *ndmin,
                      int *ndmax);

// --- Labels and titles ---

// Writes the label of a tick value into buf (OV_TICK_LABEL_SIZE); 1 when
// an exponent "x10e.." was appended.
int ovFormatTickLabel(char *buf, double tick, int pn, double value);
// Removes trailing zeros and then a trailing point (never the first
// character); returns buf.
char *ovTrimTrailingZeros(char *buf);
int ovGetXAxisTitle(OvConfigRec *config, int data_type, const char **name, const char **unit);
// Writes the title of the vertical axis into title (OV_AXIS_TITLE_SIZE).
int ovGetYAxisTitle(char *title, OvWindowRec *window, OvWaveRec *wave, int specgram_flag);

// --- Drawing ---

// Where the ink of a label written on screen may reach, from the font's
// extents.
struct OvScaleTextBox {
    int left, top, right, bottom;
};
using OvScaleTextBoxes = std::vector<OvScaleTextBox>;

bool ovTextBoxesOverlap(const OvScaleTextBox &a, const OvScaleTextBox &b);
// Whether the box overlaps any of the boxes.
bool ovTextBoxCoversAny(const OvScaleTextBoxes &boxes, const OvScaleTextBox &box);

// With taken, the labels written on screen keep clear of the boxes in it
// and of the area's edges: a label that would cover another or be cut is
// left out, and each label written adds its box.
int ovDrawHScaleCore(OvConfigRec *config, AxComponent *target, int data_type, int num_channel, int channel,
                     double x_offset, double y_top, double x_width, double factor, double zero_offset,
                     double tick, double ntick, int pn, double pixels_per_division,
                     double x_width_vertical_keys, double y_width, double y_width_horizontal_keys,
                     double draw_min, double draw_max, int ndmin, int ndmax, int log_flag, int for_print,
                     OvScaleTextBoxes *taken = nullptr);
int ovDrawVScaleCore(OvConfigRec *config, AxComponent *target, int num_channel, int channel, double x_offset,
                     double x_width, double x_width_vertical_keys, double factor, double zero_offset,
                     double tick, double ntick, int pn, double pixels_per_division,
                     double y_width_horizontal_keys, double draw_min, double draw_max, int ndmin, int ndmax,
                     const char *title, int log_flag, int for_print, OvScaleTextBoxes *taken = nullptr);
int ovDrawHScale(OvConfigRec *config, AxComponent *target, int data_type, int num_channel, int channel,
                 double x_width, double min, double max, double unit_step, double y_width, double draw_min,
                 double draw_max, int log_flag);
// The overview strip's scale of a channel, without labels: they are
// written by ovDrawOverviewHScaleLabels after the waveform.
int ovDrawOverviewHScale(AxComponent *target, OvWindowRec *window, OvWaveRec *wave, int channel,
                         int64_t length, double x_width, double y_width, double draw_min, double draw_max);
// The overview strip's time (or frequency) labels at the bottom of its
// last channel (baseline draw_max - 8), each on a "Background" box so
// that the waveform drawn before does not run through it.
int ovDrawOverviewHScaleLabels(AxComponent *target, OvWindowRec *window, OvWaveRec *wave, int64_t length,
                               double x_width, double draw_max);
int ovDrawVScale(OvConfigRec *config, AxComponent *target, int num_channel, int channel, double sign,
                 double x_width, double keys_width, double min, double max, double data_factor,
                 double y_width, double y_width_horizontal_keys, double draw_min, double draw_max,
                 const char *title, int draw, int log_flag, double *factor, double *zero_offset);
// The y factor and zero offset of a channel strip of the overview.
int ovGetOverviewVScaleParams(AxComponent *target, OvWindowRec *window, OvWaveRec *wave, int channel,
                              double y_width, double draw_min, double draw_max, double min, double max,
                              double *factor, double *zero_offset);
