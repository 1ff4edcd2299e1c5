/*
 * Resolves the many spellings of a locale name to one canonical name through a constant table, and
 * derives the language, the charset and yes/no answers from the result. axGetCanonicalLocale scans
 * the table; the comparison, language and charset functions call it, and the UTF and Japanese
 * tests build on the charset and comparison functions in turn. Callers therefore pass raw names
 * and need no earlier step. Nothing here changes at run time, so calls do not depend on their
 * order. Language and charset texts go into the caller's buffer through copyPart, while canonical
 * names are returned as pointers to constant text.
 */
#include "base/kanji/locale.h"

#include <cstring>

#include "base/memory.h"

namespace {

// A lookup accepts a match on either column and answers with the second. Several rows may share a
// canonical name, and a canonical name needs no row of its own as long as it stands in the second
// column of some row.
struct LocaleAlias {
    // Compared byte for byte, so case and punctuation count: ja_JP.sjis is known only because it
    // has its own row beside ja_JP.SJIS.
    const char *alias;
    // Other functions take this text apart: what precedes the first '_' is the language, what
    // follows the last '.' is the charset. A new row has to keep that form, as en_GB.ISO8859-15
    // does, which gives en and ISO8859-15. C and C.utf8 are the exceptions, handled by isCLocale.
    const char *canonical;
};

// Looked up by exact comparison, first match wins. A canonical name maps to
// itself through the second column.
// clang-format off
constexpr LocaleAlias kLocaleAliases[] = {
    {"POSIX", "C"}, {"POSIX-UTF2", "C"}, {"C_C.C", "C"}, {"C.en", "C"},
    {"English_United-States.437", "C"},
    {"C.iso88591", "en_US.ISO8859-1"}, {"Cextend", "en_US.ISO8859-1"},
    {"Cextend.en", "en_US.ISO8859-1"}, {"en", "en_US.ISO8859-1"}, {"en_US", "en_US.ISO8859-1"},
    {"en_US.88591", "en_US.ISO8859-1"}, {"en_US.88591.en", "en_US.ISO8859-1"},
    {"en_US.iso88591", "en_US.ISO8859-1"}, {"en_US.ISO_8859-1", "en_US.ISO8859-1"},
    {"english_us.8859", "en_US.ISO8859-1"}, {"english_us.ascii", "en_US.ISO8859-1"},
    {"american.iso88591", "en_US.ISO8859-1"}, {"iso_8859_1", "en_US.ISO8859-1"},
    {"ISO8859-1", "en_US.ISO8859-1"}, {"ISO-8859-1", "en_US.ISO8859-1"},
    {"C.iso885915", "en_US.ISO8859-15"}, {"en_US.885915", "en_US.ISO8859-15"},
    {"en_US.885915.en", "en_US.ISO8859-15"}, {"en_US.iso885915", "en_US.ISO8859-15"},
    {"en_US.ISO_8859-15", "en_US.ISO8859-15"}, {"american.iso885915", "en_US.ISO8859-15"},
    {"iso_8859_15", "en_US.ISO8859-15"}, {"ISO8859-15", "en_US.ISO8859-15"},
    {"ISO-8859-15", "en_US.ISO8859-15"},
    {"ar", "ar_AA.ISO8859-6"}, {"ar_AA", "ar_AA.ISO8859-6"}, {"arabic.iso88596", "ar_AA.ISO8859-6"},
    {"ar_SA.iso88596", "ar_SA.ISO8859-6"},
    {"bg", "bg_BG.ISO8859-5"}, {"bg_BG", "bg_BG.ISO8859-5"}, {"bg_BG.iso88595", "bg_BG.ISO8859-5"},
    {"bulgarian", "bg_BG.ISO8859-5"},
    {"cs", "cs_CZ.ISO8859-2"}, {"cs_CS", "cs_CZ.ISO8859-2"}, {"cs_CS.ISO8859-2", "cs_CZ.ISO8859-2"},
    {"cs_CZ", "cs_CZ.ISO8859-2"}, {"cs_CZ.iso88592", "cs_CZ.ISO8859-2"},
    {"czech", "cs_CZ.ISO8859-2"},
    {"cz", "cz_CZ.ISO8859-2"}, {"cz_CZ", "cz_CZ.ISO8859-2"},
    {"da", "da_DK.ISO8859-1"}, {"da_DK", "da_DK.ISO8859-1"}, {"da_DK.88591", "da_DK.ISO8859-1"},
    {"da_DK.88591.en", "da_DK.ISO8859-1"}, {"da_DK.iso88591", "da_DK.ISO8859-1"},
    {"da_DK.ISO_8859-1", "da_DK.ISO8859-1"}, {"danish.iso88591", "da_DK.ISO8859-1"},
    {"da_DK.885915", "da_DK.ISO8859-15"}, {"da_DK.885915.en", "da_DK.ISO8859-15"},
    {"da_DK.iso885915", "da_DK.ISO8859-15"}, {"da_DK.ISO_8859-15", "da_DK.ISO8859-15"},
    {"danish.iso885915", "da_DK.ISO8859-15"},
    {"de", "de_DE.ISO8859-1"}, {"de_DE", "de_DE.ISO8859-1"}, {"de_DE.88591", "de_DE.ISO8859-1"},
    {"de_DE.88591.en", "de_DE.ISO8859-1"}, {"de_DE.iso88591", "de_DE.ISO8859-1"},
    {"de_DE.ISO_8859-1", "de_DE.ISO8859-1"}, {"GER_DE.8859", "de_DE.ISO8859-1"},
    {"GER_DE.8859.in", "de_DE.ISO8859-1"}, {"german_germany.8859", "de_DE.ISO8859-1"},
    {"de_AT", "de_AT.ISO8859-1"}, {"de_AT.ISO_8859-1", "de_AT.ISO8859-1"},
    {"de_AT.ISO_8859-15", "de_AT.ISO8859-15"},
    {"de_CH", "de_CH.ISO8859-1"}, {"de_CH.ISO_8859-1", "de_CH.ISO8859-1"},
    {"german.iso88591", "de_CH.ISO8859-1"},
    {"de_CH.ISO_8859-15", "de_CH.ISO8859-15"}, {"german.iso885915", "de_CH.ISO8859-15"},
    {"de_DE.885915", "de_DE.ISO8859-15"}, {"de_DE.885915.en", "de_DE.ISO8859-15"},
    {"de_DE.iso885915", "de_DE.ISO8859-15"}, {"de_DE.ISO_8859-15", "de_DE.ISO8859-15"},
    {"ee", "ee_EE.ISO8859-4"},
    {"el", "el_GR.ISO8859-7"}, {"el_GR", "el_GR.ISO8859-7"}, {"el_GR.iso88597", "el_GR.ISO8859-7"},
    {"greek.iso88597", "el_GR.ISO8859-7"},
    {"en_AU", "en_AU.ISO8859-1"}, {"en_AU.ISO_8859-1", "en_AU.ISO8859-1"},
    {"en_AU.ISO_8859-15", "en_AU.ISO8859-15"},
    {"en_CA", "en_CA.ISO8859-1"}, {"en_CA.ISO_8859-1", "en_CA.ISO8859-1"},
    {"en_CA.ISO_8859-15", "en_CA.ISO8859-15"},
    {"en_GB", "en_GB.ISO8859-1"}, {"en_GB.88591", "en_GB.ISO8859-1"},
    {"en_GB.88591.en", "en_GB.ISO8859-1"}, {"en_GB.iso88591", "en_GB.ISO8859-1"},
    {"en_GB.ISO_8859-1", "en_GB.ISO8859-1"}, {"en_UK", "en_GB.ISO8859-1"},
    {"ENG_GB.8859", "en_GB.ISO8859-1"}, {"ENG_GB.8859.in", "en_GB.ISO8859-1"},
    {"english_uk.8859", "en_GB.ISO8859-1"},
    {"en_GB.885915", "en_GB.ISO8859-15"}, {"en_GB.885915.en", "en_GB.ISO8859-15"},
    {"en_GB.iso885915", "en_GB.ISO8859-15"}, {"en_GB.ISO_8859-15", "en_GB.ISO8859-15"},
    {"en_IE", "en_IE.ISO8859-1"},
    {"en_NZ", "en_NZ.ISO8859-1"},
    {"en_US.UTF-8", "en_US.utf"}, {"univ.utf8", "en_US.utf"}, {"universal.utf8@ucs4", "en_US.utf"},
    {"es", "es_ES.ISO8859-1"}, {"es_ES", "es_ES.ISO8859-1"}, {"es_ES.88591", "es_ES.ISO8859-1"},
    {"es_ES.88591.en", "es_ES.ISO8859-1"}, {"es_ES.iso88591", "es_ES.ISO8859-1"},
    {"es_ES.ISO_8859-1", "es_ES.ISO8859-1"}, {"spanish_spain.8859", "es_ES.ISO8859-1"},
    {"spanish.iso88591", "es_ES.ISO8859-1"},
    {"es_AR", "es_AR.ISO8859-1"},
    {"es_BO", "es_BO.ISO8859-1"},
    {"es_CL", "es_CL.ISO8859-1"},
    {"es_CO", "es_CO.ISO8859-1"},
    {"es_CR", "es_CR.ISO8859-1"},
    {"es_EC", "es_EC.ISO8859-1"},
    {"es_ES.885915", "es_ES.ISO8859-15"}, {"es_ES.885915.en", "es_ES.ISO8859-15"},
    {"es_ES.iso885915", "es_ES.ISO8859-15"}, {"es_ES.ISO_8859-15", "es_ES.ISO8859-15"},
    {"spanish.iso885915", "es_ES.ISO8859-15"},
    {"es_GT", "es_GT.ISO8859-1"},
    {"es_MX", "es_MX.ISO8859-1"},
    {"es_NI", "es_NI.ISO8859-1"},
    {"es_PA", "es_PA.ISO8859-1"},
    {"es_PE", "es_PE.ISO8859-1"},
    {"es_PY", "es_PY.ISO8859-1"},
    {"es_SV", "es_SV.ISO8859-1"},
    {"es_UY", "es_UY.ISO8859-1"},
    {"es_VE", "es_VE.ISO8859-1"},
    {"et", "et_EE.ISO8859-4"}, {"et_EE", "et_EE.ISO8859-4"},
    {"fi", "fi_FI.ISO8859-1"}, {"fi_FI", "fi_FI.ISO8859-1"}, {"fi_FI.88591", "fi_FI.ISO8859-1"},
    {"fi_FI.88591.en", "fi_FI.ISO8859-1"}, {"fi_FI.iso88591", "fi_FI.ISO8859-1"},
    {"fi_FI.ISO_8859-1", "fi_FI.ISO8859-1"}, {"finnish.iso88591", "fi_FI.ISO8859-1"},
    {"fi_FI.885915", "fi_FI.ISO8859-15"}, {"fi_FI.885915.en", "fi_FI.ISO8859-15"},
    {"fi_FI.iso885915", "fi_FI.ISO8859-15"}, {"fi_FI.ISO_8859-15", "fi_FI.ISO8859-15"},
    {"finnish.iso885915", "fi_FI.ISO8859-15"},
    {"fr", "fr_FR.ISO8859-1"}, {"fr_FR", "fr_FR.ISO8859-1"}, {"fr_FR.88591", "fr_FR.ISO8859-1"},
    {"fr_FR.88591.en", "fr_FR.ISO8859-1"}, {"fr_FR.iso88591", "fr_FR.ISO8859-1"},
    {"fr_FR.ISO_8859-1", "fr_FR.ISO8859-1"}, {"FRE_FR.8859", "fr_FR.ISO8859-1"},
    {"FRE_FR.8859.in", "fr_FR.ISO8859-1"}, {"french_france.8859", "fr_FR.ISO8859-1"},
    {"fr_BE", "fr_BE.ISO8859-1"}, {"fr_BE.88591", "fr_BE.ISO8859-1"},
    {"fr_BE.88591.en", "fr_BE.ISO8859-1"}, {"fr_BE.ISO_8859-1", "fr_BE.ISO8859-1"},
    {"fr_BE.885915", "fr_BE.ISO8859-15"}, {"fr_BE.885915.en", "fr_BE.ISO8859-15"},
    {"fr_BE.ISO_8859-15", "fr_BE.ISO8859-15"},
    {"fr_CA", "fr_CA.ISO8859-1"}, {"fr_CA.88591", "fr_CA.ISO8859-1"},
    {"fr_CA.88591.en", "fr_CA.ISO8859-1"}, {"fr_CA.iso88591", "fr_CA.ISO8859-1"},
    {"fr_CA.ISO_8859-1", "fr_CA.ISO8859-1"}, {"c-french.iso88591", "fr_CA.ISO8859-1"},
    {"fr_CA.885915", "fr_CA.ISO8859-15"}, {"fr_CA.885915.en", "fr_CA.ISO8859-15"},
    {"fr_CA.iso885915", "fr_CA.ISO8859-15"}, {"fr_CA.ISO_8859-15", "fr_CA.ISO8859-15"},
    {"c-french.iso885915", "fr_CA.ISO8859-15"},
    {"fr_CH", "fr_CH.ISO8859-1"}, {"fr_CH.88591", "fr_CH.ISO8859-1"},
    {"fr_CH.88591.en", "fr_CH.ISO8859-1"}, {"fr_CH.ISO_8859-1", "fr_CH.ISO8859-1"},
    {"french.iso88591", "fr_CH.ISO8859-1"},
    {"fr_CH.885915", "fr_CH.ISO8859-15"}, {"fr_CH.885915.en", "fr_CH.ISO8859-15"},
    {"fr_CH.ISO_8859-15", "fr_CH.ISO8859-15"}, {"french.iso885915", "fr_CH.ISO8859-15"},
    {"fr_FR.885915", "fr_FR.ISO8859-15"}, {"fr_FR.885915.en", "fr_FR.ISO8859-15"},
    {"fr_FR.iso885915", "fr_FR.ISO8859-15"}, {"fr_FR.ISO_8859-15", "fr_FR.ISO8859-15"},
    {"hr", "hr_HR.ISO8859-2"}, {"hr_HR", "hr_HR.ISO8859-2"}, {"hr_HR.iso88592", "hr_HR.ISO8859-2"},
    {"hr_HR.ISO_8859-2", "hr_HR.ISO8859-2"}, {"croatian", "hr_HR.ISO8859-2"},
    {"hu", "hu_HU.ISO8859-2"}, {"hu_HU", "hu_HU.ISO8859-2"}, {"hu_HU.iso88592", "hu_HU.ISO8859-2"},
    {"hungarian", "hu_HU.ISO8859-2"},
    {"is", "is_IS.ISO8859-1"}, {"is_IS", "is_IS.ISO8859-1"}, {"is_IS.iso88591", "is_IS.ISO8859-1"},
    {"is_IS.ISO_8859-1", "is_IS.ISO8859-1"}, {"icelandic.iso88591", "is_IS.ISO8859-1"},
    {"is_IS.iso885915", "is_IS.ISO8859-15"}, {"is_IS.ISO_8859-15", "is_IS.ISO8859-15"},
    {"icelandic.iso885915", "is_IS.ISO8859-15"},
    {"it", "it_IT.ISO8859-1"}, {"it_IT", "it_IT.ISO8859-1"}, {"it_IT.88591", "it_IT.ISO8859-1"},
    {"it_IT.88591.en", "it_IT.ISO8859-1"}, {"it_IT.iso88591", "it_IT.ISO8859-1"},
    {"it_IT.ISO_8859-1", "it_IT.ISO8859-1"}, {"italian.iso88591", "it_IT.ISO8859-1"},
    {"it_CH", "it_CH.ISO8859-1"}, {"it_CH.ISO_8859-1", "it_CH.ISO8859-1"},
    {"it_CH.ISO_8859-15", "it_CH.ISO8859-15"},
    {"it_IT.885915", "it_IT.ISO8859-15"}, {"it_IT.885915.en", "it_IT.ISO8859-15"},
    {"it_IT.iso885915", "it_IT.ISO8859-15"}, {"it_IT.ISO_8859-15", "it_IT.ISO8859-15"},
    {"italian.iso885915", "it_IT.ISO8859-15"},
    {"iw", "iw_IL.ISO8859-8"}, {"iw_IL", "iw_IL.ISO8859-8"}, {"iw_IL.iso88598", "iw_IL.ISO8859-8"},
    {"hebrew.iso88598", "iw_IL.ISO8859-8"},
    {"ja", "ja_JP.eucJP"}, {"ja_JP", "ja_JP.eucJP"}, {"ja_JP.ujis", "ja_JP.eucJP"},
    {"Jp_JP", "ja_JP.eucJP"}, {"ja_JP.AJEC", "ja_JP.eucJP"}, {"ja_JP.EUC", "ja_JP.eucJP"},
    {"japanese.euc", "ja_JP.eucJP"}, {"japan", "ja_JP.eucJP"}, {"Japanese-EUC", "ja_JP.eucJP"},
    {"ja.JIS", "ja_JP.JIS7"}, {"ja_JP.ISO-2022-JP", "ja_JP.JIS7"}, {"ja_JP.JIS", "ja_JP.JIS7"},
    {"ja_JP.jis7", "ja_JP.JIS7"},
    {"ja.SJIS", "ja_JP.SJIS"}, {"ja_JP.mscode", "ja_JP.SJIS"}, {"japanese", "ja_JP.SJIS"},
    {"Japanese_Japan.932", "ja_JP.SJIS"},
    {"ko", "ko_KR.eucKR"}, {"ko_KR", "ko_KR.eucKR"}, {"ko_KR.EUC", "ko_KR.eucKR"},
    {"ko_KR.euc", "ko_KR.eucKR"}, {"korean", "ko_KR.eucKR"},
    {"lt", "lt_LT.ISO8859-4"},
    {"lv", "lv_LV.ISO8859-4"},
    {"mk", "mk_MK.ISO8859-5"}, {"mk_MK", "mk_MK.ISO8859-5"},
    {"nl", "nl_NL.ISO8859-1"}, {"nl_NL", "nl_NL.ISO8859-1"}, {"nl_NL.88591", "nl_NL.ISO8859-1"},
    {"nl_NL.88591.en", "nl_NL.ISO8859-1"}, {"nl_NL.iso88591", "nl_NL.ISO8859-1"},
    {"nl_NL.ISO_8859-1", "nl_NL.ISO8859-1"},
    {"nl_BE", "nl_BE.ISO8859-1"}, {"nl_BE.88591", "nl_BE.ISO8859-1"},
    {"nl_BE.88591.en", "nl_BE.ISO8859-1"}, {"nl_BE.ISO_8859-1", "nl_BE.ISO8859-1"},
    {"dutch.iso88591", "nl_BE.ISO8859-1"},
    {"nl_BE.885915", "nl_BE.ISO8859-15"}, {"nl_BE.885915.en", "nl_BE.ISO8859-15"},
    {"nl_BE.ISO_8859-15", "nl_BE.ISO8859-15"}, {"dutch.iso885915", "nl_BE.ISO8859-15"},
    {"nl_NL.885915", "nl_NL.ISO8859-15"}, {"nl_NL.885915.en", "nl_NL.ISO8859-15"},
    {"nl_NL.iso885915", "nl_NL.ISO8859-15"}, {"nl_NL.ISO_8859-15", "nl_NL.ISO8859-15"},
    {"no", "no_NO.ISO8859-1"}, {"no_NO", "no_NO.ISO8859-1"}, {"no_NO.88591", "no_NO.ISO8859-1"},
    {"no_NO.88591.en", "no_NO.ISO8859-1"}, {"no_NO.iso88591", "no_NO.ISO8859-1"},
    {"no_NO.ISO_8859-1", "no_NO.ISO8859-1"}, {"norwegian.iso88591", "no_NO.ISO8859-1"},
    {"no_NO.885915", "no_NO.ISO8859-15"}, {"no_NO.885915.en", "no_NO.ISO8859-15"},
    {"no_NO.iso885915", "no_NO.ISO8859-15"}, {"no_NO.ISO_8859-15", "no_NO.ISO8859-15"},
    {"norwegian.iso885915", "no_NO.ISO8859-15"},
    {"pl", "pl_PL.ISO8859-2"}, {"pl_PL", "pl_PL.ISO8859-2"}, {"pl_PL.iso88592", "pl_PL.ISO8859-2"},
    {"polish", "pl_PL.ISO8859-2"},
    {"pt", "pt_PT.ISO8859-1"}, {"pt_PT", "pt_PT.ISO8859-1"}, {"pt_PT.88591", "pt_PT.ISO8859-1"},
    {"pt_PT.88591.en", "pt_PT.ISO8859-1"}, {"pt_PT.iso88591", "pt_PT.ISO8859-1"},
    {"pt_PT.ISO_8859-1", "pt_PT.ISO8859-1"}, {"portuguese.iso88591", "pt_PT.ISO8859-1"},
    {"pt_BR", "pt_BR.ISO8859-1"}, {"portuguese_brazil.8859", "pt_BR.ISO8859-1"},
    {"pt_PT.885915", "pt_PT.ISO8859-15"}, {"pt_PT.885915.en", "pt_PT.ISO8859-15"},
    {"pt_PT.iso885915", "pt_PT.ISO8859-15"}, {"pt_PT.ISO_8859-15", "pt_PT.ISO8859-15"},
    {"portuguese.iso885915", "pt_PT.ISO8859-15"},
    {"ro", "ro_RO.ISO8859-2"}, {"ro_RO", "ro_RO.ISO8859-2"}, {"ro_RO.iso88592", "ro_RO.ISO8859-2"},
    {"rumanian", "ro_RO.ISO8859-2"},
    {"ru", "ru_RU.ISO8859-5"}, {"ru_RU", "ru_RU.ISO8859-5"}, {"ru_RU.iso88595", "ru_RU.ISO8859-5"},
    {"russian", "ru_RU.ISO8859-5"},
    {"sh_HR.iso88592", "sh_HR.ISO8859-2"},
    {"sk", "sk_SK.ISO8859-2"}, {"sk_SK", "sk_SK.ISO8859-2"}, {"sk_sK.iso88592", "sk_SK.ISO8859-2"},
    {"slovak", "sk_SK.ISO8859-2"},
    {"sl", "sl_CS.ISO8859-2"}, {"sl_CS", "sl_CS.ISO8859-2"}, {"slovene", "sl_CS.ISO8859-2"},
    {"sl_SI", "sl_SI.ISO8859-2"}, {"sl_SI.iso88592", "sl_SI.ISO8859-2"},
    {"sv", "sv_SE.ISO8859-1"}, {"sv_SE", "sv_SE.ISO8859-1"}, {"sv_SE.88591", "sv_SE.ISO8859-1"},
    {"sv_SE.88591.en", "sv_SE.ISO8859-1"}, {"sv_SE.iso88591", "sv_SE.ISO8859-1"},
    {"sv_SE.ISO_8859-1", "sv_SE.ISO8859-1"}, {"swedish.iso88591", "sv_SE.ISO8859-1"},
    {"sv_SE.885915", "sv_SE.ISO8859-15"}, {"sv_SE.885915.en", "sv_SE.ISO8859-15"},
    {"sv_SE.iso885915", "sv_SE.ISO8859-15"}, {"sv_SE.ISO_8859-15", "sv_SE.ISO8859-15"},
    {"swedish.iso885915", "sv_SE.ISO8859-15"},
    {"th_TH", "th_TH.TACTIS"}, {"th_TH.tis620", "th_TH.TACTIS"},
    {"tr", "tr_TR.ISO8859-9"}, {"tr_TR", "tr_TR.ISO8859-9"}, {"tr_TR.iso88599", "tr_TR.ISO8859-9"},
    {"turkish.iso88599", "tr_TR.ISO8859-9"},
    {"zh_CN", "zh_CN.GBK"},
    {"zh_CN.EUC", "zh_CN.eucCN"}, {"chinese-s", "zh_CN.eucCN"},
    {"zh_TW", "zh_TW.eucTW"}, {"zh_TW.EUC", "zh_TW.eucTW"}, {"zh_CN.big5", "zh_TW.eucTW"},
    {"chinese-t", "zh_TW.eucTW"},
    {"english.iso88591", "en_EN.ISO8859-1"}, {"english.iso885915", "en_EN.ISO8859-15"},
    {"ja_JP.UTF8", "ja_JP.utf8"}, {"ja_JP.UTF-8", "ja_JP.utf8"},
    {"sh", "sh_YU.ISO8859-2"}, {"sh_YU", "sh_YU.ISO8859-2"}, {"sr_YU", "sr_YU.ISO8859-5"},
    // The spellings of the C library on this system.
    {"C.UTF-8", "C.utf8"}, {"C.UTF8", "C.utf8"},
    {"en_US.utf8", "en_US.utf"}, {"en_US.UTF8", "en_US.utf"},
    {"ja_JP.eucjp", "ja_JP.eucJP"}, {"ja_JP.sjis", "ja_JP.SJIS"},
};
// clang-format on

const char *const kJapaneseLocales[] = {"ja_JP.eucJP", "ja_JP.SJIS", "ja_JP.utf8"};

bool isEmpty(const char *name) { return name == nullptr || name[0] == '\0'; }

// "C" and its variants ("C.utf8") have no '_' but stand for English.
bool isCLocale(const char *canonical)
{
    // A leading C is not enough, since a longer name could begin with that letter; the next
    // character has to end the name or start its charset. After a C, that character is at worst
    // the terminator.
    return canonical[0] == 'C' && (canonical[1] == '\0' || canonical[1] == '.');
}

// Copies length characters from start, which need not be followed by a NUL, and terminates the
// copy. A part that does not fit is cut to size - 1 characters and the result is still 1: with
// size 3, eucJP becomes eu.
int copyPart(char *buffer, int size, const char *start, size_t length)
{
    // Has to come before the subtraction below: a size of 0 would give -1, which turns into a huge
    // size_t and would let the copy run past the buffer.
    if (buffer == nullptr || size <= 0) return 0;
    // One byte is held back for the terminator. For length 2, a size of 8 copies 2 characters, a
    // size of 2 copies 1, and a size of 1 copies none and leaves an empty text.
    size_t n = length < static_cast<size_t>(size - 1) ? length : static_cast<size_t>(size - 1);
    memcpy(buffer, start, n);
    buffer[n] = '\0';
    return 1;
}

} // namespace

// Scans the table from the top and hands out the row's own literal, which lives as long as the
// program and must not be freed. Compare results with strcmp, not by address: equal names in
// different rows need not share one address.
const char *axGetCanonicalLocale(const char *name)
{
    if (isEmpty(name)) return nullptr;
    for (const LocaleAlias &row : kLocaleAliases) {
        // The second comparison makes canonical names resolve to themselves: en_IE.ISO8859-1 is no
        // alias, yet it is found in the row of en_IE. By the first comparison, japan gives
        // ja_JP.eucJP.
        if (strcmp(name, row.alias) == 0 || strcmp(name, row.canonical) == 0) {
            return row.canonical;
        }
    }
    return nullptr;
}

// Compares by meaning, not by spelling: de and GER_DE.8859 both resolve to de_DE.ISO8859-1, so the
// answer is 1. The charset takes part, so ja (ja_JP.eucJP) and japanese (ja_JP.SJIS) differ.
int axEqLang(const char *name1, const char *name2)
{
    // With at least one null here, the pointers are equal only if both are null, so a single null
    // gives 0 and strcmp never sees one.
    if (name1 == nullptr || name2 == nullptr) return name1 == name2;
    // More than a shortcut: names the table does not know, and two empty names, can be equal only
    // here, because they have no canonical name to compare.
    if (strcmp(name1, name2) == 0) return 1;
    const char *canonical1 = axGetCanonicalLocale(name1);
    const char *canonical2 = axGetCanonicalLocale(name2);
    // Two different unknown names both resolve to null; the null tests turn that into 0 instead of
    // a match.
    return canonical1 != nullptr && canonical2 != nullptr && strcmp(canonical1, canonical2) == 0;
}

// Resolves the name first, so a spelling without a language code still gives one: korean becomes
// ko_KR.eucKR and then ko. When the name itself is the reason for a 0, the buffer is left as it
// was, unlike in axGetLocaleCharset, so check the result before reading the buffer.
int axGetLocaleLanguage(const char *name, char *buffer, int size)
{
    if (isEmpty(name)) return 0;
    const char *canonical = axGetCanonicalLocale(name);
    if (canonical != nullptr) {
        // Has to precede the search for '_': C.utf8 has none, and the fallback below would hand
        // out the whole name as the language.
        if (isCLocale(canonical)) return copyPart(buffer, size, "en", 2);
        const char *underscore = strchr(canonical, '_');
        // The pointer difference counts the characters before '_', 2 for ru_RU.ISO8859-5. The
        // other branch keeps a null pointer out of the subtraction.
        size_t length =
            underscore != nullptr ? static_cast<size_t>(underscore - canonical) : strlen(canonical);
        return copyPart(buffer, size, canonical, length);
    }
    // The length test comes first so that name[2] lies inside the text, and it asks for at least
    // one character after the '_'. vi_VN is not in the table but gives vi; vi_ has three
    // characters and ends in 0.
    if (strlen(name) >= 4 && name[2] == '_') return copyPart(buffer, size, name, 2);
    return 0;
}

// Answers with the table's spelling, not the caller's: en_US.UTF-8 resolves to en_US.utf and gives
// utf. A name outside the table gives 0 even if it has a '.' part; codeSetOfLocale in
// multibyte.cpp deals with that case itself.
int axGetLocaleCharset(const char *name, char *buffer, int size)
{
    // Done before anything can fail, so that a usable buffer holds an empty text whenever the
    // result is 0.
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    const char *canonical = axGetCanonicalLocale(name);
    // Covers null, empty and unknown names at once, since the lookup answers all three with null.
    if (canonical == nullptr) return 0;
    const char *dot = strrchr(canonical, '.');
    // C has no '.', so C and POSIX end here with 0.
    if (dot == nullptr || dot[1] == '\0') return 0;
    return copyPart(buffer, size, dot + 1, strlen(dot + 1));
}

int axIsUTFLang(const char *name)
{
    char charset[64];
    if (!axGetLocaleCharset(name, charset, sizeof(charset))) return 0;
    // Comparing only three characters accepts both spellings that the canonical names use, utf
    // from en_US.utf and utf8 from ja_JP.utf8.
    return axStrNCaseCmp(charset, "utf", 3) == 0;
}

// Goes through axEqLang, so an alias of a listed name counts too: Japanese_Japan.932 resolves to
// ja_JP.SJIS and matches the second entry. A further canonical name is recognised only once it is
// added to kJapaneseLocales.
int axIsJapaneseLocale(const char *name)
{
    if (isEmpty(name)) return 0;
    for (const char *japanese : kJapaneseLocales) {
        if (axEqLang(name, japanese)) return 1;
    }
    return 0;
}
