#pragma once
// Frame: the Primitive class of top-level windows, with window management
// (popup, popdown, position, closing, modal popups), dropped files and
// frame timers.

#include "toolkit/core/primitive.h"

struct AxTopLevel;

typedef void (*AxDropFilesFunc)(AxComponent *frame, void *data, int count, char **names);
// Whether the frame can open the files of a later start now (non-zero).
typedef int (*AxHandOffReadyFunc)(AxComponent *frame, void *data);
typedef int (*AxTimerFunc)(AxComponent *frame, void *data);

struct AxFrameTimer {
    AxComponent *frame;
    AxTimerFunc function;
    void *data;
    int32_t interval;
    UINT_PTR id;
    int32_t stop;
    // Set while the function runs: a loop inside it (a message box) leaves
    // the timer to the call that runs it.
    int32_t running;
    AxFrameTimer *prev;
    AxFrameTimer *next;
};

struct AxFramePart {
    int32_t tray_icon_added;
    char tray_tip[128];
    AxDropFilesFunc drop_files_func;
    void *drop_files_data;
    int32_t property_set;
    AxComponent *tool_bar;
    AxComponent *status_bar;
    AxComponent *popup_menu;
    AxComponent *menu_bar;
    AxComponent *default_button;
    AxComponent *cancel_button;
    void *parent_window; // PParentWindow
    AxTopLevel *top_level;
    HWND system_window; // PSystemWindow
    AxFrameTimer *first_timer;
    AxFrameTimer *last_timer;
    char *icon_name;     // SIconName
    char *tray_icon;     // STaskTrayIcon
    char *tray_tip_text; // STaskTrayTip
    int32_t window_type; // eWindowType
    int32_t popup_style; // ePopupStyle
    int32_t close_style; // eCloseStyle
    int32_t resizable;
    int32_t iconifiable;
    int32_t simplifiable;
    int32_t tray_visible;
    int32_t help_button_visible;
    int32_t internal_window;
    int32_t top_most;
    int32_t dialog_box_button_type;
    int32_t position_set;
    AxHandOffReadyFunc hand_off_ready_func;
    void *hand_off_ready_data;
};

struct AxFrame {
    AxObject object;
    AxComponentPart component;
    AxPrimitiveArch primitive;
    AxFramePart frame;
};

#define AX_FRAME(c) (&reinterpret_cast<AxFrame *>(c)->frame)

extern AxClassRec axFrameClassRec;
extern AxClassRec *axFrameClass;

// The private message that raises a frame's AX_FRAME_CALLBACK.
#define AX_FRAME_MESSAGE (WM_APP + 101)

AxComponent *axCreateFrame(const char *name, ...);
AxComponent *axCreateFrameArg(const char *name, const AxArg *args, int count);
AxComponent *axCreateMainFrame(const char *name, ...);
AxFramePart *axFramePartOf(AxComponent *component);
AxTopLevel *axGetToplevel(AxComponent *component);
int axPopupWindow(AxComponent *component);
int axMapWindow(AxComponent *component);
int axPopdownWindow(AxComponent *component);
int axGetWindowPosition(AxComponent *component, int *x, int *y);
int axSetWindowPosition(AxComponent *component, int x, int y);
int axGetKeyModifierState(AxComponent *component, unsigned short *state);
int axCloseWindow(AxComponent *component);
int axCloseWindowPrompt(AxComponent *component, int ask);
int axQuitPrompt(void);
int axQuitPromptCB(AxComponent *component, int no_ask);
int axCloseWindowPromptCB(AxComponent *component, void *data);
int axOverwritePrompt(AxComponent *parent, const char *file_name);
int axSaveChangesPrompt(AxComponent *parent, const char *file_name);
int axSetDropFilesCallback(AxComponent *frame, AxDropFilesFunc function, void *data);
int axStopDropFiles(AxComponent *frame, int flag);
// While function answers 0, the files of a later start are not passed to
// the drop-files callback: the start waits, in order with the others, and
// is offered again until the frame is ready. 1, or 0 for another kind of
// component or a NULL function.
int axSetHandOffReadyCallback(AxComponent *frame, AxHandOffReadyFunc function, void *data);
// The task-tray icon of a frame (1 shows, 0 removes); 1 when done.
int axSetTaskTrayIconVisible(AxComponent *component, int flag);
UINT_PTR axSetTimer(AxComponent *component, int interval, AxTimerFunc function, void *data);
int axKillTimer(AxComponent *component, UINT_PTR id);
// Runs a frame timer message; 1 when the id belongs to the frame.
int axProcessFrameTimer(AxComponent *frame, UINT_PTR id);
int axRaiseWindow(AxComponent *component);
int axLowerWindow(AxComponent *component);
// The frame whose modal loop runs innermost (NULL when none).
AxComponent *axGetModalFrame(void);
int axEndModalFrame(AxComponent *frame);

// The message-box seam of the prompts: the dialog front ends come later;
// until one is installed, questions are answered "yes".
typedef int (*AxQuestionFunc)(AxComponent *parent, const char *title_key, const char *message_key,
                              const char *argument);
void axSetQuestionFunc(AxQuestionFunc function);
