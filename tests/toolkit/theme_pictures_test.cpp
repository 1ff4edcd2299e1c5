// The demo's dialog with one of each control, drawn headless in the light
// and the dark theme and compared with stored pictures: exactly, except
// where anti-aliased text may shift an edge pixel a little.
//
// With AX_WRITE_THEME_FIXTURES set to a folder the test writes the
// pictures there instead (tools/fixtures/toolkit_themes.sh).

#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "native/controls/controls.h"
#include "tests/support/png_picture.h"
#include "tests/toolkit/toolkit_test_support.h"
#include "toolkit/widgets/dialog_box.h"
#include "tools/toolkit-demo/demo_dialog.h"

namespace {

using test_png::channelDistance;
using test_png::Picture;
using test_png::readPng;

struct Difference {
    int differing = 0; // pixels that differ at all
    int far = 0;       // pixels that differ by more than an anti-aliased edge does
};

Difference compare(const Picture &a, const Picture &b)
{
    Difference d;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); i++) {
        int distance = channelDistance(a.pixels[i], b.pixels[i]);
        d.differing += distance > 0;
        d.far += distance > 96;
    }
    return d;
}

class ThemePicturesTest : public ToolkitTest {
protected:
    void TearDown() override
    {
        nativeSetControlTheme(0);
        if (dialog) axDestroyComponent(dialog, 0);
        ToolkitTest::TearDown();
    }
    // The dialog's frame in the theme, as a PNG file read back.
    Picture draw(int dark, const std::string &path)
    {
        nativeSetControlTheme(dark);
        nativeTestPumpUntilIdle();
        HWND hwnd = axGetWindowHandleWin(AX_DIALOG_BOX(dialog)->frame);
        EXPECT_EQ(nativeTestSaveWindowPng(hwnd, path.c_str()), 1);
        return readPng(path);
    }
    AxComponent *dialog = nullptr;
};

TEST_F(ThemePicturesTest, TheControlsDialogMatchesItsStoredPictures)
{
    dialog = demoCreateControlsDialog();
    ASSERT_TRUE(dialog);
    axMapComponent(dialog);
    nativeTestPumpUntilIdle();
    demoSizeControlsDialog(dialog);
    nativeTestPumpUntilIdle();

    const char *write_to = getenv("AX_WRITE_THEME_FIXTURES");
    std::string scratch = ::testing::TempDir() + "theme-" + std::to_string(getpid()) + ".png";
    Picture drawn[2];
    for (int dark = 0; dark < 2; dark++) {
        const char *name = dark ? "controls-dark.png" : "controls-light.png";
        SCOPED_TRACE(name);
        if (write_to && *write_to) {
            drawn[dark] = draw(dark, std::string(write_to) + "/" + name);
            continue;
        }
        drawn[dark] = draw(dark, scratch);
        Picture stored = readPng(std::string(AX_FIXTURE_DIR) + "/toolkit/themes/" + name);
        ASSERT_GT(stored.width, 0);
        ASSERT_EQ(drawn[dark].width, stored.width);
        ASSERT_EQ(drawn[dark].height, stored.height);
        Difference d = compare(drawn[dark], stored);
        // Anti-aliased glyphs: a few edge pixels may shift a little.
        EXPECT_LE(d.differing, int(stored.pixels.size() / 100));
        EXPECT_LE(d.far, int(stored.pixels.size() / 1000));
    }
    unlink(scratch.c_str());
    // The themes are told apart: most of the dialog changes its colour.
    ASSERT_EQ(drawn[0].pixels.size(), drawn[1].pixels.size());
    EXPECT_GT(compare(drawn[0], drawn[1]).far, int(drawn[0].pixels.size() / 2));
}

} // namespace
