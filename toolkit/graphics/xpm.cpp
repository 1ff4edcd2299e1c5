// XPM text lines to pixels, with the colour names of the toolkit's table.
#include "toolkit/graphics/xpm.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "toolkit/graphics/graphics.h"

namespace {

// Limits on the header's numbers, checked before anything is sized by them.
const int kMaxColours = 1 << 16;
const int kMaxCodeLength = 4;

// Returns 0 so that a parser step can store its reason and leave in one statement; error may be
// null.
int fail(std::string *error, const std::string &reason)
{
    if (error) *error = reason;
    return 0;
}

std::vector<std::string> words(const char *text)
{
    std::vector<std::string> out;
    std::string word;
    for (const char *p = text;; p++) {
        // The end of the text counts as a separator, so the last word is stored before the loop
        // ends. The cast matters because isspace is undefined for negative char values.
        if (*p == '\0' || isspace(static_cast<unsigned char>(*p))) {
            if (!word.empty()) out.push_back(word);
            word.clear();
            if (*p == '\0') break;
        } else {
            word += *p;
        }
    }
    return out;
}

// A key ends the value before it, so a colour name cannot contain one of these as a separate word.
bool isKey(const std::string &word)
{
    return word == "c" || word == "m" || word == "g" || word == "g4" || word == "s";
}

// "#RGB", "#RRGGBB", "#RRRGGGBBB" or "#RRRRGGGGBBBB": the high byte of
// each channel.
bool hexColour(const std::string &text, uint32_t *pixel)
{
    // Expects text to start with '#', which the caller has checked; an empty string would wrap the
    // count around.
    size_t digits = text.size() - 1;
    if (digits == 0 || digits % 3 != 0 || digits > 12) return false;
    for (size_t i = 1; i < text.size(); i++)
        if (!isxdigit(static_cast<unsigned char>(text[i]))) return false;
    size_t per = digits / 3;
    uint32_t channel[3];
    for (int c = 0; c < 3; c++) {
        // For "#F80" each channel has one digit: 15 * 17 = 255, 8 * 17 = 136 and 0, giving
        // 0x0088FF with red in the low byte. For "#FFFF80000000" there are four digits each, and a
        // shift by 8 leaves 255, 128 and 0.
        unsigned value = unsigned(strtoul(text.substr(1 + c * per, per).c_str(), nullptr, 16));
        // Scale to 8 bits: one digit repeats, more digits keep the top byte.
        channel[c] = per == 1 ? value * 17 : value >> (4 * (per - 2));
    }
    *pixel = channel[0] | channel[1] << 8 | channel[2] << 16;
    return true;
}

// Goes through the table in order and ignores case; the first match wins. The mask keeps the three
// colour bytes.
bool namedColour(const std::string &name, uint32_t *pixel)
{
    for (int row = 0; row < axGetColorNameCount(); row++) {
        long value = 0;
        const char *known = axGetColorNameAt(row, &value);
        if (known && strcasecmp(known, name.c_str()) == 0) {
            *pixel = uint32_t(value) & 0xFFFFFFu;
            return true;
        }
    }
    return false;
}

// The colour of one colour line's keys: "c" first, then the grey and
// monochrome ones.
bool lineColour(const char *rest, uint32_t transparent, uint32_t *pixel)
{
    std::vector<std::string> w = words(rest);
    std::unordered_map<std::string, std::string> values;
    // Reads key and value pairs, joining the words of a value with single spaces, so "c light blue
    // s body" gives c = "light blue" and s = "body". A line that does not start with a key, or a
    // key without a value, fails. For a repeated key emplace keeps the first value.
    for (size_t i = 0; i < w.size();) {
        if (!isKey(w[i])) return false;
        std::string key = w[i++], value;
        while (i < w.size() && !isKey(w[i])) value += (value.empty() ? "" : " ") + w[i++];
        if (value.empty()) return false;
        values.emplace(key, value);
    }
    // The first key present decides alone: an unknown "c" colour fails the line even if "m" has a
    // good one. "s" is accepted above but gives no colour.
    for (const char *key : {"c", "g", "g4", "m"}) {
        auto found = values.find(key);
        if (found == values.end()) continue;
        const std::string &value = found->second;
        if (strcasecmp(value.c_str(), "None") == 0) {
            *pixel = transparent;
            return true;
        }
        return value[0] == '#' ? hexColour(value, pixel) : namedColour(value, pixel);
    }
    return false;
}

bool header(const char *line, int *width, int *height, int *colours, int *per_pixel)
{
    long w = 0, h = 0, n = 0, cpp = 0;
    // Only the first four numbers are read; further header fields are ignored.
    if (!line || sscanf(line, "%ld %ld %ld %ld", &w, &h, &n, &cpp) != 4) return false;
    // The sides are tested before the product, which keeps w * h small enough for a 32-bit long.
    // 8192 by 2048 is just allowed; 8192 by 2049 has too many pixels.
    if (w <= 0 || h <= 0 || w > AX_XPM_MAX_SIDE || h > AX_XPM_MAX_SIDE || w * h > AX_XPM_MAX_PIXELS)
        return false;
    if (n <= 0 || n > kMaxColours || cpp <= 0 || cpp > kMaxCodeLength) return false;
    *width = int(w);
    *height = int(h);
    *colours = int(n);
    *per_pixel = int(cpp);
    return true;
}

} // namespace

int axParseXpm(const char *const *lines, uint32_t transparent, AxXpmPicture *picture, std::string *error)
{
    if (!lines || !picture) return fail(error, "no picture");
    int width, height, colours, cpp;
    if (!header(lines[0], &width, &height, &colours, &cpp))
        return fail(error, "bad header: " + std::string(lines[0] ? lines[0] : "(none)"));
    size_t needed = 1 + size_t(colours) + size_t(height);
    // Stops at the first null, so the array is not read past its end, and the loops below may
    // index the lines without testing them again.
    for (size_t i = 1; i < needed; i++)
        if (!lines[i]) return fail(error, "too few lines");
    std::unordered_map<std::string, uint32_t> table;
    for (int i = 0; i < colours; i++) {
        const char *line = lines[1 + i];
        // The code takes exactly cpp characters and may contain spaces, so it is cut off by length
        // and not split into words.
        if (strnlen(line, size_t(cpp)) < size_t(cpp)) return fail(error, "short colour line");
        uint32_t pixel = 0;
        if (!lineColour(line + cpp, transparent, &pixel))
            return fail(error, "colour without a known value: " + std::string(line));
        // If a code is defined twice, the first colour stays.
        table.emplace(std::string(line, size_t(cpp)), pixel);
    }
    // Built apart and moved to the caller at the end, so a picture that fails to parse leaves
    // *picture unchanged.
    AxXpmPicture out;
    out.width = width;
    out.height = height;
    out.pixels.resize(size_t(width) * size_t(height));
    size_t row_length = size_t(width) * size_t(cpp);
    for (int y = 0; y < height; y++) {
        const char *row = lines[1 + colours + y];
        // Checking the length first keeps the lookups inside the row. Characters beyond it are
        // ignored.
        if (strnlen(row, row_length) < row_length) return fail(error, "short pixel row");
        for (int x = 0; x < width; x++) {
            // With two characters per pixel, the pixel at x = 2 has its code at offsets 4 and 5.
            auto found = table.find(std::string(row + size_t(x) * size_t(cpp), size_t(cpp)));
            if (found == table.end()) return fail(error, "pixel code without a colour");
            out.pixels[size_t(y) * size_t(width) + size_t(x)] = found->second;
        }
    }
    *picture = std::move(out);
    return 1;
}
