// A clip pasted into a document of another sample width keeps its level:
// its values go to the document's scale as a bit conversion takes them,
// for every pair of 8, 16, 24 and 32-bit integers and floats, against the
// samples numpy computes (tools/fixtures/app_paste_depths.py). Mix and
// insert read the clip the same way.

#include <algorithm>
#include <string>
#include <vector>

#include "tests/app/edit_harness.h"

namespace {

// The fixture script's clip length and paste offset.
constexpr int64_t kClip = 12;
constexpr int64_t kOffset = 7;

const char *const kWidths[] = {"8", "16", "24", "32", "f"};

bool isFloat(const std::string &width) { return width == "f"; }
bool isWide(const std::string &width) { return width == "24" || width == "32"; }

class EditDepthTest : public EditHarness {
protected:
    void SetUp() override
    {
        EditHarness::SetUp();
        // Floats are on the scale of 1.0, integers of their width.
        state.float_normalized = 1;
    }
    OvWaveRec *openWidth(const char *what, const std::string &width)
    {
        return openFixture(std::string("paste_") + what + "_" + width + ".wav");
    }
};

TEST_F(EditDepthTest, APastedClipKeepsItsLevelInADocumentOfAnyWidth)
{
    for (const char *source_width : kWidths) {
        for (const char *target_width : kWidths) {
            SCOPED_TRACE(std::string(source_width) + " -> " + target_width);
            OvWaveRec *clip = openWidth("clip", source_width);
            OvWaveRec *doc = openWidth("doc", target_width);
            ASSERT_NE(clip, nullptr);
            ASSERT_NE(doc, nullptr);
            ASSERT_EQ(clip->total_length, kClip);
            OvWaveRec *version = ovPasteWave(doc, clip, kOffset, 0);
            ASSERT_NE(version, nullptr);
            EXPECT_TRUE(editReports().errors.empty());
            const std::string expected =
                std::string("paste_") + source_width + "_to_" + target_width + ".raw";
            if (isFloat(target_width)) {
                const std::vector<float> want = fixtureSamples<float>(expected);
                const std::vector<float> got = versionSamples<float>(version);
                ASSERT_EQ(got.size(), want.size());
                // A float's last place may differ with the order of the
                // scaling's operations.
                for (size_t i = 0; i < got.size(); i++) EXPECT_NEAR(got[i], want[i], 1e-6) << i;
            } else if (isWide(target_width)) {
                EXPECT_EQ(versionSamples<int32_t>(version), fixtureSamples<int32_t>(expected));
            } else {
                EXPECT_EQ(versionSamples<int16_t>(version), fixtureSamples<int16_t>(expected));
            }
        }
    }
}

// Mix adds the scaled clip to what is there; insert puts it in whole.
TEST_F(EditDepthTest, MixAndInsertScaleTheClipAsPasteDoes)
{
    OvWaveRec *clip = openWidth("clip", "16");
    OvWaveRec *doc = openWidth("doc", "24");
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(doc, nullptr);
    const std::vector<int32_t> before = versionSamples<int32_t>(doc);
    const std::vector<int32_t> pasted = fixtureSamples<int32_t>("paste_16_to_24.raw");
    ASSERT_EQ(before.size(), pasted.size());
    OvWaveRec *mixed = ovMixWave(doc, clip, kOffset, 0);
    ASSERT_NE(mixed, nullptr);
    std::vector<int32_t> sum = before;
    for (int64_t i = kOffset; i < kOffset + kClip; i++)
        sum[i] = std::clamp(sum[i] + pasted[i], -8388607, 8388607);
    EXPECT_EQ(versionSamples<int32_t>(mixed), sum);
    OvWaveRec *inserted = ovInsertWave(doc, clip, kOffset, 0);
    ASSERT_NE(inserted, nullptr);
    std::vector<int32_t> longer(before.begin(), before.begin() + kOffset);
    longer.insert(longer.end(), pasted.begin() + kOffset, pasted.begin() + kOffset + kClip);
    longer.insert(longer.end(), before.begin() + kOffset, before.end());
    EXPECT_EQ(versionSamples<int32_t>(inserted), longer);
}

// Without the float scale a float keeps its number, as a bit conversion
// keeps it.
TEST_F(EditDepthTest, WithoutTheFloatScaleAFloatDocumentTakesTheNumbersAsTheyAre)
{
    state.float_normalized = 0;
    OvWaveRec *clip = openWidth("clip", "16");
    OvWaveRec *doc = openWidth("doc", "f");
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(doc, nullptr);
    const std::vector<int16_t> numbers = versionSamples<int16_t>(clip);
    OvWaveRec *version = ovPasteWave(doc, clip, kOffset, 0);
    ASSERT_NE(version, nullptr);
    const std::vector<float> got = versionSamples<float>(version);
    for (int64_t i = 0; i < kClip; i++) EXPECT_EQ(got[kOffset + i], static_cast<float>(numbers[i])) << i;
}

} // namespace
