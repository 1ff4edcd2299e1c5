#pragma once
// Starting an edit: the edit entry runs it on a worker thread of its own
// or in the calling thread, with the final reports; the entry functions of
// the windows, one per edit type; and the stop of a running operation.

#include <cstdint>

struct OvWaveRec;

// The new version when the edit ran in the calling thread, else NULL;
// running (may be NULL) is 1 when a worker thread took the edit. An edit
// asked for while another operation of the document runs is refused: NULL
// and running 0, and the running operation is not touched.
OvWaveRec *editWave(OvWaveRec *wave, int edit_type, int value, int64_t offset, int64_t length, void *second,
                    const char *new_filename, const char *plugin_name, double value1, double value2,
                    double value3, const char *file_type, const char *text, int use_thread, int *running);
OvWaveRec *editWaveMain(OvWaveRec *wave, int edit_type, const char *text, int value, int64_t offset,
                        int64_t length, void *second, int in_thread, double value1, double value2,
                        double value3);
// The start function of the edit thread; its argument is a request that the
// thread owns and frees.
unsigned editWaveThread(void *request);

int ovProcessStop(OvWaveRec *wave);
int ovStopProcess(OvWaveRec *wave);
int ovSetWaveWindow(OvWaveRec *wave, void *window);

OvWaveRec *ovEditWaveRegion(OvWaveRec *wave, int edit_type, int64_t offset, int64_t length, void *second,
                            double value1);
OvWaveRec *ovExtractWave(OvWaveRec *wave, int64_t offset, int64_t length);
OvWaveRec *ovCropWave(OvWaveRec *wave, int64_t offset, int64_t length);
// A new version that holds the current one whole, every channel whatever
// the selection names (a change of tags).
OvWaveRec *ovCopyWaveVersion(OvWaveRec *wave);
OvWaveRec *ovDeleteWave(OvWaveRec *wave, int64_t offset, int64_t length);
OvWaveRec *ovEraseWave(OvWaveRec *wave, int64_t offset, int64_t length);
OvWaveRec *ovAmplifyWave(OvWaveRec *wave, int64_t offset, int64_t length, double factor);
OvWaveRec *ovFadeInWave(OvWaveRec *wave, int64_t offset, int64_t length);
OvWaveRec *ovFadeOutWave(OvWaveRec *wave, int64_t offset, int64_t length);
OvWaveRec *ovSwapWaveChannel(OvWaveRec *wave, int64_t offset, int64_t length);
OvWaveRec *ovConvertWaveBit(OvWaveRec *wave, int bits);
OvWaveRec *ovConvertWaveSampFreq(OvWaveRec *wave, double rate);
OvWaveRec *ovFilterWave(OvWaveRec *wave, void *filter);
OvWaveRec *ovMonauralizeWave(OvWaveRec *wave);
OvWaveRec *ovSetWaveValue(OvWaveRec *wave, int channel, int64_t position, double value);
OvWaveRec *ovPasteWave(OvWaveRec *wave, OvWaveRec *source, int64_t offset, int channel);
OvWaveRec *ovMixWave(OvWaveRec *wave, OvWaveRec *source, int64_t offset, int channel);
OvWaveRec *ovInsertWave(OvWaveRec *wave, OvWaveRec *source, int64_t offset, int channel);
OvWaveRec *ovReplaceWave(OvWaveRec *wave, OvWaveRec *source, int64_t offset, int64_t length);
OvWaveRec *ovInsertPause(OvWaveRec *wave, int64_t offset, int64_t length);
OvWaveRec *ovRecordWaveRegion(OvWaveRec *wave, int64_t offset, int64_t length);
OvWaveRec *ovExtractWaveFile(OvWaveRec *wave, int64_t offset, int64_t length, const char *filename,
                             const char *plugin_name, const char *file_type, const char *text);
int ovWriteWave(const char *filename, const char *plugin_name, const char *file_type, OvWaveRec *wave,
                int use_thread);
int ovGenerateWaveform(const char *filename, const char *plugin_name, const char *file_type, OvWaveRec *wave,
                       int edit_type, int64_t offset, int64_t length, double value1, double value2,
                       double value3);

// A cut: the region goes to the clipboard through copy (which returns 1
// when the copy is made), and only then is it deleted. NULL without a
// deletion when the copy failed.
typedef int (*OvClipboardCopyFunc)(OvWaveRec *wave, int64_t offset, int64_t length, void *data);
OvWaveRec *ovCutWave(OvWaveRec *wave, int64_t offset, int64_t length, OvClipboardCopyFunc copy, void *data);
