// A message box on a real desktop (Xvfb with openbox): the window manager
// is told it is a modal dialog of its owner, so that it gets a dialog's
// frame and keeps the keyboard when the user clicks the owner; Return then
// still answers it.

#include <gtest/gtest.h>

// After GoogleTest: Xlib's macros (None, Status) would break its headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "tests/e2e/x_session.h"

namespace {

using e2e::XSession;
using e2e::XWindowInfo;

constexpr int kLong = 30000; // a window or an exit, under load

struct Desktop {
    const char *name;
    const char *screen;
    const char *locale; // "" for the C.UTF-8 the tests run in
    const char *scale;  // GDK_SCALE, "" for none
};

void PrintTo(const Desktop &desktop, std::ostream *out) { *out << desktop.name; }

// The atoms of a window's property of type ATOM, by name.
std::set<std::string> atomNames(Display *display, Window window, const char *property)
{
    std::set<std::string> names;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 64, False, XA_ATOM,
                           &type, &format, &count, &left, &data) == Success &&
        data && format == 32) {
        const Atom *atoms = reinterpret_cast<const Atom *>(data);
        for (unsigned long i = 0; i < count; i++) {
            char *name = XGetAtomName(display, atoms[i]);
            if (name) names.insert(name);
            if (name) XFree(name);
        }
    }
    if (data) XFree(data);
    return names;
}

// The flags and functions of the window's _MOTIF_WM_HINTS.
std::vector<unsigned long> motifFunctions(Display *display, Window window)
{
    std::vector<unsigned long> out;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char *data = nullptr;
    Atom hints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    if (XGetWindowProperty(display, window, hints, 0, 5, False, AnyPropertyType, &type, &format, &count,
                           &left, &data) == Success &&
        data && format == 32 && count >= 2) {
        const unsigned long *fields = reinterpret_cast<const unsigned long *>(data);
        out = {fields[0] & 1, fields[1]};
    }
    if (data) XFree(data);
    return out;
}

std::string listed(const std::set<std::string> &names)
{
    std::string out;
    for (const std::string &name : names) out += (out.empty() ? "" : " ") + name;
    return out.empty() ? "(none)" : out;
}

// The largest viewable window that was not there before (a dialog).
bool waitNewWindow(XSession &x, const std::set<Window> &before, XWindowInfo *found, int milliseconds)
{
    return e2e::waitUntil(
        [&] {
            bool any = false;
            for (const XWindowInfo &info : x.windows(""))
                if (!before.count(info.id) && info.width > 50 && info.height > 30 &&
                    (!any || info.width * info.height > found->width * found->height)) {
                    *found = info;
                    any = true;
                }
            return any;
        },
        milliseconds);
}

std::set<Window> shown(XSession &x)
{
    std::set<Window> ids;
    for (const XWindowInfo &info : x.windows("")) ids.insert(info.id);
    return ids;
}

// Opens a dialog by keys (or a menu's mnemonics), pressed again when the
// window did not have the keyboard yet.
bool openDialog(XSession &x, const XWindowInfo &owner, const std::vector<std::string> &keys, bool menu,
                XWindowInfo *dialog)
{
    const std::set<Window> before = shown(x);
    for (int attempt = 0; attempt < 4; attempt++) {
        if (!(menu ? x.menu(owner, keys) : x.keys(owner, keys))) return false;
        if (waitNewWindow(x, before, dialog, attempt < 3 ? 5000 : kLong)) return true;
        x.keys(owner, {"Escape", "Escape"}); // a menu left open takes the next keys
    }
    return false;
}

// The dialog is a modal dialog of its owner to the window manager, and a
// click on the owner, beside the dialog, leaves the keyboard with it.
void expectModalOver(XSession &x, const XWindowInfo &owner, const XWindowInfo &dialog, e2e::Album *album,
                     const std::string &what)
{
    SCOPED_TRACE(what);
    Display *display = x.display();
    EXPECT_EQ(x.transientFor(dialog.id), owner.id);
    const std::set<std::string> type = atomNames(display, dialog.id, "_NET_WM_WINDOW_TYPE");
    EXPECT_TRUE(type.count("_NET_WM_WINDOW_TYPE_DIALOG")) << "its type: " << listed(type);
    EXPECT_TRUE(e2e::waitUntil(
        [&] { return atomNames(display, dialog.id, "_NET_WM_STATE").count("_NET_WM_STATE_MODAL") > 0; },
        5000))
        << "its state: " << listed(atomNames(display, dialog.id, "_NET_WM_STATE"));
    int click_x = owner.x + 30, click_y = owner.y + owner.height * 6 / 10;
    if (click_x >= dialog.x && click_x < dialog.x + dialog.width && click_y >= dialog.y &&
        click_y < dialog.y + dialog.height)
        click_x = owner.x + owner.width - 60;
    ASSERT_TRUE(x.click(click_x, click_y));
    usleep(300000);
    album->shoot(what + "-owner-clicked");
    EXPECT_TRUE(e2e::waitUntil([&] { return x.activeWindow() == dialog.id; }, 5000))
        << "a click on the owner took the keyboard from it";
}

class ModalBox : public ::testing::TestWithParam<Desktop> {};

TEST_P(ModalBox, BoxesAndDialogsAreModalDialogsOfTheirOwnerAndKeepTheKeyboardWhenTheOwnerIsClicked)
{
    const Desktop &desktop = GetParam();
    if (!e2e::onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed: the end-to-end run needs an X server";
    if (!e2e::onPath("xdotool")) GTEST_SKIP() << "xdotool is not installed: it gives the X input";
    if (desktop.locale[0] && !e2e::localeInstalled(desktop.locale))
        GTEST_SKIP() << desktop.locale << " is not installed";
    e2e::WorkFolder work;
    XSession x(80, 82, work.path(), true, desktop.screen);
    if (!x.ok()) GTEST_SKIP() << x.why();
    x.setLocale(desktop.locale);
    if (desktop.scale[0]) x.addVariable(std::string("GDK_SCALE=") + desktop.scale);
    const std::string document = x.home() + "/owner.wav";
    ASSERT_TRUE(e2e::copyFile(std::string(AX_FIXTURE_DIR) + "/e2e/session.wav", document));
    const pid_t editor = x.startEditor({"-width", "700", "-height", "300", document});
    ASSERT_GT(editor, 0);
    XWindowInfo owner;
    ASSERT_TRUE(x.waitWindow("owner.wav", &owner, kLong)) << "the editor showed no window";
    e2e::Album album(&x, std::string(AX_BUILD_DIR) + "/e2e-artefacts/modal-box-" + desktop.name);

    // The toolkit's modal dialog: Edit > Preference; Escape cancels it.
    XWindowInfo dialog;
    ASSERT_TRUE(openDialog(x, owner, {"e", "p"}, true, &dialog)) << "Edit > Preference showed no dialog";
    usleep(500000);
    album.shoot("preference");
    expectModalOver(x, owner, dialog, &album, "preference");
    ASSERT_TRUE(x.keysAsTheyCome({"Escape"}));
    const bool cancelled = x.waitWindowGone(dialog.id, 10000);
    EXPECT_TRUE(cancelled) << "Escape after a click on the owner did not cancel the dialog";
    if (!cancelled) {
        ASSERT_TRUE(x.keys(dialog, {"Escape"}));
        ASSERT_TRUE(x.waitWindowGone(dialog.id));
    }

    // File > Quit asks "Really quit?" in a message box.
    XWindowInfo box;
    ASSERT_TRUE(openDialog(x, owner, {"ctrl+q"}, false, &box)) << "File > Quit asked nothing";
    usleep(500000);
    album.shoot("asked");
    // Openbox leaves a dialog its minimise button whatever the client
    // asks; maximising goes with the fixed size. The functions asked for
    // (what other managers follow) are moving and closing only.
    const std::set<std::string> actions = atomNames(x.display(), box.id, "_NET_WM_ALLOWED_ACTIONS");
    EXPECT_FALSE(actions.count("_NET_WM_ACTION_MAXIMIZE_HORZ"))
        << "the box can be maximised: " << listed(actions);
    const unsigned long kFunctionsFlag = 1, kMove = 4, kClose = 0x20;
    EXPECT_EQ(motifFunctions(x.display(), box.id),
              (std::vector<unsigned long>{kFunctionsFlag, kMove | kClose}));
    expectModalOver(x, owner, box, &album, "box");
    ASSERT_TRUE(x.keysAsTheyCome({"Return"}));
    const bool answered = x.waitWindowGone(box.id, 10000);
    EXPECT_TRUE(answered) << "Return after a click on the owner did not answer the box";
    if (!answered) {
        ASSERT_TRUE(x.keys(box, {"Return"}));
        ASSERT_TRUE(x.waitWindowGone(box.id));
    }
    // Return chose the box's default, Yes: the editor ends.
    EXPECT_EQ(x.waitExit(editor, kLong), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, ModalBox,
    ::testing::Values(Desktop{"English_1680x1050", "1680x1050x24", "", ""},
                      Desktop{"Japanese_1024x768_double", "1024x768x24", "ja_JP.UTF-8", "2"}),
    [](const ::testing::TestParamInfo<Desktop> &info) { return std::string(info.param.name); });

} // namespace
