#pragma once
// The track number of a CAF file's "info" chunk under the keys other
// writers use: libsndfile 1.2 reads it only as "tracknumber", while the
// format's own key is "track number" and ffmpeg's "track".

#include "audio/wave_info.h"

// Sets the info's track from the file's "info" chunk when the info has none
// yet; 1 when it did.
int readCafTrack(const char *file_name, AxSongInfo *info);
