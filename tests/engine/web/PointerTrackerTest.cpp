#include "engine/web/PointerTracker.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Input.h"

namespace {

// A canvas of 360x640 CSS pixels at a pixel ratio of 2: CSS (x, y) from the top-left is
// drawable (2x, 1280 - 2y) from the bottom-left.
constexpr eng::Vec2 kCss(360.f, 640.f);
constexpr eng::Vec2 kDrawable(720.f, 1280.f);

eng::PointerTracker tracker() {
  eng::PointerTracker t;
  t.setCanvas(kCss, kDrawable);
  return t;
}

// What one frame saw.
struct Seen {
  int touches;
  eng::Vec2 touch;  // checked when touches > 0
  bool mouse;
  bool operator==(const Seen& o) const {
    return touches == o.touches && mouse == o.mouse && (touches == 0 || touch == o.touch);
  }
};

void PrintTo(const Seen& s, std::ostream* os) {
  *os << "{touches " << s.touches << " at (" << s.touch.x << ", " << s.touch.y << "), mouse "
      << s.mouse << "}";
}

// Events that arrive between two frames, then the frames that follow.
struct Case {
  const char* name;
  std::vector<std::function<void(eng::PointerTracker&)>> beforeEachFrame;
  std::vector<Seen> frames;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

using P = eng::PointerTracker;
const eng::Vec2 a(10.f, 20.f), b(100.f, 600.f);
const eng::Vec2 aPx(20.f, 1240.f), bPx(200.f, 80.f);

class PointerTrackerFramesTest : public ::testing::TestWithParam<Case> {};

TEST_P(PointerTrackerFramesTest, FramesSeeThePressesInOrder) {
  const Case& c = GetParam();
  P t = tracker();
  eng::Input in;
  std::vector<Seen> seen;
  for (std::size_t i = 0; i < c.frames.size(); ++i) {
    if (i < c.beforeEachFrame.size() && c.beforeEachFrame[i]) c.beforeEachFrame[i](t);
    t.apply(in);
    seen.push_back({in.touchCount(), in.touchPosition(), in.mouseButton(0)});
  }
  EXPECT_EQ(seen, c.frames);
  EXPECT_EQ(in.screenSize(), kDrawable);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointerTrackerFramesTest,
    ::testing::Values(
        // A tap shorter than a frame is held for one frame, then released.
        Case{"QuickTap",
             {[](P& p) {
               p.touchDown(7, a);
               p.touchUp(7);
             }},
             {{1, aPx, false}, {0, {}, false}}},
        Case{"QuickClick",
             {[](P& p) {
               p.mouseDown(b);
               p.mouseUp(b);
             }},
             {{0, {}, true}, {0, {}, false}}},
        // A held touch stays, follows its moves, and ends when lifted.
        Case{"HeldTouch",
             {[](P& p) { p.touchDown(1, a); }, [](P& p) { p.touchMove(1, b); },
              [](P& p) { p.touchUp(1); }},
             {{1, aPx, false}, {1, bPx, false}, {0, {}, false}}},
        // The first touch is the earliest still down: lifting it hands over to the next.
        Case{"FirstTouchHandsOver",
             {[](P& p) {
                p.touchDown(1, a);
                p.touchDown(2, b);
              },
              [](P& p) { p.touchUp(1); }},
             {{2, aPx, false}, {1, bPx, false}}},
        Case{"UnknownTouchEndIsIgnored",
             {[](P& p) { p.touchDown(1, a); }, [](P& p) { p.touchUp(99); }},
             {{1, aPx, false}, {1, aPx, false}}},
        // Losing the page's focus mid-press releases everything.
        Case{"ReleaseAll",
             {[](P& p) {
                p.touchDown(1, a);
                p.mouseDown(a);
              },
              [](P& p) { p.releaseAll(); }},
             {{1, aPx, true}, {0, {}, false}}},
        // A drag that ends outside the canvas is held at its edge.
        Case{"OutsideIsClamped",
             {[](P& p) { p.touchDown(1, eng::Vec2(-50.f, 900.f)); }},
             {{1, eng::Vec2(0.f, 0.f), false}}}),
    [](const auto& c) { return std::string(c.param.name); });

// Scripts tap where the page shows an object: toCss must undo toPixels exactly.
TEST(PointerTrackerTest, CssAndPixelsAreInverse) {
  const P t = tracker();
  for (const eng::Vec2 css : {eng::Vec2(0.f), a, b, kCss}) {
    EXPECT_EQ(t.toCss(t.toPixels(css)), css);
  }
  EXPECT_EQ(t.toCss(eng::Vec2(0.f)), eng::Vec2(0.f, kCss.y));
}

TEST(PointerTrackerTest, FingersBeyondTheLimitAreIgnored) {
  P t = tracker();
  for (long id = 0; id < static_cast<long>(P::kMaxTouches) + 3; ++id) t.touchDown(id, a);
  eng::Input in;
  t.apply(in);
  EXPECT_EQ(in.touchCount(), static_cast<int>(P::kMaxTouches));
}

struct SafeCase {
  const char* name;
  eng::Vec4 cssInsets;  // left, right, top, bottom
  eng::Rect expected;   // drawable pixels, origin bottom-left
};

void PrintTo(const SafeCase& c, std::ostream* os) {
  *os << c.name;
}

class PointerTrackerSafeAreaTest : public ::testing::TestWithParam<SafeCase> {};

TEST_P(PointerTrackerSafeAreaTest, InsetsBecomeDrawablePixelsFromTheBottomLeft) {
  EXPECT_EQ(tracker().safeArea(GetParam().cssInsets), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointerTrackerSafeAreaTest,
    ::testing::Values(
        SafeCase{"None", eng::Vec4(0.f), eng::Rect{eng::Vec2(0.f), kDrawable}},
        // A notch at the top and a home bar at the bottom.
        SafeCase{"NotchAndHomeBar", eng::Vec4(0.f, 0.f, 44.f, 34.f),
                 eng::Rect{eng::Vec2(0.f, 68.f), eng::Vec2(720.f, 1192.f)}},
        SafeCase{"Sides", eng::Vec4(30.f, 10.f, 0.f, 0.f),
                 eng::Rect{eng::Vec2(60.f, 0.f), eng::Vec2(700.f, 1280.f)}},
        SafeCase{"NegativeCountsAsZero", eng::Vec4(-5.f, 0.f, 0.f, 0.f),
                 eng::Rect{eng::Vec2(0.f), kDrawable}},
        // Insets that cross leave an empty area where they meet, never a negative one.
        SafeCase{"Crossing", eng::Vec4(0.f, 0.f, 400.f, 400.f),
                 eng::Rect{eng::Vec2(0.f, 640.f), eng::Vec2(720.f, 640.f)}}),
    [](const auto& c) { return std::string(c.param.name); });

}  // namespace
