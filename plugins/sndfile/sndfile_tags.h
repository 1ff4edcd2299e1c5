#pragma once
// Song information as libsndfile's string tags.

#include <sndfile.h>

#include <string>

#include "audio/wave_info.h"

// The song fields that libsndfile's strings can hold.
extern const uint32_t kSndfileSongInfoMask;

// Fills the fields that the file's tags give; 1. A tag longer than its
// field is cut after its last whole character, and its mask bit is set in
// *cut_mask (which may be NULL).
int readSongTags(SNDFILE *file, AxSongInfo *info, uint32_t *cut_mask);
// Sets the field of libsndfile's string kind to text as readSongTags does
// (the track number from its leading digits), and its bit in *cut_mask to
// whether this text was cut; 0 for an empty text or a kind no field holds.
int setSongTag(AxSongInfo *info, int kind, const char *text, uint32_t *cut_mask);
// Sets the tags of the fields in the info's mask that hold text; fields
// that the format cannot store are left out. FLAC and Ogg tags get whole
// UTF-8 (see songText); AIFF only the texts that are ASCII; the others the
// bytes as they are, in the locale's code. 1.
int writeSongTags(SNDFILE *file, int format, const AxSongInfo *info);

// The fields in the info's mask that hold text, made whole UTF-8 when utf8
// is set (see songText), with libsndfile's string kind of each; the track
// number as text under SF_STR_TRACKNUMBER. fn returns 0 to stop.
void forEachSongTag(const AxSongInfo *info, bool utf8,
                    int (*fn)(int kind, const std::string &text, void *data), void *data);

// A field's text as valid UTF-8: a character cut at the end of a UTF-8
// text is left out, and any other byte that is no part of a UTF-8
// character is read as Latin-1 (as old tags hold it). A tag format that
// checks its text would otherwise drop the whole tag.
std::string songText(const char *text);
