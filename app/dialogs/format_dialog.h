#pragma once
// The file-format dialog (the sample format of a file no plug-in reads)
// and the read-only file-property dialog. Both are built on first use and
// kept for the run.

struct AxComponent;
struct OvConfigRec;
struct OvWaveRec;
struct OvWindowRec;

// One dialog: its component, the fields and the reason it was closed with
// (-1 until then).
struct OvFormatDialogRec {
    AxComponent *dialog;
    AxComponent *file_path_field;
    AxComponent *plugin_field;
    AxComponent *amp_max_field;
    AxComponent *amp_min_field;
    AxComponent *format_field;
    AxComponent *bit_field;
    AxComponent *samp_rate_field;
    AxComponent *channel_field;
    int reason;
    // Our own: a property dialog shows values, a format dialog asks.
    int property;
    OvConfigRec *config;
};

OvFormatDialogRec *ovGetFormatDialog(OvConfigRec *config);
OvFormatDialogRec *ovGetPropertyDialog(OvConfigRec *config);

// The format dialog's component, NULL before it was built.
AxComponent *ovGetFormatDialogWindow(void);
AxComponent *ovGetPropertyDialogWindow(void);

// Shows the format dialog for a file; 1 when closed with OK (the settings'
// raw values then say how to read it).
int ovPopupFormatDialog(OvConfigRec *config, const char *path);
// Shows the properties of the window's wave; 1 when closed with OK.
int ovPopupPropertyDialog(OvConfigRec *config, OvWindowRec *window, OvWaveRec *wave);

// The File menu's "propertyMenuItem" (data: the window): the properties of
// its document.
void ovPopupPropertyDialogCB(AxComponent *item, void *window);

// The popdown callback of both dialogs (data: the dialog record).
void ovPopdownFormatDialogCB(AxComponent *dialog, void *data);
