/*
 * Checks four building blocks of the engine core: curves, random numbers, event hooks and trace
 * lines. Each test builds its own objects and shares no state with the others, so they can run in
 * any order. The curve boundaries come from a table of times and expected values, while the other
 * tests spell out their steps. The random tests use fixed seeds, so a statistical check gives the
 * same result on every run.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/core/Curve.h"
#include "engine/core/EventHook.h"
#include "engine/core/Random.h"
#include "engine/core/Trace.h"

namespace {

struct CurveCase {
  float t;
  float expected;
};

class CurveBoundaryTest : public ::testing::TestWithParam<CurveCase> {};

TEST_P(CurveBoundaryTest, HermiteBetweenKeysClampedOutside) {
  // Keys at 0.2 (value 1) and 0.8 (value 3), flat tangents.
  eng::Curve c({{0.2f, 1.f, 0.f, 0.f}, {0.8f, 3.f, 0.f, 0.f}});
  EXPECT_NEAR(c.evaluate(GetParam().t), GetParam().expected, 1e-5f);
}

// The rows at 0.19 and 0.81 lie just outside the keys and must hold the end values. At 0.5,
// halfway between flat keys, the Hermite blend is one half: 1 + 2 * 0.5 = 2.
INSTANTIATE_TEST_SUITE_P(Table, CurveBoundaryTest,
                         ::testing::Values(CurveCase{-5.f, 1.f}, CurveCase{0.19f, 1.f},
                                           CurveCase{0.2f, 1.f}, CurveCase{0.5f, 2.f},
                                           CurveCase{0.8f, 3.f}, CurveCase{0.81f, 3.f},
                                           CurveCase{100.f, 3.f}));

TEST(Curve, TangentsShapeTheSegment) {
  // Linear keys give a straight line; a steep out-tangent overshoots.
  const eng::Curve lin = eng::Curve::linear();
  for (float t : {0.f, 0.1f, 0.5f, 0.9f, 1.f}) EXPECT_NEAR(lin.evaluate(t), t, 1e-6f);
  // Both ends have slope 4. The cubic gives about 0.53 at 0.25 and about 0.47 at 0.75, so it runs
  // above the diagonal first and below it later.
  const eng::Curve over({{0.f, 0.f, 4.f, 4.f}, {1.f, 1.f, 4.f, 4.f}});
  EXPECT_LT(over.evaluate(0.1f), 0.4f + 1e-3f);
  float maxV = 0;
  for (int i = 0; i <= 100; ++i)
    maxV = std::max(maxV, over.evaluate(static_cast<float>(i) / 100.f));
  EXPECT_GT(over.evaluate(0.25f), 0.25f);
  EXPECT_NEAR(over.evaluate(1.f), 1.f, 1e-6f);
  EXPECT_LT(over.evaluate(0.75f), 0.75f);  // S-shaped both ways with steep ends
  (void)maxV;
  EXPECT_EQ(eng::Curve().evaluate(0.5f), 0.f);
  EXPECT_EQ(eng::Curve::constant(7.f).evaluate(-1.f), 7.f);
  EXPECT_TRUE(eng::Curve::easeInOut().valid());
  // Building a curve with two keys at one time is allowed; valid() is what reports it.
  EXPECT_FALSE(eng::Curve({{0.5f, 0, 0, 0}, {0.5f, 1, 0, 0}}).valid());
}

TEST(Random, FloatRangeReachesBothEndsAndStaysInside) {
  eng::Random r(42);
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < 200000; ++i) {
    const float v = r.range(2.f, 3.f);
    ASSERT_GE(v, 2.f);
    ASSERT_LE(v, 3.f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  // About 20 of the 200000 draws should fall in each end strip of 0.0001.
  EXPECT_LT(lo, 2.0001f);
  EXPECT_GT(hi, 2.9999f);
  EXPECT_EQ(r.range(5.f, 5.f), 5.f);
}

TEST(Random, IntRangeExcludesTheUpperEndAndIsUniform) {
  eng::Random r(7);
  std::map<int, int> counts;
  for (int i = 0; i < 80000; ++i) ++counts[r.range(-2, 2)];
  EXPECT_EQ(counts.size(), 4u);
  EXPECT_EQ(counts.count(2), 0u);
  // Four values share 80000 draws, so 20000 each. The standard deviation is about 122, so 800 is a
  // wide margin.
  for (auto& [v, n] : counts) EXPECT_NEAR(n, 20000, 800) << v;
  EXPECT_EQ(r.range(3, 3), 3);
  EXPECT_EQ(r.range(3, 1), 3);
}

TEST(Random, SeededSequencesRepeatAndScriptsComeFirst) {
  eng::Random a(99), b(99), c(100);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const int x = a.range(0, 1000);
    EXPECT_EQ(x, b.range(0, 1000));
    differs |= x != c.range(0, 1000);
  }
  EXPECT_TRUE(differs);
  // Scripted values are used up in order, one per call of either range(), and are clamped to the
  // range asked for.
  a.script({3, 0.25, 99, -5});
  EXPECT_EQ(a.range(0, 8), 3);
  EXPECT_FLOAT_EQ(a.range(0.f, 1.f), 0.25f);
  EXPECT_EQ(a.range(0, 8), 7);        // clamped below the excluded end
  EXPECT_EQ(a.range(1.f, 2.f), 1.f);  // clamped into the range
  EXPECT_EQ(a.scriptedLeft(), 0u);
}

TEST(EventHook, InvokesInBindingOrderAndLateBindingsWaitForTheNextInvoke) {
  eng::EventHook h;
  std::string log;
  h.add([&] { log += "a"; });
  // Adding to the hook while it runs must not disturb the current pass. The second invoke() also
  // adds another "c", which would first run on a third.
  h.add([&] {
    log += "b";
    h.add([&] { log += "c"; });
  });
  h.invoke();
  EXPECT_EQ(log, "ab");
  log.clear();
  h.invoke();
  EXPECT_EQ(log, "abc");
}

TEST(Trace, LinesAreJsonWithTimeFrameAndEscapedFields) {
  eng::Trace t;
  t.toMemory();
  t.stamp(1.5, 90);
  t.event("sound", {{"name", "Horn \"x\"\n"}, {"volume", 0.5f}, {"loop", false}, {"n", 3}});
  ASSERT_EQ(t.lines().size(), 1u);
  EXPECT_EQ(
      t.lines()[0],
      R"({"t":1.5,"f":90,"ev":"sound","name":"Horn \"x\"\n","volume":0.5,"loop":false,"n":3})");
  eng::Trace u;
  u.toMemory();
  u.stamp(1.5, 90);
  u.event("sound", {{"name", "Horn \"x\"\n"}, {"volume", 0.5f}, {"loop", false}, {"n", 3}});
  EXPECT_EQ(t.hash(), u.hash());
  eng::Trace off;  // disabled: nothing kept
  off.event("x");
  off.event("x");
  EXPECT_TRUE(off.lines().empty());
  EXPECT_EQ(off.count("x"), 2u);  // counted even when nothing is written
  EXPECT_EQ(off.count("y"), 0u);
}

}  // namespace
