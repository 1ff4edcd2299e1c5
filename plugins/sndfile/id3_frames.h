#pragma once
// Song information as the frames of an ID3v2 tag, the tag that MP3 files
// carry in front of their data and AIFF files in a chunk of their own.

#include <taglib/id3v2tag.h>

#include "audio/wave_info.h"

// Adds a frame for each of the info's text fields (made whole UTF-8) and
// its track number; nothing for the fields no frame holds.
void addSongFrames(TagLib::ID3v2::Tag *tag, const AxSongInfo *info);

// Fills the fields that the tag's frames give, in place of what they held;
// a text longer than its field is cut after its last whole character and
// its bit set in *cut_mask (which may be NULL).
void readSongFrames(const TagLib::ID3v2::Tag *tag, AxSongInfo *info, uint32_t *cut_mask);

// Whether the info has a field that addSongFrames writes.
bool hasSongFrames(const AxSongInfo *info);
