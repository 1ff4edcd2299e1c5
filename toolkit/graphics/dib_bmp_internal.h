#pragma once
// Helpers shared by the BMP reader and writer.

#include <cstdint>

#include "toolkit/graphics/dib.h"
#include "toolkit/graphics/dib_bmp.h"

// Sides beyond this are refused, as the native layer's surfaces are.
#define AX_BMP_MAX_SIDE 32767

// Bytes of all file rows: file line stride x |height|; -1 when the header's
// width, height or bit count is out of range.
int64_t axBmpDataSize(const AxBmpV5Header *header);

// One channel mask: its lowest set bit and its largest field value.
struct AxBmpChannel {
    uint32_t mask;
    uint32_t low;
    uint32_t max;
};

AxBmpChannel axBmpChannel(uint32_t mask);
// The field of a pixel value scaled to 0..255, rounded half up.
uint8_t axBmpChannelToByte(AxBmpChannel channel, uint32_t pixel);
// A byte scaled to the field and placed in its bits.
uint32_t axBmpByteToChannel(AxBmpChannel channel, uint8_t value);

// Bytes a pixel of this in-memory format takes: 4 with an extra byte, else 3.
int axBmpPixelBytes(uint32_t pixel_format);
// Stores colours and the extra byte as the format orders them.
void axBmpPlacePixel(uint8_t *pixel, uint32_t pixel_format, uint8_t r, uint8_t g, uint8_t b, uint8_t extra);
// Reads them back; extra is 0 for a format without an extra byte.
void axBmpTakePixel(const uint8_t *pixel, uint32_t pixel_format, uint8_t *r, uint8_t *g, uint8_t *b,
                    uint8_t *extra);

// The geometry of a transfer of file rows to or from memory rows.
struct AxBmpRowPlan {
    int64_t width;
    int64_t rows;
    int64_t file_line;
    int32_t line_stride; // of the memory rows
    bool flip;           // memory rows run the other way from the file's
};

// Plans the rows of a 16-, 24- or 32-bit plain or bit-field file; false
// for any other file, or memory rows too narrow for the width's pixels.
bool axPlanBmpRows(const AxBmpV5Header *header, uint32_t pixel_format, int32_t line_stride,
                   uint32_t upside_down, AxBmpRowPlan *plan);
// Where the memory row of a file row starts, from the first memory row.
int64_t axBmpMemoryRowOffset(const AxBmpRowPlan &plan, int64_t file_row);

// Masks of a 16- or 32-bit file as the converting reader and writer use
// them: the header's, or the defaults when red, green and blue are all 0.
void axBmpMasks(const AxBmpV5Header *header, uint32_t pixel_format, uint32_t masks[4]);
