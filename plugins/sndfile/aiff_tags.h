#pragma once
// The song information of an AIFF file in its "ID3 " chunk, where readers
// look for text beyond ASCII: the file's own text chunks (NAME, AUTH, ...)
// know no code, and libsndfile keeps them ASCII (see writeSongTags).

#include <string>

#include "audio/wave_info.h"

// Adds the ID3 chunk of the info's fields to the finished AIFF file open
// at fd (the descriptor stays open), in place of any there. 1 on success
// (and when there is nothing to write); 0 with the cause.
int writeAiffTags(int fd, const AxSongInfo *info, std::string *cause);

// Fills the fields that the ID3 chunk of the AIFF file gives, over what
// they held; 1 when the file has such a chunk. See readSongFrames.
int readAiffTags(const char *file_name, AxSongInfo *info, uint32_t *cut_mask);
