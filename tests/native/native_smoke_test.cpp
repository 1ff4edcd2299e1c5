/*
 * Checks how colours and signed mouse coordinates are packed into integers and unpacked.
 */
#include <gtest/gtest.h>

#include "native/win_types.h"

TEST(NativeTypes, ColorrefIsBlueGreenRed)
{
    EXPECT_EQ(RGB(0x11, 0x22, 0x33), 0x00332211u);
    EXPECT_EQ(GET_X_LPARAM(MAKELPARAM(-5, 7)), -5);
    EXPECT_EQ(GET_Y_LPARAM(MAKELPARAM(-5, 7)), 7);
}
