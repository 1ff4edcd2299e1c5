#pragma once
// How large a picture a file may claim: the claims of a file's header are
// held against the file's size before a picture library is handed the
// file, because the libraries allocate what a header claims before they
// find out that the file holds far less.

#include <cstddef>
#include <cstdint>

// False when head (the first head_size bytes of a file of file_size bytes)
// is a BMP file header whose sizes the file cannot hold: an info header, a
// colour table or a pixel offset beyond the end, rows beyond the end, or
// more run-length encoded pixels than its runs can give. Other files, and BMP files too
// short to tell, pass.
bool axBmpHeaderFitsFile(const uint8_t *head, size_t head_size, int64_t file_size);

// False when width x height pixels are more than a file of file_size bytes
// can stand for in any of the formats read.
bool axPictureFitsFile(int64_t width, int64_t height, int64_t file_size);
