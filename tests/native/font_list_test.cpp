// The desktop's font families through EnumFontFamiliesExA, checked
// against fontconfig's own list of the fonts pango can use.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <strings.h>

#include <set>
#include <string>
#include <vector>

#include "native/windows.h"

namespace {

// What one walk reported. names and fixed run in parallel: the same index is the same family.
struct Seen {
    std::vector<std::string> names;
    std::vector<int> fixed;
    // Negative for no limit, otherwise the number of families after which collect ends the walk.
    int stop_after = -1;
};

int collect(const LOGFONTA *font, const TEXTMETRICA *metrics, DWORD type, LPARAM data)
{
    Seen *seen = reinterpret_cast<Seen *>(data);
    EXPECT_EQ(type, DWORD(TRUETYPE_FONTTYPE));
    // The low two bits hold the pitch; the family is in the bits above them.
    bool fixed = (font->lfPitchAndFamily & 0x3) == FIXED_PITCH;
    // The metrics spell the pitch the other way round, as Windows does.
    EXPECT_EQ((metrics->tmPitchAndFamily & TMPF_FIXED_PITCH) == 0, fixed) << font->lfFaceName;
    seen->names.push_back(font->lfFaceName);
    seen->fixed.push_back(fixed);
    // With stop_after 2 the first call sees 1 < 2 and returns 1, the second sees 2 < 2 and returns
    // 0.
    return seen->stop_after < 0 || int(seen->names.size()) < seen->stop_after ? 1 : 0;
}

// The families of fontconfig's outline fonts in the formats pango draws.
std::set<std::string> fontconfigFamilies()
{
    std::set<std::string> out;
    // An empty pattern matches every font, and the null configuration below means the current one.
    FcPattern *pattern = FcPatternCreate();
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, nullptr);
    FcFontSet *fonts = FcFontList(nullptr, pattern, objects);
    for (int i = 0; fonts && i < fonts->nfont; i++) {
        FcChar8 *family = nullptr, *format = nullptr;
        // Only the first family name counts. The string belongs to the font set, so it is copied
        // before the set is destroyed.
        if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) continue;
        if (FcPatternGetString(fonts->fonts[i], FC_FONTFORMAT, 0, &format) != FcResultMatch) continue;
        std::string kind = reinterpret_cast<const char *>(format);
        std::string name = reinterpret_cast<const char *>(family);
        // A name must leave room for its terminator in lfFaceName, so one of LF_FACESIZE bytes or
        // more is left out.
        if ((kind == "TrueType" || kind == "CFF") && name.size() < LF_FACESIZE) out.insert(name);
    }
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return out;
}

TEST(FontFamilies, EveryDesktopFamilyOnceInOrder)
{
    Seen seen;
    // The empty face name asks for every family.
    LOGFONTA all = {};
    all.lfCharSet = DEFAULT_CHARSET;
    EXPECT_EQ(EnumFontFamiliesExA(nullptr, &all, collect, reinterpret_cast<LPARAM>(&seen), 0), 1);
    std::set<std::string> expected = fontconfigFamilies();
    if (expected.empty()) GTEST_SKIP() << "fontconfig knows no outline fonts here";
    ASSERT_FALSE(seen.names.empty());
    // Strictly less, so this catches a repeated family as well as a wrong order, even if the two
    // differ only in case.
    for (size_t i = 1; i < seen.names.size(); i++)
        EXPECT_LT(strcasecmp(seen.names[i - 1].c_str(), seen.names[i].c_str()), 0)
            << seen.names[i - 1] << " / " << seen.names[i];
    std::set<std::string> listed(seen.names.begin(), seen.names.end());
    // Checked one way only: the walk may list families that fontconfigFamilies leaves out.
    for (const std::string &family : expected) EXPECT_TRUE(listed.count(family)) << family;
    for (size_t i = 0; i < seen.names.size(); i++) {
        // The pitch of these two families is known, and each is checked only where it is
        // installed.
        if (seen.names[i] == "DejaVu Sans Mono") {
            EXPECT_TRUE(seen.fixed[i]);
        }
        if (seen.names[i] == "DejaVu Sans") {
            EXPECT_FALSE(seen.fixed[i]);
        }
    }

    // A face name asks for that family alone, whatever its case; the
    // callback's 0 stops the walk and is returned.
    Seen one;
    LOGFONTA named = {};
    std::string upper = seen.names.back();
    for (char &c : upper) c = char(toupper(static_cast<unsigned char>(c)));
    // The extra byte is the terminator. The name fits because it came out of an lfFaceName and
    // upper-casing byte by byte keeps its length.
    memcpy(named.lfFaceName, upper.c_str(), upper.size() + 1);
    EnumFontFamiliesExA(nullptr, &named, collect, reinterpret_cast<LPARAM>(&one), 0);
    EXPECT_EQ(one.names, std::vector<std::string>{seen.names.back()});
    Seen two;
    two.stop_after = 2;
    EXPECT_EQ(EnumFontFamiliesExA(nullptr, &all, collect, reinterpret_cast<LPARAM>(&two), 0), 0);
    EXPECT_EQ(two.names.size(), seen.names.size() >= 2 ? 2u : seen.names.size());
    // Without a callback there is nothing to report to, and the result is 0.
    EXPECT_EQ(EnumFontFamiliesExA(nullptr, &all, nullptr, 0, 0), 0);
}

} // namespace
