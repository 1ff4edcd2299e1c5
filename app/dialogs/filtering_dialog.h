#pragma once
// The filtering dialog of the edit menu: a Kaiser-window FIR filter
// (low-pass, high-pass, band-pass or band-stop) designed from four sliders,
// its magnitude response drawn on a canvas while the sliders move, and on
// OK the document of the window it was opened for filtered as an edit that
// writes a new version. One dialog per program, built on first use and
// kept; its taps and response live until the program ends.

#include <cstdint>

struct AxComponent;
struct DVector;
struct OvConfigRec;
struct OvWaveRec;
struct OvWindowRec;

// Filter types, in the order of the type combo box.
#define OV_FILTER_LOWPASS 0
#define OV_FILTER_HIGHPASS 1
#define OV_FILTER_BANDPASS 2
#define OV_FILTER_BANDSTOP 3

struct OvFilteringDialogRec {
    AxComponent *dialog;       // "filteringDialog"
    AxComponent *canvas;       // "filteringCanvas", known from its first draw
    AxComponent *setting_area; // "filteringSettingArea"
    AxComponent *filter_type_combo;
    AxComponent *hp_cutoff_slider;
    AxComponent *lp_cutoff_slider;
    AxComponent *sidelobe_slider;
    AxComponent *transition_slider;
    int setting_area_width;
    double plot_bottom; // lowest dB of the plot
    double plot_range;  // dB span of the plot
    double canvas_width, canvas_height;
    double x_scale, y_scale; // pixels per point and per dB of the last drawing
    OvConfigRec *config;
    int filter_type;
    double hp_cutoff;  // normalised: 1 is half the sampling rate
    double lp_cutoff;  // normalised
    double sidelobe;   // dB
    double transition; // normalised
    double gain;
    double samp_rate;    // of the target document: the Hz texts and the axis
    OvWaveRec *spectrum; // the response in dB over 0 .. 1 (Nyquist)
    DVector *filter;     // the taps
    OvWindowRec *window; // the target window
    // The target window's frame and its serial: the window record goes
    // with its frame, so the pair tells whether the window still lives.
    AxComponent *window_frame;
    uint64_t window_serial;
    uint64_t dialog_serial;
    int updating; // set while the dialog moves its own controls
};

// Room of one information line of the plot, and the most lines shown.
#define OV_FILTER_INFO_LINE_SIZE 128
#define OV_FILTER_INFO_MAX_LINES 3

// The program's one record (its fields hold their first values before the
// dialog is built).
OvFilteringDialogRec *ovGetFilteringDialogRec(void);

// Builds the dialog once (the same one on later calls, built again when
// the toolkit destroyed it); NULL when it cannot be built.
AxComponent *ovCreateFilteringDialog(OvConfigRec *config);

// The menu command: nothing when the window has no document; else the
// window becomes the target, its rate is taken and the dialog shown.
void ovPopupFilteringDialogCB(AxComponent *item, void *window);
// The dialog's buttons: closes it; on OK filters the target document with
// the taps when the target window still has a document.
void ovPopdownFilteringDialogCB(AxComponent *component, void *data);
// The canvas's draw callback: remembers the canvas, designs when no filter
// exists yet, and draws.
void ovFilteringCanvasDrawCB(AxComponent *canvas, void *data);
// The filter type combo box.
void selectFilterTypeCB(AxComponent *combo, void *data);
// The four sliders (while tracking too).
void sliderCB(AxComponent *slider, void *data);

// The cutoff sliders after a type change: which take input, and the
// high-pass cutoff moved to the right side of the low-pass one.
void ovUpdateFilterSliders(OvFilteringDialogRec *record);
// Designs the taps and their response from the record's values and draws.
void updateFilter(OvFilteringDialogRec *record);
// Draws the response with its scales and texts onto the canvas.
void updateFilterImage(OvFilteringDialogRec *record);
// The cutoff and transition lines at the top right of a plot width wide.
void updateFilterInfoString(OvFilteringDialogRec *record, int width);
// The texts of those lines ("Lowpass Cutoff:  5512.5 [Hz]"): the high-pass
// cutoff (not for a low-pass), the low-pass cutoff (not for a high-pass)
// and the transition width, in hertz of the target's rate; the count.
int ovGetFilterInfoLines(const OvFilteringDialogRec *record, char lines[][OV_FILTER_INFO_LINE_SIZE]);
