// The editor end to end, as a user drives it: the real program on the GTK
// back end on an X server of its own, under a window manager (openbox) for
// the runs with several windows, menus and boxes on the desktop, with
// nothing but X input (xdotool) and what it writes to files. Pictures of the screen after each step stay
// in the build folder (e2e-artefacts/<scenario>/NN-step.png).

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/x_session.h"

namespace {

using e2e::Picture;
using e2e::WorkFolder;
using e2e::XSession;
using e2e::XWindowInfo;

constexpr int kLong = 30000; // a window, a file or an exit, under load
const char kDocument[] = "session.wav";
const int kSamples = 4000;

std::string fixture(const std::string &name) { return std::string(AX_FIXTURE_DIR) + "/e2e/" + name; }

std::string artefacts(const std::string &scenario)
{
    return std::string(AX_BUILD_DIR) + "/e2e-artefacts/" + scenario;
}

std::vector<int16_t> readSamples(const std::string &path, SF_INFO *info)
{
    *info = SF_INFO{};
    SNDFILE *file = sf_open(path.c_str(), SFM_READ, info);
    if (!file) return {};
    std::vector<int16_t> samples(size_t(info->frames * info->channels));
    samples.resize(size_t(sf_read_short(file, samples.data(), sf_count_t(samples.size()))));
    sf_close(file);
    return samples;
}

std::vector<int16_t> expectedSamples()
{
    const std::string bytes = e2e::readFile(fixture("session_expected.s16"));
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); i++)
        samples[i] = int16_t(uint16_t(uint8_t(bytes[2 * i])) | uint16_t(uint8_t(bytes[2 * i + 1]) << 8));
    return samples;
}

struct Language {
    const char *name;
    const char *locale; // "" for the C.UTF-8 the tests run in
};

// Names the case in test listings (CTest shows it beside the name).
void PrintTo(const Language &language, std::ostream *out) { *out << language.name; }

// One user's session with the editor: the X server, the running editor
// and its main window.
class Session {
public:
    Session(const std::string &scenario, int first_display, bool with_manager = true,
            const std::string &screen = "1280x1024x24")
        : x_(first_display, 89, work_.path(), with_manager, screen), album_(&x_, artefacts(scenario))
    {
    }
    ~Session()
    {
        if (editor_ > 0 && x_.running(editor_)) {
            kill(editor_, SIGKILL);
            x_.waitExit(editor_, 5000);
        }
    }

    XSession &x() { return x_; }
    const std::string &home() const { return x_.home(); }
    void shoot(const std::string &step) { album_.shoot(step); }

    pid_t start(const std::vector<std::string> &args)
    {
        std::vector<std::string> all = {"-width", "800", "-height", "300"};
        all.insert(all.end(), args.begin(), args.end());
        editor_ = x_.startEditor(all);
        return editor_;
    }
    pid_t editor() const { return editor_; }
    int waitExit() { return x_.waitExit(editor_, kLong); }

    // The viewable windows now, to tell a new dialog from them later.
    std::set<Window> current()
    {
        std::set<Window> ids;
        for (const XWindowInfo &info : x_.windows("")) ids.insert(info.id);
        return ids;
    }
    bool waitNewWindow(const std::set<Window> &before, XWindowInfo *found, int milliseconds = kLong)
    {
        return e2e::waitUntil(
            [&] {
                // The largest new window: an input method's may come too.
                bool any = false;
                for (const XWindowInfo &info : x_.windows(""))
                    if (!before.count(info.id) && info.width > 50 && info.height > 30 &&
                        (!any || info.width * info.height > found->width * found->height)) {
                        *found = info;
                        any = true;
                    }
                return any;
            },
            milliseconds);
    }
    // Keys (or a menu's mnemonics) that open a dialog; pressed again when
    // the first press came before the window took the keyboard.
    bool openDialog(const XWindowInfo &window, const std::vector<std::string> &keys, bool through_menu,
                    XWindowInfo *dialog)
    {
        std::set<Window> before = current();
        for (int attempt = 0; attempt < 3; attempt++) {
            if (!(through_menu ? x_.menu(window, keys) : x_.keys(window, keys))) return false;
            if (waitNewWindow(before, dialog, attempt < 2 ? 8000 : kLong)) return waitSettled(*dialog);
            // A menu left open takes the next keys: close it first.
            x_.keys(window, {"Escape", "Escape"});
        }
        return false;
    }

    // Waits until the window's picture differs from before and then holds
    // still for a moment: the drawing of an edit is done.
    bool waitRedrawn(const XWindowInfo &window, const Picture &before)
    {
        if (!e2e::waitUntil([&] { return e2e::differingPixels(x_.grabWindow(window), before) != 0; }, kLong))
            return false;
        return waitSettled(window);
    }
    bool waitSettled(const XWindowInfo &window)
    {
        Picture last = x_.grabWindow(window);
        return e2e::waitUntil(
            [&] {
                usleep(250000);
                Picture now = x_.grabWindow(window);
                bool same = e2e::differingPixels(now, last) == 0;
                last = now;
                return same;
            },
            kLong);
    }

private:
    WorkFolder work_;
    XSession x_;
    e2e::Album album_;
    pid_t editor_ = -1;
};

bool modified(const XWindowInfo &window) { return window.title.find(" *") != std::string::npos; }

class EditorSession : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override
    {
        if (!e2e::onPath("Xvfb"))
            GTEST_SKIP() << "Xvfb is not installed: the end-to-end run needs an X server";
        if (!e2e::onPath("xdotool")) GTEST_SKIP() << "xdotool is not installed: it gives the X input";
        if (GetParam().locale[0] && !e2e::localeInstalled(GetParam().locale))
            GTEST_SKIP() << GetParam().locale << " is not installed (tools/install-deps generates it)";
        session_ = std::make_unique<Session>(std::string("session-") + GetParam().name,
                                             GetParam().locale[0] ? 82 : 81);
        if (!session_->x().ok()) GTEST_SKIP() << session_->x().why();
        session_->x().setLocale(GetParam().locale);
        document_ = session_->home() + "/" + kDocument;
        ASSERT_TRUE(e2e::copyFile(fixture(kDocument), document_));
    }

    XSession &x() { return session_->x(); }
    void refreshMain() { ASSERT_TRUE(x().refresh(&main_)) << "the document's window is gone"; }

    // Step 1: File > Open, the path typed into GTK's chooser (Ctrl+L).
    void openThroughChooser()
    {
        ASSERT_GT(session_->start({}), 0);
        XWindowInfo empty;
        ASSERT_TRUE(x().waitWindow("orvane", &empty)) << "no empty window";
        ASSERT_TRUE(session_->waitSettled(empty));
        session_->shoot("started");
        XWindowInfo chooser;
        ASSERT_TRUE(session_->openDialog(empty, {"ctrl+o"}, false, &chooser))
            << "File > Open showed no chooser";
        session_->shoot("chooser");
        answerChooser(chooser, document_, true, "chooser-typed");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(x().waitWindow(kDocument, &main_)) << "the chosen file's window did not show";
        ASSERT_TRUE(session_->waitSettled(main_));
        idle_open_tool_ = openTool();
        session_->shoot("opened");
        EXPECT_FALSE(modified(main_)) << main_.title;
    }

    // The canvas row and columns of a fraction of the window's width.
    int canvasY() const { return main_.y + main_.height * 6 / 10; }
    int canvasX(int percent) const { return main_.x + main_.width * percent / 100; }

    // Step 2: a region dragged with the left button, right to left.
    void dragRegion(int from_percent, int to_percent)
    {
        Picture before = x().grabWindow(main_);
        ASSERT_TRUE(x().focus(main_));
        ASSERT_TRUE(x().drag(canvasX(from_percent), canvasX(to_percent), canvasY()));
        ASSERT_TRUE(session_->waitRedrawn(main_, before)) << "the drag drew no selection";
        // The selection is drawn inverted between the pointer's ends.
        Picture after = x().grabWindow(main_);
        // Outside on the right: the information lines on the left change
        // with the selection.
        const int inside = (from_percent + to_percent) / 2, outside = (from_percent + 100) / 2;
        auto column = [&](int percent) {
            return x().grab(canvasX(percent), main_.y + main_.height / 2, 1, main_.height / 4);
        };
        (void)after;
        EXPECT_NE(e2e::differingPixels(column(inside), columnBefore(before, inside)), 0);
        EXPECT_EQ(e2e::differingPixels(column(outside), columnBefore(before, outside)), 0);
    }
    Picture columnBefore(const Picture &window, int percent) const
    {
        Picture column;
        column.width = 1;
        column.height = main_.height / 4;
        const int x = main_.width * percent / 100;
        for (int y = 0; y < column.height; y++)
            column.pixels.push_back(
                window.pixels[size_t(main_.height / 2 + y) * size_t(window.width) + size_t(x)]);
        return column;
    }

    // An edit through keys or a menu, waited for until it is drawn.
    void edit(const std::vector<std::string> &keys, bool through_menu, const char *step)
    {
        Picture before = x().grabWindow(main_);
        ASSERT_TRUE(through_menu ? x().menu(main_, keys) : x().keys(main_, keys));
        ASSERT_TRUE(session_->waitRedrawn(main_, before)) << step << " changed nothing on the screen";
        ASSERT_TRUE(waitIdle()) << step << " did not end";
        refreshMain();
        session_->shoot(step);
    }

    // What the sound device was given, as ALSA's file recorder wrote it.
    std::string playedPath() const { return session_->home() + "/played.raw"; }
    size_t playedBytes() const { return e2e::readFile(playedPath()).size(); }

    // Step 3: the whole file played on ALSA's "null" device through a file
    // recorder (the setup file names it): the device gets the file's
    // sound, and the tool bar, which greys Play, Open and Undo while a play
    // runs, is as before when it has ended.
    void playWholeFile()
    {
        Picture before = toolBar();
        // Pressed again when the key came before the window took the
        // keyboard.
        bool started = false;
        for (int attempt = 0; attempt < 3 && !started; attempt++) {
            ASSERT_TRUE(x().keys(main_, {"shift+e"}));
            started = e2e::waitUntil(
                [&] { return playedBytes() > 0 || e2e::differingPixels(toolBar(), before) != 0; },
                attempt < 2 ? 6000 : kLong);
        }
        session_->shoot("playing");
        ASSERT_TRUE(started) << "Sound > Play Entire File played nothing";
        ASSERT_TRUE(e2e::waitUntil([&] { return e2e::differingPixels(toolBar(), before) == 0; }, kLong))
            << "playing did not end";
        ASSERT_TRUE(session_->waitSettled(main_));
        // 4000 points of 16 bits, whatever the device added around them.
        EXPECT_GE(playedBytes(), size_t(8000)) << "the device did not get the whole file";
        session_->shoot("played");
    }
    // Until the Open tool is sensitive again: no process runs, and what
    // it drew stays.
    bool waitIdle()
    {
        return e2e::waitUntil([&] { return e2e::differingPixels(openTool(), idle_open_tool_) == 0; },
                              kLong) &&
               session_->waitSettled(main_);
    }
    Picture openTool() { return x().grab(main_.x + 2, main_.y + 26, 20, 20); }

    // The tool bar's strip below the menu bar.
    Picture toolBar() { return x().grab(main_.x, main_.y + 24, main_.width / 2, 22); }

    // A dialog's window after keys or a menu that open it.
    XWindowInfo dialogFrom(const std::vector<std::string> &keys, bool through_menu, const char *what)
    {
        XWindowInfo dialog;
        EXPECT_TRUE(session_->openDialog(main_, keys, through_menu, &dialog)) << what << " showed no dialog";
        return dialog;
    }

    // A file chooser answered with a typed path.
    void answerChooser(const XWindowInfo &chooser, const std::string &path, bool location_bar,
                       const char *step)
    {
        for (int attempt = 0; attempt < 3; attempt++) {
            if (location_bar) {
                ASSERT_TRUE(x().keys(chooser, {"ctrl+l"}));
            }
            ASSERT_TRUE(session_->waitSettled(chooser));
            ASSERT_TRUE(x().keys(chooser, {"ctrl+a"}));
            ASSERT_TRUE(x().type(chooser, path));
            ASSERT_TRUE(session_->waitSettled(chooser));
            session_->shoot(step);
            ASSERT_TRUE(x().keys(chooser, {"Return"}));
            if (x().waitWindowGone(chooser.id, attempt < 2 ? 8000 : kLong)) return;
        }
        FAIL() << "the chooser did not take " << path;
    }

    // Step 6: a region label on the selection (the whole file), saved
    // through Ctrl+G and a chooser.
    void labelRegion()
    {
        edit({"shift+g"}, false, "region-label");
        XWindowInfo chooser = dialogFrom({"ctrl+g"}, false, "File > Label > Save Region Label");
        ASSERT_NE(chooser.id, 0u);
        const std::string path = session_->home() + "/session.lab";
        answerChooser(chooser, path, false, "label-chooser");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(e2e::waitUntil([&] { return e2e::fileExists(path); }, kLong)) << "no label file";
        // The region from the first point to the last, in seconds.
        EXPECT_EQ(e2e::readFile(path),
                  std::string("# file: ") + kDocument + "\n0.000000 0.499875 \"\" \"\"\n");
    }

    // Step 7: the wide band spectrogram drawn over the plain view.
    void showSpectrogram()
    {
        Picture plain = x().grabWindow(main_);
        edit({"v", "g", "w"}, true, "spectrogram");
        const long changed = e2e::differingPixels(x().grabWindow(main_), plain);
        EXPECT_GT(changed, long(plain.pixels.size() / 10)) << "the spectrogram hardly changed the window";
        edit({"v", "g", "o"}, true, "no-spectrogram");
    }

    // Step 9: File > Print to "Print to file (PDF)", the first destination
    // when there is no print server.
    void printToPdf()
    {
        XWindowInfo dialog = dialogFrom({"f", "p"}, true, "File > Print");
        ASSERT_NE(dialog.id, 0u);
        session_->shoot("print-dialog");
        const std::string pdf = session_->home() + "/session.pdf";
        // The file field is the second wide field from the top, under the
        // printer's name, wherever the layout of the language puts it.
        const std::vector<Spot> fields = wideFields(x().grabWindow(dialog));
        ASSERT_GE(fields.size(), 2u) << "the print dialog shows no file field under the printer";
        ASSERT_TRUE(x().click(dialog.x + fields[1].x, dialog.y + fields[1].y));
        ASSERT_TRUE(x().type(dialog, pdf));
        session_->shoot("print-file");
        ASSERT_TRUE(x().keys(dialog, {"Return"}));
        ASSERT_TRUE(x().waitWindowGone(dialog.id));
        std::string info;
        ASSERT_TRUE(e2e::waitUntil(
            [&] {
                return e2e::fileExists(pdf) && e2e::runProgram({"pdfinfo", pdf}, 10000, &info) == 0;
            },
            kLong))
            << "no PDF was printed";
        int pages = 0;
        const size_t at = info.find("Pages:");
        ASSERT_NE(at, std::string::npos) << info;
        pages = atoi(info.c_str() + at + 6);
        EXPECT_GE(pages, 1);
    }

    // The middles of a dialog's wide fields (text fields, drop-down lists:
    // brighter than the dialog's face), top to bottom, in the picture's
    // coordinates.
    struct Spot {
        int x, y;
    };
    static int brightness(uint32_t pixel)
    {
        return int(pixel >> 16) + int((pixel >> 8) & 0xFF) + int(pixel & 0xFF);
    }
    // The longest run of a row brighter than the face, [left, right). The
    // strokes of a field's text break it for a few pixels only (a row
    // through a line of Japanese glyphs has long dark strokes), so a run
    // goes on across up to kTextGap pixels that are not bright.
    static std::pair<int, int> brightRun(const Picture &picture, int y, int face)
    {
        constexpr int kTextGap = 16;
        std::pair<int, int> longest = {0, 0};
        int start = -1, last_bright = -1;
        for (int x = 0; x <= picture.width; x++) {
            if (x < picture.width &&
                brightness(picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)]) > face + 24) {
                if (start < 0) start = x;
                last_bright = x;
                continue;
            }
            if (start < 0 || (x < picture.width && x - last_bright <= kTextGap)) continue;
            if (last_bright + 1 - start > longest.second - longest.first) longest = {start, last_bright + 1};
            start = -1;
        }
        return longest;
    }
    static std::vector<Spot> wideFields(const Picture &dialog)
    {
        // The face: the commonest colour.
        std::map<uint32_t, long> counts;
        for (uint32_t pixel : dialog.pixels) counts[pixel]++;
        const auto commonest = std::max_element(
            counts.begin(), counts.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
        const int face = commonest == counts.end() ? 0 : brightness(commonest->first);
        std::vector<Spot> fields;
        int top = -1;
        std::pair<int, int> run_at_top;
        for (int y = 0; y <= dialog.height; y++) {
            const std::pair<int, int> run =
                y < dialog.height ? brightRun(dialog, y, face) : std::pair<int, int>{0, 0};
            if (run.second - run.first >= dialog.width / 4) {
                if (top < 0) {
                    top = y;
                    run_at_top = run;
                }
                continue;
            }
            if (top >= 0 && y - top >= 10)
                fields.push_back(Spot{(run_at_top.first + run_at_top.second) / 2, (top + y) / 2});
            top = -1;
        }
        return fields;
    }

    // Step 10: File > Save As a FLAC file; its samples are the fixture's.
    void saveAsFlac()
    {
        XWindowInfo chooser = dialogFrom({"f", "a"}, true, "File > Save As");
        ASSERT_NE(chooser.id, 0u);
        answerChooser(chooser, flac(), false, "save-chooser");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(x().waitWindow("session.flac", &main_)) << "the window did not take the new name";
        session_->shoot("saved");
        EXPECT_FALSE(modified(main_)) << main_.title;
        expectFlacSamples();
    }
    std::string flac() const { return session_->home() + "/session.flac"; }
    void expectFlacSamples()
    {
        SF_INFO info;
        std::vector<int16_t> samples = readSamples(flac(), &info);
        EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_FLAC);
        EXPECT_EQ(info.samplerate, 8000);
        EXPECT_EQ(info.channels, 1);
        ASSERT_EQ(samples.size(), size_t(kSamples));
        std::vector<int16_t> expected = expectedSamples();
        size_t wrong = 0, first = 0;
        for (size_t i = 0; i < samples.size(); i++)
            if (samples[i] != expected[i] && !wrong++) first = i;
        EXPECT_EQ(wrong, 0u) << "samples differ from the faded and amplified file, first at " << first << ": "
                             << samples[first] << " for " << expected[first];
    }

    // Step 8: Edit > Preference, "Use the default format in reading"
    // ticked, OK. The picture of its box, ticked, is returned.
    Picture tickPreference()
    {
        XWindowInfo dialog = dialogFrom({"e", "p"}, true, "Edit > Preference");
        if (!dialog.id) return {};
        Picture plain = checkBox(dialog);
        session_->shoot("preference");
        EXPECT_TRUE(x().click(dialog.x + 60, dialog.y + 51));
        EXPECT_TRUE(e2e::waitUntil([&] { return e2e::differingPixels(checkBox(dialog), plain) > 0; }, kLong))
            << "the box was not ticked";
        Picture ticked = checkBox(dialog);
        EXPECT_LT(tickPixels(plain), 4);
        EXPECT_GE(tickPixels(ticked), 16);
        session_->shoot("preference-ticked");
        EXPECT_TRUE(x().keys(dialog, {"Return"}));
        EXPECT_TRUE(x().waitWindowGone(dialog.id));
        return ticked;
    }
    Picture checkBox(const XWindowInfo &dialog) { return x().grab(dialog.x + 10, dialog.y + 40, 40, 22); }
    // The pixels of a tick: the box is filled with the accent blue.
    static long tickPixels(const Picture &box)
    {
        return std::count_if(box.pixels.begin(), box.pixels.end(),
                             [](uint32_t pixel) { return (pixel >> 16) < 0x60 && (pixel & 0xFF) > 0xB0; });
    }

    // Ctrl+Q and "Really quit?" answered yes.
    void quit()
    {
        XWindowInfo box = dialogFrom({"ctrl+q"}, false, "File > Quit");
        ASSERT_NE(box.id, 0u);
        session_->shoot("really-quit");
        ASSERT_TRUE(x().keys(box, {"y"}));
    }

    std::unique_ptr<Session> session_;
    Picture idle_open_tool_;
    std::string document_;
    XWindowInfo main_;
};

TEST_P(EditorSession, OpenEditLabelPrintSaveQuit)
{
    // The sound device, as a user names it in the setup file.
    mkdir((session_->home() + "/.config").c_str(), 0700);
    mkdir((session_->home() + "/.config/orvane").c_str(), 0700);
    const std::string setup = session_->home() + "/.config/orvane/.orvane";
    {
        FILE *file = fopen(setup.c_str(), "w");
        ASSERT_NE(file, nullptr);
        fputs("audio_driver wave/e2eplay\n", file);
        fclose(file);
    }
    // ALSA's "null" device takes sound as fast as it comes, so a play can
    // begin and end between two looks at the screen; the user's ALSA
    // configuration puts a file recorder in front of it.
    {
        FILE *file = fopen((session_->home() + "/.asoundrc").c_str(), "w");
        ASSERT_NE(file, nullptr);
        fprintf(file,
                "pcm.e2eplay {\n  type file\n  slave.pcm \"null\"\n  file \"%s\"\n  format \"raw\"\n}\n",
                playedPath().c_str());
        fclose(file);
    }

    openThroughChooser();
    if (HasFatalFailure()) return;

    dragRegion(85, 60);
    if (HasFatalFailure()) return;
    session_->shoot("selected");

    playWholeFile();
    if (HasFatalFailure()) return;

    // Cut, undo, redo, then the cut region concatenated to the tail (this
    // editor's paste): the region lies in the file's constant part, so the
    // samples are the file's again.
    edit({"ctrl+x"}, false, "cut");
    EXPECT_TRUE(modified(main_)) << main_.title;
    edit({"ctrl+z"}, false, "undone");
    edit({"ctrl+y"}, false, "redone");
    edit({"ctrl+d"}, false, "concatenated");
    if (HasFatalFailure()) return;

    // Fade in and amplify to 50 % over the whole file.
    ASSERT_TRUE(x().keys(main_, {"ctrl+a"}));
    edit({"e", "i"}, true, "faded-in");
    {
        Picture picture = x().grabWindow(main_);
        XWindowInfo dialog = dialogFrom({"e", "m"}, true, "Edit > Amplify");
        ASSERT_NE(dialog.id, 0u);
        ASSERT_TRUE(x().keys(dialog, {"Tab", "Tab", "ctrl+a"}));
        ASSERT_TRUE(x().type(dialog, "50"));
        session_->shoot("amplify-dialog");
        ASSERT_TRUE(x().keys(dialog, {"Return"}));
        ASSERT_TRUE(x().waitWindowGone(dialog.id));
        ASSERT_TRUE(session_->waitRedrawn(main_, picture)) << "amplifying changed nothing";
        session_->shoot("amplified");
    }

    labelRegion();
    if (HasFatalFailure()) return;
    showSpectrogram();
    if (HasFatalFailure()) return;
    printToPdf();
    if (HasFatalFailure()) return;
    saveAsFlac();
    if (HasFatalFailure()) return;

    Picture ticked = tickPreference();
    ASSERT_FALSE(ticked.pixels.empty());

    // Quit with a modified document: Invert, then Ctrl+Q; the editor asks
    // to save it and is told no.
    ASSERT_TRUE(x().keys(main_, {"ctrl+a"}));
    edit({"e", "v"}, true, "inverted");
    EXPECT_TRUE(modified(main_)) << main_.title;
    std::set<Window> before = session_->current();
    quit();
    if (HasFatalFailure()) return;
    XWindowInfo save_box;
    ASSERT_TRUE(session_->waitNewWindow(before, &save_box)) << "no question about the modified file";
    session_->shoot("save-changes");
    ASSERT_TRUE(x().keys(save_box, {"n"}));
    ASSERT_EQ(session_->waitExit(), 0);
    expectFlacSamples();
    EXPECT_NE(e2e::readFile(setup).find("\nuse_default True\n"), std::string::npos) << e2e::readFile(setup);
    EXPECT_NE(e2e::readFile(setup).find("\naudio_driver wave/e2eplay\n"), std::string::npos);

    // The next start shows the preference as it was left; quitting with
    // nothing modified asks nothing more than "Really quit?".
    ASSERT_GT(session_->start({flac()}), 0);
    ASSERT_TRUE(x().waitWindow("session.flac", &main_));
    ASSERT_TRUE(session_->waitSettled(main_));
    session_->shoot("restarted");
    XWindowInfo dialog = dialogFrom({"e", "p"}, true, "Edit > Preference");
    ASSERT_NE(dialog.id, 0u);
    session_->shoot("preference-again");
    EXPECT_GE(tickPixels(checkBox(dialog)), 16) << "the box is not shown ticked";
    ASSERT_TRUE(x().keys(dialog, {"Escape"}));
    ASSERT_TRUE(x().waitWindowGone(dialog.id));
    quit();
    if (HasFatalFailure()) return;
    EXPECT_EQ(session_->waitExit(), 0) << "quitting with nothing modified did not end the editor";
}

// A fixture for the runs beyond the session: an X server and a home.
class EditorRun : public ::testing::Test {
protected:
    void start(const char *scenario, int display, const std::string &screen = "1280x1024x24")
    {
        if (!e2e::onPath("Xvfb"))
            GTEST_SKIP() << "Xvfb is not installed: the end-to-end run needs an X server";
        if (!e2e::onPath("xdotool")) GTEST_SKIP() << "xdotool is not installed: it gives the X input";
        session_ = std::make_unique<Session>(scenario, display, true, screen);
        if (!session_->x().ok()) GTEST_SKIP() << session_->x().why();
    }
    XSession &x() { return session_->x(); }
    std::string document(const char *name)
    {
        const std::string path = session_->home() + "/" + name;
        EXPECT_TRUE(e2e::copyFile(fixture(kDocument), path));
        return path;
    }
    // The Open tool shows its yellow folder when no process runs.
    bool openToolSensitive(const XWindowInfo &window)
    {
        Picture tool = x().grab(window.x + 2, window.y + 26, 20, 20);
        return std::count_if(tool.pixels.begin(), tool.pixels.end(), [](uint32_t pixel) {
                   return (pixel >> 16) > 0xB0 && ((pixel >> 8) & 0xFF) > 0x8C && (pixel & 0xFF) < 0x80;
               }) >= 5;
    }
    // Ctrl+Q, "Really quit?" answered yes; the editor ends with status 0.
    void quit(const XWindowInfo &window)
    {
        XWindowInfo box;
        ASSERT_TRUE(session_->openDialog(window, {"ctrl+q"}, false, &box)) << "File > Quit asked nothing";
        ASSERT_TRUE(x().keys(box, {"y"}));
        EXPECT_EQ(session_->waitExit(), 0);
    }

    std::unique_ptr<Session> session_;
};

// A second start hands its file to the first and ends; the first shows it
// in a window of its own.
TEST_F(EditorRun, SecondStartHandsItsFileToTheFirst)
{
    start("handoff", 83);
    if (IsSkipped()) return;
    const std::string first = document("first.wav"), second = document("second.wav");
    ASSERT_GT(session_->start({first}), 0);
    XWindowInfo window;
    ASSERT_TRUE(x().waitWindow("first.wav", &window));
    ASSERT_TRUE(session_->waitSettled(window));
    session_->shoot("first");

    const pid_t first_editor = session_->editor();
    const pid_t second_editor = x().startEditor({second});
    ASSERT_GT(second_editor, 0);
    EXPECT_EQ(x().waitExit(second_editor, kLong), 0) << "the second start did not end";
    XWindowInfo handed;
    ASSERT_TRUE(x().waitWindow("second.wav", &handed)) << "the first instance showed no window of the file";
    session_->waitSettled(handed); // for the picture only
    session_->shoot("handed");
    EXPECT_TRUE(x().running(first_editor));
    EXPECT_EQ(x().windows("first.wav").size(), 1u);
    quit(handed);
}

// Writes a 16-bit mono WAV file of the given points, a ramp that wraps.
bool writeLargeWav(const std::string &path, int points)
{
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    std::vector<int16_t> samples(static_cast<size_t>(points));
    for (size_t i = 0; i < samples.size(); i++) samples[i] = int16_t(int(i * 37 % 60000) - 30000);
    const bool written = sf_write_short(file, samples.data(), points) == points;
    return sf_close(file) == 0 && written;
}

// Kill -9 while Ctrl+S replaces a large file: the file is afterwards the
// old one or the new one, whole. The safe writer's temporary beside it is
// left (nothing scans the user's folders); the dead process's private
// folder in the cache is removed by the next start.
TEST_F(EditorRun, KilledWhileSavingLeavesTheOldOrTheNewFile)
{
    start("killed-save", 84);
    if (IsSkipped()) return;
    const std::string path = session_->home() + "/large.wav";
    const int points = 44100 * 60;
    ASSERT_TRUE(writeLargeWav(path, points));
    const std::string old_bytes = e2e::readFile(path);
    ASSERT_GT(session_->start({path}), 0);
    XWindowInfo window;
    ASSERT_TRUE(x().waitWindow("large.wav", &window));
    ASSERT_TRUE(session_->waitSettled(window));
    const std::string cache = session_->home() + "/.cache/orvane/tmp";
    const std::vector<std::string> private_files = e2e::filesBelow(cache);
    ASSERT_FALSE(private_files.empty()) << "no private folder in " << cache;
    const std::string dead_folder = private_files[0].substr(0, private_files[0].find('/'));

    // Inverted whole, then saved over the file; killed once the new file
    // beside it has begun.
    // The commands are greyed while the file is read: first that ends.
    ASSERT_TRUE(e2e::waitUntil([&] { return openToolSensitive(window); }, kLong));
    // Tried again only when nothing runs and nothing changed: the keys
    // came before the window took the keyboard.
    auto inverted = [&] { return x().refresh(&window) && modified(window) && openToolSensitive(window); };
    bool done = false;
    for (int attempt = 0; attempt < 3 && !done; attempt++) {
        ASSERT_TRUE(x().keys(window, {"ctrl+a"}));
        ASSERT_TRUE(x().menu(window, {"e", "v"}));
        done = e2e::waitUntil(inverted, 10000);
        if (!done && !openToolSensitive(window)) done = e2e::waitUntil(inverted, kLong);
        if (!done) x().keys(window, {"Escape", "Escape"});
    }
    ASSERT_TRUE(done) << "Invert did not modify the file";
    session_->shoot("inverted");
    auto besides = [&] {
        std::vector<std::string> names;
        for (const std::string &name : e2e::filesBelow(session_->home()))
            if (name.find('/') == std::string::npos && name != "large.wav") names.push_back(name);
        return names;
    };
    ASSERT_TRUE(besides().empty());
    // The kill follows the creation of the new file at once: the folder is
    // watched. Pressed again when the first press came while the inversion
    // still ran (saving is greyed then).
    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, session_->home().c_str(), IN_CREATE), 0);
    bool begun = false;
    for (int attempt = 0; attempt < 4 && !begun; attempt++) {
        ASSERT_TRUE(x().keys(window, {"ctrl+s"}));
        pollfd ready{.fd = watch, .events = POLLIN, .revents = 0};
        begun = poll(&ready, 1, attempt < 3 ? 8000 : kLong) == 1;
    }
    if (begun) kill(session_->editor(), SIGKILL);
    alignas(inotify_event) char event[sizeof(inotify_event) + 256] = {};
    if (begun && read(watch, event, sizeof event) > 0)
        std::cout << "created while saving: " << reinterpret_cast<inotify_event *>(event)->name << "\n";
    close(watch);
    session_->shoot("saving");
    ASSERT_TRUE(begun) << "saving wrote nothing beside; the file is "
                       << (e2e::readFile(path) == old_bytes ? "old" : "changed");
    EXPECT_EQ(session_->waitExit(), 128 + SIGKILL);

    const std::string now = e2e::readFile(path);
    std::cout << "after the kill the file is the " << (now == old_bytes ? "old" : "new") << " one\n";
    if (now != old_bytes) {
        SF_INFO info;
        std::vector<int16_t> samples = readSamples(path, &info);
        ASSERT_EQ(samples.size(), size_t(points)) << "the file is neither the old one nor the new one";
        for (size_t i = 0; i < samples.size(); i += 997)
            ASSERT_EQ(samples[i], int16_t(-std::max(-32767, int(int16_t(int(i * 37 % 60000) - 30000)))));
    }
    const std::vector<std::string> left = besides();
    for (const std::string &name : left) {
        std::cout << "left beside the file after the kill: " << name << "\n";
        EXPECT_EQ(name.rfind(".large.wav.saving-", 0), 0u) << name;
    }
    RecordProperty("left_beside", left.empty() ? "" : left[0]);

    // The next start removes the dead process's private folder.
    ASSERT_TRUE(std::filesystem::exists(cache + "/" + dead_folder));
    ASSERT_GT(session_->start({}), 0);
    XWindowInfo empty;
    ASSERT_TRUE(x().waitWindow("orvane", &empty));
    EXPECT_FALSE(std::filesystem::exists(cache + "/" + dead_folder)) << "the dead folder stayed";
    EXPECT_EQ(besides(), left) << "the user's folder was changed";
    session_->shoot("restarted");
    quit(empty);
}

// Where the English menu bar and Edit menu put things in the test's fonts,
// from the corner of the window or of the open menu.
constexpr int kMenuBarRow = 9;
constexpr int kFileColumn = 16;
constexpr int kEditColumn = 59;
constexpr int kMenuItemColumn = 60;
constexpr int kInvertRow = 362; // the Edit menu's "Invert"

// The fixture's samples as Edit > Invert leaves them.
std::vector<int16_t> invertedSamples(const std::vector<int16_t> &samples)
{
    std::vector<int16_t> inverted;
    for (int16_t sample : samples) inverted.push_back(int16_t(-std::max(-32767, int(sample))));
    return inverted;
}

// The runs with several windows, menus and message boxes on the desktop.
class EditorDesktop : public EditorRun {
protected:
    // The windows of the files, once each is read (the Open tool is
    // looked for at the normal scale only) and drawn.
    std::vector<XWindowInfo> openFiles(const std::vector<std::string> &names, bool normal_scale = true)
    {
        std::vector<std::string> paths;
        for (const std::string &name : names) paths.push_back(document(name.c_str()));
        std::vector<XWindowInfo> found(names.size());
        EXPECT_GT(session_->start(paths), 0);
        for (size_t i = 0; i < names.size(); i++) {
            EXPECT_TRUE(x().waitWindow(names[i], &found[i])) << names[i] << " showed no window";
            if (normal_scale) {
                EXPECT_TRUE(e2e::waitUntil([&] { return openToolSensitive(found[i]); }, kLong)) << names[i];
            }
            session_->waitSettled(found[i]);
        }
        return found;
    }
    // The menu open now (the newest), waited for until it is drawn.
    bool waitMenu(XWindowInfo *menu, int milliseconds = 8000)
    {
        return e2e::waitUntil(
                   [&] {
                       std::vector<XWindowInfo> open = x().untitled();
                       if (open.empty()) return false;
                       *menu = open.back();
                       return true;
                   },
                   milliseconds) &&
               session_->waitSettled(*menu);
    }
    bool waitNoMenu(int milliseconds = 8000)
    {
        return e2e::waitUntil([&] { return x().untitled().empty(); }, milliseconds);
    }
    // A titled window that came after the ones given (a dialog), or "".
    std::string newTitle(const std::set<Window> &before)
    {
        for (const XWindowInfo &info : x().windows(""))
            if (!before.count(info.id)) return info.title;
        return "";
    }
    bool waitModified(XWindowInfo *window, bool wanted, int milliseconds = 10000)
    {
        return e2e::waitUntil([&] { return x().refresh(window) && modified(*window) == wanted; },
                              milliseconds);
    }
    // Ctrl+S; true once the title shows the document saved.
    bool save(XWindowInfo *window)
    {
        return x().keys(*window, {"ctrl+s"}) && waitModified(window, false, kLong);
    }
    std::vector<int16_t> samplesOf(const std::string &name)
    {
        SF_INFO info;
        return readSamples(session_->home() + "/" + name, &info);
    }
    // A point on the window's title bar that none of the other windows
    // covers (their frames reach a few pixels past them, their title bars
    // above them), off the manager's buttons at either end; false when
    // they cover all of it.
    static bool titleBarPoint(const XWindowInfo &window, const std::vector<XWindowInfo> &others, int *x,
                              int *y)
    {
        const int kFrame = 8, kTitleBar = 30;
        *y = window.y - 10;
        for (*x = window.x + 30; *x < window.x + window.width - 70; *x += 5) {
            bool covered = false;
            for (const XWindowInfo &other : others)
                covered = covered || (other.id != window.id && *x >= other.x - kFrame &&
                                      *x < other.x + other.width + kFrame && *y >= other.y - kTitleBar &&
                                      *y < other.y + other.height + kFrame);
            if (!covered) return true;
        }
        return false;
    }
    // The place in the window that a click may hit: inside it and outside
    // the rectangle given (a box over it).
    static void pointBeside(const XWindowInfo &window, const XWindowInfo &over, int *x, int *y)
    {
        *y = window.y + window.height * 6 / 10;
        *x = window.x + 30;
        if (*x >= over.x && *x < over.x + over.width && *y >= over.y && *y < over.y + over.height)
            *x = window.x + window.width - 60;
    }
};

// A window handed to the running editor by a second start gets the keyboard
// from the window manager and takes keys before any click in it.
TEST_F(EditorDesktop, NewWindowTakesKeysBeforeAnyClick)
{
    start("new-window-keys", 85);
    if (IsSkipped()) return;
    std::vector<XWindowInfo> windows = openFiles({"first.wav"});
    if (HasFailure()) return;
    const std::string second = document("second.wav");
    EXPECT_EQ(x().waitExit(x().startEditor({second}), kLong), 0) << "the second start did not end";
    XWindowInfo handed;
    ASSERT_TRUE(x().waitWindow("second.wav", &handed)) << "the first instance showed no window of the file";
    ASSERT_TRUE(e2e::waitUntil([&] { return openToolSensitive(handed); }, kLong));
    ASSERT_TRUE(session_->waitSettled(handed));
    ASSERT_TRUE(e2e::waitUntil([&] { return x().activeWindow() == handed.id; }, 10000))
        << "the window manager did not make the new window the active one";
    session_->shoot("handed");

    // The keys go wherever the keyboard is: no click, no focusing.
    ASSERT_TRUE(x().keysAsTheyCome({"ctrl+a"}));
    ASSERT_TRUE(x().keysAsTheyCome({"alt", "e", "v"}));
    const bool inverted = waitModified(&handed, true);
    session_->shoot("keys-typed");
    ASSERT_TRUE(inverted)
        << "the new window took no keys before a click: Ctrl+A and Edit > Invert (Alt, E, V) "
           "changed nothing in "
        << handed.title;
    ASSERT_TRUE(x().refresh(&windows[0]));
    EXPECT_FALSE(modified(windows[0])) << "the keys changed the other window: " << windows[0].title;

    ASSERT_TRUE(save(&handed)) << "Ctrl+S did not save " << handed.title;
    const std::vector<int16_t> original = samplesOf("first.wav");
    EXPECT_EQ(samplesOf("second.wav"), invertedSamples(original)) << "the new window's file is not inverted";
    quit(handed);
}

// Three overlapping windows, moved between steps: a menu opened with the
// mouse in the window just switched to, or in one that the click on the
// menu itself switches to, and after an edit, runs the command clicked, in
// that window only.
TEST_F(EditorDesktop, MenusClickedInOverlappingWindowsRunTheirCommandThere)
{
    start("overlapping-menus", 86);
    if (IsSkipped()) return;
    const std::vector<std::string> names = {"a.wav", "b.wav", "c.wav"};
    std::vector<XWindowInfo> windows = openFiles(names);
    if (HasFailure()) return;
    // Each lies over the one before, lower and to the right.
    const int places[][2] = {{20, 40}, {200, 190}, {380, 340}};
    for (size_t i = 0; i < windows.size(); i++)
        ASSERT_TRUE(x().move(&windows[i], places[i][0], places[i][1])) << names[i] << " did not move";
    for (XWindowInfo &window : windows) {
        x().focus(window);
        session_->waitSettled(window);
    }
    session_->shoot("overlapping");

    struct Step {
        const char *name;
        size_t window; // switched to, Edit > Invert clicked in its menu
        int moved;     // the window moved first (-1 for none)
        int dx, dy;
        bool by_title_bar; // else the click on Edit switches to it, its selection kept
    };
    const Step steps[] = {
        {"top-window", 2, -1, 0, 0, true},
        {"switched", 0, 1, -60, 30, true},
        {"after-an-edit-elsewhere", 1, 1, 120, 20, true},
        {"switched-by-its-menu", 0, 2, -120, 0, false},
    };
    std::vector<int> inverts(windows.size(), 0);
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        if (step.moved >= 0) {
            XWindowInfo &moved = windows[size_t(step.moved)];
            ASSERT_TRUE(x().move(&moved, moved.x + step.dx, moved.y + step.dy - 20)) << moved.title;
        }
        for (XWindowInfo &window : windows) ASSERT_TRUE(x().refresh(&window));
        XWindowInfo &target = windows[step.window];
        if (step.by_title_bar && x().activeWindow() != target.id) {
            // A click on the title bar where it shows, as a user switches.
            int click_x = 0, click_y = 0;
            ASSERT_TRUE(titleBarPoint(target, windows, &click_x, &click_y))
                << "the other windows cover the title bar of " << names[step.window];
            ASSERT_TRUE(x().click(click_x, click_y));
            ASSERT_TRUE(e2e::waitUntil([&] { return x().activeWindow() == target.id; }, 10000))
                << "a click on the title bar did not activate " << names[step.window];
        }
        if (step.by_title_bar) {
            ASSERT_TRUE(x().keys(target, {"ctrl+a"}));
            ASSERT_TRUE(session_->waitSettled(target));
            session_->shoot(std::string(step.name) + "-active");
        } else {
            ASSERT_NE(x().activeWindow(), target.id);
        }

        const std::set<Window> before = session_->current();
        std::vector<Picture> pictures;
        for (XWindowInfo &window : windows) pictures.push_back(x().grabWindow(window));
        ASSERT_TRUE(x().click(target.x + kEditColumn, target.y + kMenuBarRow));
        XWindowInfo menu;
        const bool opened = waitMenu(&menu);
        session_->shoot(std::string(step.name) + "-menu");
        if (!opened) {
            // Where the click went instead: the windows it changed.
            std::string changed;
            for (size_t i = 0; i < windows.size(); i++)
                if (e2e::differingPixels(x().grabWindow(windows[i]), pictures[i]) > 0)
                    changed += " " + names[i];
            FAIL() << "a click on Edit in the menu bar of " << names[step.window]
                   << " opened no menu; windows changed by it:" << (changed.empty() ? " none" : changed)
                   << "; a window opened: \"" << newTitle(before) << "\"";
        }
        EXPECT_EQ(x().transientFor(menu.id), target.id) << "the Edit menu belongs to another window";
        EXPECT_EQ(x().activeWindow(), target.id) << "the window whose menu is open is not the active one";
        ASSERT_TRUE(x().click(menu.x + kMenuItemColumn, menu.y + kInvertRow));
        inverts[step.window]++;
        const bool closed = waitNoMenu();
        const bool changed = waitModified(&target, true);
        session_->waitSettled(target);
        session_->shoot(step.name);
        ASSERT_TRUE(closed) << "the menu stayed open after a click on Invert";
        const std::string dialog = newTitle(before);
        ASSERT_EQ(dialog, "") << "a click on Edit > Invert in " << names[step.window]
                              << " ran another command: it opened \"" << dialog << "\"";
        ASSERT_TRUE(changed) << "a click on Edit > Invert did not change " << names[step.window];
        for (size_t other = 0; other < windows.size(); other++) {
            ASSERT_TRUE(x().refresh(&windows[other]));
            EXPECT_EQ(modified(windows[other]), inverts[other] > 0)
                << "the click changed " << names[other] << " instead: " << windows[other].title;
        }
    }

    // The commands that ran, from the files: a inverted twice, b and c once.
    const std::vector<int16_t> original = samplesOf("a.wav");
    for (size_t i = 0; i < windows.size(); i++) {
        ASSERT_TRUE(save(&windows[i])) << "Ctrl+S did not save " << names[i];
        EXPECT_EQ(samplesOf(names[i]), inverts[i] % 2 ? invertedSamples(original) : original)
            << names[i] << " after " << inverts[i] << " inversions";
    }
    session_->shoot("saved");
    quit(windows[0]);
}

// A menu closed with Esc gives the keyboard back: one Esc leaves the menu
// bar plain again, Ctrl+Q asks "Really quit?" and Alt with a letter opens
// a menu.
TEST_F(EditorDesktop, EscapeLeavesTheMenu)
{
    start("escape-menu", 88);
    if (IsSkipped()) return;
    std::vector<XWindowInfo> windows = openFiles({"escape.wav"});
    if (HasFailure()) return;
    XWindowInfo &window = windows[0];
    auto menuBar = [&] { return x().grab(window.x, window.y, window.width / 2, 20); };
    const Picture plain = menuBar();
    // A menu through keys, closed again; false when none opened.
    auto menuOpens = [&](const std::vector<std::string> &keys, const std::string &step) {
        XWindowInfo menu;
        if (!x().keysAsTheyCome(keys)) return false;
        const bool opened = waitMenu(&menu);
        session_->shoot(step);
        if (opened) {
            EXPECT_EQ(x().transientFor(menu.id), window.id);
            EXPECT_TRUE(x().keysAsTheyCome({"Escape"}));
            EXPECT_TRUE(waitNoMenu());
        }
        return opened;
    };

    struct Opening {
        const char *name;
        bool mouse; // a click on File, else Alt tapped and F
    };
    const Opening openings[] = {{"alt-f", false}, {"clicked", true}};
    for (const Opening &opening : openings) {
        SCOPED_TRACE(opening.name);
        ASSERT_TRUE(e2e::waitUntil([&] { return e2e::differingPixels(menuBar(), plain) == 0; }, 10000))
            << "the menu bar is not plain before the menu opens";
        ASSERT_TRUE(opening.mouse ? x().click(window.x + kFileColumn, window.y + kMenuBarRow)
                                  : x().menu(window, {"f"}));
        XWindowInfo menu;
        const bool opened = waitMenu(&menu);
        session_->shoot(std::string(opening.name) + "-open");
        EXPECT_TRUE(opened) << (opening.mouse ? "a click on File in the menu bar opened no menu"
                                              : "Alt, F opened no menu");
        if (!opened) continue;
        // Esc closes the open menu and leaves the menu bar with it.
        ASSERT_TRUE(x().keysAsTheyCome({"Escape"}));
        EXPECT_TRUE(waitNoMenu()) << "Esc left the File menu open";
        const bool left = e2e::waitUntil([&] { return e2e::differingPixels(menuBar(), plain) == 0; }, 5000);
        session_->shoot(std::string(opening.name) + "-escaped");
        EXPECT_TRUE(left) << "after Esc the menu bar stays highlighted: the window is still in menu mode";

        const std::set<Window> before = session_->current();
        ASSERT_TRUE(x().keysAsTheyCome({"ctrl+q"}));
        XWindowInfo box;
        const bool asked = session_->waitNewWindow(before, &box, 8000);
        session_->shoot(std::string(opening.name) + "-ctrl-q");
        EXPECT_TRUE(asked) << "after Esc in the File menu, Ctrl+Q asked nothing";
        if (asked) {
            ASSERT_TRUE(x().keys(box, {"n"}));
            ASSERT_TRUE(x().waitWindowGone(box.id));
        } else {
            ASSERT_TRUE(x().keysAsTheyCome({"Escape", "Escape"}));
        }
        EXPECT_TRUE(menuOpens({"alt", "e"}, std::string(opening.name) + "-alt-e"))
            << "after Esc in the File menu, Alt then E opened no menu";
    }
    // Alt held with the letter, as most users press it. Not E: Alt+E is
    // Page > Tail's shortcut (the Page menu shows it), and a shortcut goes
    // before a menu's letter.
    EXPECT_TRUE(menuOpens({"alt+s"}, "alt-held-s")) << "Alt+S (held together) opened no menu";
    // Alt held with V, the shortcut of the canvas menu's Divide entry,
    // greyed without region labels: it does nothing, and Alt's release
    // leaves the keyboard to the window.
    ASSERT_TRUE(x().keysAsTheyCome({"alt+v"}));
    const std::set<Window> before = session_->current();
    ASSERT_TRUE(x().keysAsTheyCome({"ctrl+q"}));
    XWindowInfo box;
    const bool asked = session_->waitNewWindow(before, &box, 8000);
    session_->shoot("alt-held-v-ctrl-q");
    EXPECT_TRUE(asked)
        << "after Alt+V (a greyed entry's shortcut), Ctrl+Q asked nothing: the window is in menu mode";
    if (asked) {
        ASSERT_TRUE(x().keys(box, {"n"}));
        ASSERT_TRUE(x().waitWindowGone(box.id));
    } else {
        ASSERT_TRUE(x().keysAsTheyCome({"Escape"}));
    }
    ASSERT_TRUE(x().running(session_->editor()));
    quit(window);
}

// "Really quit?" names its owner to the window manager and stays above it
// when the user clicks the main window.
TEST_F(EditorDesktop, MessageBoxStaysAboveItsOwner)
{
    start("message-box", 87);
    if (IsSkipped()) return;
    std::vector<XWindowInfo> windows = openFiles({"owner.wav"});
    if (HasFailure()) return;
    XWindowInfo &owner = windows[0];
    XWindowInfo box;
    ASSERT_TRUE(session_->openDialog(owner, {"ctrl+q"}, false, &box)) << "File > Quit asked nothing";
    session_->shoot("really-quit");
    EXPECT_EQ(x().transientFor(box.id), owner.id)
        << "the message box names no owner (WM_TRANSIENT_FOR): the window manager may put its owner over it";

    const Picture shown = x().grabWindow(box);
    int click_x = 0, click_y = 0;
    pointBeside(owner, box, &click_x, &click_y);
    ASSERT_TRUE(x().click(click_x, click_y));
    session_->waitSettled(owner);
    session_->shoot("owner-clicked");
    const std::vector<Window> order = x().stacking();
    const auto box_at = std::find(order.begin(), order.end(), box.id);
    const auto owner_at = std::find(order.begin(), order.end(), owner.id);
    ASSERT_NE(box_at, order.end()) << "the message box went away at a click on its owner";
    ASSERT_NE(owner_at, order.end());
    EXPECT_GT(box_at, owner_at) << "a click on the main window raised it over its message box";
    EXPECT_LT(e2e::differingPixels(x().grabWindow(box), shown), long(shown.pixels.size() / 20))
        << "the message box is hidden behind its owner";

    ASSERT_TRUE(x().keys(box, {"n"}));
    ASSERT_TRUE(x().waitWindowGone(box.id));
    EXPECT_TRUE(x().running(session_->editor())) << "answering no ended the editor";
    quit(owner);
}

long luminance(uint32_t pixel)
{
    return (299 * long(pixel >> 16) + 587 * long((pixel >> 8) & 0xFF) + 114 * long(pixel & 0xFF)) / 1000;
}

// A part of a picture: the rows and columns from the corner given.
Picture part(const Picture &picture, int x, int y, int width, int height)
{
    Picture cut;
    cut.width = std::min(width, picture.width - x);
    cut.height = std::min(height, picture.height - y);
    for (int row = y; row < y + cut.height; row++)
        for (int column = x; column < x + cut.width; column++)
            cut.pixels.push_back(picture.pixels[size_t(row) * size_t(picture.width) + size_t(column)]);
    return cut;
}

long meanLuminance(const Picture &picture)
{
    long sum = 0;
    for (uint32_t pixel : picture.pixels) sum += luminance(pixel);
    return picture.pixels.empty() ? 0 : sum / long(picture.pixels.size());
}

// The dark theme's background is dark grey, the light one's near white:
// the menu bar's strip (or a menu's top) is dark as a whole.
bool darkPart(const Picture &picture, std::string *why)
{
    const long mean = meanLuminance(part(picture, 0, 1, picture.width, 16));
    *why = "mean brightness " + std::to_string(mean) + " of 255 under the dark theme";
    return mean < 0x70;
}

// The rows of the menu bar's text, from its first dark row down to the
// next row without ink: 14 at the normal scale in the test's fonts.
int menuBarTextRows(const Picture &window)
{
    const Picture bar = part(window, 0, 0, 240, 80);
    int first = -1, rows = 0;
    for (int y = 0; y < bar.height; y++) {
        bool ink = false;
        for (int x = 0; x < bar.width && !ink; x++)
            ink = luminance(bar.pixels[size_t(y) * size_t(bar.width) + size_t(x)]) < 0x60;
        if (ink && first < 0) first = y;
        if (first >= 0 && !ink) break;
        if (ink) rows++;
    }
    return rows;
}

bool doubledText(const Picture &window, std::string *why)
{
    const int rows = menuBarTextRows(window);
    *why = "the menu bar's text is " + std::to_string(rows) + " px high at double scale";
    return rows >= 24;
}

// How a run looks: a setting of the user's desktop, and what it makes of
// the window's picture and of an open menu's (nullptr: not checked).
struct Look {
    const char *name;
    const char *variable;
    bool (*window)(const Picture &, std::string *);
    bool (*menu)(const Picture &, std::string *);
};

void PrintTo(const Look &look, std::ostream *out) { *out << look.name; }

class EditorLook : public EditorDesktop, public ::testing::WithParamInterface<Look> {};

// The editor follows the desktop's look in its menu bar and its menus.
TEST_P(EditorLook, MenusFollowTheDesktop)
{
    start((std::string("look-") + GetParam().name).c_str(), 89);
    if (IsSkipped()) return;
    x().addVariable(GetParam().variable);
    std::vector<XWindowInfo> windows = openFiles({"look.wav"}, GetParam().window != doubledText);
    if (HasFailure()) return;
    XWindowInfo &window = windows[0];
    session_->shoot("started");
    std::string why;
    EXPECT_TRUE(GetParam().window(x().grabWindow(window), &why)) << "the window: " << why;
    std::cout << GetParam().name << ", the window: " << why << "\n";
    if (!GetParam().menu) {
        quit(window);
        return;
    }
    XWindowInfo menu;
    ASSERT_TRUE(x().menu(window, {"e"}));
    ASSERT_TRUE(waitMenu(&menu)) << "Alt, E opened no menu";
    session_->shoot("menu");
    EXPECT_TRUE(GetParam().menu(x().grabWindow(menu), &why)) << "the Edit menu: " << why;
    ASSERT_TRUE(x().keysAsTheyCome({"Escape", "Escape"}));
    ASSERT_TRUE(waitNoMenu());
    quit(window);
}

// The middle column of each title on a window's menu bar: the runs of
// columns with text ink in the bar's rows, joined across gaps narrower
// than the space between two titles.
std::vector<int> menuTitleColumns(const Picture &window, int bar_rows, int title_gap)
{
    std::vector<int> columns;
    int start = -1, last_ink = -1;
    for (int x = 0; x < window.width; x++) {
        bool ink = false;
        for (int y = 0; y < std::min(bar_rows, window.height) && !ink; y++)
            ink = luminance(window.pixels[size_t(y) * size_t(window.width) + size_t(x)]) < 0x60;
        if (!ink) continue;
        if (start >= 0 && x - last_ink > title_gap) {
            columns.push_back((start + last_ink) / 2);
            start = -1;
        }
        if (start < 0) start = x;
        last_ink = x;
    }
    if (start >= 0) columns.push_back((start + last_ink) / 2);
    return columns;
}

// One click on each title of the menu bar, with the window at the top, in
// the middle and near the bottom of a 1680x1050 screen, at the normal and
// the double scale (and in Japanese near the bottom): each menu opens
// beside its title (never over it) and inside the screen, and the click
// runs nothing, though a selection would let Delete or Crop change the
// document. The Edit menu's last entry (the analysis settings, off the
// screen at the double scale before menus scrolled) is reached wherever
// the menu opened.
TEST_F(EditorDesktop, OneClickOnAnyMenuAnywhereOnTheScreenRunsNothing)
{
    const int kScreenWidth = 1680, kScreenHeight = 1050;
    start("menus-on-the-screen", 84, "1680x1050x24");
    if (IsSkipped()) return;
    struct Run {
        const char *name;
        const char *variable; // nullptr: none
        int scale;
        const char *locale; // "" for the run's own
        std::vector<int> window_tops;
    };
    const Run runs[] = {
        {"scale-1", nullptr, 1, "", {0, 500, 824}},
        {"scale-2", "GDK_SCALE=2", 2, "", {0, 500, 824}},
        {"japanese-scale-2", nullptr, 2, "ja_JP.UTF-8", {824}}, // the double scale stays set
    };
    auto menuUp = [&](XWindowInfo *menu) {
        return e2e::waitUntil(
            [&] {
                std::vector<XWindowInfo> open = x().untitled();
                if (open.empty()) return false;
                *menu = open.back();
                return true;
            },
            8000);
    };
    for (const Run &run : runs) {
        SCOPED_TRACE(run.name);
        if (run.locale[0] && !e2e::localeInstalled(run.locale)) continue;
        x().setLocale(run.locale);
        if (run.variable) x().addVariable(run.variable);
        std::vector<XWindowInfo> windows = openFiles({"edges.wav"}, run.scale == 1);
        if (HasFailure()) return;
        XWindowInfo &window = windows[0];
        const std::string path = session_->home() + "/edges.wav";
        const std::string original = e2e::readFile(path);
        ASSERT_TRUE(x().keys(window, {"ctrl+a"}));
        ASSERT_TRUE(session_->waitSettled(window));
        const std::vector<int> titles =
            menuTitleColumns(x().grabWindow(window), 18 * run.scale, 8 * run.scale);
        ASSERT_GE(titles.size(), 6u) << "the menu bar's titles were not found";
        const int bar_row = 9 * run.scale;
        for (int top : run.window_tops) {
            SCOPED_TRACE(top);
            x().move(&window, 60, top); // the manager may keep it where it was
            ASSERT_TRUE(x().refresh(&window));
            ASSERT_TRUE(session_->waitSettled(window));
            const std::string place = std::string(run.name) + "-at-" + std::to_string(window.y);
            for (size_t title = 0; title < titles.size(); title++) {
                SCOPED_TRACE(title);
                const int click_x = window.x + titles[title], click_y = window.y + bar_row;
                const std::set<Window> before = session_->current();
                ASSERT_TRUE(x().click(click_x, click_y));
                XWindowInfo menu;
                if (!menuUp(&menu)) {
                    session_->shoot(place + "-no-menu");
                    x().refresh(&window);
                    FAIL() << "one click on the menu bar left no menu open; the document "
                           << (modified(window) ? "changed" : "did not change") << ", a window opened: \""
                           << newTitle(before) << "\"";
                }
                if (title == 1) {
                    session_->waitSettled(menu);
                    session_->shoot(place + "-edit");
                }
                EXPECT_GE(menu.y, 0);
                EXPECT_LE(menu.y + menu.height, kScreenHeight) << "the menu goes past the screen's bottom";
                EXPECT_GE(menu.x, 0);
                EXPECT_LE(menu.x + menu.width, kScreenWidth);
                EXPECT_TRUE(menu.y >= click_y || menu.y + menu.height <= click_y)
                    << "the menu at " << menu.y << ".." << menu.y + menu.height << " covers its title at "
                    << click_y;
                ASSERT_TRUE(x().keysAsTheyCome({"Escape"}));
                ASSERT_TRUE(waitNoMenu()) << "Escape did not close the menu";
                ASSERT_TRUE(x().refresh(&window)) << "one click on the menu bar closed the window";
                EXPECT_EQ(newTitle(before), "") << "one click on the menu bar opened a window";
                EXPECT_FALSE(modified(window)) << "one click on the menu bar changed the document";
            }

            // Edit's last entry: Up from the top wraps to it, Return runs it.
            const std::set<Window> before = session_->current();
            ASSERT_TRUE(x().click(window.x + titles[1], window.y + bar_row));
            XWindowInfo menu, dialog;
            ASSERT_TRUE(menuUp(&menu));
            ASSERT_TRUE(x().keysAsTheyCome({"Up"}));
            ASSERT_TRUE(session_->waitSettled(menu));
            session_->shoot(place + "-edit-last");
            ASSERT_TRUE(x().keysAsTheyCome({"Return"}));
            ASSERT_TRUE(session_->waitNewWindow(before, &dialog))
                << "the Edit menu's last entry could not be reached by the keys";
            ASSERT_TRUE(x().keys(dialog, {"Escape"}));
            ASSERT_TRUE(x().waitWindowGone(dialog.id));
        }
        EXPECT_EQ(e2e::readFile(path), original) << "the document's file changed on disk";
        quit(window);
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, EditorLook,
                         ::testing::Values(Look{"dark", "GTK_THEME=Adwaita:dark", darkPart, darkPart},
                                           Look{"double-scale", "GDK_SCALE=2", doubledText, nullptr}),
                         [](const ::testing::TestParamInfo<Look> &info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

INSTANTIATE_TEST_SUITE_P(Languages, EditorSession,
                         ::testing::Values(Language{"english", ""}, Language{"japanese", "ja_JP.UTF-8"}),
                         [](const ::testing::TestParamInfo<Language> &info) { return info.param.name; });

} // namespace
