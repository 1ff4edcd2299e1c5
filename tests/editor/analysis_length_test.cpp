// The analysis's FFT length rule inside the running editor: a frame that
// needs a longer transform than the settings allow is refused with the
// message box on the window, in English and Japanese; an allowed one is
// answered without a word.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_harness.h"

#include "app/settings/analysis_length.h"
#include "app/settings/config.h"
#include "app/strings/string_tables.h"
#include "toolkit/core/strings.h"

using namespace editor_harness;

namespace {

class AnalysisLengthTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        stopEditor();
        // The language chosen below would outlive the test and turn the
        // messages of every later test in this process Japanese.
        axSetInternalLanguage(nullptr);
    }
};

TEST_F(AnalysisLengthTest, ATooLongRegionIsRefusedWithAMessageOnItsWindow)
{
    ASSERT_TRUE(startEditor({writeWav("doc.wav", 8000, 800)}));
    ASSERT_EQ(windows().size(), 1u);
    OvWindowRec *window = windows()[0];
    struct Case {
        const char *language; // NULL: as started
        const char *text;
    } cases[] = {{nullptr, "The analysis region is too long."}, {"ja_JP.utf8", "分析範囲が長すぎます。"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        if (c.language != nullptr) {
            // The tables merged again as at a start in that locale.
            axFreeStringTable();
            axSetInternalLanguage(c.language);
            ovAddStringTables();
            axInitStringTable();
        }
        ovConfig.fft_length = 256;
        ovConfig.max_fft_length = 1024;
        responder().boxes.clear();
        EXPECT_EQ(ovGetAnalysisFFTLength(window, 1000), 1024);
        EXPECT_TRUE(responder().boxes.empty());
        EXPECT_EQ(ovGetAnalysisFFTLength(window, 1025), -1);
        ASSERT_EQ(responder().boxes.size(), 1u);
        EXPECT_NE(responder().boxes[0].find(c.text), std::string::npos) << responder().boxes[0];
    }
}

} // namespace
