/*
 * Fills a demo window with menus, a tool bar and dialog buttons that all start the same small set
 * of commands. Constant tables describe the items, the build functions turn them into components,
 * and each item carries the address of an Action that run calls. Every command ends by reporting
 * through say, apart from quitting and zooming, and demoStatusText hands out the last report.
 * demoCreateCommands has to come first, because it stores the frame the dialogs belong to;
 * demoCreatePopupMenu stores the canvas that zooming needs. demoFreeCommands destroys the option
 * dialog with its data and forgets the stored components.
 */
#include "tools/toolkit-demo/demo_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/options.h"
#include "base/paper.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/dialog.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/toplevel.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/plugin_canvas.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/canvas.h"
#include "toolkit/widgets/container.h"
#include "toolkit/widgets/dialog_box.h"
#include "toolkit/widgets/menu.h"
#include "toolkit/widgets/option_dialog.h"
#include "toolkit/widgets/standard_dialogs.h"
#include "toolkit/widgets/status_bar.h"
#include "toolkit/widgets/tool_bar.h"
#include "tools/toolkit-demo/demo_pattern.h"

namespace {

// Set by demoCreateCommands and demoCreatePopupMenu and cleared by demoFreeCommands, which does
// not destroy these three.
AxComponent *g_frame, *g_canvas, *g_status;
// The last report, kept apart from the status bar so that it can be read while there is no bar.
std::string g_status_text;

void say(const char *format, ...) AX_PRINTF(1, 2);
void say(const char *format, ...)
{
    // A longer text is cut to 511 characters and still ends in a zero byte.
    char text[512];
    va_list list;
    va_start(list, format);
    vsnprintf(text, sizeof text, format, list);
    va_end(list);
    g_status_text = text;
    if (g_status) axSetStatusText(g_status, 0, text);
}

// A chosen text (freed here) or "Cancelled".
void sayChosen(const char *what, char *answer)
{
    if (answer)
        say("Chose: %s %s", what, answer);
    else
        say("Cancelled");
    // Freed last, because say formats the text from it.
    axFree(answer);
}

// Filters and descriptions are matched by position and both end in null, so a new filter needs its
// description at the same index of kTypes.
const char *kFilters[] = {"*.wav", "*.aif", "*", nullptr};
const char *kTypes[] = {"WAV files", "AIFF files", "All files", nullptr};

void question()
{
    int answer = axCreateMessageBox(g_frame, "Question", "Save the changes to the take?", "eDialogType",
                                    AX_DIALOG_QUESTION, "eMessageBoxButtonType", AX_MESSAGE_BOX_YES_NO_CANCEL,
                                    nullptr);
    // Only Yes and No count as answers. Each other response, the Cancel button's among them, is
    // reported as cancelled.
    if (answer == AX_RESPONSE_YES || answer == AX_RESPONSE_NO)
        say("Chose: %s", answer == AX_RESPONSE_YES ? "Yes" : "No");
    else
        say("Cancelled");
}

void openFile()
{
    sayChosen("file", xaxGetOpenFileName(g_frame, "Open", "LFileFilters", kFilters, "LFileTypes", kTypes,
                                         "bFileMustExist", 1, nullptr));
}

void saveFile()
{
    sayChosen("file", xaxGetSaveFileName(g_frame, "Save As", "LFileFilters", kFilters, "LFileTypes", kTypes,
                                         "bOverwritePrompt", 1, nullptr));
}

void chooseFolder() { sayChosen("folder", xaxGetSelectedDirName(g_frame, "Choose Folder", nullptr)); }
void chooseColour() { sayChosen("colour", xaxChooseColor(g_frame, "colour", nullptr)); }
void chooseFont() { sayChosen("font", xaxChooseFont(g_frame, "font", nullptr)); }

void pageSetup()
{
    // Static, so that the dialog opens with the values of the last time. The orientation has no
    // initialiser and starts at 0, which is portrait.
    static unsigned paper = AX_PAPER_ISO_A + 4, orientation; // A4, portrait
    static double margins[4] = {20, 20, 20, 20};
    if (!axGetPageSetup(g_frame, &paper, &orientation, &margins[0], &margins[1], &margins[2], &margins[3],
                        nullptr)) {
        say("Cancelled");
        return;
    }
    // Starts empty, so that the report below has a valid string to print even if no name is
    // written into it.
    char name[64] = "";
    axGetPaperName(paper, 0, name, int(sizeof name));
    say("Chose: %s %s, margins %g %g %g %g mm", name, orientation ? "landscape" : "portrait", margins[0],
        margins[1], margins[2], margins[3]);
}

void printSetup()
{
    int start = 0, end = 0, copies = 0;
    // The dialog returns the printer's name as an allocated string, or null when cancelled. The
    // page range is received too, but the report uses only the copies.
    char *printer = xaxOpenPrinterDialogDefault(&start, &end, &copies, nullptr, nullptr, nullptr, nullptr, 0);
    if (printer)
        say("Chose: printer %s, %d copies", printer, copies);
    else
        say("Cancelled");
    axFree(printer);
}

// A page of the pattern: as large as the drawing area allows.
void drawPatternPage(AxComponent *canvas, void *)
{
    int width = 0, height = 0;
    // Without a positive size there is no usable scale, so nothing is drawn.
    if (!axGetSize(canvas, &width, &height) || width <= 0 || height <= 0) return;
    // The smaller ratio fits the pattern in both directions without distorting it. If the area is
    // 2.0 times as wide and 1.5 times as high as the pattern, the factor is 1.5: the height is
    // filled and a quarter of the width stays blank. The casts avoid a division in whole numbers.
    double factor = std::min(double(width) / kDemoPatternWidth, double(height) / kDemoPatternHeight);
    // Only the pattern itself: the page around it stays blank paper.
    demoDrawPattern(canvas, factor, factor, 0, 0, int(std::lround(kDemoPatternWidth * factor)),
                    int(std::lround(kDemoPatternHeight * factor)));
}

// These three wrappers give demoPrintPattern the shape of an Action, without argument or result.
void printPattern() { demoPrintPattern("Printer"); }
void exportPostScript() { demoPrintPattern("Postscript"); }
void exportMetafile() { demoPrintPattern("EMF"); }

// The option dialog: three option variables, the dialog made on first use.
struct OptionValues {
    // The option rows below hold the addresses of these fields, so the values must stay in one
    // place for as long as the options are in use.
    int normalise = 1;
    int rate = 44100;
    // Allocated text, released with axFree in demoFreeCommands; a string literal must not be
    // stored here.
    char *format = nullptr;
};
OptionValues g_values;
// Each row ties a name, a label and a default to the address of a field in g_values. options()
// reads its report from those fields, so a row for a new setting needs a field of its own there.
AxOption g_option_rows[] = {
    {"-normalise", nullptr, "Normalise the output", "normalise|Normalise", AX_TYPE_BOOLEAN,
     &g_values.normalise, "1"},
    {"-rate", nullptr, "Sampling rate", "rate|Rate|60|80|Hz", AX_TYPE_INT, &g_values.rate, "44100"},
    {"-format", nullptr, "File format", "format|Format", AX_TYPE_STRING | AX_TYPE_COMBO, &g_values.format,
     "@wav|aiff|flac"},
};
AxOptions *g_options;
AxComponent *g_option_dialog;
// Tells options() how the dialog ended: set to 1 only by optionAnswer and cleared before each
// popup.
int g_option_confirmed;

void optionAnswer(AxComponent *component, void *data)
{
    // Only OK is noted; the callback may also come for other reasons, which leave the flag alone.
    // The toolkit's own handler still has to run for all of them, as this function stands in its
    // place.
    if (axGetCallbackReason(component) == AX_CR_OK) g_option_confirmed = 1;
    optionDialogCB(component, data);
}

void options()
{
    if (!g_option_dialog) {
        // Cloned because the field must own allocated text. This happens only while the field is
        // null, on first use or after demoFreeCommands.
        if (!g_values.format) g_values.format = xaxStrClone("wav");
        g_options = axAllocOptions(int(sizeof g_option_rows / sizeof g_option_rows[0]), g_option_rows);
        g_option_dialog =
            axCreateOptionDialogBox("options", g_options, "STitle", "Output Options", "ePopupStyle", 1,
                                    "FCallbackFunc", optionAnswer, "eDialogBoxButtonType", 1, nullptr);
        // Returning the call is allowed, since both functions return void.
        if (!g_option_dialog) return say("Cancelled");
    }
    axResetOptionParamFieldsData(g_option_dialog);
    // The dialog is reused, so without this an earlier OK would make a later Cancel look
    // confirmed.
    g_option_confirmed = 0;
    // The flag is read straight after this call, so the report depends on the popup returning only
    // once the dialog has been answered.
    axPopupWindow(g_option_dialog);
    if (g_option_confirmed)
        say("Chose: %s, %d Hz, %s", g_values.normalise ? "normalised" : "as recorded", g_values.rate,
            g_values.format ? g_values.format : "");
    else
        say("Cancelled");
}

void about()
{
    axCreateMessageBox(g_frame, "About", "orvane toolkit demo\nMenus, tool bar and the standard dialogs.",
                       "eDialogType", AX_DIALOG_INFORMATION, nullptr);
    // The box has no choice to report, so the status goes back to its starting text.
    say("Ready");
}

void quit() { axQuit(0); }
// Both zooms use g_canvas, which only demoCreatePopupMenu sets, although the View menu of
// demoCreateCommands offers them too. The factors undo each other: 2.0 followed by 0.5 is 1.
void zoomIn() { axZoomScrollCanvasLimit(g_canvas, 2.0); }
void zoomOut() { axZoomScrollCanvasLimit(g_canvas, 0.5); }

// Check and radio items report their new state, by their titles without
// the mnemonic marks.
void toggled(AxComponent *item, void *)
{
    int state = 0;
    axGetToggleState(item, &state);
    // A radio item that reports itself off is passed over, so that the status text names the one
    // that is on.
    if (!state && axIsRadioButtonMenuItem(item)) return;
    std::string title;
    // "S&econds" gives "Seconds" and "A && B" gives "A & B". An "&" at the very end marks no
    // letter and is kept, and a null title gives an empty text.
    for (const char *c = axGetTitle(item); c && *c; c++) {
        if (*c == '&' && c[1]) c++; // "&x" shows x, "&&" shows &
        title += *c;
    }
    say("%s %s", title.c_str(), state ? "on" : "off");
}

typedef void (*Action)();
// The data is the address of an Action variable and not the function itself, because C++ does not
// guarantee that a function pointer fits into a void pointer. It is dereferenced unchecked, so it
// must never be null.
void run(AxComponent *, void *data) { (*static_cast<const Action *>(data))(); }

// Every action once, so that the tables can point at them.
const Action kQuestion = question, kOpen = openFile, kSave = saveFile, kFolder = chooseFolder,
             kColour = chooseColour, kFont = chooseFont, kPageSetup = pageSetup, kPrintSetup = printSetup,
             kOptions = options, kPrint = printPattern, kExportPostScript = exportPostScript,
             kExportMetafile = exportMetafile, kAbout = about, kQuit = quit, kZoomIn = zoomIn,
             kZoomOut = zoomOut;

// The menus, depth first: a pull-down or cascade opens a level, kEnd closes it.
enum Kind { kPulldown, kCascade, kEnd, kItem, kCheck, kRadio, kRadioEnd, kGreyed, kSeparator };
// A null action makes menuEntry connect the item to toggled instead of run. Entries of kind kEnd
// and kSeparator use none of the other fields.
struct MenuEntry {
    Kind kind;
    const char *title;
    const char *shortcut;
    const Action *action;
    const char *help; // shown in the status bar while the item is selected
};
// Each kPulldown and kCascade needs its own kEnd. With one too few, the following menus would land
// inside the open one; with one too many, buildMenus would drop the menu bar itself from its
// stack.
const MenuEntry kMenus[] = {
    {kPulldown, "&File", nullptr, nullptr, nullptr},
    {kItem, "&Open...", "A-o", &kOpen, "Opens a sound file"},
    {kItem, "Save &As...", "A-s", &kSave, "Saves the sound under a new name"},
    {kItem, "Choose &Folder...", nullptr, &kFolder, "Chooses the folder for recordings"},
    {kItem, "Page Set&up...", nullptr, &kPageSetup, "Paper, orientation and margins for printing"},
    {kItem, "&Print Setup...", nullptr, &kPrintSetup, "Chooses the printer, the pages and the copies"},
    {kItem, "P&rint...", "A-p", &kPrint, "Prints the test pattern"},
    {kCascade, "E&xport", nullptr, nullptr, nullptr},
    {kItem, "&PostScript or EPS...", nullptr, &kExportPostScript, "Writes the test pattern as PostScript"},
    {kItem, "&Enhanced Meta File...", nullptr, &kExportMetafile, "Writes the test pattern as a metafile"},
    {kEnd, nullptr, nullptr, nullptr, nullptr},
    {kSeparator, nullptr, nullptr, nullptr, nullptr},
    {kItem, "&Quit", "A-q", &kQuit, "Ends the demo"},
    {kEnd, nullptr, nullptr, nullptr, nullptr},
    {kPulldown, "&View", nullptr, nullptr, nullptr},
    {kCheck, "&Follow Cursor", "A-f", nullptr, "A check item: its state shows in the status bar"},
    {kSeparator, nullptr, nullptr, nullptr, nullptr},
    {kRadio, "&Samples", nullptr, nullptr, "A radio item: the pair shows which one is on"},
    {kRadioEnd, "S&econds", nullptr, nullptr, "A radio item: the pair shows which one is on"},
    {kSeparator, nullptr, nullptr, nullptr, nullptr},
    {kCascade, "&Zoom", nullptr, nullptr, nullptr},
    {kItem, "&In", nullptr, &kZoomIn, "Shows half as much"},
    {kItem, "&Out", nullptr, &kZoomOut, "Shows twice as much"},
    {kEnd, nullptr, nullptr, nullptr, nullptr},
    {kGreyed, "&Record", "A-r", nullptr, "Records from the sound card (not in the demo)"},
    {kEnd, nullptr, nullptr, nullptr, nullptr},
    {kPulldown, "&Help", nullptr, nullptr, nullptr},
    {kItem, "&About...", nullptr, &kAbout, "Shows what the demo is"},
    {kEnd, nullptr, nullptr, nullptr, nullptr},
};

// The popup menu of the canvas (right button).
const MenuEntry kPopup[] = {
    {kItem, "Zoom &In", nullptr, &kZoomIn, "Shows half as much"},
    {kItem, "Zoom &Out", nullptr, &kZoomOut, "Shows twice as much"},
    {kSeparator, nullptr, nullptr, nullptr, nullptr},
    {kItem, "&Colour...", nullptr, &kColour, "Chooses a colour"},
};

AxComponent *menuEntry(AxComponent *menu, const MenuEntry &e)
{
    // The choice depends on the action alone. The check and radio cases below pass no callback
    // data, so their entries must keep a null action: run would have no Action to call.
    AxCallbackFunc callback = e.action ? run : toggled;
    // The cast only fits the untyped callback argument. run turns the pointer back into a const
    // one and writes nothing through it.
    void *data = const_cast<Action *>(e.action);
    switch (e.kind) {
    case kSeparator: return axCreateMenuSeparator(menu, "separator", nullptr);
    case kCheck:
        return axCreateCheckBoxMenuItem(menu, "check", "STitle", e.title, "SShortcut", e.shortcut,
                                        "SDescription", e.help, "FCallbackFunc", callback, nullptr);
    case kRadio:
    case kRadioEnd:
        // A kRadio entry starts switched on and kRadioEnd starts off and closes the group, so
        // "Samples" is on at first and "Seconds" is the last of the pair. A group therefore takes
        // one kRadio only. The shortcut field is not passed on for radio items.
        return axCreateRadioButtonMenuItem(menu, "radio", "STitle", e.title, "bSet", e.kind == kRadio,
                                           "bRadioEnd", e.kind == kRadioEnd, "SDescription", e.help,
                                           "FCallbackFunc", callback, nullptr);
    // kItem and kGreyed go on to the ordinary item below; kPulldown, kCascade and kEnd are handled
    // by buildMenus and do not get here.
    default: break;
    }
    AxComponent *item =
        axCreateMenuItem(menu, "item", "STitle", e.title, "SShortcut", e.shortcut, "SDescription", e.help,
                         "FCallbackFunc", callback, "PCallbackData", data, nullptr);
    if (item && e.kind == kGreyed) axSetSensitive(item, 0);
    return item;
}

// Walks the table once with a stack of open menus, so that each entry is added to the innermost
// one. Returns false at the first component that cannot be made; those made before it stay where
// they are.
bool buildMenus(AxComponent *root, const MenuEntry *entries, size_t count)
{
    // The root stays at the bottom of the stack. The popup table opens no levels, so all its
    // entries go straight to the root.
    std::vector<AxComponent *> levels = {root};
    for (size_t i = 0; i < count; i++) {
        const MenuEntry &e = entries[i];
        AxComponent *made = nullptr;
        if (e.kind == kEnd) {
            // Closing a level makes no component, so the test for a failed one below has to be
            // skipped.
            levels.pop_back();
            continue;
        }
        if (e.kind == kPulldown || e.kind == kCascade) {
            made = e.kind == kPulldown
                       ? axCreatePulldownMenu(levels.back(), "menu", "STitle", e.title, nullptr)
                       : axCreateSubMenu(levels.back(), "menu", "STitle", e.title, nullptr);
            // At "E&xport" the stack grows to menu bar, File, Export. The two export items go to
            // its top, and the next kEnd brings File back for the separator and "&Quit".
            if (made) levels.push_back(made);
        } else {
            made = menuEntry(levels.back(), e);
        }
        if (!made) return false;
    }
    return true;
}

// The tool bar's pictures, 16 by 16 each, joined into one strip: a folder,
// a disk, four colours, a letter and a grid.
const char *kPalette[] = {"  c None",    "k c black",   "w c white",   "y c #F0C848",
                          "o c #A07018", "b c #3058B0", "g c #B8B8B8", "r c #D83030",
                          "G c #30A040", "B c #3070E0", "d c #707070"};
// Each picture needs all 16 rows, since a left-out one would be a null pointer that Strip then
// appends as a string. Each row needs 16 characters, or the pictures to its right would shift, and
// each character must be defined in kPalette.
const char *kPictures[][16] = {
    {"                ", "                ", "  oooo          ", " oyyyyo         ", " oyyyyoooooooo  ",
     " oyyyyyyyyyyyo  ", " oyyyyyyyyyyyo  ", " oyyyyyyyyyyyo  ", " oyyyyyyyyyyyo  ", " oyyyyyyyyyyyo  ",
     " oyyyyyyyyyyyo  ", " oyyyyyyyyyyyo  ", " ooooooooooooo  ", "                ", "                ",
     "                "},
    {"                ", " bbbbbbbbbbbbb  ", " bbwwwwwwwwwbb  ", " bbwwwwwwwwwbb  ", " bbwkkkkkkkwbb  ",
     " bbwwwwwwwwwbb  ", " bbwkkkkkkkwbb  ", " bbwwwwwwwwwbb  ", " bbbbbbbbbbbbb  ", " bbbgggggggbbb  ",
     " bbbggkkgggbbb  ", " bbbggkkgggbbb  ", " bbbggkkgggbbb  ", " bbbgggggggbbb  ", " bbbbbbbbbbbbb  ",
     "                "},
    {"                ", " kkkkkkkkkkkkk  ", " krrrrrkGGGGGk  ", " krrrrrkGGGGGk  ", " krrrrrkGGGGGk  ",
     " krrrrrkGGGGGk  ", " krrrrrkGGGGGk  ", " kkkkkkkkkkkkk  ", " kBBBBBkyyyyyk  ", " kBBBBBkyyyyyk  ",
     " kBBBBBkyyyyyk  ", " kBBBBBkyyyyyk  ", " kBBBBBkyyyyyk  ", " kkkkkkkkkkkkk  ", "                ",
     "                "},
    {"                ", "       kk       ", "       kk       ", "      kkkk      ", "      k  k      ",
     "     kk  kk     ", "     k    k     ", "    kk    kk    ", "    kkkkkkkk    ", "   kk      kk   ",
     "   k        k   ", "  kk        kk  ", "  k          k  ", " kkk        kkk ", "                ",
     "                "},
    {"                ", " ddddddddddddd  ", " dwwwdwwwdwwwd  ", " dwwwdwwwdwwwd  ", " dwwwdwwwdwwwd  ",
     " ddddddddddddd  ", " dwwwdwwwdwwwd  ", " dwwwdwwwdwwwd  ", " dwwwdwwwdwwwd  ", " ddddddddddddd  ",
     " dwwwdwwwdwwwd  ", " dwwwdwwwdwwwd  ", " dwwwdwwwdwwwd  ", " ddddddddddddd  ", "                ",
     "                "},
};
// Taken from the table, so that the strip's width and the count given to the tool bar follow when
// a picture is added.
const int kNumPictures = int(sizeof kPictures / sizeof kPictures[0]);

// Joins the pictures into one image in XPM form: a header line, the colours, then the pixel rows.
// The pointers in lines refer to the strings in text of the same object, so a copied Strip would
// still point into the one it was copied from.
struct Strip {
    std::vector<std::string> text;
    std::vector<const char *> lines;
    Strip()
    {
        int colours = int(sizeof kPalette / sizeof kPalette[0]);
        // Width, height, number of colours and characters per pixel: five pictures and eleven
        // colours give "80 16 11 1".
        text.push_back(std::to_string(16 * kNumPictures) + " 16 " + std::to_string(colours) + " 1");
        text.insert(text.end(), kPalette, kPalette + colours);
        for (int y = 0; y < 16; y++) {
            std::string row;
            // Row y of the strip is row y of each picture side by side, 5 times 16 or 80
            // characters, so a picture's index in the table is also its place in the strip.
            for (int p = 0; p < kNumPictures; p++) row += kPictures[p][y];
            text.push_back(row);
        }
        // The pointers are taken only when text is complete, because a growing vector may move its
        // strings and leave earlier pointers dangling. There are 1 + 11 + 16 = 28 lines, followed
        // by the null.
        for (const std::string &line : text) lines.push_back(line.c_str());
        lines.push_back(nullptr);
    }
};

// The tool items: picture index, tool tip, action (none: a check item).
struct ToolEntry {
    // The index into kPictures. Separators carry -1, but what marks them as separators is the null
    // description.
    int picture;
    const char *description;
    const Action *action;
};
const ToolEntry kTools[] = {
    {0, "Open", &kOpen}, {1, "Save As", &kSave}, {-1, nullptr, nullptr},       {2, "Colour", &kColour},
    {3, "Font", &kFont}, {-1, nullptr, nullptr}, {4, "Snap to Grid", nullptr},
};

bool buildToolBar(AxComponent *frame)
{
    // Static, so that the image is built once and its lines remain valid after this function has
    // returned.
    static Strip strip;
    AxComponent *bar =
        axCreateToolBar(frame, "tools", kNumPictures, "LBitmapData", strip.lines.data(), nullptr);
    if (!bar) return false;
    for (const ToolEntry &t : kTools) {
        AxComponent *item = nullptr;
        // No description means a separator, an action means a button, and a description alone
        // means a check item. The check item also gets its description as title, because toggled
        // builds its report from the title.
        if (!t.description)
            item = axCreateToolSeparator(bar, "separator", nullptr);
        else if (t.action)
            item = axCreateToolItem(bar, "tool", "iBitmapIndex", t.picture, "SDescription", t.description,
                                    "FCallbackFunc", run, "PCallbackData", const_cast<Action *>(t.action),
                                    nullptr);
        else
            item =
                axCreateCheckToolItem(bar, "tool", "iBitmapIndex", t.picture, "SDescription", t.description,
                                      "STitle", t.description, "FCallbackFunc", toggled, nullptr);
        // The first failure ends the building, and demoCreateCommands then returns 0.
        if (!item) return false;
    }
    return true;
}

// One button per standard dialog.
struct DialogButton {
    // The component's own name; the text on the button is the title.
    const char *name;
    const char *title;
    const Action *action;
};
const DialogButton kDialogButtons[] = {
    {"question", "Question", &kQuestion}, {"open", "Open", &kOpen},          {"save", "Save", &kSave},
    {"folder", "Folder", &kFolder},       {"colour", "Colour", &kColour},    {"font", "Font", &kFont},
    {"page", "Page Setup", &kPageSetup},  {"options", "Options", &kOptions},
};

} // namespace

int demoCreateCommands(AxComponent *frame)
{
    // Stored before anything is built, since the commands use it as the parent of their dialogs.
    g_frame = frame;
    AxComponent *bar = axCreateMenuBar(frame, "menus", nullptr);
    // Answers on the left; the menus' help texts on the right, so that
    // moving through a menu does not wipe the last answer.
    static int32_t sizes[] = {420, 0};
    // Help texts go to field 1, the right one, while say writes to field 0.
    g_status = axCreateStatusBar(frame, "status", "PItemSizes", sizes, "iHelpItemIndex", 1, nullptr);
    // The tests run from left to right, so the menus are built only once the menu bar and the
    // status bar exist.
    if (!bar || !g_status || !buildMenus(bar, kMenus, sizeof kMenus / sizeof kMenus[0]) ||
        !buildToolBar(frame))
        return 0;
    // Comes after the status bar has been made, so that the text also shows there.
    say("Ready");
    return 1;
}

int demoCreatePopupMenu(AxComponent *canvas)
{
    g_canvas = canvas;
    AxComponent *popup = axCreatePopupMenu(canvas, "popup", "ePopupButton", 1, nullptr);
    // A popup that could not be made gives 0 without touching the table.
    return popup && buildMenus(popup, kPopup, sizeof kPopup / sizeof kPopup[0]);
}

AxComponent *demoCreateDialogButtons(AxComponent *parent)
{
    AxComponent *row = axCreateBox(parent, "dialogs", 30, "iHeight", 30, "eOrientation", 0, "iSpacing", 4,
                                   "iMarginWidth", 4, "iMarginHeight", 2, nullptr);
    if (!row) return nullptr;
    // The buttons share run and the Action variables with the menus, so a command behaves the same
    // from either place. If one button fails, null is returned although the row already exists in
    // the parent.
    for (const DialogButton &b : kDialogButtons)
        if (!axCreatePushButton(row, b.name, "STitle", b.title, "iWidth", 74, "bSpacingOn", 1,
                                "FCallbackFunc", run, "PCallbackData", const_cast<Action *>(b.action),
                                nullptr))
            return nullptr;
    return row;
}

// The pointer is good until the next say changes the text; before the first one it gives an empty
// string.
const char *demoStatusText(void) { return g_status_text.c_str(); }

void demoFreeCommands(void)
{
    // The dialog goes first, as it was made from the options, then the options, then the text that
    // one of their rows refers to. Clearing the pointers lets options() build everything anew, and
    // say then only records its text.
    if (g_option_dialog) axDestroyComponent(g_option_dialog, 0);
    g_option_dialog = nullptr;
    axFreeOptions(g_options);
    g_options = nullptr;
    axFree(g_values.format);
    g_values.format = nullptr;
    g_frame = g_canvas = g_status = nullptr;
}

// Returns 1 only when starting, ending and closing all succeeded. A missing plug-in, a cancelled
// dialog and a failed step all give 0 and differ only in the status text. The page itself comes
// from drawPatternPage, which the canvas gets as its drawing function.
int demoPrintPattern(const char *plugin_name)
{
    AxComponent *canvas = axCreatePluginCanvas(g_frame, plugin_name, "FDrawFunc", drawPatternPage, nullptr);
    if (!canvas) {
        say("No output through %s", plugin_name);
        return 0;
    }
    int ok = 0;
    if (!axOpenDrawingTargetDialog(canvas, nullptr)) {
        say("Cancelled");
    } else {
        ok = axStartDrawing(canvas, "orvane test pattern");
        // The call stands before "&& ok" so that it runs even if starting failed; the closing
        // below is written the same way. If only the start fails, ok is 0 and stays 0 while both
        // steps are still carried out.
        ok = axEndDrawing(canvas) && ok;
        ok = axCloseDrawingTarget(canvas) && ok;
        if (ok)
            say("Drew the pattern through %s", plugin_name);
        else
            say("Drawing through %s failed", plugin_name);
    }
    // Reached after a cancelled dialog as well as after drawing, so the canvas is released on both
    // paths.
    axDestroyComponent(canvas, 0);
    return ok;
}
