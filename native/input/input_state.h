#pragma once
// Internal to the input module: its state, owned by the GUI thread.

#include <cstdint>
#include <map>
#include <string>

#include "native/win_types.h"

struct NativeInputState {
    HWND focus;
    HWND active;
    HWND capture;
    uint8_t async_keys[256]; // 0x80 down, 0x01 toggled; as the display reports
    uint8_t sync_keys[256];  // the same, as of the messages read so far
    POINT cursor_pos;
    HCURSOR cursor;
    DWORD next_text_id;
    std::map<DWORD, std::string> key_texts; // texts of queued key messages, by id
    HWND last_click_window;
    UINT last_click_message;
    uint64_t last_click_time;
    POINT last_click_pos;
};

NativeInputState &nativeInput(void);
