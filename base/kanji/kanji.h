#pragma once
// Conversion of Japanese text among ISO-2022-JP, EUC-JP, Shift_JIS and
// UTF-8, detection of the code of a text, and conversion from and to the
// code of the running locale. All conversions hold one process-wide lock.

#define AX_KANJI_CODE_UNKNOWN (-1) // as an input code: detect
#define AX_KANJI_CODE_JIS 0
#define AX_KANJI_CODE_EUC 1
#define AX_KANJI_CODE_SJIS 2
// Output with half-width katakana turned into full-width ones.
#define AX_KANJI_CODE_SJIS_X0201 3
#define AX_KANJI_CODE_JIS_X0201 4
#define AX_KANJI_CODE_EUC_X0201 5
#define AX_KANJI_CODE_UTF8 10

// Converts src into dst (at most size bytes with the terminator, cut at a
// character boundary). Returns the input code given, the code detected, or
// -1; when a conversion fails, -1 and dst is left as it was.
int axConvertKanjiCode(const char *src, char *dst, int size, int icode, int ocode);
int axConvertKanjiCodeAuto(const char *src, char *dst, int size);

// In place, from the locale's code to ocode, and from icode (-1: detect) to
// the locale's code; -1 when the locale has no kanji code.
int axConvertKanjiFromLocaleCode(char *buffer, int size, int ocode);
int axConvertKanjiToLocaleCode(char *buffer, int size, int icode);

// The kanji code of a locale name; NULL takes LANG, else the locale of
// LC_ALL or LC_CTYPE, else the process's. A UTF-8 locale gives 10.
int axGetLocaleKanjiCode(const char *locale);
// The locale name that axGetLocaleKanjiCode(NULL) reads; NULL when none.
const char *axGetKanjiLocaleName(void);
const char *axGetKanjiCodeEncoding(int code);

int axSetKanjiCode(int icode, int ocode);
int axSetKanjiInputCode(int icode);
int axGetDetectedKanjiCode(void);
int axSetKanjiMimeDecode(int flag);
// Hands every argument that begins with '-' to the filter's option parser.
int axSetKanjiOptions(int argc, char **argv);
void axPrintKanjiUsage(const char *program);

// Exit callback that closes the kanji lock; registered on first use.
void axKanjiExitCB(void *data);
