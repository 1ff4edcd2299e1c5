#pragma once
// Internal to the native layer: where the clipboard's text lives. The GTK
// back end installs a port to the display's clipboard; without one the
// text stays in memory (headless).

#include <string>

struct NativeClipboardPort {
    // 1 when the display took the text.
    int (*set_text)(const std::string &text);
    // 1 with the text when the display's clipboard holds text.
    int (*get_text)(std::string *text);
};

void nativeClipboardSetPort(const NativeClipboardPort *port);
// Test resets: closes the clipboard and forgets its text.
void nativeClipboardReset(void);
