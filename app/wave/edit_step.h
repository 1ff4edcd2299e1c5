#pragma once
// One step of an edit: the current version is read through its input
// plug-in, the edited samples are written through an output plug-in into a
// new file, and that file becomes the next version in the undo chain.
// Saving is the same machinery writing the user's file.

#include <cstdint>

#include "app/wave/edit_types.h"
#include "audio/wave_info.h"

struct AxPlugin;
struct OvLabelsRec;
struct OvWaveRec;

// Runs one edit step; the new version (for a save the wave itself) or
// NULL. Refused (NULL, nothing touched) while another operation runs.
OvWaveRec *ovEditWaveStep(OvWaveRec *wave, int edit_type, const char *text, int value, int64_t offset,
                          int64_t length, void *second, int in_thread, double value1, double value2,
                          double value3);
// The same for a caller that has already claimed the document (set its
// process flag) for this operation.
OvWaveRec *ovEditWaveStepClaimed(OvWaveRec *wave, int edit_type, const char *text, int value, int64_t offset,
                                 int64_t length, void *second, int in_thread, double value1, double value2,
                                 double value3);
// Claims the document for one operation (on the document's thread), labels
// still being read into it brought in first: 0 when one already runs.
int ovClaimProcess(OvWaveRec *wave);

// The sample work of an edit type; rate is the first double (the factor of
// an amplification, the rate asked for of a conversion). The points
// written, 0 or less on failure.
int64_t writeWaveRegion(AxPlugin *input, AxPlugin *output, OvWaveRec *wave, AxWaveInfo *info, int edit_type,
                        int64_t offset, int64_t length, double *rate_reached, double rate, void *second,
                        int *overflow, int callback_flag, int in_thread);
// Writes a file from the wave; 1 when written, else 0. Without a writer
// for the name the error callback gets -6 and may set the restart flag.
int ovWriteWaveRegion(const char *filename, const char *plugin_name, const char *file_type,
                      const char *file_desc, int bits, OvWaveRec *wave, int edit_type, int64_t offset,
                      double rate, int64_t length, double *rate_reached, void *second, int *overflow,
                      int orig_flag, int callback_flag, int in_thread, char **input_plugin_name,
                      char **output_plugin_name);
AxPlugin *openWaveToWrite(OvWaveRec *wave, AxWaveInfo *info, const char *filename, const char *plugin_name,
                          const char *file_type, const char *file_desc, int bits, double rate, int64_t length,
                          int edit_type, int orig_flag, int callback_flag, int in_thread);
// Moves every other version that reads filename (the same device and
// inode) to a private copy; 1 when none needs it or all moved.
int createBackupFile(OvWaveRec *wave, const char *filename, int in_thread);
void updateWaveInfo(AxPlugin *output, OvWaveRec *wave, AxWaveInfo *info, const char *filename,
                    const char *input_plugin_name, int orig_flag);
int writeWave(const char *filename, const char *plugin_name, const char *file_type, const char *file_desc,
              OvWaveRec *wave, int edit_type, int64_t offset, int64_t length, int callback_flag,
              int in_thread);
OvWaveRec *ovGetCroppedWave(const char *filename, const char *plugin_name, const char *file_type,
                            int edit_type, OvWaveRec *wave, int64_t offset, int64_t length, int orig_flag,
                            int in_thread);
int ovSetOriginalName(OvWaveRec *wave, const char *filename, const char *plugin_name);
int ovSetOriginalParams(OvWaveRec *new_wave, OvWaveRec *wave, int edit_type, int label_flag);
double ovGetBitConvFactor(OvWaveRec *wave, int bits);

// Links new_wave as the version after wave (the current one; the caller
// holds the wave mutex): the newer (redo) versions of wave are dropped, and
// the versions undo_limit or more steps behind wave. A dropped version that
// a window shows is unlinked and kept for that window. 1; 0 for NULL.
int ovSetPrevWave(OvWaveRec *wave, OvWaveRec *new_wave);

// Seam for the label store, which installs it at start-up: the copy gives
// the new version its own copy of the labels. The window moves them after
// a crop or a delete, once the new version is its own.
typedef OvLabelsRec *(*OvLabelsCopyFunc)(OvLabelsRec *labels);
void ovSetLabelsCopyFunc(OvLabelsCopyFunc func);
// The settle brings in labels still being read into the document before an
// operation claims it (ovClaimProcess).
typedef void (*OvLabelsSettleFunc)(OvWaveRec *wave);
void ovSetLabelsSettleFunc(OvLabelsSettleFunc func);
void ovSettleLabels(OvWaveRec *wave);
