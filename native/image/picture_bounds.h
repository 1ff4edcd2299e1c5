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

// False when a GIF file's frames (bytes: the whole file) claim more
// pixels than the file can stand for: the GIF loader allocates each
// frame's claimed size, whatever the screen's. Other files pass.
bool axGifFramesFitFile(const uint8_t *bytes, size_t size);

// False when head is an icon or cursor directory (the first head_size
// bytes of a file of file_size bytes) with an image beyond the file's
// end: the icon loader allocates up to where the image claims to be.
// Other files pass.
bool axIconDirectoryFitsFile(const uint8_t *head, size_t head_size, int64_t file_size);
