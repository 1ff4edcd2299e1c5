#pragma once
// The song information of an AIFF file in its "ID3 " chunk, where readers
// look for text beyond ASCII: the file's own text chunks (NAME, AUTH, ...)
// know no code, and libsndfile keeps them ASCII (see writeSongTags).

#include <taglib/tpropertymap.h>

#include <string>

// Adds the ID3 chunk of the properties (see tagProperties) to the finished
// AIFF file open at fd (the descriptor stays open), in place of any there.
// 1 on success (and when there is nothing to write); 0 with the cause.
int writeAiffTags(int fd, const TagLib::PropertyMap &tags, std::string *cause);
