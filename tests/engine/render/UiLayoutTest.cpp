/*
 * Checks the layout arithmetic on plain values, with no scene: placing a rectangle in its parent,
 * choosing a canvas scale for a screen, and clipping a safe area. Each test walks a table of
 * inputs and expected results, and the failure message names the row or its screen size.
 * Degenerate input has rows of its own, since these functions must still return something usable
 * for it.
 */
#include <gtest/gtest.h>

#include "engine/render/UiLayout.h"

namespace {

using eng::Rect;
using eng::UiLayout;
using eng::UiPlacement;
using eng::Vec2;

struct PlaceCase {
  const char* what;
  Rect parent;
  // The rows fill this in the order anchorMin, anchorMax, pivot, position, size.
  UiPlacement p;
  // Multiplies position and size only; anchors are fractions of the parent, which is already in
  // pixels.
  float scale;
  Rect expected;
};

class UiLayoutPlace : public ::testing::TestWithParam<PlaceCase> {};

// On each axis the anchors cut a span out of the parent, and the scaled size is added to its
// length. The pivot, as a fraction of that span plus the scaled position, gives the point that the
// same fraction of the result must sit on.
TEST_P(UiLayoutPlace, PutsTheRectangleWhereTheAnchorsAndPivotSay) {
  const PlaceCase& c = GetParam();
  const Rect r = UiLayout::place(c.parent, c.p, c.scale);
  EXPECT_NEAR(r.min.x, c.expected.min.x, 1e-3f) << c.what;
  EXPECT_NEAR(r.min.y, c.expected.min.y, 1e-3f) << c.what;
  EXPECT_NEAR(r.max.x, c.expected.max.x, 1e-3f) << c.what;
  EXPECT_NEAR(r.max.y, c.expected.max.y, 1e-3f) << c.what;
}

// A parent at the reference size, used with scale 1, and one at half of it, used with scale 0.5,
// as a canvas filling such a screen would be.
const Rect kRef{Vec2(0.f), Vec2(1080.f, 1920.f)};
const Rect kHalf{Vec2(0.f), Vec2(540.f, 960.f)};

// In the double scale row the anchor point is (500, 200), the offset (-20, 20) and the size
// 200x100, so the bottom-right corner lands on (480, 220). In the last row the width would be 1000
// - 2000 = -1000; it is held at zero, and both edges meet at the pivot, x = 500.
INSTANTIATE_TEST_SUITE_P(
    Cases, UiLayoutPlace,
    ::testing::Values(
        PlaceCase{"centred in the reference canvas",
                  kRef,
                  {Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), Vec2(0.f), Vec2(100.f, 50.f)},
                  1.f,
                  {Vec2(490.f, 935.f), Vec2(590.f, 985.f)}},
        PlaceCase{
            "top-left corner, pivot top-left, offset down-right, half scale",
            kHalf,
            {Vec2(0.f, 1.f), Vec2(0.f, 1.f), Vec2(0.f, 1.f), Vec2(20.f, -30.f), Vec2(200.f, 100.f)},
            0.5f,
            {Vec2(10.f, 895.f), Vec2(110.f, 945.f)}},
        PlaceCase{
            "bottom-right corner, pivot bottom-right, offset parent, double scale",
            {Vec2(100.f, 200.f), Vec2(500.f, 1000.f)},
            {Vec2(1.f, 0.f), Vec2(1.f, 0.f), Vec2(1.f, 0.f), Vec2(-10.f, 10.f), Vec2(100.f, 50.f)},
            2.f,
            {Vec2(280.f, 220.f), Vec2(480.f, 320.f)}},
        PlaceCase{"stretched both ways with no size fills the parent",
                  {Vec2(30.f, 40.f), Vec2(530.f, 900.f)},
                  {Vec2(0.f), Vec2(1.f), Vec2(0.5f), Vec2(0.f), Vec2(0.f)},
                  0.5f,
                  {Vec2(30.f, 40.f), Vec2(530.f, 900.f)}},
        PlaceCase{"stretched both ways, negative size insets by half on each side",
                  kHalf,
                  {Vec2(0.f), Vec2(1.f), Vec2(0.5f), Vec2(0.f), Vec2(-40.f, -80.f)},
                  0.5f,
                  {Vec2(10.f, 20.f), Vec2(530.f, 940.f)}},
        PlaceCase{
            "stretched across the top: width from the anchors, height from size",
            kHalf,
            {Vec2(0.f, 1.f), Vec2(1.f, 1.f), Vec2(0.5f, 1.f), Vec2(0.f, -10.f), Vec2(-20.f, 80.f)},
            0.5f,
            {Vec2(5.f, 915.f), Vec2(535.f, 955.f)}},
        PlaceCase{"anchors spanning the middle third, pivot off-centre",
                  kRef,
                  {Vec2(1.f / 3.f, 0.25f), Vec2(2.f / 3.f, 0.75f), Vec2(0.f, 0.f), Vec2(10.f, 0.f),
                   Vec2(0.f)},
                  1.f,
                  {Vec2(370.f, 480.f), Vec2(730.f, 1440.f)}},
        PlaceCase{
            "slid out to the left by the notification slide",
            kHalf,
            {Vec2(0.5f, 1.f), Vec2(0.5f, 1.f), Vec2(0.5f), Vec2(-800.f, -120.f), Vec2(220.f, 80.f)},
            0.5f,
            {Vec2(-185.f, 880.f), Vec2(-75.f, 920.f)}},
        PlaceCase{"shrunk past zero collapses at the pivot",
                  {Vec2(0.f), Vec2(1000.f, 100.f)},
                  {Vec2(0.f), Vec2(1.f), Vec2(0.5f), Vec2(0.f), Vec2(-2000.f, 0.f)},
                  1.f,
                  {Vec2(500.f, 0.f), Vec2(500.f, 100.f)}}));

// The smaller of the two ratios wins, so the whole reference fits. The tablet gives 1536 / 1080 =
// 1.42 and 2048 / 1920 = 1.07, and takes the second. A zero screen side yields 1 instead of 0,
// which would shrink everything to nothing.
TEST(UiLayoutScale, FitsTheReferenceInsideScreensOfEveryAspect) {
  const Vec2 ref(1080.f, 1920.f);
  struct Case {
    Vec2 screen;
    float scale;
  };
  const Case cases[] = {
      {{1080.f, 1920.f}, 1.f},              // the reference itself
      {{540.f, 960.f}, 0.5f},               // the default window
      {{1080.f, 2340.f}, 1.f},              // a 19.5:9 phone: width decides, height is extra
      {{1536.f, 2048.f}, 2048.f / 1920.f},  // a 4:3 tablet: height decides
      {{1920.f, 1080.f}, 0.5625f},          // a landscape window: height decides
      {{0.f, 960.f}, 1.f},                  // a degenerate screen
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(UiLayout::canvasScale(c.screen, ref), c.scale)
        << c.screen.x << "x" << c.screen.y;
  // A zero reference side also falls back to 1, since the ratio would divide by zero.
  EXPECT_FLOAT_EQ(UiLayout::canvasScale({540.f, 960.f}, {0.f, 1920.f}), 1.f);
}

// An area that has nothing in common with the screen, or is empty to begin with, counts as no safe
// area, and the layout gets the whole screen instead of an empty rectangle.
TEST(UiLayoutSafeArea, IsClippedToTheScreenAndFallsBackToIt) {
  const Vec2 screen(1080.f, 2340.f);
  const Rect whole{Vec2(0.f), screen};
  struct Case {
    const char* what;
    Rect safe;
    Rect expected;
  };
  const Case cases[] = {
      {"a notch at the top",
       {Vec2(0.f, 60.f), Vec2(1080.f, 2250.f)},
       {Vec2(0.f, 60.f), Vec2(1080.f, 2250.f)}},
      {"reaching past the screen",
       {Vec2(-10.f, 60.f), Vec2(1200.f, 2500.f)},
       {Vec2(0.f, 60.f), Vec2(1080.f, 2340.f)}},
      {"wholly off the screen", {Vec2(2000.f, 0.f), Vec2(2100.f, 100.f)}, whole},
      {"empty", {Vec2(0.f), Vec2(0.f)}, whole},
  };
  // Exact comparison works here because clipping only picks existing coordinates and computes no
  // new ones.
  for (const Case& c : cases) EXPECT_EQ(UiLayout::safeRect(screen, c.safe), c.expected) << c.what;
}

}  // namespace
