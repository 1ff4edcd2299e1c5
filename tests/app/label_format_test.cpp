// The label formats as the dialogs list them: the file types are the names
// users and other programs know, in the order of the format numbers of the
// settings ("-lf", "-rf"), which is the position a dialog answers with.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/wave/label_format.h"
#include "app/wave/label_store.h"

namespace {

// Walks the array up to its null pointer, so a list passed here must end with one. Copying into
// strings makes the later comparisons go by text rather than by address.
std::vector<std::string> listed(const char *const *list)
{
    std::vector<std::string> texts;
    for (; *list != nullptr; list++) texts.emplace_back(*list);
    return texts;
}

// The position is the format number. The second six repeat the first six in the same order, so a
// format with data lies six above its plain one: "Points" is 2, "Points with Data" is 8.
const std::vector<std::string> kRegionFormatNames = {
    "Seconds",
    "Milli Seconds",
    "Points",
    "Separated Seconds (hh:mm:ss.ssss)",
    "Floored Separated Seconds (hh:mm:ss)",
    "Indexed Separated Seconds",
    "Seconds with Data",
    "Milli Seconds with Data",
    "Points with Data",
    "Separated Seconds (hh:mm:ss.ssss) with Data",
    "Floored Separated Seconds (hh:mm:ss) with Data",
    "Indexed Separated Seconds with Data",
};

TEST(LabelFormatTest, DialogsListTheFormatsOfAKindByNumber)
{
    std::vector<std::string> normal = kRegionFormatNames;
    // ESPS goes last, as number 12, so the region numbers 0 to 11 mean the same in both lists.
    normal.emplace_back("ESPS");
    EXPECT_EQ(listed(ovLabelFormatNames), normal);
    EXPECT_EQ(listed(ovRegionLabelFormatNames), kRegionFormatNames);
    // Comparing whole vectors checks the number of filters as well as their text.
    EXPECT_EQ(listed(ovLabelFormatFilters), std::vector<std::string>(OV_NUM_LABEL_FORMATS, "*"));
    EXPECT_EQ(listed(ovRegionLabelFormatFilters), std::vector<std::string>(OV_NUM_REGION_LABEL_FORMATS, "*"));
    for (int format = 0; format < OV_NUM_LABEL_FORMATS; format++) {
        EXPECT_EQ(ovFindLabelFormat(format)->name, normal[static_cast<size_t>(format)]);
        EXPECT_EQ(ovIsLabelFormatOfKind(format, 0), 1) << format;
        // Kind 1 is region: 11 still belongs to it, 12 does not.
        EXPECT_EQ(ovIsLabelFormatOfKind(format, 1), format < OV_NUM_REGION_LABEL_FORMATS ? 1 : 0) << format;
    }
}

TEST(LabelFormatTest, NumbersOutsideTheTableNameNoFormat)
{
    // Just below the table, the first number past its end, and one far outside.
    for (int format : {-1, OV_NUM_LABEL_FORMATS, 1000}) {
        EXPECT_EQ(ovFindLabelFormat(format), nullptr) << format;
        EXPECT_EQ(ovIsLabelFormatOfKind(format, 0), 0) << format;
        EXPECT_EQ(ovIsLabelFormatInPoints(format), 0) << format;
        EXPECT_EQ(ovGetLabelTimeFormat(format), 0) << format;
        EXPECT_EQ(ovIsLabelFormatWithData(format), 0) << format;
    }
}

} // namespace
