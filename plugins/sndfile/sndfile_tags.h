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
// Sets the field of the mask bit to text as read from a file's tag: a text
// longer than its field is cut after its last whole character, with the
// field's bit in *cut_mask (which may be NULL) set to whether it was; a
// number field takes the text's leading digits. 0 for an empty text, a
// number of none or 0, or a bit of no field.
int setSongField(AxSongInfo *info, uint32_t mask, const char *text, uint32_t *cut_mask);
// The field of the mask bit as text (made whole UTF-8 when utf8 is set,
// see songText; a number in decimal); "" when the info has none there.
std::string songFieldText(const AxSongInfo *info, uint32_t mask, bool utf8);
// setSongField for the field of libsndfile's string kind; 0 for a kind no
// field holds.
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
