#pragma once
// BMP files: the 14-byte file header, every info-header generation from the
// 12-byte core header to the 124-byte version 5 header (all read into one
// 124-byte record), and pixel rows of 16, 24 and 32 bits with BI_RGB or
// BI_BITFIELDS, converted to and from the DIB layouts of dib.h. Fields are
// little-endian.
//
// A header is checked against itself and against the file's size before
// anything is read on its word: a file that promises more than it holds is
// refused.

#include <cstdint>
#include <cstdio>

#include "toolkit/graphics/dib.h"

#define AX_BMP_BI_RGB 0u
#define AX_BMP_BI_BITFIELDS 3u

#define AX_BMP_FILE_HEADER_SIZE 14
#define AX_BMP_CORE_HEADER_SIZE 12
#define AX_BMP_INFO_HEADER_SIZE 40
#define AX_BMP_V4_HEADER_SIZE 108
#define AX_BMP_V5_HEADER_SIZE 124

struct AxBmpV5Header {
    uint32_t bV5Size;
    int32_t bV5Width;
    int32_t bV5Height;
    uint16_t bV5Planes;
    uint16_t bV5BitCount;
    uint32_t bV5Compression;
    uint32_t bV5SizeImage;
    int32_t bV5XPelsPerMeter;
    int32_t bV5YPelsPerMeter;
    uint32_t bV5ClrUsed;
    uint32_t bV5ClrImportant;
    uint32_t bV5RedMask;
    uint32_t bV5GreenMask;
    uint32_t bV5BlueMask;
    uint32_t bV5AlphaMask;
    uint32_t bV5CSType;
    int32_t bV5Endpoints[9];
    uint32_t bV5GammaRed;
    uint32_t bV5GammaGreen;
    uint32_t bV5GammaBlue;
    uint32_t bV5Intent;
    uint32_t bV5ProfileData;
    uint32_t bV5ProfileSize;
    uint32_t bV5Reserved;
};
static_assert(sizeof(AxBmpV5Header) == 124);

// Reading. Each gives 0 on failure.
int axReadBmpFileHeader(uint32_t *bfSize, uint32_t *bfOffBits, FILE *fp);
// Bytes consumed (header, masks after it and the gap up to bfOffBits when
// bfOffBits is given).
int axReadBmpV5Header(AxBmpV5Header *header, uint32_t bfOffBits, FILE *fp);
int axGetFileDIBInfoFromBmpV5HeaderToRead(const AxBmpV5Header *header, AxDIBInfo *file_info);
int axGetDIBInfoFromBmpV5Header(const AxBmpV5Header *header, AxDIBInfo *info, uint32_t *strict_mask,
                                int write_mode);
// Reads every row into buffer, which holds height x line_stride bytes
// (line_stride <= 0: the file's line stride). Bytes of file rows consumed.
int64_t axReadBmpV50Data(const AxBmpV5Header *header, uint32_t pixel_format, int32_t line_stride,
                         uint32_t upside_down, void *buffer, FILE *fp);
int64_t readBmpV5DataWithConversion(const AxBmpV5Header *header, uint32_t pixel_format, int32_t line_stride,
                                    int64_t file_line_stride, int flip, void *buffer, FILE *fp);

// Writing.
int axSetFileDIBInfoToBmpV5HeaderToWrite(AxBmpV5Header *header, AxDIBInfo *file_info, uint32_t *strict_mask);
uint32_t axGetBmpFileSize(const AxBmpV5Header *header, uint32_t *bfOffBits);
int axWriteBmpFileHeader(uint32_t bfSize, uint32_t bfOffBits, FILE *fp);
int axWriteBmpV5Header(const AxBmpV5Header *header, uint32_t bfOffBits, FILE *fp);
int64_t axWriteBmpV5Data(const AxBmpV5Header *header, uint32_t pixel_format, int32_t line_stride,
                         uint32_t upside_down, const void *data, FILE *fp);
int64_t writeBmpV5DataWithConversion(const AxBmpV5Header *header, uint32_t pixel_format, int32_t line_stride,
                                     int64_t file_line_stride, int flip, const void *data, FILE *fp);

int axCheckBmpBitMasks(uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask);
int axReadBmpBitMasks(uint32_t *red_mask, uint32_t *green_mask, uint32_t *blue_mask, int *valid, FILE *fp);

// ((width x bit count + 31) / 32) x 4; -1 for a width or bit count out of range.
int64_t axGetBmpFileLineStride(const AxBmpV5Header *header);

// Writes a whole BMP file of the bitmap's pixels (info with data) as
// file_info describes it (NULL: as the bitmap is laid out), replacing path
// safely: a new file in the target's folder takes the target's place only
// when every write succeeded. 1 on success; 0 with the errno in *error (0
// when the layout was refused).
int axSaveBmpFile(const char *path, const AxDIBitmap *bitmap, const AxDIBInfo *file_info,
                  uint32_t strict_mask, int *error);
