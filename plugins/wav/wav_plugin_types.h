#pragma once
// What the WAV reader and writer share: their file types (one per coding,
// so that a description such as "Microsoft A-law" selects the coding) and
// the mapping between a file's coding and the sample code the plug-ins
// report.

#include "audio/wave_info.h"

#define WAV_PLUGIN_ID "wav"

enum WavFileType { WAV_TYPE_PCM, WAV_TYPE_FLOAT, WAV_TYPE_ALAW, WAV_TYPE_MULAW, WAV_TYPE_COUNT };

extern const char *wav_file_types[];
extern const char *wav_file_descs[];
extern const char *wav_file_filters[];

// The file type of a format tag, or -1.
int wavFileTypeOfTag(int tag);
int wavTagOfFileType(int type);

// The sample code of a file as read: 33 and 64 for floats (moved as
// doubles), 16 for the G.711 laws (decoded), the sample width otherwise.
int wavSampleCodeOf(const AxWaveInfo *info);
