// Start-up and the application's set-up.
#include "app/startup.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/command/menu_bar.h"
#include "app/command/popup_menu.h"
#include "app/command/print_commands.h"
#include "app/command/tool_bar.h"
#include "app/dialogs/format_dialog.h"
#include "app/handoff_hooks.h"
#include "app/settings/config.h"
#include "app/settings/version.h"
#include "app/strings/string_tables.h"
#include "app/wave/edit_entry.h"
#include "app/wave/engine_state.h"
#include "app/wave/temp_file.h"
#include "app/window/drawing/graphics.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/life/gui_handoff.h"
#include "app/window/life/window.h"
#include "app/window/life/window_close.h"
#include "app/window/view/clipboard_window.h"
#include "app/window/view/menu_hooks.h"
#include "audio/play_sound.h"
#include "base/debug.h"
#include "base/exit.h"
#include "base/plugin/plugin.h"
#include "base/setup.h"
#include "base/thread.h"
#include "native/message/message.h"
#include "toolkit/core/component.h"
#include "toolkit/core/dialog.h"
#include "toolkit/core/strings.h"
#include "toolkit/core/toplevel.h"

namespace {

// Width of the option labels in the usage text.
const int kUsageLabelWidth = 48;
// Size of the about text (with terminator).
const int kInformationSize = 1024;
// Permission to record audio: what the program asks for at start, and
// the bit that must be among the accepted ones.
const int32_t kRecordAudioPermission = 4;
// Reasons of the top-level callback.
const int kReasonPermissionsAnswered = 17;
const int kReasonAskPermissions = 18;

const char *const kRecordPermissionQuestion = "Permission to record audio is required.\nProceed?";
const char *const kRecordPermissionRefused = "Permission to record audio is required.\nQuit application.";

const char *g_file_labels[] = {"[filename...]", nullptr};

// An end through the exit routine without quitting (the option reader's
// "-h" and its errors) leaves the toolkit's string tables to be freed.
void releaseStringTables(void *) { axFreeStringTable(); }

// What the toolkit gets as the command line: the program name and the file
// arguments. A running instance is handed this vector and takes every entry
// as a file to open, so the options never travel; they were applied here.
// The toolkit keeps the addresses, hence the static storage.
std::vector<char *> g_toolkit_argv;
char **g_toolkit_argv_pointer;
int g_toolkit_argc;

void collectFiles(AxOptions *options, std::vector<char *> *files)
{
    files->clear();
    for (char *path = axGetFile(options); path; path = axGetFile(options)) files->push_back(path);
}

void makeToolkitArguments(char *program, const std::vector<char *> &files)
{
    g_toolkit_argv.assign(1, program);
    g_toolkit_argv.insert(g_toolkit_argv.end(), files.begin(), files.end());
    g_toolkit_argc = static_cast<int>(g_toolkit_argv.size());
    g_toolkit_argv.push_back(nullptr);
    g_toolkit_argv_pointer = g_toolkit_argv.data();
}

// The window builds its menus and asks for a raw format through these.
void installMenuHooks(void)
{
    OvMenuHooks hooks{};
    hooks.create_menu_bar = ovCreateMenuBar;
    hooks.create_tool_bar = ovCreateToolBar;
    hooks.create_popup_menu = ovCreatePopupMenu;
    hooks.ask_raw_format = ovPopupFormatDialog;
    ovSetMenuHooks(&hooks);
}

// An end asked for from outside (a kill, a logout, Ctrl+C in a terminal)
// quits as Quit does, without its questions: nobody is at the keyboard to
// answer them, and the end must come soon. Quitting frees the documents,
// their versions and peak files with them, so the work that reads them is
// stopped first and waited for. Work that does not stop within the grace
// leaves the editor to the signal's own end, as before it was caught.
// GUI thread: true once an end was asked for.
bool g_ending = false;
const UINT kEndCheckMs = 20;
const unsigned kEndGraceMs = 10000;

// Asks the work of every window to stop; true while some still runs.
bool stopAllWork(void)
{
    bool running = false;
    for (OvWindowRec *window : ovLiveWindows()) {
        ovStopProcess(window->wave);
        running = running || ovIsWindowBusy(window);
    }
    return running;
}

void quitOnceStoppedCB(HWND, UINT, UINT_PTR timer, DWORD)
{
    if (stopAllWork()) return;
    KillTimer(nullptr, timer);
    axQuit(0);
}

void endFromOutside(int)
{
    // A logout may send more than one.
    if (g_ending) return;
    g_ending = true;
    stopAllWork();
    SetTimer(nullptr, 0, kEndCheckMs, quitOnceStoppedCB);
}

void releaseEndSignals(void *) { nativeReleaseEndSignals(); }

} // namespace

int toplevelCB(AxTopLevel *toplevel, int reason, void *)
{
    axDebug(10, "toplevelCB", "reason = %d\n", reason);
    if (reason == kReasonAskPermissions) {
        int32_t asked = 0;
        axGetToplevelParams(toplevel, "lAskedPermissions", &asked, nullptr);
        axDebug(10, "toplevelCB", "asked_permissions = %lx\n", static_cast<long>(asked));
        if (asked == 0) return 1;
        int answer =
            axCreateMessageBox(nullptr, nullptr, kRecordPermissionQuestion, "eDialogType", AX_DIALOG_QUESTION,
                               "eMessageBoxButtonType", AX_MESSAGE_BOX_YES_NO, nullptr);
        return answer == AX_RESPONSE_NO ? 0 : 1;
    }
    if (reason == kReasonPermissionsAnswered) {
        int32_t accepted = 0, disabled = 0;
        axGetToplevelParams(toplevel, "lAcceptedPermissions", &accepted, "lDisabledPermissions", &disabled,
                            nullptr);
        axDebug(10, "toplevelCB", "accepted_permissions = %lx, disabled_permissions = %lx\n",
                static_cast<long>(accepted), static_cast<long>(disabled));
        if (accepted & kRecordAudioPermission) return 1;
        axDisplayErrorNoTitle(nullptr, "%s", kRecordPermissionRefused);
        return 0;
    }
    return 1;
}

void ovSetupApplication(AxTopLevel *toplevel, OvConfigRec *config)
{
    OvWaveStateRec *state = config->wave_state ? config->wave_state : &ovWaveState;
    installMenuHooks();
    ovInstallWindowHooks();
    ovInitTopLevel(toplevel, config);
    ovCreateGraphics(config);
    // The time-format limit, the default file format, the raw-format
    // fallback, the analysis and window codes and the engine state's
    // copies with the temporary folder.
    if (!ovDeriveSettings(config, state, axIsThreadSafe()))
        axDebug(10, "ovSetupApplication", "no temporary folder could be set\n");
    if (config->play_command[0] != '\0') axSetPlayCommand(config->play_command);
    ovInstallWaveCallbacks(state);
    ovInstallHandoffHooks();
    ovCreatePrintCanvas(config, "Printer");
    ovCreateClipboardWindow(config);
    axSetPluginLanguage(axGetLanguage());
}

AxTopLevel *ovStartApplication(int *argc, char ***argv)
{
    axSetApplicationId(OV_APPLICATION_ID);
    ovAddStringTables();
    axAddExitCallback(releaseStringTables, nullptr);
    // The options are read before the toolkit starts: "-h" and a wrong
    // option end here whether or not another instance runs, and only the
    // file names are handed to a running instance.
    axSetUsageLabelWidth(kUsageLabelWidth);
    axSetSetup(OV_SETUP_FILE);
    axSetHelpMessage(&ovHelpFlag, "Audio file editor version %s", OV_VERSION);
    AxOptions *options = _axGetOptions(*argc, *argv, OV_NUM_OPTIONS, OvOptionTable, 1, g_file_labels);
    axGetOptionsValue(*argc, *argv, options);
    axSetDebugLevel(ovDebugLevel);
    std::vector<char *> files;
    collectFiles(options, &files);
    makeToolkitArguments(*argc > 0 && *argv ? (*argv)[0] : nullptr, files);
    AxTopLevel *top = axInitialize(&g_toolkit_argc, &g_toolkit_argv_pointer, "SIconName", "orvane_icon",
                                   "bThreadSafe", 1, "bUseWindowMenu", 1, "SUniqueApplicationId",
                                   OV_UNIQUE_APPLICATION_ID, "SHelpPath", "help", "lPermissions",
                                   kRecordAudioPermission, "FTopLevelCallbackFunc", toplevelCB, nullptr);
    ovConfig.use_lowlevel_thread = 1;
    if (axThreadStubQuery() == 1) axThreadStubSet(nullptr);
    g_ending = false;
    if (nativeCatchEndSignals(endFromOutside, kEndGraceMs)) axAddExitCallback(releaseEndSignals, nullptr);

    char information[kInformationSize];
    snprintf(information, sizeof(information), axGetString("OV_INFO_MESSAGE"), OV_VERSION);
    axSetToplevelParams(top, "SInformation", information, "bAltCtrlSwap", ovConfig.alt_ctrl_swap, nullptr);

    ovSetupApplication(top, &ovConfig);
    axDebug(10, "main", "label_file = %s, label_format = %d, region_label_format = %d\n", ovLabelFile,
            ovWaveState.label_format, ovWaveState.region_label_format);
    for (char *path : files) {
        axDebug(10, "main", "file = %s\n", path);
        ovCreateWindow(path, ovLabelFile, ovRegionLabelFlag, &ovConfig, ovDisplayOffset, ovDisplayLength);
    }
    ovCreateWindow(nullptr, nullptr, 0, &ovConfig, -1.0, -1.0);
    axDebug(10, "main", "loop of creating window done\n");
    return top;
}
