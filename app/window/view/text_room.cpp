#include "app/window/view/text_room.h"

#include <algorithm>

#include "toolkit/graphics/draw.h"
#include "toolkit/win/dpi.h"

namespace {

constexpr int kBaseDpi = 96;
// Room between a title and its value.
constexpr int kTitleGap = 8;
// A check box's square, the gap after it and a margin at the end.
constexpr int kCheckIndicatorWidth = 13 + 4 + 6;

} // namespace

int ovControlTextWidth(const char *text)
{
    const int dpi = std::max(axGetSystemDPIX(), 1);
    const int width = axGetControlStringWidth(text);
    // Rounded up: a text one pixel short of its room is cut.
    return (width * kBaseDpi + dpi - 1) / dpi;
}

int ovTitleColumnWidth(int minimum, const char *const *titles)
{
    int column = minimum;
    for (int i = 0; titles && titles[i]; i++)
        column = std::max(column, ovControlTextWidth(titles[i]) + kTitleGap);
    return column;
}

int ovCheckBoxWidth(const char *title) { return ovControlTextWidth(title) + kCheckIndicatorWidth; }
