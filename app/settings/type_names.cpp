/*
 * Translates between the numeric codes of analysis and window types and their names, using two
 * constant tables. The public functions pick a table and a "not found" value, while two shared
 * templates do the linear search by name or by code. A new type needs only a new table row.
 */
#include "app/settings/type_names.h"

#include <cstddef>
#include <cstring>

namespace {

struct NamedCode {
    int code;
    const char *keyword;
    const char *label;
};

constexpr NamedCode kAnalysisTypes[] = {
    {129, "spectrum", "Spectrum"},
    {262273, "smoothed_spectrum", "Smoothed Spectrum"},
    {513, "phase", "Phase"},
    {131585, "unwrapped_phase", "Unwrapped Phase"},
    {1025, "group_delay", "Group Delay"},
    {263169, "smoothed_group_delay", "Smoothed Group Delay"},
    {1026, "td_group_delay", "Time-Domain Group Delay"},
    {2050, "cepstrum", "Cepstrum"},
};

constexpr NamedCode kWindowTypes[] = {
    {0, "rectangle", "Rectangle"}, {1, "hamming", "Hamming"}, {2, "hanning", "Hanning"},
    {3, "blackman", "Blackman"},   {4, "gauss", "Gauss"},
};

// Matches the keyword or the label exactly, case included: "phase" and "Phase" both give 513,
// "PHASE" gives none. N is deduced from the array, so the loop follows the table's size.
template <size_t N> const NamedCode *findByName(const NamedCode (&table)[N], const char *text)
{
    if (text == nullptr) return nullptr;
    for (const NamedCode &entry : table) {
        if (strcmp(entry.keyword, text) == 0 || strcmp(entry.label, text) == 0) return &entry;
    }
    return nullptr;
}

template <size_t N> const NamedCode *findByCode(const NamedCode (&table)[N], int code)
{
    for (const NamedCode &entry : table) {
        if (entry.code == code) return &entry;
    }
    return nullptr;
}

} // namespace

int ovGetAnalysisTypeFromName(const char *text)
{
    const NamedCode *entry = findByName(kAnalysisTypes, text);
    // No analysis row uses code 0, which leaves it free to mean "not found".
    return entry != nullptr ? entry->code : 0;
}

const char *ovGetAnalysisTypeKeyword(int code)
{
    const NamedCode *entry = findByCode(kAnalysisTypes, code);
    // The texts are string literals: they stay valid for the whole run and must not be freed or
    // changed.
    return entry != nullptr ? entry->keyword : "";
}

const char *ovGetAnalysisTypeLabel(int code)
{
    const NamedCode *entry = findByCode(kAnalysisTypes, code);
    return entry != nullptr ? entry->label : "";
}

int ovGetWindowTypeFromName(const char *text)
{
    const NamedCode *entry = findByName(kWindowTypes, text);
    // 0 is the rectangle window, so a miss needs a value outside the table.
    return entry != nullptr ? entry->code : -1;
}

const char *ovGetWindowTypeKeyword(int code)
{
    const NamedCode *entry = findByCode(kWindowTypes, code);
    return entry != nullptr ? entry->keyword : "";
}
