#pragma once
// The records of the image handlers that bitmaps are read and written
// through: the handler's function table and the record a bitmap owns. The
// handler list, the choice of a handler for a file and the load and save
// flows are built on these records in the image-handler code.

#include <cstdint>

#include "toolkit/graphics/dib.h"

// One table per kind of handler. "instance" is what init_instance gave; an
// empty slot means the operation is not offered.
struct AxDIBitmapHandlerTable {
    int (*get_num_handler)(void);
    const char *(*get_handler_name)(int index);
    void *(*init_instance)(const char *handler_name);
    int (*free_instance)(void *instance);
    int (*get_priority)(void *instance); // 0 (tried first) to 4
    const char *const *(*get_file_type_list)(void *instance);
    const char *const *(*get_file_description_list)(void *instance);
    const char *const *(*get_file_filter_list)(void *instance);
    int (*is_supported)(void *instance, const char *file_name_or_suffix);
    int (*set_file_type_index)(void *instance, int index);
    int (*get_file_type_index)(void *instance);
    uint32_t (*reserved_word)(void *instance);
    int (*reserved_slot1)(void *instance, void *argument);
    int (*reserved_slot2)(void *instance, void *argument);
    const char *(*get_file_extension)(void *instance);
    uint32_t (*get_caps)(void *instance);
    int (*open_file)(void *instance, const char *file_name, const char *mode);
    int (*close_file)(void *instance);
    int (*set_file_dib_info)(void *instance, AxDIBInfo *file_info, uint32_t *strict_mask);
    int (*set_dib_info)(void *instance, AxDIBInfo *info);
    int (*get_file_dib_info)(void *instance, AxDIBInfo *file_info);
    int (*get_dib_info)(void *instance, AxDIBInfo *info, uint32_t *strict_mask);
    // The bitmap's info with its data pointer, and the pixel block.
    void *(*read_dib_data)(void *instance, AxDIBitmap *bitmap, void *block);
    int (*write_dib_data)(void *instance, AxDIBitmap *bitmap, void *block);
    int (*read_rgba)(void *instance, uint8_t *r, uint8_t *g, uint8_t *b, uint8_t *a);
    int (*write_rgba)(void *instance, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
};

// Capability bits of a handler (and the caps a caller asks for).
#define AX_DIB_CAPS_READ 0x10u
#define AX_DIB_CAPS_WRITE 0x20u
#define AX_DIB_CAPS_MAKES_NATIVE 0x40u
#define AX_DIB_CAPS_NO_MEMORY_READ 0x80u
#define AX_DIB_CAPS_NO_MEMORY_WRITE 0x100u
#define AX_DIB_CAPS_TOP_DOWN 0x200u
#define AX_DIB_CAPS_BOTTOM_UP 0x400u
#define AX_DIB_CAPS_STRIDE3 0x800u
#define AX_DIB_CAPS_STRIDE4 0x1000u
#define AX_DIB_CAPS_RED_FIRST 0x20000u
#define AX_DIB_CAPS_BLUE_FIRST 0x40000u
#define AX_DIB_CAPS_ALPHA 0x80000u
#define AX_DIB_CAPS_PREMULTIPLIED 0x100000u
#define AX_DIB_CAPS_EXTRA_FIRST 0x200000u

// The handler a bitmap came from; the bitmap owns it.
struct AxDIBitmapHandler {
    const AxDIBitmapHandlerTable *table;
    char *name; // owned copy
    uint32_t caps;
    int file_type_index;
    void *instance;
    AxDIBInfo file_info; // file-side: five fields, zero until read
};

// Calls the table's free_instance on the instance, then frees the name and
// the record. NULL gives 0.
int axFreeDIBitmapHandler(AxDIBitmapHandler *handler);

// The handler choice of the image-handler list (defined with that list):
// a new handler record or NULL; *priority (may be NULL) is the first
// priority tried on entry and the next one to try on return.
AxDIBitmapHandler *axGetDIBitmapSupportedHandler(uint32_t caps, uint32_t options, const char *file_name,
                                                 const char *mode, int *priority);
