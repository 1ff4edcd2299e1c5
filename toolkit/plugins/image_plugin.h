#pragma once
// Image plug-ins: plug-ins of type "dibitmap 0.1" read and write picture
// files for the image handlers. A record is the plug-in core's common
// header followed by the image part below; its layout is shared with
// plug-in libraries built separately, so its x86-64 offsets are pinned.

#include <cstddef>
#include <cstdint>

#include "base/plugin/plugin.h"
#include "toolkit/graphics/dib.h"

#define AX_DIBITMAP_PLUGIN_TYPE "dibitmap 0.1"

typedef struct AxDIBitmapPluginRec {
    AxPluginRec header;
    uint32_t reserved0;
    const char *const *file_type_list; // NULL-terminated, parallel
    const char *const *file_description_list;
    const char *const *file_filter_list;
    int (*is_supported)(const char *file_name_or_suffix);
    int (*set_file_type_index)(void *instance, int index);
    int (*get_file_type_index)(void *instance);
    uint32_t reserved_word;
    int (*reserved_slot1)(void *instance, void *argument);
    int (*reserved_slot2)(void *instance, void *argument);
    const char *(*get_file_extension)(void *instance);
    uint32_t (*get_caps)(void *instance);
    int (*open_file)(void *instance, const char *file_name, const char *mode); // 1, or -2 on failure
    int (*close_file)(void *instance);
    int (*set_file_dib_info)(void *instance, AxDIBInfo *file_info, uint32_t *strict_mask);
    int (*set_dib_info)(void *instance, AxDIBInfo *info);
    int (*get_file_dib_info)(void *instance, AxDIBInfo *file_info);
    int (*get_dib_info)(void *instance, AxDIBInfo *info, uint32_t *strict_mask);
    int (*reserved_slot3)(void *instance, void *argument);
    int (*reserved_slot4)(void *instance, void *argument);
    int (*read_dib_data)(void *instance, AxDIBInfo *info, void *block);
    int (*write_dib_data)(void *instance, AxDIBInfo *info, void *block);
    int (*read_rgba)(void *instance, uint8_t *r, uint8_t *g, uint8_t *b, uint8_t *a);
    int (*write_rgba)(void *instance, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
} AxDIBitmapPluginRec;

static_assert(offsetof(AxDIBitmapPluginRec, reserved0) == 0x70);
static_assert(offsetof(AxDIBitmapPluginRec, file_type_list) == 0x78);
static_assert(offsetof(AxDIBitmapPluginRec, is_supported) == 0x90);
static_assert(offsetof(AxDIBitmapPluginRec, reserved_word) == 0xA8);
static_assert(offsetof(AxDIBitmapPluginRec, get_file_extension) == 0xC0);
static_assert(offsetof(AxDIBitmapPluginRec, open_file) == 0xD0);
static_assert(offsetof(AxDIBitmapPluginRec, get_dib_info) == 0xF8);
static_assert(offsetof(AxDIBitmapPluginRec, read_dib_data) == 0x110);
static_assert(offsetof(AxDIBitmapPluginRec, write_rgba) == 0x128);
static_assert(sizeof(AxDIBitmapPluginRec) == 0x130);

// 1 when the plug-in is of type "dibitmap 0.1".
int axIsDIBitmapPlugin(AxPlugin *plugin);
// The search test of the plug-in handler: axIsDIBitmapPlugin.
int axSearchDIBitmapPluginFunc(AxPlugin *plugin, void *data);

// Forgets the names of the image plug-ins and removes the linked-in
// records (as the exit does), so that the next handler list finds the
// plug-ins then present.
void axFreeDIBitmapPluginNameList(void);

// The records linked into the toolkit: the BMP reader and writer, and the
// adapter for Susie image plug-ins.
AxDIBitmapPluginRec *axGetBmpDIBitmapPluginRec(void);
AxDIBitmapPluginRec *axGetSusieDIBitmapPluginRec(void);
