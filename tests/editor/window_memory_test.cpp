// Closing windows gives their memory back: after many windows of the
// editor were opened and closed, the process is no larger than after the
// first such round. (Under the sanitizers the allocator is theirs, which
// holds freed blocks back on purpose: the check runs in plain builds.)

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/life/window.h"
#include "app/window/life/window_close.h"
#include "edit_test_support.h"
#include "editor_harness.h"
#include "tests/support/allocation_limit.h"

namespace {

using namespace editor_harness;

#ifdef AX_TEST_SANITIZED_ALLOCATOR
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

long residentKilobytes()
{
    FILE *file = fopen("/proc/self/statm", "r");
    long size = 0, resident = 0;
    if (file != nullptr) {
        if (fscanf(file, "%ld %ld", &size, &resident) != 2) resident = 0;
        fclose(file);
    }
    return resident * 4;
}

TEST(WindowMemoryTest, ClosedWindowsGiveTheirMemoryBack)
{
    if (kSanitized) GTEST_SKIP() << "the sanitizers' allocator keeps freed blocks";
    const std::string path = writeWav16("memory.wav", 44100, 2, edit_test::ramp(44100 * 5));
    ASSERT_TRUE(startEditor({"-width", "1600", "-height", "900", path}));
    std::vector<long> after_rounds;
    for (int round = 0; round < 3; round++) {
        for (int i = 0; i < 20; i++) {
            ovCreateWindow(path.c_str(), "", 0, windows()[0]->config, -1.0, -1.0);
            pump();
        }
        std::vector<OvWindowRec *> open = windows();
        ASSERT_EQ(open.size(), 21u);
        for (size_t i = 1; i < open.size(); i++) ovCloseWindowAlways(open[i], 0);
        pump();
        ASSERT_EQ(windows().size(), 1u);
        after_rounds.push_back(residentKilobytes());
    }
    // Twenty windows of this size hold some 100 MB of images.
    EXPECT_LT(after_rounds[2] - after_rounds[0], 16 * 1024)
        << after_rounds[0] << " KB after the first round, " << after_rounds[2] << " KB after the third";
    stopEditor();
}

} // namespace
