#pragma once
// Enhanced metafiles: a device context that records the GDI calls made on
// it as the records of an .emf file instead of drawing pixels.
//
// The file is written when the recording is closed: to a new file in the
// target's folder that replaces the target only when every byte reached
// the disk, so a failed recording never leaves a partial file behind.

#include "native/win_types.h"

typedef struct HENHMETAFILE__ *HENHMETAFILE;

#define OBJ_ENHMETADC 12
#define OBJ_ENHMETAFILE 13

// A recording DC on file_name. reference is the device whose resolution
// and size the drawing is meant for (NULL: the screen); GetDeviceCaps on
// the recording DC answers that device's values. frame, in 0.01 mm, is
// computed from what was drawn when NULL. description is UTF-8 (the
// application name, a NUL, the picture's name) or NULL. NULL file_name
// keeps the metafile in memory. NULL when the file cannot be created
// (errno tells why).
HDC CreateEnhMetaFileA(HDC reference, LPCSTR file_name, const RECT *frame, LPCSTR description);
// Ends the recording, writes the file and frees the DC. The handle names
// the finished metafile; NULL when the file could not be written (errno
// tells why; the target is left as it was) or dc is no recording DC.
HENHMETAFILE CloseEnhMetaFile(HDC dc);
// Releases the handle; the file stays on disk.
BOOL DeleteEnhMetaFile(HENHMETAFILE metafile);
// The metafile's bytes: the size, and with a buffer at least that large,
// the bytes themselves. 0 for a dead handle.
UINT GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, BYTE *buffer);
