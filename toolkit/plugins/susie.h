#pragma once
// The Susie image plug-in adapter: a built-in "dibitmap 0.1" plug-in that
// reads pictures through Susie-style input libraries (API "00IN").
//
// On Linux a Susie library is a shared object named NAME.sph or NAME.so in
// one of the plug-in folders, exporting the four entry points below with
// C linkage and these types. The blocks a library hands over are made with
// malloc and freed by the adapter with free; each carries its true size,
// which is all the adapter trusts about it.

#include <cstdint>

#define AX_SUSIE_API_VERSION "00IN"
#define AX_SUSIE_HEAD_SIZE 2048

typedef struct AxSusieBlock {
    void *data;    // malloc'd by the library, NULL when none
    uint64_t size; // bytes at data
} AxSusieBlock;

typedef struct AxSusiePictureInfo {
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
    uint16_t x_density;
    uint16_t y_density;
    int16_t colorDepth;
    AxSusieBlock text; // freed by the adapter when set
} AxSusiePictureInfo;

// Called by a library while it decodes; non-zero asks it to stop.
typedef int (*AxSusieProgressFunc)(int done, int total, intptr_t data);

// Characters written into buffer (at most length, the end included);
// index 0 gives the API version, 2n+2 and 2n+3 the n-th extension list
// (patterns separated by ';') and format name.
typedef int (*AxSusieGetPluginInfoFunc)(int32_t index, char *buffer, int32_t length);
// Non-zero when the library reads the file; head holds its first
// AX_SUSIE_HEAD_SIZE bytes (zero beyond the file's end).
typedef int (*AxSusieIsSupportedFunc)(const char *file_name, const void *head);
// 0 on success.
typedef int (*AxSusieGetPictureInfoFunc)(const char *file_name, int64_t offset, uint32_t flag,
                                         AxSusiePictureInfo *info);
// 0 on success: info receives a BITMAPINFO (header and colour table),
// bits the pixel rows, bottom row first.
typedef int (*AxSusieGetPictureFunc)(const char *file_name, int64_t offset, uint32_t flag, AxSusieBlock *info,
                                     AxSusieBlock *bits, AxSusieProgressFunc progress, intptr_t data);

#ifndef AX_SUSIE_ABI_ONLY
#include <cstdio>

#include "toolkit/plugins/image_plugin.h"

typedef struct AxSusieSPI AxSusieSPI;

int axInitPluginSusie(const char *language);
AxSusieSPI *axCreateSusieSPI(const char *file_name);
int axUpdateSusieFileTypeList(AxSusieSPI *spi);
int axRegisterSusieFileExtensions(const char *extensions, const char *format_name);
void axFreeSusieFileTypeList(void);
AxSusieSPI *axFindSuitableSusieSPI(const char *file_name, int type_index, FILE **stream);
int axSusieProgressFunc(int done, int total, intptr_t data);

// The number of registered file types.
extern int ax_susie_num_file_type_list;
#endif
