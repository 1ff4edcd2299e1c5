#pragma once
// Image files: PNG, BMP, JPEG, GIF and TIFF read through gdk-pixbuf and
// written through it (GIF through giflib). Pixels cross this API as 8-bit
// R,G,B or R,G,B,A (straight alpha) rows, top row first, each row `stride`
// bytes apart. The layer's own types only: no gdk-pixbuf header leaks out.

#include <cstdint>

// File kinds, in the order the platform image handler lists them.
#define AX_IMAGE_FILE_UNKNOWN (-1)
#define AX_IMAGE_FILE_PNG 0
#define AX_IMAGE_FILE_BMP 1
#define AX_IMAGE_FILE_JPEG 2
#define AX_IMAGE_FILE_GIF 3
#define AX_IMAGE_FILE_TIFF 4
#define AX_IMAGE_FILE_KINDS 5

typedef struct AxImagePixels {
    int32_t width;
    int32_t height;
    int32_t channels; // 3: R,G,B; 4: R,G,B,A
    int32_t stride;   // bytes from one row to the next, at least width x channels
    uint8_t *pixels;  // the top row first
} AxImagePixels;

typedef struct AxImageFile AxImageFile;

// Opens and decodes a picture file (the first frame of an animation). NULL
// on failure; axImageFileError() then says why.
AxImageFile *axImageFileOpen(const char *path);
// The kind the file was recognised as, AX_IMAGE_FILE_UNKNOWN for any other
// picture gdk-pixbuf reads (an icon, a pixmap ...).
int axImageFileKind(const AxImageFile *image);
// The decoded pixels; they belong to the image and live until it is closed.
AxImagePixels axImageFilePixels(const AxImageFile *image);
void axImageFileClose(AxImageFile *image);

// 1 when the file's header is one of a picture format gdk-pixbuf reads.
int axImageFileIsReadable(const char *path);

// Writes the pixels as a file of the given kind, replacing the target
// safely (a new file renamed over it). Alpha is kept by PNG and TIFF and
// dropped by the others. 1 on success; 0 with axImageFileError() set.
int axImageFileSave(const char *path, int kind, const AxImagePixels *pixels);

// The cause of this thread's last failure ("" when none).
const char *axImageFileError(void);
