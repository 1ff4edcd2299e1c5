#pragma once
// The top level: the one "TopLevel" object of a toolkit program, made by
// axInitialize, with the main loop, event steps, the wait loop for worker
// threads, thread entry and exit around the GUI mutex, and quitting.

#include "native/windows.h"
#include "toolkit/core/object.h"

struct AxThread;
struct AxGraphics;

typedef int (*AxTopLevelCallbackFunc)(struct AxTopLevel *top_level, int reason, void *data);

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};
#define VER_PLATFORM_WIN32_NT 2

struct AxTopLevelArch {
    void *critical_section;
    DWORD main_thread_id;
    HINSTANCE instance;
    HINSTANCE previous_instance;
    int32_t show_command;
    MSG message;
    HFONT gui_font;
    HPEN null_pen;
    HBRUSH null_brush;
    HBRUSH bg_brush;
    HBRUSH light_brush;
    HBRUSH white_brush;
    void *reserved;
    COLORREF container_title_color;
    void *gui_mutex;
    int32_t realized;
    OSVERSIONINFOA version;
    void *reserved2[2];
    int32_t dpi_x, dpi_y;
    void *theme_library;
    void *dwm_library;
    int32_t dark_mode_state;
    // Our own: a frame is hosted in a system window; a main frame exists.
    int32_t hosted;
    int32_t main_frame_exists;
};

struct AxTopLevelPart {
    int *argc;
    char ***argv;
    AxGraphics *first_graphics;
    AxGraphics *last_graphics;
    char *language;    // SLanguage
    char *icon_name;   // SIconName
    char *information; // SInformation
    int32_t alt_ctrl_swap;
    int32_t exit_prompt;
    int32_t close_prompt;
    int32_t modified_close_prompt;
    int32_t thread_safe;
    int32_t use_window_menu;
    char *unique_id;                 // SUniqueApplicationId
    char *domain_id;                 // SApplicationDomainId
    char *help_path;                 // SHelpPath
    AxTopLevelCallbackFunc callback; // FTopLevelCallbackFunc
    void *callback_data;             // PTopLevelCallbackData
    int32_t permissions;
    int32_t accepted_permissions;
    int32_t disabled_permissions;
    int32_t asked_permissions;
};

struct AxTopLevel {
    AxObject object;
    AxTopLevelPart top;
    AxTopLevelArch arch;
};

extern AxClassRec axTopLevelClassRec;
extern AxClassRec *axTopLevelClass;

// The operations of the "TopLevel" class.
void axTopLevelPartInit(AxObject *object);
void axTopLevelFree(AxObject *object);
int axTopLevelCreate(AxObject *object);
// The window-enumeration step of the hand-off between starts whose windows
// share one window system; param points to the caller's top-level variable,
// which becomes NULL when a window of another process took the command line.
BOOL findExecutedApplicationProc(HWND window, LPARAM param);

// The process's top level (NULL before axInitialize and after quitting).
AxTopLevel *axGetTopLevel(void);

int axSetApplicationInstanceWin(HINSTANCE instance, HINSTANCE previous, int show_command);
int axSetApplicationInstanceWinEx(HINSTANCE instance, HINSTANCE previous, int show_command);
char **axGetCommandLineArgv(const char *command_line, int *argc);
char **axConvertArgsToArgv(const char *command_line, const char *program, int *argc);
void axFreeArgv(int argc, char **argv);

AxTopLevel *axInitialize(int *argc, char ***argv, ...);
AxTopLevel *axInitializeArg(int *argc, char ***argv, const AxArg *args, int count);
int axSetToplevelParams(AxTopLevel *top_level, ...);
int axGetToplevelParams(AxTopLevel *top_level, ...);
int axSetToplevelParamsArg(AxTopLevel *top_level, const AxArg *args, int count);
int axGetToplevelParamsArg(AxTopLevel *top_level, const AxArg *args, int count);
int axMainLoop(AxTopLevel *top_level);
int axProcessEvent(AxTopLevel *top_level);
int axProcessPendingEvent(AxTopLevel *top_level);
int axWaitThreadLoop(AxTopLevel *top_level, AxThread *thread);
int axWaitThreadLoopDefault(AxTopLevel *top_level, AxThread *thread, int dispatch_flag);
void axThreadEnter(void);
void axThreadLeave(void);
int axThreadEnterArch(AxTopLevel *top_level);
int axThreadLeaveArch(AxTopLevel *top_level);
int axIsThreadSafe(void);
int axIsToplevelCreated(void);
int axSuspendMainLock(int flag);
int axResumeMainLock(int flag);
int axSuspendMainLockArch(int flag);
int axResumeMainLockArch(int flag);
[[noreturn]] void axQuit(int code);
void axQuitArch(void);
int axTopLevelDestroyArch(AxTopLevel *top_level);
int axTopLevelCreateArch(AxTopLevel *top_level);
long axGetAcceptedPermissions(AxTopLevel *top_level);
long axGetDisabledPermissions(AxTopLevel *top_level);
void *axGetTopLevelCallbackData(AxTopLevel *top_level);
int axFullScreenShown(AxTopLevel *top_level);
int axFullScreenHidden(AxTopLevel *top_level);
void axEnterTopLevelCriticalSection(AxTopLevel *top_level);
void axLeaveTopLevelCriticalSection(AxTopLevel *top_level);
int axIsTopLevelNonNull(void);
int axIsTopLevelArchNonNull(void);
int axTopLevelAnswerNo(void);
int axTopLevelAnswerYes(void);

// Hooks for the parts that come with later classes: registering and
// unregistering the built-in drawing plug-ins, the graphics objects of the
// top level, and the message handler of help. NULL by default.
struct AxTopLevelHooks {
    void (*register_drawing_plugins)(void);
    void (*unregister_drawing_plugins)(void);
    void (*create_graphics)(AxTopLevel *top_level);
    void (*destroy_graphics)(AxTopLevel *top_level);
};
void axSetTopLevelHooks(const AxTopLevelHooks *hooks);
