#pragma once
// Image handlers: the list of every handler and file type, the choice of a
// handler for a file, and the two flows built on it: making a bitmap from a
// file and saving a bitmap to a file. Two handler tables exist: the
// platform's (PNG, BMP, JPEG, GIF, TIFF) and the plug-in handler, which
// presents every "dibitmap 0.1" plug-in as a handler of its own.

#include <cstdint>

#include "toolkit/graphics/dib_handler.h"

#define AX_DIB_LOWEST_PRIORITY 4

// Caps bits beyond those of dib_handler.h.
#define AX_DIB_CAPS_KIND_80 0x2000u
#define AX_DIB_CAPS_STRIDE16 0x4000u
#define AX_DIB_CAPS_CHANNEL32 0x8000u
#define AX_DIB_CAPS_ALPHA_ONLY 0x800000u
#define AX_DIB_CAPS_KIND_200 0x1000000u
#define AX_DIB_CAPS_KIND_100 0x2000000u
#define AX_DIB_CAPS_KIND_400 0x4000000u

// The plain options of an options word (the rest is the strict mask).
#define AX_DIB_PLAIN_OPTIONS 0xFFFu

// One node per handler and file type, in list order.
struct AxDIBitmapHandlerList {
    const AxDIBitmapHandlerTable *table;
    char *name; // owned copy
    int handler_index;
    int priority;
    uint32_t caps;
    int file_type_index;
    char *file_type;        // owned copies, NULL when the handler
    char *file_description; // has no list
    char *file_filter;
    AxDIBitmapHandlerList *prev;
    AxDIBitmapHandlerList *next;
};

// The two tables.
const AxDIBitmapHandlerTable *axGetDIBitmapArchHandlerTable(void);
const AxDIBitmapHandlerTable *axGetDIBitmapPluginHandlerTable(void);

// Builds the process's list (once; later calls keep it). 1.
int createAllDIBitmapHandlerList(uint32_t caps);
// The list's first node, built on first need.
AxDIBitmapHandlerList *axGetDIBitmapHandlerList(void);
// Releases the list (as the exit does), so that the next need builds it
// again from the handlers then present.
void axFreeAllDIBitmapHandlerList(void);

// 1 when the given handler can read (mode "r") or write (mode "w") the file.
int axIsDIBitmapSupportedByHandler(AxDIBitmapHandler *handler, uint32_t caps, uint32_t options,
                                   const char *file_name, const char *mode);

// Loading: a new bitmap read from the file, NULL on failure. info (may be
// NULL) gives the wished layout and receives the file-side description.
AxDIBitmap *axCreateDIBitmapFromFileWithOptions(const char *file_name, AxDIBInfo *info, uint32_t options);
AxDIBitmap *axCreateDIBitmapFromFile(const char *file_name);
AxDIBitmap *axCreateMemoryDIBitmapFromFile(const char *file_name);

// Saving: 1 on success, 0 on failure and for a NULL bitmap.
int axSaveDIBitmapWithInfo(AxDIBitmap *bitmap, const char *file_name, AxDIBInfo *file_info, uint32_t options);
int axSaveDIBitmap(AxDIBitmap *bitmap, const char *file_name);
int axSaveDIBitmapWithHandler(AxDIBitmapHandler *handler, AxDIBitmap *bitmap, const char *file_name,
                              AxDIBInfo *file_info, uint32_t options);

// The caps a handler needs to write this bitmap as the options demand.
uint32_t axGetStrictCapsFromDIBInfo(const AxDIBitmap *bitmap, uint32_t options);
