// The font families of the desktop, as fontconfig gives them to pango,
// for EnumFontFamiliesExA.
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "native/gdi/draw.h"

namespace {

struct Family {
    std::string name;
    bool fixed;
};

// Sorted without case, each family once. Families whose names do not fit
// a LOGFONTA face name are left out: nothing could select them.
std::vector<Family> desktopFamilies()
{
    PangoFontFamily **families = nullptr;
    int count = 0;
    gdiStartFontconfig();
    pango_font_map_list_families(pango_cairo_font_map_get_default(), &families, &count);
    std::vector<Family> out;
    for (int i = 0; i < count; i++) {
        const char *name = pango_font_family_get_name(families[i]);
        if (!name || !name[0] || strlen(name) >= LF_FACESIZE) continue;
        out.push_back(Family{name, pango_font_family_is_monospace(families[i]) != FALSE});
    }
    g_free(families);
    std::sort(out.begin(), out.end(), [](const Family &a, const Family &b) {
        int order = g_ascii_strcasecmp(a.name.c_str(), b.name.c_str());
        return order != 0 ? order < 0 : a.name < b.name;
    });
    out.erase(std::unique(out.begin(), out.end(),
                          [](const Family &a, const Family &b) {
                              return g_ascii_strcasecmp(a.name.c_str(), b.name.c_str()) == 0;
                          }),
              out.end());
    return out;
}

} // namespace

int EnumFontFamiliesExA(HDC, LOGFONTA *wanted, FONTENUMPROCA callback, LPARAM data, DWORD)
{
    if (!callback) return 0;
    char face[LF_FACESIZE + 1] = {};
    if (wanted) memcpy(face, wanted->lfFaceName, LF_FACESIZE);
    int result = 1;
    for (const Family &family : desktopFamilies()) {
        if (face[0] && g_ascii_strcasecmp(face, family.name.c_str()) != 0) continue;
        LOGFONTA font = {};
        font.lfWeight = 400;
        font.lfCharSet = wanted ? wanted->lfCharSet : BYTE(DEFAULT_CHARSET);
        font.lfQuality = DEFAULT_QUALITY;
        font.lfPitchAndFamily = BYTE(family.fixed ? FIXED_PITCH | FF_MODERN : VARIABLE_PITCH | FF_DONTCARE);
        memcpy(font.lfFaceName, family.name.c_str(), family.name.size() + 1);
        TEXTMETRICA metrics = {};
        metrics.tmWeight = 400;
        // As Windows spells it: the bit set means a variable pitch.
        metrics.tmPitchAndFamily = BYTE(TMPF_TRUETYPE | TMPF_VECTOR | (family.fixed ? 0 : TMPF_FIXED_PITCH));
        metrics.tmCharSet = font.lfCharSet;
        result = callback(&font, &metrics, TRUETYPE_FONTTYPE, data);
        if (result == 0) break;
    }
    return result;
}
