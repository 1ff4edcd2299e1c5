#pragma once
// The song information of an MP3 file as an ID3v2.4 tag, written by TagLib
// into the finished file: the encoder's own tag marks UTF-8 text as Latin-1
// and puts a short title into ID3v1 alone.

#include <taglib/tpropertymap.h>

#include <string>

// Puts the tag of the properties (see tagProperties) in front of the MP3
// data in the open file fd (the descriptor stays open), in place of any
// tag there. Text frames hold Latin-1 where the text is Latin-1, else
// UTF-8. 1 on success (and when there is nothing to write); 0 with the
// cause.
int writeMp3Tags(int fd, const TagLib::PropertyMap &tags, std::string *cause);
