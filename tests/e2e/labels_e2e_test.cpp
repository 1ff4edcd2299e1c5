// A long file with ten thousand labels, end to end: the editor started on
// it with "-label" on Xvfb draws its window, waveform and labels within a
// deadline that a loaded machine under AddressSanitizer keeps, and zooms
// answer as soon. Pictures of the screen stay in the build folder
// (e2e-artefacts/many-labels-DESKTOP/NN-step.png), at scale 1 in English
// and at scale 2 in Japanese; and with a hundred thousand labels, a file
// big enough to be read beside the window, whose labels come to the
// window through its own loop.

#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/x_session.h"

namespace {

using e2e::Picture;
using e2e::WorkFolder;
using e2e::XSession;
using e2e::XWindowInfo;

constexpr int kRate = 8000;
constexpr int kSeconds = 1100;
// Generous: two loaded cores, AddressSanitizer, Xvfb.
constexpr int kOpenDeadline = 20000;
constexpr int kZoomDeadline = 10000;

bool writeLongWav(const std::string &path)
{
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    std::vector<int16_t> second(kRate);
    bool written = true;
    for (int s = 0; s < kSeconds && written; s++) {
        for (int i = 0; i < kRate; i++)
            second[static_cast<size_t>(i)] = int16_t((i * 37 + s * 11) % 20000 - 10000);
        written = sf_write_short(file, second.data(), kRate) == kRate;
    }
    return sf_close(file) == 0 && written;
}

bool writeLabelFile(const std::string &path, int count)
{
    FILE *file = fopen(path.c_str(), "w");
    if (!file) return false;
    for (int i = 0; i < count; i++)
        fprintf(file, "%f label%d data%d\n", static_cast<double>(kSeconds) * i / count, i, i % 97);
    return fclose(file) == 0;
}

// The label colour, blue, as the screen shows it.
long labelPixels(const Picture &picture)
{
    return std::count(picture.pixels.begin(), picture.pixels.end(), 0x0000FFu);
}

// The Open tool shows its yellow folder when no process runs: the read is
// done.
bool idle(XSession &x, const XWindowInfo &window)
{
    Picture tool = x.grab(window.x + 2, window.y + 26, 20, 20);
    return std::count_if(tool.pixels.begin(), tool.pixels.end(), [](uint32_t pixel) {
               return (pixel >> 16) > 0xB0 && ((pixel >> 8) & 0xFF) > 0x8C && (pixel & 0xFF) < 0x80;
           }) >= 5;
}

// The window's picture holds still for a moment.
bool settled(XSession &x, const XWindowInfo &window, int milliseconds)
{
    Picture last = x.grabWindow(window);
    return e2e::waitUntil(
        [&] {
            usleep(200000);
            Picture now = x.grabWindow(window);
            const bool same = e2e::differingPixels(now, last) == 0;
            last = now;
            return same;
        },
        milliseconds);
}

int elapsedMs(std::chrono::steady_clock::time_point since)
{
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since)
            .count());
}

// A desktop the scenario runs on: its scale, the editor's language, the
// window's width in the desktop's units, the number of labels and the
// zooms that bring them apart.
struct Desktop {
    const char *name;
    int scale;
    const char *locale;
    int width;
    int labels;
    int zooms;
};

void PrintTo(const Desktop &desktop, std::ostream *out) { *out << desktop.name; }

class ManyLabels : public ::testing::TestWithParam<Desktop> {};

TEST_P(ManyLabels, ALongFileWithManyLabelsDrawsAndZoomsInTime)
{
    const Desktop &desktop = GetParam();
    if (!e2e::onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed: the end-to-end run needs an X server";
    if (!e2e::onPath("xdotool")) GTEST_SKIP() << "xdotool is not installed: it gives the X input";
    if (desktop.locale[0] != '\0' && !e2e::localeInstalled(desktop.locale))
        GTEST_SKIP() << desktop.locale << " is not installed";
    WorkFolder work;
    XSession x(86, 89, work.path());
    if (!x.ok()) GTEST_SKIP() << x.why();
    x.setLocale(desktop.locale);
    x.addVariable("GDK_SCALE=" + std::to_string(desktop.scale));
    e2e::Album album(&x, std::string(AX_BUILD_DIR) + "/e2e-artefacts/many-labels-" + desktop.name);
    const std::string sound = x.home() + "/many.wav", labels = x.home() + "/many.txt";
    ASSERT_TRUE(writeLongWav(sound));
    ASSERT_TRUE(writeLabelFile(labels, desktop.labels));

    const auto start = std::chrono::steady_clock::now();
    const pid_t editor =
        x.startEditor({"-width", std::to_string(desktop.width), "-height", "300", "-label", labels, sound});
    ASSERT_GT(editor, 0);
    XWindowInfo window;
    ASSERT_TRUE(x.waitWindow("many.wav", &window, kOpenDeadline)) << "no window";
    // The labels show, the read ends (the Open tool is looked for at the
    // normal scale only), the picture holds still.
    EXPECT_TRUE(e2e::waitUntil([&] { return labelPixels(x.grabWindow(window)) > 2000; },
                               std::max(kOpenDeadline - elapsedMs(start), 0)))
        << "no labels after " << elapsedMs(start) << " ms";
    if (desktop.scale == 1) {
        EXPECT_TRUE(
            e2e::waitUntil([&] { return idle(x, window); }, std::max(kOpenDeadline - elapsedMs(start), 0)))
            << "still reading after " << elapsedMs(start) << " ms";
    }
    EXPECT_TRUE(settled(x, window, std::max(kOpenDeadline - elapsedMs(start), 1000)))
        << "still drawing after " << elapsedMs(start) << " ms";
    const int opened = elapsedMs(start);
    album.shoot("opened");
    EXPECT_LE(opened, kOpenDeadline);
    Picture before = x.grabWindow(window);
    EXPECT_GT(labelPixels(before), 2000) << "no labels drawn";

    // View > Zoom In, six times (ten times a hundred thousand labels): each
    // halves the view and answers in time; at the last (some seventeen
    // seconds, one) the labels stand apart, their texts stacked between
    // them.
    for (int zoom = 0; zoom < desktop.zooms; zoom++) {
        const auto asked = std::chrono::steady_clock::now();
        ASSERT_TRUE(x.menu(window, {"v", "i"}));
        EXPECT_TRUE(e2e::waitUntil([&] { return e2e::differingPixels(x.grabWindow(window), before) != 0; },
                                   kZoomDeadline))
            << "zoom " << zoom << " changed nothing";
        EXPECT_TRUE(settled(x, window, kZoomDeadline));
        EXPECT_LE(elapsedMs(asked), kZoomDeadline) << "zoom " << zoom;
        before = x.grabWindow(window);
    }
    album.shoot("zoomed");
    const long blue = labelPixels(before);
    EXPECT_GT(blue, 500) << "no labels after the zooms";
    EXPECT_LT(blue, static_cast<long>(before.pixels.size()) / 4) << "the labels do not stand apart";
    EXPECT_TRUE(x.running(editor));
    kill(editor, SIGTERM);
    if (x.waitExit(editor, 10000) < 0) {
        kill(editor, SIGKILL);
        x.waitExit(editor, 5000);
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, ManyLabels,
                         ::testing::Values(Desktop{"english", 1, "", 800, 10000, 6},
                                           Desktop{"japanese-scale2", 2, "ja_JP.UTF-8", 560, 10000, 6},
                                           Desktop{"english-big-file", 1, "", 800, 100000, 10}),
                         [](const ::testing::TestParamInfo<Desktop> &info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
