#pragma once
// Pictures in XPM form given as text lines (the strings of an XPM file
// without the C around them): a header "width height colours
// characters-per-pixel", one line per colour ("code c value" with the
// value a colour name of the toolkit's table, "#RGB", "#RRGGBB",
// "#RRRRGGGGBBBB" or "None"), then one line per pixel row.

#include <cstdint>
#include <string>
#include <vector>

// Largest side and pixel count a picture may have.
#define AX_XPM_MAX_SIDE 8192
#define AX_XPM_MAX_PIXELS (16 * 1024 * 1024)

struct AxXpmPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // COLORREF (0x00BBGGRR) row by row
};

// Parses the lines up to the first NULL; "None" pixels become transparent.
// 1 on success; 0 with the reason in error for a picture that does not
// parse (bad header, sizes out of range, too few lines, a colour without
// a known value, a short row or a pixel code without a colour).
int axParseXpm(const char *const *lines, uint32_t transparent, AxXpmPicture *picture, std::string *error);
