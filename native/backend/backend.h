#pragma once
// Internal to the native layer: the back end as a table of functions. The
// window system calls it for what only a display can do; the back end
// feeds input back through native/input/input_internal.h.

#include <cstdint>

#include "native/window/window_internal.h"

struct NativeBackend {
    const char *name;
    // 1 when the back end can run (display opened).
    int (*open)(void);
    // Milliseconds of the back end's clock (virtual in headless).
    uint64_t (*now_ms)(void);
    // A virtual clock: a loop that would wait for a timer moves the clock
    // to the timer instead (NULL for a real clock).
    void (*advance_clock)(uint64_t ms);
    // Called before the GUI thread blocks in a message loop; 1 when it did
    // something that may have produced messages (the test responder).
    int (*before_block)(void);
    // Handles pending native events without blocking.
    void (*poll)(void);
    // Blocks until a native event, a wake or timeout_ms (-1: no limit).
    void (*wait)(int64_t timeout_ms);
    // Ends a wait; any thread.
    void (*wake)(void);
    // Top-level windows.
    int (*create_window)(NativeWindow *window);
    void (*destroy_window)(NativeWindow *window);
    // Shows (SW_SHOW, SW_MINIMIZE, SW_MAXIMIZE, SW_RESTORE) or hides (SW_HIDE).
    void (*show_window)(NativeWindow *window, int command);
    void (*place_window)(NativeWindow *window);
    void (*set_title)(NativeWindow *window);
    // The backing surface changed inside rect (window coordinates).
    void (*present)(NativeWindow *window, const RECT *rect);
    void (*set_cursor)(HCURSOR cursor);
    void (*screen_size)(int *width, int *height);
    // The part of the screen that the desktop's panels leave to windows
    // (NULL: the whole screen).
    void (*work_area)(RECT *area);
    int (*dpi)(void);
    // The desktop's caret blink: milliseconds the caret shows (and then
    // hides), INFINITE for a caret that does not blink. NULL: the default.
    UINT (*caret_blink_ms)(void);
    // A top-level window was enabled or disabled: the boxes and dialogs it
    // owns are modal while it is held off. NULL: nothing to tell.
    void (*enable_changed)(NativeWindow *window);
};

extern const NativeBackend nativeHeadlessBackend;
extern const NativeBackend nativeGtkBackend;

// The back end in use; NULL before nativeInitialize succeeded.
const NativeBackend *nativeBackend(void);
