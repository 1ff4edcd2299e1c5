#pragma once
// Song information as libsndfile's string tags.

#include <sndfile.h>

#include "audio/wave_info.h"

// The song fields that libsndfile's strings can hold.
extern const uint32_t kSndfileSongInfoMask;

// Fills the fields that the file's tags give; 1.
int readSongTags(SNDFILE *file, AxSongInfo *info);
// Sets the tags of the fields in the info's mask that hold text; fields
// that the format cannot store are left out. 1.
int writeSongTags(SNDFILE *file, const AxSongInfo *info);
