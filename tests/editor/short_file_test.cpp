// A WAV or AIFF file whose header states more points than the file holds
// opens with what is there, and the user is told once, over the window
// that shows it, with both lengths: for a file given on the command line
// and for one chosen with Open or Open New. The lengths are sox's reading
// of the same files (tools/fixtures/plugins_short_header.py).

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/window_rec.h"
#include "editor_harness.h"
#include "file_test_support.h"
#include "menu_test_support.h"

namespace {

using namespace editor_harness;

// One file and what sox makes of it: the length its header states (sox
// --i -s) and the points sox reads from it.
struct SoxReading {
    std::string name;
    long long stated = 0;
    long long read = 0;
};

std::vector<SoxReading> soxReadings(void)
{
    std::ifstream in(file_test::fixture("plugins/short_header.sox.txt"));
    std::vector<SoxReading> readings;
    SoxReading reading;
    std::string warning;
    while (in >> reading.name >> reading.stated >> reading.read && std::getline(in, warning))
        readings.push_back(reading);
    return readings;
}

// The message boxes that tell of a file shorter than its header.
std::vector<std::string> shortMessages(void)
{
    std::vector<std::string> found;
    for (const std::string &box : responder().boxes)
        if (box.find("is shorter than its header says") != std::string::npos) found.push_back(box);
    return found;
}

void expectTold(const std::string &box, const std::string &path, const SoxReading &reading)
{
    EXPECT_NE(box.find(path + " is shorter than its header says: the header states " +
                       std::to_string(reading.stated) + " points, the file holds " +
                       std::to_string(reading.read) + "."),
              std::string::npos)
        << box;
}

class ShortFileTest : public ::testing::Test {
protected:
    void TearDown() override { stopEditor(); }

    OvWindowRec *start(const std::vector<std::string> &files)
    {
        startEditor(files);
        menu_test::enterMainLoop();
        std::vector<OvWindowRec *> open = menu_test::openWindows();
        return open.empty() ? nullptr : open.front();
    }
};

TEST_F(ShortFileTest, AFileGivenToTheEditorOpensWithWhatItHoldsAndTellsOnce)
{
    const std::vector<SoxReading> readings = soxReadings();
    ASSERT_EQ(readings.size(), 2u);
    for (const SoxReading &reading : readings) {
        SCOPED_TRACE(reading.name);
        const std::string path = file_test::copyFixture("plugins/" + reading.name, reading.name);
        OvWindowRec *window = start({path});
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window->wave, nullptr);
        EXPECT_EQ(ovGetTotalLength(window->wave), reading.read);
        const std::vector<std::string> told = shortMessages();
        ASSERT_EQ(told.size(), 1u);
        expectTold(told[0], path, reading);
        stopEditor();
    }
    // A whole file tells nothing.
    const std::string whole = file_test::copyFixture("plugins/stereo24.aiff", "whole.aiff");
    OvWindowRec *window = start({whole});
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(shortMessages().empty()) << shortMessages().front();
}

TEST_F(ShortFileTest, OpenAndOpenNewTellOverTheWindowThatShowsTheFile)
{
    const std::vector<SoxReading> readings = soxReadings();
    ASSERT_EQ(readings.size(), 2u);
    OvWindowRec *window = start({});
    ASSERT_NE(window, nullptr);
    const std::string first = file_test::copyFixture("plugins/" + readings[0].name, readings[0].name);
    const std::string second = file_test::copyFixture("plugins/" + readings[1].name, readings[1].name);
    const std::string whole = file_test::copyFixture("plugins/stereo24.wav", "whole.wav");
    responder().file_answers = {{first, 0}, {second, 0}, {whole, 0}};
    file_test::choose(window, "open");
    ASSERT_NE(window->wave, nullptr);
    ASSERT_EQ(shortMessages().size(), 1u);
    expectTold(shortMessages()[0], first, readings[0]);

    file_test::choose(window, "openNew");
    ASSERT_EQ(menu_test::openWindows().size(), 2u);
    ASSERT_EQ(shortMessages().size(), 2u);
    expectTold(shortMessages()[1], second, readings[1]);

    file_test::choose(window, "openNew");
    EXPECT_EQ(menu_test::openWindows().size(), 3u);
    EXPECT_EQ(shortMessages().size(), 2u);
}

} // namespace
