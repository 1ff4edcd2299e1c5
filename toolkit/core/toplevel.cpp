// The top level: start with keyword arguments, the hand-off of a second
// start, the main loop and event steps, the wait loop, thread entry and
// exit around the GUI mutex, and quitting.
#include "toolkit/core/toplevel.h"

#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "base/debug.h"
#include "base/exit.h"
#include "base/memory.h"
#include "base/plugin/plugin.h"
#include "base/thread.h"
#include "toolkit/core/component.h"
#include "toolkit/core/strings.h"
#include "toolkit/widgets/standard_dialogs.h"
#include "toolkit/win/dpi.h"
#include "toolkit/win/scrolled_body_win.h"
#include "toolkit/win/window_proc.h"

namespace {

// Manages the one top-level object of a process from start to exit. axInitializeArg allocates it,
// stores it in g_top and applies the parameters. Its create step, axTopLevelCreate, first tries to
// pass the arguments to a running instance and then builds the shared window resources. From then
// on messages travel through arch.message, filled by the main loop and the event steps and
// dispatched by handleMessage. Worker threads enter through the GUI mutex, which is made at
// creation. axQuit undoes everything in a fixed order and does not return.
#define TP(field) uint32_t(offsetof(AxTopLevel, top) + offsetof(AxTopLevelPart, field))
const uint32_t kCreate = AX_PARAM_CREATE | AX_PARAM_GET;
const uint32_t kAnyTime = AX_PARAM_CREATE | AX_PARAM_SET | AX_PARAM_GET;

// The offsets count from the start of AxTopLevel, so one table reaches fields of the nested part
// directly. Entries marked kCreate lack AX_PARAM_SET because creation consumes them, as
// singleInstance does with the unique id. The last three can only be read.
const AxParamRec kTopLevelParams[] = {
    {"SLanguage", kCreate, TP(language), nullptr},
    {"SIconName", kCreate, TP(icon_name), nullptr},
    {"SInformation", kAnyTime, TP(information), nullptr},
    {"bAltCtrlSwap", kAnyTime, TP(alt_ctrl_swap), nullptr},
    {"bExitPrompt", kAnyTime, TP(exit_prompt), nullptr},
    {"bClosePrompt", kAnyTime, TP(close_prompt), nullptr},
    {"bModifiedClosePrompt", kAnyTime, TP(modified_close_prompt), nullptr},
    {"bThreadSafe", kCreate, TP(thread_safe), nullptr},
    {"bUseWindowMenu", kCreate, TP(use_window_menu), nullptr},
    {"SUniqueApplicationId", kCreate, TP(unique_id), nullptr},
    {"SApplicationDomainId", kCreate, TP(domain_id), nullptr},
    {"SHelpPath", kCreate, TP(help_path), nullptr},
    {"FTopLevelCallbackFunc", kAnyTime, TP(callback), nullptr},
    {"PTopLevelCallbackData", kAnyTime, TP(callback_data), nullptr},
    {"lPermissions", kAnyTime, TP(permissions), nullptr},
    {"lAcceptedPermissions", AX_PARAM_GET, TP(accepted_permissions), nullptr},
    {"lDisabledPermissions", AX_PARAM_GET, TP(disabled_permissions), nullptr},
    {"lAskedPermissions", AX_PARAM_GET, TP(asked_permissions), nullptr},
};
#undef TP

// How long a second start waits for the first one's answer.
const int kHandOffTimeoutMs = 3000;

// Set by axInitializeArg before creation and cleared by axTopLevelFree, so a non-null value does
// not mean that the object is created yet; object.created tells that.
AxTopLevel *g_top; // GUI thread; read by other threads only through axThreadEnter

// Kept by axSetApplicationInstanceWin (start-up, GUI thread).
struct InstanceRecord {
    // While this is false, axTopLevelPartInit leaves the zeroed instance fields as they are.
    bool set;
    HINSTANCE instance;
    HINSTANCE previous;
    int show_command;
    char module[256];
};
InstanceRecord g_instance;

// The raw command line and its vector, made once (GUI thread).
char *g_command_line;
// Non-null means that the command line has been parsed; axGetCommandLineArgv then ignores its
// argument.
char **g_command_argv;
int g_command_argc;

// Each hook may be null and is tested before its call.
AxTopLevelHooks g_hooks;

void readModuleName(void)
{
    // readlink writes no terminator, so one byte is held back for it; a longer path is cut at 255
    // characters.
    ssize_t n = readlink("/proc/self/exe", g_instance.module, sizeof(g_instance.module) - 1);
    // A result of 20 puts the terminator at index 20; a failure (-1) gives an empty string, which
    // axGetCommandLineArgv takes as not yet read.
    g_instance.module[n > 0 ? n : 0] = '\0';
}

} // namespace

void axTopLevelPartInit(AxObject *object)
{
    AxTopLevel *top = reinterpret_cast<AxTopLevel *>(object);
    AxTopLevelPart &t = top->top;
    t.argc = nullptr;
    t.argv = nullptr;
    t.first_graphics = t.last_graphics = nullptr;
    t.exit_prompt = 1;
    t.modified_close_prompt = 1;
    t.alt_ctrl_swap = t.close_prompt = t.thread_safe = t.use_window_menu = 0;
    // The reset has to come before the copy below, since it clears the same instance fields.
    top->arch = AxTopLevelArch{};
    if (g_instance.set) {
        top->arch.instance = g_instance.instance;
        top->arch.previous_instance = g_instance.previous;
        top->arch.show_command = g_instance.show_command;
    }
}

void axTopLevelFree(AxObject *object)
{
    // The comparison keeps the release of some other object of this class from dropping the
    // current top level.
    if (g_top == reinterpret_cast<AxTopLevel *>(object)) g_top = nullptr;
}

namespace {

int topLevelSetParams(AxObject *) { return 1; }

int topLevelDestroy(AxObject *object)
{
    return axTopLevelDestroyArch(reinterpret_cast<AxTopLevel *>(object));
}

// A second start hands its arguments to the running instance and ends; the
// first start listens for later ones.
void singleInstance(AxTopLevel *top)
{
    const char *id = top->top.unique_id;
    // Without an id the program may run any number of times, and no hand-off is tried.
    if (!id || !id[0]) return;
    int argc = top->top.argc ? *top->top.argc : 0;
    char **argv = top->top.argv ? *top->top.argv : nullptr;
    // The program name is left out: an argc of 3 sends two arguments, starting at argv[1].
    int count = argv && argc > 1 ? argc - 1 : 0;
    // A zero result means that nobody took the arguments, and this start goes on to become the
    // listening instance.
    if (nativeInstanceSend(id, count, argv ? argv + 1 : nullptr, kHandOffTimeoutMs)) {
        axDebug(10, "axTopLevelCreateArch", "a running instance took the command line\n");
        // The settings belong to the running instance: this start, which
        // may have read options already, leaves the setup file alone.
        _axSetExitSetupWriter(nullptr);
        // Does not return. The object is still uncreated here, so axQuitArch releases it in its
        // second step.
        axQuit(0);
    }
}

void registerClasses(AxTopLevel *top)
{
    HICON large = nullptr, small = nullptr;
    if (top->top.icon_name && top->top.icon_name[0])
        large = small = LoadIconA(top->arch.instance, top->top.icon_name);
    // Reached without an icon name and also when the named icon cannot be loaded; both sizes are
    // then replaced.
    if (!large) {
        large = LoadIconA(nullptr, IDI_APPLICATION);
        small = LoadIconA(nullptr, IDI_WINLOGO);
    }
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = axWindowFunc;
    wc.hInstance = top->arch.instance;
    wc.hIcon = large;
    wc.hIconSm = small;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "axWindow";
    // The record was zeroed, so this class has no background brush and Windows does not erase its
    // windows by itself.
    RegisterClassExA(&wc);
    // The same record serves the second class with only brush and name changed. Win32 takes a
    // system colour in place of a brush as its index plus one.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(intptr_t(COLOR_BTNFACE + 1));
    wc.lpszClassName = "axCanvas";
    RegisterClassExA(&wc);
}

} // namespace

BOOL findExecutedApplicationProc(HWND window, LPARAM param)
{
    // TRUE continues the enumeration and FALSE ends it. Once the caller's pointer has been
    // cleared, further calls do nothing.
    AxTopLevel **caller = reinterpret_cast<AxTopLevel **>(param);
    if (!caller || !*caller || !IsWindowVisible(window)) return TRUE;
    const char *id = (*caller)->top.unique_id;
    // The window property named by the unique id is read as the process id of the window's owner.
    // Zero means a foreign window, and our own id is skipped so that a program cannot hand off to
    // itself.
    intptr_t owner = id && id[0] ? reinterpret_cast<intptr_t>(GetPropA(window, id)) : 0;
    if (owner == 0 || owner == intptr_t(getpid())) return TRUE;
    COPYDATASTRUCT data{1000, 0, nullptr};
    if (g_command_line) {
        // The terminator is counted, so the receiver gets a complete string.
        data.cbData = DWORD(strlen(g_command_line) + 1);
        data.lpData = g_command_line;
    }
    // SendMessageA returns after the receiver has handled the message, so the command line needs
    // to stay valid only for this call.
    SendMessageA(window, WM_COPYDATA, 0, LPARAM(&data));
    *caller = nullptr;
    return FALSE;
}

int axTopLevelCreate(AxObject *object)
{
    AxTopLevel *top = reinterpret_cast<AxTopLevel *>(object);
    axSetComponentQuitHook(axQuit);
    axSetMessageFlag(0);
    // The language is set before axTopLevelCreateArch, which gives the native layer axGetString
    // for its texts.
    axSetLanguange(top->top.language);
    // In a second start this call ends the process, and the plug-in steps below are never reached.
    axTopLevelCreateArch(top);
    // Passes on the language now in effect, read back, not the raw parameter, which may differ
    // from it.
    axSetPluginLanguage(axGetLanguage());
    if (g_hooks.register_drawing_plugins) g_hooks.register_drawing_plugins();
    return 1;
}

namespace {

// Shared by the waiting GUI thread and its watcher. axWaitThreadLoopDefault owns it and deletes it
// only after the watcher has ended; done is atomic because one thread sets it while the other
// polls it.
struct WaitRecord {
    AxTopLevel *top;
    AxThread *worker;
    DWORD gui_thread;
    std::atomic<int> done;
};

unsigned waitThreadFunc(void *arg)
{
    WaitRecord *record = static_cast<WaitRecord *>(arg);
    // The results 0, -1 and -2 end the wait; others are tried again after a short sleep, 16 times
    // at most.
    for (int i = 0; i < 16; i++) {
        int result = waitThreadWin(record->worker);
        if (result == 0 || result == -1 || result == -2) break;
        axSleep(1);
    }
    // The flag must be set before the message is posted. In the other order the GUI thread could
    // wake, still read 0 and block in GetMessageA again with nothing left to wake it.
    record->done.store(1);
    // WM_NULL asks for no action; it only makes a blocked GetMessageA return so that the loop
    // tests done.
    PostThreadMessageA(record->gui_thread, WM_NULL, 0, 0);
    return 0;
}

// Handles one fetched message: accelerators and dialog keys first, then
// translation and dispatch.
void handleMessage(AxTopLevel *top)
{
    // A copy is used because dispatching can run a nested event loop, which overwrites
    // arch.message.
    MSG msg = top->arch.message;
    // A message used up as an accelerator also skips the focus step at the end.
    if (axTranslateAllAcceleratorWin(&msg)) return;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    axShowFocusedControl();
}

bool hasWildcard(const char *token) { return strpbrk(token, "*?[") != nullptr; }

// The element for one token: an existing name stays as written; a pattern
// becomes its first match, folder included; anything else stays.
char *expandToken(const std::string &token)
{
    struct stat info;
    // The existence test comes before the pattern search, so a file really called "a[1].txt" is
    // passed on by that name.
    if (!hasWildcard(token.c_str()) || stat(token.c_str(), &info) == 0) return xaxStrClone(token.c_str());
    glob_t found{};
    char *element = nullptr;
    if (glob(token.c_str(), GLOB_NOSORT, nullptr, &found) == 0 && found.gl_pathc > 0) {
        // GLOB_NOSORT leaves the order open, so the smallest name by strcmp is picked: matches
        // "b.txt" and "a.txt" give "a.txt".
        const char *first = found.gl_pathv[0];
        for (size_t i = 1; i < found.gl_pathc; i++)
            if (strcmp(found.gl_pathv[i], first) < 0) first = found.gl_pathv[i];
        element = xaxStrClone(first);
    }
    // Must follow the clone, since first points into the memory released here.
    globfree(&found);
    return element ? element : xaxStrClone(token.c_str());
}

} // namespace

// AxObject is the first member of AxTopLevel, which is why these functions can cast the object
// pointer they receive; object_size covers all three parts of the structure.
AxClassRec axTopLevelClassRec = {
    .name = "TopLevel",
    .superclass = nullptr,
    .object_size = int32_t(sizeof(AxTopLevel)),
    .param_count = int32_t(sizeof(kTopLevelParams) / sizeof(kTopLevelParams[0])),
    .params = kTopLevelParams,
    .part_init = axTopLevelPartInit,
    .part_free = axTopLevelFree,
    .initialized = 0,
    .class_initialize = nullptr,
    .reserved = nullptr,
    .create = axTopLevelCreate,
    .destroy = topLevelDestroy,
    .set_params = topLevelSetParams,
    .get_params = nullptr,
    .layout_flag = 0,
    .window_flag = 0,
    .container_flag = 0,
    .methods = {},
};
AxClassRec *axTopLevelClass = &axTopLevelClassRec;

AxTopLevel *axGetTopLevel(void) { return g_top; }

// The structure is copied, so the caller's may go away; null clears the hooks. They have to be set
// before creation, which calls two of them.
void axSetTopLevelHooks(const AxTopLevelHooks *hooks) { g_hooks = hooks ? *hooks : AxTopLevelHooks{}; }

// Has to run before axInitialize, because axTopLevelPartInit copies the record when the object is
// allocated; a later call does not reach an existing top level.
int axSetApplicationInstanceWin(HINSTANCE instance, HINSTANCE previous, int show_command)
{
    g_instance.set = true;
    g_instance.instance = instance;
    g_instance.previous = previous;
    g_instance.show_command = show_command;
    readModuleName();
    return 1;
}

int axSetApplicationInstanceWinEx(HINSTANCE instance, HINSTANCE previous, int show_command)
{
    return axSetApplicationInstanceWin(instance, previous, show_command);
}

// Splits at blanks and tabs, with double quotes around a token that contains them. With program p,
// the line a "b c" d gives p, a, b c, d and an argc of 4. The result is released with axFreeArgv.
char **axConvertArgsToArgv(const char *command_line, const char *program, int *argc)
{
    std::vector<char *> out;
    if (program) out.push_back(xaxStrClone(program));
    std::string line = command_line ? command_line : "";
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) at++;
        if (at >= line.size()) break;
        size_t end;
        std::string token;
        // Quotes count only at the start of a token: a"b c" becomes the two elements a"b and c".
        // There is no escape character.
        if (line[at] == '"') {
            end = line.find('"', at + 1);
            // An unclosed quote runs to the end of the line.
            if (end == std::string::npos) end = line.size();
            token = line.substr(at + 1, end - at - 1);
        } else {
            end = line.find_first_of(" \t", at);
            if (end == std::string::npos) end = line.size();
            token = line.substr(at, end - at);
        }
        // Quoted tokens are expanded too, and an empty pair of quotes yields an empty element.
        out.push_back(expandToken(token));
        // Steps over the closing quote or the separator. At the end of the line this may be one
        // past the size, which the loop condition accepts.
        at = end + 1;
    }
    // One slot more than the elements for the closing null, which argc does not count.
    char **argv = static_cast<char **>(xaxMalloc(int(sizeof(char *) * (out.size() + 1))));
    for (size_t i = 0; i < out.size(); i++) argv[i] = out[i];
    argv[out.size()] = nullptr;
    if (argc) *argc = int(out.size());
    return argv;
}

void axFreeArgv(int argc, char **argv)
{
    if (!argv) return;
    // Stops at the first null as well, so a count that is too large does no harm to a terminated
    // vector.
    for (int i = 0; i < argc && argv[i]; i++) axFree(argv[i]);
    axFree(argv);
}

// The vector stays owned here and is released by axQuit, so callers must not free it or use it
// after that. Only the first call parses; later ones return the same vector whatever line they
// pass.
char **axGetCommandLineArgv(const char *command_line, int *argc)
{
    if (!g_command_argv) {
        g_command_line = xaxStrClone(command_line ? command_line : "");
        // Empty when axSetApplicationInstanceWin has not run or could not read the path.
        if (!g_instance.module[0]) readModuleName();
        g_command_argv = axConvertArgsToArgv(g_command_line, g_instance.module, &g_command_argc);
    }
    if (argc) *argc = g_command_argc;
    return g_command_argv;
}

AxTopLevel *axInitializeArg(int *argc, char ***argv, const AxArg *args, int count)
{
    // A repeated call returns the existing object, and its arguments are ignored.
    if (g_top && g_top->object.created) {
        axDebug(10, "axInitialize", "the top level exists already\n");
        return g_top;
    }
    const char *name = "Application";
    if (argc && argv && *argc >= 1 && *argv && (*argv)[0]) {
        const char *path = (*argv)[0];
        const char *slash = strrchr(path, '/');
        const char *backslash = strrchr(path, '\\');
        // The later of the two separators wins, so "/opt/demo/run" names the object "run".
        const char *last = slash > backslash ? slash : backslash;
        name = last ? last + 1 : path;
    }
    AxTopLevel *top = reinterpret_cast<AxTopLevel *>(axAllocObject(axTopLevelClass, nullptr, name));
    if (!top) return nullptr;
    // Stored before the parameters are applied, so that axGetTopLevel and axQuitArch can already
    // find the object.
    g_top = top;
    // The drawing front end's page setup runs the toolkit's own dialog.
    axInstallPageSetupSeam();
    // Only the pointers are kept. singleInstance reads through them during creation, so the
    // caller's variables must still exist then.
    top->top.argc = argc;
    top->top.argv = argv;
    axSetObjectParamsArg(&top->object, args, count);
    return top;
}

AxTopLevel *axInitialize(int *argc, char ***argv, ...)
{
    std::vector<AxArg> args;
    va_list list;
    va_start(list, argv);
    axGatherSetArgs(&list, &args);
    va_end(list);
    return axInitializeArg(argc, argv, args.data(), int(args.size()));
}

int axSetToplevelParamsArg(AxTopLevel *top_level, const AxArg *args, int count)
{
    return top_level ? axSetObjectParamsArg(&top_level->object, args, count) : 0;
}

int axGetToplevelParamsArg(AxTopLevel *top_level, const AxArg *args, int count)
{
    return top_level ? axGetObjectParamsArg(&top_level->object, args, count) : 0;
}

int axSetToplevelParams(AxTopLevel *top_level, ...)
{
    std::vector<AxArg> args;
    va_list list;
    va_start(list, top_level);
    axGatherSetArgs(&list, &args);
    va_end(list);
    return axSetToplevelParamsArg(top_level, args.data(), int(args.size()));
}

int axGetToplevelParams(AxTopLevel *top_level, ...)
{
    std::vector<AxArg> args;
    va_list list;
    va_start(list, top_level);
    // Every key of the get form takes a pointer, whatever its letter.
    for (;;) {
        const char *key = va_arg(list, const char *);
        // The end is tested before a value is fetched, because no value follows the closing key.
        if (axIsParamKeyEnd(key)) break;
        // The destination pointer travels in the integer value field of the argument.
        args.push_back(AxArg{key, int64_t(reinterpret_cast<intptr_t>(va_arg(list, void *)))});
    }
    va_end(list);
    return axGetToplevelParamsArg(top_level, args.data(), int(args.size()));
}

int axTopLevelCreateArch(AxTopLevel *top)
{
    AxTopLevelArch &a = top->arch;
    // A fixed answer that does not ask the system: Windows 10.0, build 18362. The size is five
    // DWORDs of 4 bytes plus 128 characters, 148 in all.
    a.version = OSVERSIONINFOA{148, 10, 0, 18362, VER_PLATFORM_WIN32_NT, ""};
    // Comes before the window system starts, so a second start leaves without having opened it.
    singleInstance(top);
    if (!nativeInitialize()) axError(1, "the window system cannot be started\n");
    // The layer's own dialogs speak the program's language.
    nativeSetTextLookup(axGetString);
    a.gui_mutex = axCreateMutex(nullptr);
    // The creating thread becomes the GUI thread: it is exempt from the mutex in
    // axThreadEnterArch, and the watcher posts its wake-up message to it. The main loop therefore
    // has to run on the same thread.
    a.main_thread_id = GetCurrentThreadId();
    a.gui_font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    a.null_pen = static_cast<HPEN>(GetStockObject(NULL_PEN));
    a.null_brush = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    a.container_title_color = 0;
    a.realized = 0;
    // Runs before the window classes exist, so the hook cannot create windows of these classes.
    if (g_hooks.create_graphics) g_hooks.create_graphics(top);
    registerClasses(top);
    axCalcSystemDPIWin(&a.dpi_x, &a.dpi_y);
    loadDarkModeRelatedFunctions(top);
    a.bg_brush = GetSysColorBrush(COLOR_BTNFACE);
    a.light_brush = CreateSolidBrush(0xF9F9F9);
    a.white_brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    // Listening starts last, when the resources above are ready. A failure is only logged, and the
    // program runs on without receiving later starts.
    if (top->top.unique_id && top->top.unique_id[0] && !nativeInstanceListen(top->top.unique_id))
        axDebug(10, "axTopLevelCreateArch", "cannot listen for later starts\n");
    return 1;
}

int axTopLevelDestroyArch(AxTopLevel *top)
{
    AxTopLevelArch &a = top->arch;
    if (g_hooks.destroy_graphics) g_hooks.destroy_graphics(top);
    nativeInstanceClose();
    // The lookup is withdrawn here because axQuit frees the string table soon after.
    nativeSetTextLookup(nullptr);
    // Win32 refuses to unregister a class that still has windows; axQuit destroys them before it
    // gets here.
    UnregisterClassA("axCanvas", a.instance);
    UnregisterClassA("axWindow", a.instance);
    if (a.bg_brush) DeleteObject(a.bg_brush);
    if (a.light_brush) DeleteObject(a.light_brush);
    a.bg_brush = a.light_brush = a.white_brush = nullptr;
    if (a.gui_mutex) axDestroyMutex(a.gui_mutex);
    // With the pointer cleared, later calls of axThreadEnterArch return without locking.
    a.gui_mutex = nullptr;
    axResetHelp();
    return 1;
}

int axMainLoop(AxTopLevel *top_level)
{
    if (!top_level) axError(1, "You should call axInitialize.\n");
    axSetInitSenseLevel();
    for (;;) {
        top_level->arch.realized = 1;
        BOOL got = GetMessageA(&top_level->arch.message, nullptr, 0, 0);
        // GetMessageA returns 0 for WM_QUIT and -1 for an error; both end the loop.
        if (got == 0 || got == -1) break;
        handleMessage(top_level);
    }
    // After WM_QUIT, wParam holds the exit code given to PostQuitMessage.
    return int(top_level->arch.message.wParam);
}

// Blocks until a message arrives; 0 means quit or error, and 1 that one message was handled.
int axProcessEvent(AxTopLevel *top_level)
{
    if (!top_level) return 0;
    top_level->arch.realized = 1;
    BOOL got = GetMessageA(&top_level->arch.message, nullptr, 0, 0);
    if (got == 0 || got == -1) return 0;
    handleMessage(top_level);
    return 1;
}

int axProcessPendingEvent(AxTopLevel *top_level)
{
    MSG peek;
    // The message is only looked at and stays queued, so axProcessEvent fetches without blocking.
    // A result of 0 can mean an empty queue as well as a quit.
    if (!top_level || !PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE)) return 0;
    return axProcessEvent(top_level);
}

// Keeps the GUI alive while a worker runs: a watcher thread waits for the worker, and this thread
// handles events until the watcher reports. Returns 0 after the wait and -2 if it could not begin.
int axWaitThreadLoopDefault(AxTopLevel *top_level, AxThread *thread, int dispatch_flag)
{
    if (!top_level || !thread) {
        axDebug(20, "axWaitThreadLoop", "input arg is invalid\n");
        return -2;
    }
    // Each wait has its own record, so that waits nest.
    WaitRecord *record = new WaitRecord{top_level, thread, top_level->arch.main_thread_id, {0}};
    AxThread *watcher = axCreateThread(0, AX_THREAD_PRIORITY_NORMAL, waitThreadFunc, record);
    if (!watcher) {
        axDebug(20, "axWaitThreadLoop", "axCreateThread failed\n");
        delete record;
        return -2;
    }
    if (top_level->top.thread_safe) axSuspendMainLock(0);
    while (!record->done.load()) {
        // With flag 1 an empty queue ends the dispatching, and the rest of the wait happens in the
        // join below. Other values block for each message until done is set or a quit arrives.
        int step = dispatch_flag == 1 ? axProcessPendingEvent(top_level) : axProcessEvent(top_level);
        if (step == 0) break;
    }
    // The watcher still reads record->gui_thread after setting done, so the record may be deleted
    // only once that thread has ended.
    waitThreadWin(watcher);
    axDestroyThread(watcher);
    delete record;
    return 0;
}

int axWaitThreadLoop(AxTopLevel *top_level, AxThread *thread)
{
    return axWaitThreadLoopDefault(top_level, thread, 0);
}

int axThreadEnterArch(AxTopLevel *top_level)
{
    // Nothing is locked on the GUI thread, nor before creation or after destruction.
    // axThreadLeaveArch makes the same test, so that the calls stay paired.
    if (!top_level || !top_level->arch.gui_mutex || GetCurrentThreadId() == top_level->arch.main_thread_id)
        return 1;
    axLockMutex(top_level->arch.gui_mutex);
    return 1;
}

int axThreadLeaveArch(AxTopLevel *top_level)
{
    if (!top_level || !top_level->arch.gui_mutex || GetCurrentThreadId() == top_level->arch.main_thread_id)
        return 1;
    axUnlockMutex(top_level->arch.gui_mutex);
    return 1;
}

void axThreadEnter(void)
{
    // The mutex is used only when bThreadSafe is exactly 1; otherwise the call does nothing.
    if (g_top && g_top->top.thread_safe == 1) axThreadEnterArch(g_top);
}

void axThreadLeave(void)
{
    if (g_top && g_top->top.thread_safe == 1) axThreadLeaveArch(g_top);
}

int axIsThreadSafe(void) { return g_top ? g_top->top.thread_safe : 0; }

int axIsToplevelCreated(void) { return g_top && g_top->object.created ? 1 : 0; }

int axSuspendMainLock(int flag) { return axSuspendMainLockArch(flag); }

int axResumeMainLock(int flag) { return axResumeMainLockArch(flag); }

// The GUI thread takes no mutex in axThreadEnterArch, so there is nothing to give up here; the
// flag is ignored.
int axSuspendMainLockArch(int) { return 0; }

int axResumeMainLockArch(int) { return 0; }

void axQuitArch(void)
{
    // Destruction can also free the object, and axTopLevelFree then clears g_top; this is why the
    // pointer is tested again below.
    if (g_top) axDestroyObject(&g_top->object);
    // A top level that was never created (a second start) is only freed.
    if (g_top) axFreeObject(&g_top->object);
}

// The order matters: windows go before the classes and brushes they use, and the string table goes
// after the top level that hands out its texts.
void axQuit(int code)
{
    axDestroyAllWindow();
    if (g_hooks.unregister_drawing_plugins) g_hooks.unregister_drawing_plugins();
    axQuitArch();
    axFreeStringTable();
    // The elements are clones, separate from g_command_line, so both have to be freed.
    axFreeArgv(g_command_argc, g_command_argv);
    axFree(g_command_line);
    g_command_argv = nullptr;
    g_command_line = nullptr;
    axExit(code);
    // Keeps the noreturn promise even if axExit comes back.
    exit(code);
}

long axGetAcceptedPermissions(AxTopLevel *top_level)
{
    return top_level ? top_level->top.accepted_permissions : 0;
}

long axGetDisabledPermissions(AxTopLevel *top_level)
{
    return top_level ? top_level->top.disabled_permissions : 0;
}

void *axGetTopLevelCallbackData(AxTopLevel *top_level)
{
    return top_level ? top_level->top.callback_data : nullptr;
}

int axFullScreenShown(AxTopLevel *) { return 0; }

int axFullScreenHidden(AxTopLevel *) { return 0; }

// Empty, as is its counterpart: the pair excludes no other thread.
void axEnterTopLevelCriticalSection(AxTopLevel *) {}

void axLeaveTopLevelCriticalSection(AxTopLevel *) {}

int axIsTopLevelNonNull(void) { return g_top != nullptr; }

// The arch part is embedded in AxTopLevel, so it exists exactly when the object does.
int axIsTopLevelArchNonNull(void) { return g_top != nullptr; }

int axTopLevelAnswerNo(void) { return 0; }

int axTopLevelAnswerYes(void) { return 1; }
