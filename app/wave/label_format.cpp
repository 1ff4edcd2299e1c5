// The label file formats. Time texts hold whole steps: microseconds,
// sample points, or whole milliseconds in the floored forms, whose code
// rounds milliseconds and has no hours:minutes:seconds form.

#include "app/wave/label_format.h"

#include <array>
#include <cstddef>

#include "base/time_format.h"

namespace {

// Keeps the label file formats in one constant table and answers questions about a format from its
// number. At compile time the table's order is checked and its names and filters are copied into
// four lists, which the exported pointers hand out. The query functions reach a row through
// ovFindLabelFormat, so the range check stands in one place. Nothing here changes at run time, so
// calls need no order and no lock.
constexpr int kClock = AX_TIME_FORMAT_SEC | AX_TIME_FORMAT_FLAG_SEPARATED;
constexpr int kWholeMilliseconds = AX_TIME_FORMAT_MSEC | AX_TIME_FORMAT_FLAG_ROUND;
constexpr int kPlain = OV_LABEL_LAYOUT_PLAIN;
constexpr int kIndexed = OV_LABEL_LAYOUT_INDEXED;
constexpr double kMicro = 1e-6;
constexpr double kMilli = 1e-3;

// A row is found by its position, so it must stand at the index its enum number gives. The check
// below looks only at the region field: two region rows swapped would still compile and give files
// the wrong layout.
constexpr OvLabelFormatRec kFormats[OV_NUM_LABEL_FORMATS] = {
    {"Seconds", "*", AX_TIME_FORMAT_SEC, kMicro, 0, 1, kPlain, ':', OV_LABEL_FORMAT_SEC},
    {"Milli Seconds", "*", AX_TIME_FORMAT_MSEC, kMicro, 0, 1, kPlain, ':', OV_LABEL_FORMAT_MSEC},
    {"Points", "*", AX_TIME_FORMAT_POINT, 1.0, 0, 1, kPlain, ':', OV_LABEL_FORMAT_SEC},
    {"Separated Seconds (hh:mm:ss.ssss)", "*", kClock, kMicro, 0, 1, kPlain, '/',
     OV_LABEL_FORMAT_SEPARATED_SEC},
    {"Floored Separated Seconds (hh:mm:ss)", "*", kWholeMilliseconds, kMilli, 0, 1, kPlain, ':',
     OV_LABEL_FORMAT_FLOORED_SEPARATED_SEC},
    {"Indexed Separated Seconds", "*", kClock, kMicro, 0, 1, kIndexed, ':',
     OV_LABEL_FORMAT_INDEXED_SEPARATED_SEC},
    {"Seconds with Data", "*", AX_TIME_FORMAT_SEC, kMicro, 1, 1, kPlain, ':', OV_LABEL_FORMAT_SEC_WITH_DATA},
    {"Milli Seconds with Data", "*", AX_TIME_FORMAT_MSEC, kMicro, 1, 1, kPlain, ':',
     OV_LABEL_FORMAT_MSEC_WITH_DATA},
    {"Points with Data", "*", AX_TIME_FORMAT_POINT, 1.0, 1, 1, kPlain, ':', OV_LABEL_FORMAT_POINT_WITH_DATA},
    {"Separated Seconds (hh:mm:ss.ssss) with Data", "*", kClock, kMicro, 1, 1, kPlain, '/',
     OV_LABEL_FORMAT_SEPARATED_SEC_WITH_DATA},
    {"Floored Separated Seconds (hh:mm:ss) with Data", "*", kWholeMilliseconds, kMilli, 1, 1, kPlain, ':',
     OV_LABEL_FORMAT_FLOORED_SEPARATED_SEC_WITH_DATA},
    {"Indexed Separated Seconds with Data", "*", kClock, kMicro, 1, 1, kIndexed, ':',
     OV_LABEL_FORMAT_INDEXED_SEPARATED_SEC_WITH_DATA},
    {"ESPS", "*", AX_TIME_FORMAT_SEC, kMicro, 0, 0, OV_LABEL_LAYOUT_ESPS, '\0', OV_LABEL_FORMAT_ESPS},
};

// A dialog lists the formats of a kind in number order and answers with
// the position: the region formats must come first.
constexpr bool regionFormatsComeFirst()
{
    // Both sides must agree at each index: format 11 has region 1 and 11 < 12 holds; format 12 has
    // region 0 and 12 < 12 fails.
    for (int format = 0; format < OV_NUM_LABEL_FORMATS; format++)
        if ((kFormats[format].region == 1) != (format < OV_NUM_REGION_LABEL_FORMATS)) return false;
    return true;
}
static_assert(regionFormatsComeFirst());

// One field of the formats of a kind, NULL-terminated.
using FieldList = std::array<const char *, OV_NUM_LABEL_FORMATS + 1>;

constexpr FieldList listOf(const char *const OvLabelFormatRec::*field, bool region)
{
    // Starts with all entries null, so whatever the loop leaves unfilled ends the list: 13 names
    // leave one null, 12 region names leave two.
    FieldList list{};
    size_t count = 0;
    for (const OvLabelFormatRec &format : kFormats)
        if (!region || format.region == 1) list[count++] = format.*field;
    return list;
}

// Names and filters stay paired because both lists walk the same rows with the same region
// argument.
constexpr FieldList kNames = listOf(&OvLabelFormatRec::name, false);
constexpr FieldList kFilters = listOf(&OvLabelFormatRec::filter, false);
constexpr FieldList kRegionNames = listOf(&OvLabelFormatRec::name, true);
constexpr FieldList kRegionFilters = listOf(&OvLabelFormatRec::filter, true);

} // namespace

// A const at namespace scope is local to its file unless declared extern first, so these four rely
// on the header's declarations.
const char *const *const ovLabelFormatNames = kNames.data();
const char *const *const ovLabelFormatFilters = kFilters.data();
const char *const *const ovRegionLabelFormatNames = kRegionNames.data();
const char *const *const ovRegionLabelFormatFilters = kRegionFilters.data();

const OvLabelFormatRec *ovFindLabelFormat(int format)
{
    return format >= 0 && format < OV_NUM_LABEL_FORMATS ? &kFormats[format] : nullptr;
}

int ovIsLabelFormatOfKind(int format, int region_flag)
{
    const OvLabelFormatRec *found = ovFindLabelFormat(format);
    // Only region_flag 1 asks for regions; another value accepts every known format. Format 12
    // gives 0 with flag 1 and 1 with flag 0.
    return found != nullptr && (region_flag != 1 || found->region == 1) ? 1 : 0;
}

int ovIsLabelFormatInPoints(int format)
{
    const OvLabelFormatRec *found = ovFindLabelFormat(format);
    return found != nullptr && found->time_code == AX_TIME_FORMAT_POINT ? 1 : 0;
}
