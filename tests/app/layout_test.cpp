/*
 * Checks the twips arithmetic of the main window's layout with plain numbers and no window. Each
 * table row becomes a test of its own, named after its first field, so those names must be unique
 * within a table and hold only letters, digits and underscores.
 */
#include <gtest/gtest.h>

#include "app/common/twips.h"

namespace mra {
namespace {

// Sizes are in twips; status is the height of the status bar, which is taken off the height before
// the margins.
struct LayoutCase {
  const char* name;
  int width, height, status;
  TwipsRect expected;
};

class LayoutDataTableTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutDataTableTest, PlacesTheTableInsideTheMargins) {
  const LayoutCase& c = GetParam();
  EXPECT_EQ(LayoutDataTable(c.width, c.height, c.status), c.expected);
}

// A margin of 20 on each side takes 40 off: 9345 - 40 = 9305 and 6405 - 375 - 40 = 5990. Sizes
// stop at zero: a width of 30 gives 0, not -10. The height limit is 375 + 40 = 415, where 0 is
// left, while 416 leaves 1.
INSTANTIATE_TEST_SUITE_P(Cases, LayoutDataTableTest,
                         ::testing::Values(LayoutCase{"opening_size", 9345, 6405, 375, {20, 20, 9305, 5990}},
                                           LayoutCase{"header_example_narrow", 100, 300, 375, {20, 20, 60, 0}},
                                           LayoutCase{"exactly_status_plus_margins", 2000, 415, 375, {20, 20, 1960, 0}},
                                           LayoutCase{"one_twip_above_the_limit", 2000, 416, 375, {20, 20, 1960, 1}},
                                           LayoutCase{"lower_than_the_status_bar", 2000, 200, 375, {20, 20, 1960, 0}},
                                           LayoutCase{"narrower_than_the_margins", 30, 6405, 375, {20, 20, 0, 5990}},
                                           LayoutCase{"empty_client_area", 0, 0, 375, {20, 20, 0, 0}}),
                         [](const auto& tested) { return std::string(tested.param.name); });

struct ConversionCase {
  const char* name;
  int twips, dpi, pixels;
};

class TwipsConversionTest : public ::testing::TestWithParam<ConversionCase> {};

// 375 twips at 120 dpi are 31.25 pixels and give 31; at 144 dpi they are 37.5 and give 38, since
// halves go up.
TEST_P(TwipsConversionTest, RoundsToTheNearestPixel) {
  const ConversionCase& c = GetParam();
  EXPECT_EQ(TwipsToPixels(c.twips, c.dpi), c.pixels);
}

// px = twips * dpi / 1440, rounded: 15 twips to the pixel at 96 dpi.
INSTANTIATE_TEST_SUITE_P(Cases, TwipsConversionTest,
                         ::testing::Values(ConversionCase{"inch_at_96", 1440, 96, 96},
                                           ConversionCase{"status_bar_at_96", 375, 96, 25},
                                           ConversionCase{"status_bar_at_120", 375, 120, 31},
                                           ConversionCase{"status_bar_at_144", 375, 144, 38},
                                           ConversionCase{"margin_rounds_down", 20, 96, 1},
                                           ConversionCase{"half_pixel_rounds_up", 6, 120, 1},
                                           ConversionCase{"client_width_at_96", 9345, 96, 623},
                                           ConversionCase{"client_height_at_96", 6405, 96, 427}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST(TwipsConversion, PixelsComeBackAsTheSameTwipsAtCommonResolutions) {
  for (int dpi : {96, 120, 144, 192}) {
    for (int pixels : {0, 1, 25, 427, 623, 1919}) {
      EXPECT_EQ(TwipsToPixels(PixelsToTwips(pixels, dpi), dpi), pixels) << dpi << " dpi, " << pixels << " px";
    }
  }
}

// The resolution is the divisor in this direction, so zero needs a result of its own.
TEST(TwipsConversion, NoResolutionGivesNoTwips) { EXPECT_EQ(PixelsToTwips(100, 0), 0); }

}  // namespace
}  // namespace mra
