// Keys: WM_KEYDOWN/WM_KEYUP (WM_SYSKEYDOWN/WM_SYSKEYUP with Alt or F10) to
// the focus window, lParam as Windows builds it (repeat count 1, scan code,
// context bit 29 for Alt, previous state bit 30, transition bit 31), the
// key state, and TranslateMessage. A non-ASCII character arrives as
// WM_IME_CHAR with its UTF-8 bytes in wParam, lead byte highest.
#include "native/input/input_internal.h"
#include "native/input/input_state.h"
#include "native/menu/menu_internal.h"
#include "native/message/message_internal.h"

namespace {

const LPARAM kContextBit = LPARAM(1) << 29;
const LPARAM kPreviousBit = LPARAM(1) << 30;
const LPARAM kTransitionBit = LPARAM(1) << 31;

bool isDown(const uint8_t *keys, int vk) { return (keys[vk & 0xff] & 0x80) != 0; }

bool isToggleKey(UINT vk) { return vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL; }

void setKey(uint8_t *keys, UINT vk, bool down, bool repeat)
{
    uint8_t &state = keys[vk & 0xff];
    if (down && !repeat && isToggleKey(vk)) state ^= 0x01;
    state = down ? (state | 0x80) : (state & ~0x80);
}

DWORD attachText(const char *text)
{
    if (!text || !*text) return 0;
    NativeInputState &input = nativeInput();
    DWORD id = input.next_text_id++;
    if (input.next_text_id == 0) input.next_text_id = 1;
    input.key_texts[id] = text;
    return id;
}

// Key messages leave the queue in order: once one is read, the texts of
// those read long before it are no longer asked for (a few are kept for
// loops nested between reading a message and translating it).
void forgetOlderKeyTexts(DWORD read_id)
{
    const DWORD kKeep = 256;
    std::map<DWORD, std::string> &texts = nativeInput().key_texts;
    if (read_id > kKeep) texts.erase(texts.begin(), texts.lower_bound(read_id - kKeep));
}

// Lengths of UTF-8 sequences by lead byte; 0 for a stray byte.
int utf8Length(unsigned char lead)
{
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

void postCharacters(HWND hwnd, const std::string &text, UINT char_message, LPARAM lparam)
{
    size_t at = 0;
    while (at < text.size()) {
        unsigned char lead = static_cast<unsigned char>(text[at]);
        int length = utf8Length(lead);
        if (length == 0 || at + size_t(length) > text.size()) {
            at++;
            continue;
        }
        if (length == 1) {
            PostMessageA(hwnd, char_message, WPARAM(lead), lparam);
        } else {
            WPARAM packed = 0;
            for (int i = 0; i < length; i++)
                packed = (packed << 8) | static_cast<unsigned char>(text[at + size_t(i)]);
            PostMessageA(hwnd, WM_IME_CHAR, packed, lparam);
        }
        at += size_t(length);
    }
}

// The character a key types without layout text: control codes and the
// keys whose character does not depend on the layout.
int controlCharacter(UINT vk, const uint8_t *keys)
{
    if (isDown(keys, VK_CONTROL) && !isDown(keys, VK_MENU) && vk >= 'A' && vk <= 'Z')
        return int(vk - 'A' + 1);
    switch (vk) {
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_RETURN: return 13;
    case VK_ESCAPE: return 27;
    default: return -1;
    }
}

} // namespace

void nativeInputKey(UINT vk, bool down, UINT scan_code, const char *text)
{
    NativeInputState &input = nativeInput();
    vk &= 0xff;
    bool was_down = isDown(input.async_keys, int(vk));
    setKey(input.async_keys, vk, down, was_down);
    bool alt = vk == VK_MENU ? true : isDown(input.async_keys, VK_MENU);
    bool control = isDown(input.async_keys, VK_CONTROL);
    bool system = (alt && !control) || vk == VK_F10;
    HWND target = nativeWindowFromHandle(input.focus) ? input.focus : nullptr;
    if (!target) {
        target = nativeWindowFromHandle(input.active) ? input.active : nullptr;
        system = true; // no focus: the active window gets system keys
    }
    if (!target) return;
    LPARAM lparam = 1 | LPARAM(scan_code & 0xff) << 16;
    if (alt && !control) lparam |= kContextBit;
    if (!down)
        lparam |= kPreviousBit | kTransitionBit;
    else if (was_down)
        lparam |= kPreviousBit;
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    nativeQueueInput(MSG{target, message, WPARAM(vk), lparam, DWORD(nativeNow()), input.cursor_pos,
                         down ? attachText(text) : 0});
}

void nativeInputText(const char *text)
{
    NativeInputState &input = nativeInput();
    HWND target = nativeWindowFromHandle(input.focus) ? input.focus : input.active;
    if (!target || !text) return;
    postCharacters(target, text, WM_CHAR, 1);
}

void nativeInputSyncModifiers(bool shift, bool control, bool alt)
{
    uint8_t *keys = nativeInput().async_keys;
    setKey(keys, VK_SHIFT, shift, true);
    setKey(keys, VK_CONTROL, control, true);
    setKey(keys, VK_MENU, alt, true);
}

void nativeInputOnRemove(const MSG &msg)
{
    NativeInputState &input = nativeInput();
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
        setKey(input.sync_keys, UINT(msg.wParam), down, (msg.lParam & kPreviousBit) != 0);
        // Alt released alone enters the menu bar; any key pressed with it
        // cancels that, also one that a shortcut or a dialog takes before
        // a window sees it.
        if (down && (msg.wParam & 0xFF) != VK_MENU) nativeMenuForgetSystemKey();
        forgetOlderKeyTexts(msg.lPrivate);
        return;
    }
    default: break;
    }
    if (msg.message < WM_MOUSEFIRST || msg.message > WM_MBUTTONDBLCLK) return;
    setKey(input.sync_keys, VK_LBUTTON, msg.wParam & MK_LBUTTON, true);
    setKey(input.sync_keys, VK_RBUTTON, msg.wParam & MK_RBUTTON, true);
    setKey(input.sync_keys, VK_MBUTTON, msg.wParam & MK_MBUTTON, true);
    setKey(input.sync_keys, VK_SHIFT, msg.wParam & MK_SHIFT, true);
    setKey(input.sync_keys, VK_CONTROL, msg.wParam & MK_CONTROL, true);
    if (!nativeWindowFromHandle(input.capture))
        SendMessageA(msg.hwnd, WM_SETCURSOR, WPARAM(msg.hwnd), MAKELPARAM(HTCLIENT, msg.message));
}

std::string nativeKeyText(DWORD id)
{
    if (id == 0) return std::string();
    const std::map<DWORD, std::string> &texts = nativeInput().key_texts;
    auto found = texts.find(id);
    return found == texts.end() ? std::string() : found->second;
}

BOOL TranslateMessage(const MSG *msg)
{
    NATIVE_GUI_OR(FALSE);
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    UINT char_message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    int control = controlCharacter(UINT(msg->wParam), nativeInput().sync_keys);
    if (control >= 0) {
        PostMessageA(msg->hwnd, char_message, WPARAM(control), msg->lParam);
        return TRUE;
    }
    std::string text = nativeKeyText(msg->lPrivate);
    if (text.empty()) return FALSE;
    postCharacters(msg->hwnd, text, char_message, msg->lParam);
    return TRUE;
}

short GetKeyState(int virtual_key)
{
    NATIVE_GUI_OR(0);
    uint8_t state = nativeInput().sync_keys[virtual_key & 0xff];
    return short(((state & 0x80) ? 0x8000 : 0) | (state & 0x01));
}

short GetAsyncKeyState(int virtual_key)
{
    NATIVE_GUI_OR(0);
    return short((nativeInput().async_keys[virtual_key & 0xff] & 0x80) ? 0x8000 : 0);
}
