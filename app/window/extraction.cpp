// Extraction of a range of a window's document and the normalisation of
// ranges.

#include "app/window/extraction.h"

#include <algorithm>

#include "app/command/menu_commands.h"
#include "app/wave/wave_access.h"
#include "app/window/window_rec.h"

int ovGetEdge(OvWindowRec *window, int64_t a, int64_t b, int64_t *start, int64_t *length)
{
    // One output may be NULL, but a call with neither has nothing to deliver. On each return of 0
    // the outputs keep their old values.
    if ((start == nullptr && length == nullptr) || ovIsWindowWaveNone(window)) return 0;
    const int64_t total = ovGetTotalLength(window->wave);
    // A range that only partly leaves the document passes and is clamped below: with 100 points,
    // -5 and 20 give start 0 and length 21.
    if ((a < 0 && b < 0) || a == b || (a >= total && b >= total)) return 0;
    const int64_t low = std::min(a, b);
    const int64_t high = std::max(a, b);
    // Both given positions belong to the range, which has one point at
    // least and lies inside the document.
    const int64_t first = std::min(std::max<int64_t>(low, 0), total - 1);
    // The clamp to total - 1 comes last so that it wins over first + 1. With 100 points, 99 and
    // 150 give first 99 and last 99, a length of 1.
    const int64_t last = std::min(std::max(high, first + 1), total - 1);
    if (start != nullptr) *start = first;
    // The last point is inside the range, hence the + 1: 20 and 5 give start 5 and length 16.
    if (length != nullptr) *length = last - first + 1;
    return 1;
}

OvWindowRec *ovExtractWindowAt(OvWindowRec *, const char *, int64_t, int64_t, int, int, int)
{
    return nullptr;
}

OvWindowRec *ovExtractRegionWindow(OvWindowRec *window, int64_t a, int64_t b, int x, int y)
{
    return ovExtractWindowAt(window, nullptr, a, b, 0, x, y);
}

int ovGetAutosaveIdString(OvWindowRec *, int, char *buffer)
{
    // The buffer becomes an empty string even though the result is 0, so a caller that reads it
    // finds a terminated string.
    if (buffer) buffer[0] = '\0';
    return 0;
}

int ovGetAutosaveBaseName(OvWindowRec *, const char *, int, char *buffer, char *extension)
{
    if (buffer) buffer[0] = '\0';
    if (extension) extension[0] = '\0';
    return 0;
}

int ovGetAutosaveFileName(OvWindowRec *, char *filename, char *base)
{
    if (filename) filename[0] = '\0';
    if (base) base[0] = '\0';
    return 0;
}

OvWindowRec *ovExtractAutosaveWindowAt(OvWindowRec *, int, int) { return nullptr; }

void ovExtractWaveCB(AxComponent *, void *data)
{
    auto *window = static_cast<OvWindowRec *>(data);
    // The selection ends go on unchecked: they are -1 without a selection and may be in reverse
    // order during a drag.
    if (window) ovExtractRegionWindow(window, window->sel_st, window->sel_ed, -1, -1);
}

void ovExtractAutosaveWaveCB(AxComponent *, void *data)
{
    auto *window = static_cast<OvWindowRec *>(data);
    if (window) ovExtractAutosaveWindowAt(window, -1, -1);
}
