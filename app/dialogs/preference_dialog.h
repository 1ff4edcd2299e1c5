#pragma once
// The preference dialog: the persistent settings (the settings record and
// the engine state) in six tabs, File, Look, Display, Sound, Label and
// Autosave. It is built on first use and kept; every showing fills it from
// the current settings. OK and Apply check the values, store them and bring
// the windows up to date; Cancel only closes. Also the small value helpers
// that other dialogs share: percent and decibel texts, bits-per-sample
// texts and window sizes read from a text.

struct AxComponent;
struct OvConfigRec;

// Size of a buffer for percentageTodBString and ovSampBitToString.
#define OV_DB_STRING_SIZE 64

// Rows of the look table (row 0 keeps the current colours).
#define OV_NUM_LOOK 9

// One row of the look table: its name and the colours of wave_fg,
// wave_bg, point_fg, label_fg, string_fg and scale_fg.
struct OvLookRec {
    const char *name;
    const char *colors[6];
};

// The look table, OV_NUM_LOOK rows.
extern const OvLookRec ovLookTable[OV_NUM_LOOK];

// The dialog record: the dialog, its tab box and the reason it was last
// closed with (-1 while it is up).
struct OvPreferenceDialogRec {
    AxComponent *dialog;
    AxComponent *tab_box;
    int reason;
    OvConfigRec *config;
};

// The preference dialog, built on first use; NULL when it cannot be built.
OvPreferenceDialogRec *ovGetPreferenceDialog(OvConfigRec *config);

// The menu command "preferenceDialog" (data: the window): makes the window
// the top level's current one, fills the dialog from the settings and
// shows it.
void ovPopupPreferenceDialogCB(AxComponent *item, void *window);

// The dialog's callback (data: the dialog record): OK and Cancel hide it,
// OK and Apply check and apply the fields.
void ovPopdownPreferenceDialogCB(AxComponent *component, void *dialog);

// Reads "WxH", "W H" or "W,H" from a text component and stores each number
// above 0 (either output may be NULL); 1 when something was stored.
int ovGetSizeFromTextField(AxComponent *text, int *width, int *height);

// "%.3f" of 20 log10(percent / 100); "-Inf" at or below 1e-10 %. Returns
// buffer (at least OV_DB_STRING_SIZE bytes).
char *percentageTodBString(char *buffer, double percent);

// The percent of a decibel text: "-Inf" (any case) gives min (0 when min
// equals max); otherwise 100 x 10^(dB / 20), limited to min .. max when
// they differ.
double ovDBStringToPercentage(const char *text, double min, double max);

// "32 (float)" for 33, else "%d"; returns buffer (OV_DB_STRING_SIZE bytes).
char *ovSampBitToString(char *buffer, int bits);
// 33 for "32 (float)", else the number; 0 for NULL.
int ovStringToSampBit(const char *text);

// The NULL-terminated names of every audio device ("driver/device"),
// built once; names that cannot be had are left out.
char **getAudioDriverList(void);
