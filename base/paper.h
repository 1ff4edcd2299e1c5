#pragma once
// Paper sizes by paper id: size in millimetres, name and size texts.

#include <cstdint>

// Series bits of a paper id; the low bits give the size within the series.
#define AX_PAPER_ISO_A 0x1000000u
#define AX_PAPER_ISO_B 0x2000000u
#define AX_PAPER_JIS_B 0x8000000u
#define AX_PAPER_ANSI 0x10000000u
#define AX_PAPER_ARCH 0x20000000u

// Orientations that turn the paper to landscape; any other is portrait.
#define AX_PAPER_LANDSCAPE 16
#define AX_PAPER_LANDSCAPE2 48

// Size-text flags.
#define AX_PAPER_UNIT_BOTH 0x1
#define AX_PAPER_UNIT_QUOTE 0x2
#define AX_PAPER_NO_UNIT 0x4
#define AX_PAPER_NO_BLANK 0x8
#define AX_PAPER_WITH_SIZE 0x40
#define AX_PAPER_INCH 0x100

int axGetPaperSize(uint32_t id, int orientation, double *width, double *height);
int axGetPaperName(uint32_t id, int flags, char *buf, int size);
// The paper whose size (rounded to whole millimetres) is within 2 mm of
// width x height: the first row of the table as it stands (orientation 0),
// else the first turned one (orientation 16). 0 when none matches, and
// nothing is written then.
int axMatchPaperSize(double width, double height, uint32_t *id, int *orientation);
int axGetPaperSizeString(uint32_t id, int flags, char *buf, int size);
// The id of the table's row index (0 first), for listing the papers in
// table order; 0 past the last row.
uint32_t axGetPaperIdAt(int index);
