#pragma once
// Internal to native/gdi: the pixel buffers of big images, kept for a
// while after their image is freed. A new big image then writes to pages
// the process already has, instead of paying the kernel's first touch of
// every fresh page (a window's bitmaps are megabytes, and each open of a
// document makes and frees a few of them).

#include <cstddef>

// Images with at least this many bytes of pixels take their buffers here.
constexpr size_t kKeptPixelsMinBytes = 256 * 1024;
// What the keeper holds at most between images.
constexpr int kKeptPixelsMaxBuffers = 8;
constexpr size_t kKeptPixelsMaxBytes = 64 * 1024 * 1024;

// A pixel buffer of `capacity` bytes; what it holds is left over from its
// last image.
struct KeptPixels {
    unsigned char *bytes;
    size_t capacity;
};

// A buffer of at least `bytes` bytes: the smallest kept one that fits
// without wasting more than its request, else a new one. NULL when memory
// runs out. Safe from any thread.
KeptPixels *keptPixelsTake(size_t bytes);
// Hands a buffer back: it is kept (the oldest ones making room) or freed.
// Safe from any thread.
void keptPixelsGiveBack(KeptPixels *pixels);
// How many buffers and bytes are kept now.
int keptPixelsCount(void);
size_t keptPixelsBytes(void);
