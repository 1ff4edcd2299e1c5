#pragma once
// The kanji filter: converts Japanese text among ISO-2022-JP, EUC-JP and
// Shift_JIS through JIS row and cell numbers, detects the code of its input
// (escape sequences mean ISO-2022-JP, valid UTF-8 means UTF-8, byte-range
// scoring separates Shift_JIS from EUC-JP), turns half-width katakana into
// full-width ones on request and decodes MIME encoded words.
//
// Its settings are process-wide and guarded by the kanji lock, which the
// callers in base/kanji/kanji.cpp hold.

#include <cstdio>

// Codes the filter reads and writes.
enum AxKanjiFilterCode {
    AX_KANJI_FILTER_NONE = 0, // as input: detect; as detection: nothing found
    AX_KANJI_FILTER_JIS,      // ISO-2022-JP (as input: ISO-2022-JP or EUC-JP)
    AX_KANJI_FILTER_EUC,
    AX_KANJI_FILTER_SJIS,
    AX_KANJI_FILTER_UTF8, // detection only
};

void axKanjiFilterSetInput(int code);
int axKanjiFilterGetInput(void);
void axKanjiFilterSetOutput(int code);
int axKanjiFilterGetOutput(void);
// On: half-width katakana become full-width ones; off: they are kept.
void axKanjiFilterSetX0201(int on);
int axKanjiFilterGetX0201(void);
void axKanjiFilterSetMime(int on);
int axKanjiFilterGetNoConversion(void);
void axKanjiFilterResetDetection(void);
int axKanjiFilterGetDetected(void);

// Converts text under the settings into dst: at most size - 1 bytes and the
// terminator, never part of a character or an unclosed ISO-2022-JP shift.
// Returns the bytes stored, or -1 (dst untouched) when a conversion of a
// UTF-8 input fails.
int axKanjiFilterConvert(const char *text, char *dst, int size);

// The code of a text as the filter would detect it without assumption.
int axKanjiFilterDetect(const char *text);

// Copies text in the given code into dst, cut to size - 1 bytes at a
// character boundary (an ISO-2022-JP text is closed by a shift to ASCII).
// A cut inside a character would leave an invalid sequence, which text widgets reject.
void axKanjiFilterCopy(int code, const char *text, char *dst, int size);

// Applies one option argument ("-j", "-sx", "-m0", ...).
void axKanjiFilterOption(const char *arg);
void axKanjiFilterUsage(FILE *stream, const char *program);
