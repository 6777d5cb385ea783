#include "platform/dialogunits.h"

#include <gtest/gtest.h>

namespace {

// 8-point MS Sans Serif has base units of 6 x 13 pixels; pixels are cut towards zero.
TEST(DialogUnits, AQuarterOfTheBaseWidthAndAnEighthOfTheBaseHeight) {
    const int cases[][3] = {{0, 0, 0},   {1, 1, 1},    {3, 4, 4},      {4, 6, 6},
                            {8, 12, 13}, {15, 22, 24}, {434, 651, 705}};
    for (const auto& [du, x, y] : cases) {
        EXPECT_EQ(platform::duToPixelsX(du), x) << du;
        EXPECT_EQ(platform::duToPixelsY(du), y) << du;
    }
}

}  // namespace
