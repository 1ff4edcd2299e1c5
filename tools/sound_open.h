#pragma once
// What the two sound-file tools share: the raw-format options of a file
// that no plug-in claims, opening through the I/O plug-ins, and the
// messages of the opening's error codes.

#include "audio/io_plugin.h"

struct SoundFileRequest {
    const char *plugin = nullptr; // NULL: the plug-in that claims the file
    const char *file_type = nullptr;
    int samp_bit = 0;
    int num_channel = 0;
    double samp_rate = 0;
};

// Opens for reading; a file that no plug-in claims is retried with
// "input_raw" (or "input_text" for text types) when a format was given.
AxPlugin *openSoundForReading(const char *file_name, const SoundFileRequest &request, AxWaveInfo *wave,
                              AxSongInfo *song, int *error);
const char *openErrorMessage(int error);
// Parses a positive number option; 0 when the text is none.
int parseCountOption(const char *text, int *value);
int parseRateOption(const char *text, double *value);
