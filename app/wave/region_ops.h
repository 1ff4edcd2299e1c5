#pragma once
// The sample loops behind the edit types: each reads the current version
// block by block through its input plug-in and writes the edited stream
// through the output plug-in of the new version, reporting progress,
// stopping when the process flag is cleared and clipping every processed
// value to the output format (the overflow flag notes a clip).

#include <cstdint>

#include "audio/wave_info.h"

struct AxPlugin;
struct OvWaveRec;

// Copies [offset, offset + length) (length 0 or less: to the end): crop,
// whole-file copy, save, bit conversion, monauralize. The points written,
// -1 on a write failure, 0 when stopped (callback_flag 1).
int64_t cropWaveRegion(AxPlugin *input, AxPlugin *output, OvWaveRec *wave, AxWaveInfo *info, int edit_type,
                       int64_t offset, int64_t length, int *overflow, int callback_flag, int in_thread);
// Rewrites the whole file with the region processed: delete, erase,
// amplify (value the factor), fades, channel swap, change of one value
// (value the new value, length the channel). The points read, -1 on a
// write failure, 0 when stopped.
int64_t processWaveRegion(AxPlugin *input, AxPlugin *output, OvWaveRec *wave, AxWaveInfo *info, int edit_type,
                          int64_t offset, int64_t length, int *overflow, double value, int in_thread);
// Brings a second stream in: paste, mix, insert (length is the channel),
// replace (length is the region), pause (length is the silence), record.
// The points of the new file, -1 on a failure, 0 when stopped or refused.
int64_t pasteWave(AxPlugin *input, AxPlugin *output, OvWaveRec *source, OvWaveRec *wave, AxWaveInfo *info,
                  int edit_type, int64_t offset, int64_t length, int *overflow, int in_thread);
