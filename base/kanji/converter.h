#pragma once
// Converters between the system's 8-bit code set ("ACP"), Shift_JIS,
// UTF-8 and UTF-16.

// The names are constant texts, not owned.
struct AxConverter {
    const char *icode;
    const char *ocode;
};

// "ACP" for NULL or empty (the locale's code set), "SJIS" for the Shift_JIS
// spellings (mscode, SJIS, SHIFT-JIS, CP932), "UTF-8", "UTF-16"; case is
// ignored; NULL for anything else.
const char *axGetSupportedEncoding(const char *name);

AxConverter *axOpenConverter(const char *icode, const char *ocode);
void axCloseConverter(AxConverter *converter);

// A new text: char16_t[] when the output is "UTF-16", else char[]. NULL for
// a NULL converter or text and when the system conversion fails. Characters
// the output code set lacks become '?'.
void *xaxConvert(AxConverter *converter, const void *text);
