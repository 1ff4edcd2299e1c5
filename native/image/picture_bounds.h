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

// The most pixels a picture may have: 2^28 (a 16384 x 16384 picture, 1 GiB
// as the loader's 8-bit R,G,B,A). Far beyond photographs, yet a picture
// that its file packs small (a blank 20000 x 20000 PNG is some 50 KB)
// cannot take the memory its decoding would.
#define AX_MOST_PICTURE_PIXELS (int64_t(1) << 28)
// False when width x height is more than AX_MOST_PICTURE_PIXELS.
bool axPictureWithinPixelBound(int64_t width, int64_t height);

// False when a GIF file's frames (bytes: the whole file) claim more
// pixels than the file can stand for: the GIF loader allocates each
// frame's claimed size, whatever the screen's. Other files pass.
bool axGifFramesFitFile(const uint8_t *bytes, size_t size);
// False when a frame of a GIF file has more than AX_MOST_PICTURE_PIXELS
// (*width and *height then give its size). Other files pass.
bool axGifFramesWithinPixelBound(const uint8_t *bytes, size_t size, int64_t *width, int64_t *height);

// False when head is an icon or cursor directory (the first head_size
// bytes of a file of file_size bytes) with an image beyond the file's
// end: the icon loader allocates up to where the image claims to be.
// Other files pass.
bool axIconDirectoryFitsFile(const uint8_t *head, size_t head_size, int64_t file_size);
