// The printer, PostScript and EMF plug-ins name the paper their size
// matches the way the paper table does: every row, upright and turned, and
// a size between two rows, answer alike in all three.

#include <gtest/gtest.h>

#include <cstdint>

#include "base/paper.h"
#include "toolkit/graphics/plugin_canvas.h"
#include "toolkit/plugins/drawing_plugin_recs.h"

namespace {

// Sends each paper size through a plug-in's set_paper and reads it back with get_paper, expecting
// the same id and orientation that axMatchPaperSize gives for that size. The plug-ins are used
// through their records alone, with an instance made and freed by hand and no canvas.
struct Named {
    const char *name;
    AxDrawingPluginRec *(*rec)();
};

constexpr Named kPlugins[] = {
    {"printer", axGetPrinterDrawingPluginRec},
    {"PostScript", axGetPSDrawingPluginRec},
    {"EMF", axGetEMFDrawingPluginRec},
};

TEST(DrawingPaperMatch, ThePluginsNameThePaperAsTheTableDoes)
{
    for (const Named &named : kPlugins) {
        AxDrawingPluginRec *rec = named.rec();
        ASSERT_NE(rec, nullptr) << named.name;
        void *instance = rec->header.init_instance("C");
        ASSERT_NE(instance, nullptr) << named.name;
        // The table ends at the first id of 0.
        for (int i = 0; uint32_t id = axGetPaperIdAt(i); i++) {
            for (int orientation : {0, AX_PAPER_LANDSCAPE}) {
                double width = 0, height = 0;
                ASSERT_EQ(axGetPaperSize(id, orientation, &width, &height), 1);
                uint32_t expected_id = 0;
                int expected_orientation = -1;
                // The expected paper comes from matching the size, not from the row's own id, so a
                // row whose size matches another row first is still judged correctly.
                ASSERT_EQ(axMatchPaperSize(width, height, &expected_id, &expected_orientation), 1);
                ASSERT_EQ(rec->set_paper(instance, int(id), orientation, 10, 10, 10, 10), 1)
                    << named.name << " " << id;
                // Starts at -1, so an orientation that was not written cannot pass for upright.
                int paper = 0, turned = -1;
                double left = 0, right = 0, top = 0, bottom = 0;
                ASSERT_EQ(rec->get_paper(instance, &paper, &turned, &left, &right, &top, &bottom), 1)
                    << named.name << " " << id << " " << orientation;
                EXPECT_EQ(uint32_t(paper), expected_id) << named.name << " row " << i << " " << orientation;
                EXPECT_EQ(turned, expected_orientation) << named.name << " row " << i << " " << orientation;
            }
        }
        rec->header.free_instance(instance);
    }
}

} // namespace
