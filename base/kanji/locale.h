#pragma once
// Locale names in their many spellings, mapped to one canonical name each,
// and the tests built on that mapping.

// The canonical name of a locale name, or NULL for NULL, empty and unknown
// names. The result is a constant text.
const char *axGetCanonicalLocale(const char *name);

// 1 when both are NULL, equal, or known with the same canonical name.
int axEqLang(const char *name1, const char *name2);

// The language part ("ja" for "ja_JP.eucJP", "en" for "C"); 1 on success.
int axGetLocaleLanguage(const char *name, char *buffer, int size);

// The charset part of the canonical name (after its last '.'); 1 on success.
int axGetLocaleCharset(const char *name, char *buffer, int size);

int axIsUTFLang(const char *name);
int axIsJapaneseLocale(const char *name);
