#pragma once
// The tags of FLAC, Ogg Vorbis and Opus, MP3 files and of the ID3 chunk of
// AIFF files, read and written through TagLib's property maps: one table
// maps the fields of the song information to the keys of Vorbis comments
// and ID3v2 frames. The tags no field holds (a performer, a language, keys
// of the user's own) are carried from the file a document came from into
// the file saved, where the saved format can store them.

#include <taglib/id3v2tag.h>
#include <taglib/tpropertymap.h>

#include <cstdint>
#include <string>

#include "audio/wave_info.h"

// Where a format keeps its tags: libsndfile's strings alone, Vorbis
// comments (any key of printable ASCII), or an ID3v2 tag (any key, in a
// TXXX frame when no frame of its own holds it).
enum class TagKind { strings, xiph, id3 };

// The kind of a libsndfile format.
TagKind tagKindOf(int format);

// The song fields that a libsndfile format stores.
uint32_t songInfoMaskOf(int format);

// Fills the fields that the file's tags give, over what they held, the
// file being of the libsndfile format; a text longer than its field is
// cut after its last whole character, its bit set in *cut_mask (which may
// be NULL). 1 when the format keeps its tags in a Vorbis comment or an
// ID3v2 tag and the file has them, 0 otherwise.
int readFileTags(const char *file_name, int format, AxSongInfo *info, uint32_t *cut_mask);

// The tags of a sound file that no field of the song information holds;
// empty for a file whose tags are not kept in the kinds above.
TagLib::PropertyMap readExtraTags(const char *file_name);

// What a file of the kind gets: the info's fields under the kind's keys,
// and those of extras that the kind can store.
TagLib::PropertyMap tagProperties(const AxSongInfo *info, const TagLib::PropertyMap &extras, TagKind kind);

// The keys of extras that a file of the kind cannot store, a line each;
// "" when it stores them all.
std::string unstoredTagNames(const TagLib::PropertyMap &extras, TagKind kind);

// Replaces the tag's frames by those of the properties. Text frames hold
// Latin-1 where the text is Latin-1, else UTF-8 once saved as version 4.
void setId3Properties(TagLib::ID3v2::Tag *tag, const TagLib::PropertyMap &tags);

// Puts the tags into the Vorbis comment of the finished FLAC or Ogg Vorbis
// file (of the libsndfile format) open at fd, which stays open, in place
// of any there; then reads the file through to check that it still holds
// frames points. 1 on success, 0 with the cause.
int writeXiphTags(int fd, int format, const TagLib::PropertyMap &tags, int64_t frames, std::string *cause);
