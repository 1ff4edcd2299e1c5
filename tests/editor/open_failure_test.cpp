// Files that cannot be opened, from the command line and through File >
// Open: the message says what is wrong with the file, and the raw-format
// dialog is offered only for a readable file whose format nobody knows.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/settings/config.h"
#include "app/window/drawing/window_rec.h"
#include "editor_harness.h"
#include "file_test_support.h"
#include "menu_test_support.h"

namespace {

using editor_harness::responder;
using editor_harness::scratchFolder;
using editor_harness::startEditor;
using editor_harness::stopEditor;
using menu_test::openWindows;

// The "Auto Detect" file type of the open dialog.
const int kAutoDetect = 0;

enum class Kind { Folder, Pipe, Unreadable, CutHeader, Empty, Unknown };

struct Case {
    const char *name;
    Kind kind;
    const char *cause;  // the start of the line after the message; NULL: no message
    bool format_dialog; // the raw-format dialog is offered
};

const Case kCases[] = {
    {"folder.wav", Kind::Folder, "it is a folder, not a file", false},
    {"pipe.wav", Kind::Pipe, "it is a named pipe, not a sound file", false},
    {"locked.wav", Kind::Unreadable, "Permission denied", false},
    {"cut.wav", Kind::CutHeader, "damaged WAV header: ", false},
    {"empty.dat", Kind::Empty, nullptr, true}, // reads raw as no samples
    {"notes.dat", Kind::Unknown, nullptr, true},
};

void writeFile(const std::string &path, const std::string &bytes)
{
    FILE *fp = fopen(path.c_str(), "wb");
    ASSERT_NE(fp, nullptr) << path;
    fwrite(bytes.data(), 1, bytes.size(), fp);
    fclose(fp);
}

// Makes the case's file in a folder of its own; false when this process
// cannot make that fault (a permission is no obstacle to root).
bool makeCase(const Case &c, const std::string &folder, std::string *path)
{
    mkdir(folder.c_str(), 0700);
    *path = folder + "/" + c.name;
    remove(path->c_str());
    const std::string wav = file_test::readBytes(editor_harness::writeWav("whole.wav", 8000, 100));
    switch (c.kind) {
    case Kind::Folder: return mkdir(path->c_str(), 0700) == 0;
    case Kind::Pipe: return mkfifo(path->c_str(), 0600) == 0;
    case Kind::Unreadable:
        if (geteuid() == 0) return false;
        writeFile(*path, wav);
        return chmod(path->c_str(), 0) == 0;
    case Kind::CutHeader: writeFile(*path, wav.substr(0, 20)); return true;
    case Kind::Empty: writeFile(*path, ""); return true;
    case Kind::Unknown: writeFile(*path, std::string(300, '\x01')); return true;
    }
    return false;
}

void expectOutcome(const Case &c, const std::string &path)
{
    const std::vector<std::string> &boxes = responder().boxes;
    if (c.cause) {
        ASSERT_EQ(boxes.size(), 1u);
        const std::string start = "Error: Can't open file: " + path + "\n" + c.cause;
        EXPECT_EQ(boxes[0].rfind(start, 0), 0u) << boxes[0];
    } else {
        EXPECT_TRUE(boxes.empty()) << boxes[0];
    }
    // The dialog had no step: it was closed unanswered, which opens nothing.
    EXPECT_EQ(responder().frames_closed, c.format_dialog ? 1 : 0);
    for (OvWindowRec *window : openWindows()) EXPECT_EQ(window->wave, nullptr);
}

class OpenFailureTest : public ::testing::Test {
protected:
    void TearDown() override { stopEditor(); }
};

TEST_F(OpenFailureTest, FromTheCommandLineTheMessageSaysWhatIsWrong)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        std::string path;
        if (!makeCase(c, scratchFolder() + "/line", &path)) continue;
        ASSERT_TRUE(startEditor({path}));
        expectOutcome(c, path);
        stopEditor();
    }
}

TEST_F(OpenFailureTest, ThroughTheOpenDialogTheMessageSaysWhatIsWrong)
{
    ASSERT_TRUE(startEditor({}));
    menu_test::enterMainLoop();
    ASSERT_EQ(openWindows().size(), 1u);
    OvWindowRec *window = openWindows()[0];
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        std::string path;
        if (!makeCase(c, scratchFolder() + "/dialog", &path)) continue;
        responder().boxes.clear();
        responder().frames_closed = 0;
        responder().file_answers = {{path, kAutoDetect}};
        responder().next_file = 0;
        file_test::choose(window, "open");
        expectOutcome(c, path);
    }
}

} // namespace
