#pragma once
// Opening a document: a file (the user's own, or a temporary file written
// by an edit) becomes a new wave record through the I/O plug-ins, and the
// file of an existing version is reopened whenever its samples are needed.

#include <cstdint>

struct AxPlugin;
struct OvWaveRec;
struct OvWaveStateRec;
struct OvSampleFormat;

// What the plug-in layer hands back to ovOpenFileCallback while a file is
// opened: the engine state, the wave (NULL while getWave runs), the
// caller's progress value and the operation that opens it (the edit type
// of a write, which its error reports carry; -1 for a read).
struct OvOpenContextRec {
    OvWaveStateRec *state;
    OvWaveRec *wave;
    int value;
    int edit_type;
};

// A new wave record for the file, or NULL; error (may be NULL) receives the
// plug-in layer's code of a failed open (-6 when no plug-in claims the
// file). plugin_name is the fallback when no plug-in claims the file (NULL
// or empty: by file type, "input_text" for text types, else "input_raw").
OvWaveRec *getWave(OvWaveStateRec *state, OvWaveRec *share, const char *path, const char *plugin_name,
                   const char *file_type, int samp_bit, int num_channel, int num_order, double samp_rate,
                   int orig_flag, int detail_flag, int callback_flag, int *error, int value);

// getWave of a user's file: a new core, no fallback plug-in, orig_flag 1.
OvWaveRec *ovGetOrigWave(OvWaveStateRec *state, const char *path, const char *file_type, int samp_bit,
                         int num_channel, int num_order, double samp_rate, int detail_flag, int callback_flag,
                         int *error);

// The version's file opened for reading ("r") or writing ("w", through the
// writer related to its reader); NULL on failure.
AxPlugin *ovOpenWave(OvWaveRec *wave, const char *mode);
// ovOpenWave for a file in another format than the version's fields.
AxPlugin *ovOpenWaveAs(OvWaveRec *wave, const char *mode, const OvSampleFormat *format);

// The plug-in layer's callback during getWave: call type 1 is a question of
// the plug-in (answered by the engine's option callback), 0 an error.
int ovOpenFileCallback(AxPlugin *plugin, int call_type, int64_t code, void *context);

// Loading the default label files of a user's file belongs to the label
// store, which installs its reader here: name is the label file, region_flag
// 1 for region labels, format -1 for the stored default format. Without a
// reader no labels are loaded.
typedef int (*OvDefaultLabelReader)(OvWaveRec *wave, const char *name, int format, int region_flag);
void ovSetDefaultLabelReader(OvDefaultLabelReader reader);
