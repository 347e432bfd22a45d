// Color: RGB clamping, HSV both ways, equality.
#include "framework/graphics/Color.h"

#include <gtest/gtest.h>

namespace fw {
namespace {

// Each channel is clamped to 0..255 on its own: -5 becomes 0 and 300 becomes 255, while 7 is kept.
TEST(Color, RgbKeepsAndClampsChannels) {
    const Color c = RGB(255, 128, 0);
    EXPECT_EQ(c.Red(), 255);
    EXPECT_EQ(c.Green(), 128);
    EXPECT_EQ(c.Blue(), 0);
    EXPECT_EQ(RGB(-5, 300, 7), RGB(0, 255, 7)) << "out-of-range channels clamp";
    EXPECT_EQ(Color{}, RGB(0, 0, 0)) << "a default colour is black";
    EXPECT_NE(RGB(1, 2, 3), RGB(1, 2, 4));
}

// Hue is a fraction of the full turn, not degrees, so 1/3 is green and 1 wraps to red. Grey at
// value 0.5 gives 128, since 127.5 rounds up. In the last row, -1 clamps to 0 and both 2s clamp to
// 1, giving pure red.
TEST(Color, HsvMakesTheExpectedColours) {
    struct Case {
        const char* name;
        double h, s, v;
        Color expected;
    };
    const Case cases[] = {
        {"red", 0, 1, 1, RGB(255, 0, 0)},
        {"hue 1 is red again", 1, 1, 1, RGB(255, 0, 0)},
        {"green", 1.0 / 3, 1, 1, RGB(0, 255, 0)},
        {"blue", 2.0 / 3, 1, 1, RGB(0, 0, 255)},
        {"yellow", 1.0 / 6, 1, 1, RGB(255, 255, 0)},
        {"no saturation is grey", 0.4, 0, 0.5, RGB(128, 128, 128)},
        {"no value is black", 0.7, 1, 0, RGB(0, 0, 0)},
        {"out-of-range inputs clamp", -1, 2, 2, RGB(255, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HSV(c.h, c.s, c.v), c.expected);
    }
}

TEST(Color, HueSaturationValueReadBack) {
    const Color orange = RGB(255, 128, 0);
    // For orange, red is largest and blue smallest, so the hue is (128 - 0) / (255 - 0) / 6.
    EXPECT_NEAR(orange.Hue(), 128.0 / 255 / 6, 1e-9);
    EXPECT_DOUBLE_EQ(orange.Saturation(), 1.0);
    EXPECT_DOUBLE_EQ(orange.Value(), 1.0);
    const Color grey = RGB(51, 51, 51);
    EXPECT_EQ(grey.Hue(), 0.0);
    EXPECT_EQ(grey.Saturation(), 0.0);
    EXPECT_DOUBLE_EQ(grey.Value(), 0.2);
    // Saturation divides by the largest channel, which is 0 for black, so 0 is given instead.
    EXPECT_EQ(RGB(0, 0, 0).Saturation(), 0.0) << "black divides by nothing";
    const Color magenta = RGB(255, 0, 255);
    EXPECT_NEAR(magenta.Hue(), 5.0 / 6, 1e-9);
    // The round trip over this grid includes 254 and 37, where rounding in either direction would
    // show.
    for (int r : {0, 37, 200, 255})
        for (int g : {0, 90, 255})
            for (int b : {0, 128, 254}) {
                const Color c = RGB(r, g, b);
                EXPECT_EQ(HSV(c.Hue(), c.Saturation(), c.Value()), c) << r << "," << g << "," << b;
            }
}

}  // namespace
}  // namespace fw
