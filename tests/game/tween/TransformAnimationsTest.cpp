/*
 * Drives the tween library frame by frame and checks what it writes to its targets, when it
 * writes, and that its routines end. Each test builds a Rig, which owns a scene with the library
 * and its targets, starts a tween and then steps the clock; routineCount shows whether a tween is
 * still alive. Parameterised tables cover the curve keys, the world argument and the timing of the
 * members that end on their exact target. The other tests pin down single cases such as odd
 * lengths, overlaps, destroyed or inactive objects, named colours, pulses and delayed activation.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/audio/SoundSource.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/render/UiImage.h"
#include "engine/render/UiRawImage.h"
#include "engine/render/UiRect.h"
#include "engine/render/UiText.h"
#include "engine/render/UiTextLabel.h"
#include "engine/render/WorldTextLabel.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/tween/TransformAnimations.h"
#include "tests/support/TestScene.h"

namespace {

using eng::Color;
using eng::Curve;
using eng::Quat;
using eng::Vec2;
using eng::Vec3;
using eng::Vec4;
using game::TransformAnimations;

// Has no behaviour of its own; it gives a test a component other than the library on which to
// start a routine.
struct Caller : eng::Component {};

// A library and one target of every kind the library can change.
struct Rig {
  // Owns everything the raw pointers below refer to, so none of them may be used after the Rig is
  // gone.
  test::TestScene ts;
  TransformAnimations* lib;
  eng::GameObject* obj;
  eng::Transform* node;
  eng::SoundSource* src;
  eng::UiRect* rect;
  eng::UiRawImage* raw;
  eng::UiImage* img;
  eng::UiTextLabel* label;
  eng::WorldTextLabel* world;
  eng::Sprite* sprite;
  eng::UiText* text;
  eng::Material* mat;

  double now() const { return ts.now(); }

  explicit Rig(float dt = 0.1f) {
    ts.dt = dt;
    lib = &ts.add<TransformAnimations>("Tanim");
    obj = &ts.make("target");
    node = &obj->transform();
    src = &obj->addComponent<eng::SoundSource>();
    rect = &obj->addComponent<eng::UiRect>();
    raw = &obj->addComponent<eng::UiRawImage>();
    img = &obj->addComponent<eng::UiImage>();
    label = &obj->addComponent<eng::UiTextLabel>();
    world = &obj->addComponent<eng::WorldTextLabel>();
    sprite = &obj->addComponent<eng::Sprite>();
    text = &obj->addComponent<eng::UiText>();
    mat = ts.scene.assets().add("m", std::make_unique<eng::Material>());
    ts.awake();
  }
};

// ---------------------------------------------------------------------------------------------
// Curve keys.

struct KeyCase {
  const char* key;
  const char* curve;  // member expected
};

class CurveKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(CurveKeyTest, KeySelectsCurveExactlyAndCaseSensitively) {
  const KeyCase c = GetParam();
  Rig r;
  // Four constant curves tell the members apart by the value a tween writes.
  r.lib->Linar = Curve::constant(0.1f);
  r.lib->easeIn = Curve::constant(0.2f);
  r.lib->easeOut = Curve::constant(0.3f);
  r.lib->easeInOut = Curve::constant(0.4f);
  const std::string name = c.curve;
  const Curve* expected = name == "Linar"     ? &r.lib->Linar
                          : name == "easeIn"  ? &r.lib->easeIn
                          : name == "easeOut" ? &r.lib->easeOut
                                              : &r.lib->easeInOut;
  EXPECT_EQ(&r.lib->curveFor(c.key), expected);

  r.node->setLocalScale(Vec3(0.f));
  // From scale 0 to 1 the written scale equals the curve's value, so on the first frame the key
  // "ei" leaves 0.2 and an unknown key such as "w" leaves 0.4. This checks the key through a
  // running tween, not just through curveFor.
  r.lib->scaleDownObj(r.node, Vec3(1.f), 1.f, c.key, 0.f);
  r.ts.step();
  EXPECT_FLOAT_EQ(r.node->localScale().x, expected->evaluate(0.f));
}

INSTANTIATE_TEST_SUITE_P(Table, CurveKeyTest,
                         ::testing::Values(KeyCase{"l", "Linar"}, KeyCase{"ei", "easeIn"},
                                           KeyCase{"eo", "easeOut"}, KeyCase{"", "easeInOut"},
                                           KeyCase{"L", "easeInOut"}, KeyCase{"EI", "easeInOut"},
                                           KeyCase{"Eo", "easeInOut"}, KeyCase{"w", "easeInOut"},
                                           KeyCase{"l ", "easeInOut"}, KeyCase{"ein", "easeInOut"},
                                           KeyCase{"linear", "easeInOut"}));

// ---------------------------------------------------------------------------------------------
// World or local space.

struct SpaceCase {
  const char* world;
  bool isWorld;
};

class WorldArgTest : public ::testing::TestWithParam<SpaceCase> {};

TEST_P(WorldArgTest, OnlyLowerCaseWSelectsWorldSpace) {
  const SpaceCase c = GetParam();
  Rig r;
  auto& parent = r.ts.make("parent");
  // The parent is moved and turned so that the two spaces disagree: local (0, 0, 0) is world (10,
  // 0, 0), and a local yaw of 30 is a world yaw of 120. Choosing the wrong space then misses the
  // target by far.
  parent.transform().setPosition(Vec3(10.f, 0.f, 0.f));
  parent.transform().setLocalEulerAngles(Vec3(0.f, 90.f, 0.f));
  r.node->setParent(&parent.transform(), false);
  r.node->setLocalPosition(Vec3(0.f));
  r.node->setLocalRotation(Quat(1, 0, 0, 0));

  r.lib->makeObjMove(r.node, Vec3(1.f, 2.f, 3.f), c.world, 0.3f, "l", 0.f);
  r.lib->makeObjRotate(r.node, Vec3(0.f, 30.f, 0.f), c.world, 0.3f, "l", 0.f);
  r.ts.simulate(1.0);
  const Vec3 p = c.isWorld ? r.node->position() : r.node->localPosition();
  EXPECT_NEAR(p.x, 1.f, 1e-4f);
  EXPECT_NEAR(p.y, 2.f, 1e-4f);
  EXPECT_NEAR(p.z, 3.f, 1e-4f);
  const Quat q = c.isWorld ? r.node->rotation() : r.node->localRotation();
  EXPECT_NEAR(std::abs(glm::dot(q, eng::Transform::fromEuler(Vec3(0.f, 30.f, 0.f)))), 1.f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Table, WorldArgTest,
                         ::testing::Values(SpaceCase{"w", true}, SpaceCase{"W", false},
                                           SpaceCase{"l", false}, SpaceCase{"eo", false},
                                           SpaceCase{"", false}, SpaceCase{"world", false}));

// ---------------------------------------------------------------------------------------------
// Every member: nothing before the delay, values between start and target, the exact target at
// the end, within effectTime plus one frame, whatever the frame time.

struct Member {
  // Wraps a library call so that one test can drive them all. Vec4 carries scales, positions,
  // colours, rotations and a single volume alike, with unused components read as 0 so that whole
  // vectors can be compared.
  const char* name;
  std::function<void(Rig&, float effectTime, float delay)> start;
  std::function<Vec4(Rig&)> read;
  std::function<void(Rig&, Vec4)> set;
  Vec4 from;
  Vec4 to;
};

Vec4 v4(Vec3 v) {
  return Vec4(v, 0.f);
}
Vec4 v4(Vec2 v) {
  return Vec4(v, 0.f, 0.f);
}
// Stored as x, y, z, w, whereas the Quat constructor in qOf takes w first; the two functions have
// to stay inverse to each other.
Vec4 v4(Quat q) {
  return Vec4(q.x, q.y, q.z, q.w);
}
Quat qOf(Vec4 v) {
  return Quat(v.w, v.x, v.y, v.z);
}

std::vector<Member> members() {
  const Color c0(0.1f, 0.2f, 0.3f, 1.f), c1(0.9f, 0.5f, 0.f, 0.25f);
  // Builds a row for a component with a plain color field. pick and call are captured by value
  // because the returned functions outlive this call; both take the Rig as an argument, so a row
  // holds no pointer into a scene.
  auto colorMember = [&](const char* name, auto pick, auto call) {
    return Member{name,
                  [call](Rig& r, float e, float d) { call(r, e, d); },
                  [pick](Rig& r) { return pick(r)->color; },
                  [pick](Rig& r, Vec4 v) { pick(r)->color = v; },
                  c0,
                  c1};
  };
  return {
      {"scale",
       [](Rig& r, float e, float d) {
         r.lib->scaleDownObj(r.node, Vec3(0.3f, 0.7f, 1.9f), e, "l", d);
       },
       [](Rig& r) { return v4(r.node->localScale()); },
       [](Rig& r, Vec4 v) { r.node->setLocalScale(Vec3(v)); }, Vec4(1, 1, 1, 0),
       Vec4(0.3f, 0.7f, 1.9f, 0)},
      {"volume", [](Rig& r, float e, float d) { r.lib->volumeChange(r.src, 0.35f, e, "eo", d); },
       [](Rig& r) { return Vec4(r.src->volume(), 0, 0, 0); },
       [](Rig& r, Vec4 v) { r.src->setVolume(v.x); }, Vec4(0.9f, 0, 0, 0), Vec4(0.35f, 0, 0, 0)},
      {"uiMove",
       [](Rig& r, float e, float d) {
         r.lib->makeObjMove(r.rect, Vec3(40.f, -25.f, 99.f), e, "ei", d);
       },
       [](Rig& r) { return v4(r.rect->anchoredPosition); },
       [](Rig& r, Vec4 v) { r.rect->anchoredPosition = Vec2(v); }, Vec4(-100, 300, 0, 0),
       Vec4(40, -25, 0, 0)},  // z of the target is ignored
      {"moveLocal",
       [](Rig& r, float e, float d) {
         r.lib->makeObjMove(r.node, Vec3(5.f, -3.f, 2.5f), "l", e, "l", d);
       },
       [](Rig& r) { return v4(r.node->localPosition()); },
       [](Rig& r, Vec4 v) { r.node->setLocalPosition(Vec3(v)); }, Vec4(0, 1, 0, 0),
       Vec4(5, -3, 2.5f, 0)},
      {"moveWorld",
       [](Rig& r, float e, float d) {
         r.lib->makeObjMove(r.node, Vec3(-7.f, 0.5f, 12.f), "w", e, "x", d);
       },
       [](Rig& r) { return v4(r.node->position()); },
       [](Rig& r, Vec4 v) { r.node->setPosition(Vec3(v)); }, Vec4(2, 2, 2, 0),
       Vec4(-7, 0.5f, 12, 0)},
      {"rotateQuat",
       [](Rig& r, float e, float d) {
         r.lib->makeObjRotate(r.node, eng::Transform::fromEuler(Vec3(20, 60, 0)), "l", e, "l", d);
       },
       [](Rig& r) { return v4(r.node->localRotation()); },
       [](Rig& r, Vec4 v) { r.node->setLocalRotation(qOf(v)); }, v4(Quat(1, 0, 0, 0)),
       v4(glm::normalize(eng::Transform::fromEuler(Vec3(20, 60, 0))))},  // as stored
      colorMember(
          "rawImage", [](Rig& r) { return r.raw; },
          [c1](Rig& r, float e, float d) { r.lib->changeColor(r.raw, c1, e, "l", d); }),
      colorMember(
          "uiImage", [](Rig& r) { return r.img; },
          [c1](Rig& r, float e, float d) { r.lib->changeColor(r.img, c1, e, "l", d); }),
      colorMember(
          "uiTextLabel", [](Rig& r) { return r.label; },
          [c1](Rig& r, float e, float d) { r.lib->changeColor(r.label, c1, e, "l", d); }),
      colorMember(
          "worldText", [](Rig& r) { return r.world; },
          [c1](Rig& r, float e, float d) { r.lib->changeColor(r.world, c1, e, "l", d); }),
      colorMember(
          "sprite", [](Rig& r) { return r.sprite; },
          [c1](Rig& r, float e, float d) { r.lib->changeColor(r.sprite, c1, e, "l", d); }),
      colorMember(
          "uiText", [](Rig& r) { return r.text; },
          [c1](Rig& r, float e, float d) { r.lib->changeColor(r.text, c1, e, "l", d); }),
      {"materialMain", [c1](Rig& r, float e, float d) { r.lib->changeColor(r.mat, c1, e, "l", d); },
       [](Rig& r) { return r.mat->color(); }, [](Rig& r, Vec4 v) { r.mat->setColor(v); }, c0, c1},
  };
}

struct TimingCase {
  float dt;
  float effectTime;
  float delay;
};

class MemberTest : public ::testing::TestWithParam<std::tuple<int, TimingCase>> {};

bool between(Vec4 v, Vec4 a, Vec4 b) {
  // Works per component and in either direction, since a tween may fall as well as rise: the
  // volume goes from 0.9 down to 0.35. The margin of 1e-5 absorbs float rounding.
  for (int i = 0; i < 4; ++i)
    if (v[i] < std::min(a[i], b[i]) - 1e-5f || v[i] > std::max(a[i], b[i]) + 1e-5f) return false;
  return true;
}

TEST_P(MemberTest, WritesAfterDelayStaysBetweenAndEndsExactly) {
  const Member m = members()[static_cast<std::size_t>(std::get<0>(GetParam()))];
  const TimingCase c = std::get<1>(GetParam());
  SCOPED_TRACE(m.name);
  Rig r(c.dt);
  // A value that is neither start nor target until the delay ends: nothing may touch it.
  m.set(r, m.from * 0.5f + m.to * 0.25f + Vec4(0.01f));
  // Read back rather than computed, because a setter may keep just part of the vector: for the
  // volume the sum is (0.5475, 0.01, 0.01, 0.01), but only x is stored and the rest reads as 0.
  const Vec4 sentinel = m.read(r);
  const double t0 = r.now();
  m.start(r, c.effectTime, c.delay);
  bool started = false;
  double firstWrite = -1, finalWrite = -1;
  for (int i = 0; i < 2000 && finalWrite < 0; ++i) {
    // Looks one frame ahead. With dt 0.1 and delay 0.45 the condition first holds at t = 0.4, so
    // the start value is in place when the step to 0.5 reads it. Set later, the tween would start
    // from the sentinel; set earlier, the waiting frames would go unchecked. The 1e-6 covers
    // rounding in the summed clock.
    if (!started && r.now() - t0 + r.ts.dt + 1e-6 >= c.delay) {
      // The delay ends on the coming frame: the start value is read then.
      m.set(r, m.from);
      started = true;
    }
    r.ts.step();
    const Vec4 v = m.read(r);
    if (r.now() - t0 + 1e-6 < c.delay) {
      ASSERT_EQ(v, sentinel) << "written before the delay at t=" << r.now();
      continue;
    }
    if (firstWrite < 0) firstWrite = r.now();
    ASSERT_TRUE(between(v, m.from, m.to)) << "t=" << r.now();
    // Reaching the target is not enough, since a frame at exactly the full length already shows it
    // while the routine is still alive. The end counts once the routine is gone as well.
    if (v == m.to && r.lib->routineCount() == 0) finalWrite = r.now();
  }
  ASSERT_GE(finalWrite, 0.0);
  // The exact target, and no routine left behind.
  EXPECT_EQ(m.read(r), m.to);
  // With 0.5 s at 1/60 s a frame, the thirtieth frame after the first write lands on the full
  // length and the routine ends on the thirty-first, which is effectTime plus one frame. The lower
  // bound below catches a tween that jumps to its target early.
  EXPECT_LE(finalWrite - firstWrite, c.effectTime + c.dt + 1e-4);
  EXPECT_GE(finalWrite - firstWrite, c.effectTime - 1e-4);
}

// The range is half open and gives the indices 0 to 12, one for each of the 13 rows of members();
// a row added there is not tested until the 13 grows too.
INSTANTIATE_TEST_SUITE_P(Table, MemberTest,
                         ::testing::Combine(::testing::Range(0, 13),
                                            ::testing::Values(TimingCase{1.f / 60, 0.5f, 0.f},
                                                              TimingCase{0.07f, 0.33f, 0.2f},
                                                              TimingCase{0.1f, 1.f, 0.45f},
                                                              TimingCase{0.333f, 1.f, 0.f},
                                                              TimingCase{0.013f, 0.25f, 1.f})));

// ---------------------------------------------------------------------------------------------
// Edge cases of the frame loop.

TEST(TweenLoop, TheFrameAtExactlyTheLengthIsDrawnToo) {
  // 0.5 s at 1/60 s a frame: progress k/30 on the k-th frame for k = 0..30, the last one
  // included although the float sum of thirty frame times is a hair above 0.5; the routine
  // ends on the frame after.
  Rig r(1.f / 60.f);
  r.node->setLocalScale(Vec3(1.f));
  r.lib->scaleDownObj(r.node, Vec3(2.f), 0.5f, "l", 0.f);
  for (int k = 0; k <= 30; ++k) {
    r.ts.step();  // the zero delay ends on the first frame
    ASSERT_NEAR(r.node->localScale().x, 1.f + static_cast<float>(k) / 30.f, 1e-5f) << k;
    ASSERT_EQ(r.lib->routineCount(), 1) << k;
  }
  r.ts.step();
  EXPECT_EQ(r.node->localScale(), Vec3(2.f));
  EXPECT_EQ(r.lib->routineCount(), 0);
}

TEST(TweenLoop, StartValueIsReadWhenTheDelayEnds) {
  Rig r(0.1f);
  r.node->setLocalScale(Vec3(1.f));
  r.lib->scaleDownObj(r.node, Vec3(2.f), 1.f, "l", 0.f);
  r.node->setLocalScale(Vec3(5.f));  // same frame as the call: this is the start value
  r.ts.step();
  EXPECT_FLOAT_EQ(r.node->localScale().x, 5.f);
  r.ts.step();
  // One frame on, progress is 0.1, so the scale is 5 - 3 * 0.1 = 4.7. Had the scale of 1 from
  // before the call been the start, it would be 1.1.
  EXPECT_NEAR(r.node->localScale().x, 5.f + (2.f - 5.f) * 0.1f, 1e-5f);
}

TEST(TweenLoop, DelayedTweenReadsItsStartWhenTheDelayIsOver) {
  Rig r(0.1f);
  r.node->setLocalScale(Vec3(1.f));
  r.lib->scaleDownObj(r.node, Vec3(2.f), 1.f, "l", 0.55f);
  r.ts.step(3);
  r.node->setLocalScale(Vec3(3.f));  // during the delay
  r.ts.step(3);                      // t = 0.6: the delay is over, progress 0
  EXPECT_FLOAT_EQ(r.node->localScale().x, 3.f);
  r.ts.simulate(2.0);
  EXPECT_EQ(r.node->localScale(), Vec3(2.f));
}

TEST(TweenLoop, OverlappingTweensEndOnTheOneThatEndedLast) {
  Rig r(0.1f);
  r.lib->scaleDownObj(r.node, Vec3(2.f), 1.f, "l", 0.f);
  // Waits 0.2 s and is done after about 0.5 s, while the first tween runs for 1 s. Its 9 is
  // therefore overwritten by the next frames of the longer tween, which blends from its own start
  // value and writes 2 last.
  r.lib->scaleDownObj(r.node, Vec3(9.f), 0.3f, "l", 0.2f);
  r.ts.simulate(3.0);
  EXPECT_EQ(r.node->localScale(), Vec3(2.f));
}

TEST(TweenLoop, EffectTimeShorterThanAFrameGivesOneFrameAtProgressZero) {
  Rig r(0.1f);
  r.node->setLocalScale(Vec3(1.f));
  r.lib->scaleDownObj(r.node, Vec3(3.f), 0.04f, "l", 0.f);
  // The first frame is drawn at timer 0 and shows the start value. On the next frame the timer is
  // 0.1, past the length of 0.04, and the target is written directly.
  r.ts.step();
  EXPECT_EQ(r.node->localScale(), Vec3(1.f));
  r.ts.step();
  EXPECT_EQ(r.node->localScale(), Vec3(3.f));
  EXPECT_EQ(r.lib->routineCount(), 0);
}

TEST(TweenLoop, NegativeEffectTimeWritesTheTargetWhenTheDelayEnds) {
  Rig r(0.1f);
  r.node->setLocalScale(Vec3(1.f));
  r.lib->scaleDownObj(r.node, Vec3(3.f), -1.f, "l", 0.25f);
  // At 0.2 s the delay of 0.25 s is still running. Once it ends, a negative length allows no
  // interpolation frame at all, so the target is written and the routine finishes within the same
  // step.
  r.ts.step(2);
  EXPECT_EQ(r.node->localScale(), Vec3(1.f));
  r.ts.step();  // t = 0.3: the delay is over
  EXPECT_EQ(r.node->localScale(), Vec3(3.f));
  EXPECT_EQ(r.lib->routineCount(), 0);
}

TEST(TweenLoop, ZeroEffectTimeIsCompleteOnItsFirstFrame) {
  Rig r(0.1f);
  r.node->setLocalScale(Vec3(1.f));
  r.lib->scaleDownObj(r.node, Vec3(3.f), 0.f, "ei", 0.f);
  r.ts.step();
  EXPECT_EQ(r.node->localScale(), Vec3(3.f));  // no 0 / 0: progress 1
  r.ts.step();
  EXPECT_EQ(r.node->localScale(), Vec3(3.f));
  EXPECT_EQ(r.lib->routineCount(), 0);
}

TEST(TweenLoop, OvershootingCurvesAreClamped) {
  Rig r(1.f / 60);
  // Dips below 0 early, rises to 1.6 in the middle.
  r.lib->Linar = Curve({{0.f, 0.f, -6.f, -6.f}, {0.5f, 1.6f, 0.f, 0.f}, {1.f, 1.f, 0.f, 0.f}});
  ASSERT_LT(r.lib->Linar.evaluate(0.05f), 0.f);
  r.node->setLocalScale(Vec3(1.f));
  r.lib->scaleDownObj(r.node, Vec3(2.f), 1.f, "l", 0.f);
  // Both start outside the values the tween can write, so the first frame sets them. Without the
  // clamp the curve's 1.6 would give a scale of 2.6, and its dip a scale below 1.
  float lo = 10.f, hi = -10.f;
  for (int i = 0; i < 90; ++i) {
    r.ts.step();
    lo = std::min(lo, r.node->localScale().x);
    hi = std::max(hi, r.node->localScale().x);
  }
  EXPECT_EQ(lo, 1.f);
  EXPECT_EQ(hi, 2.f);
}

TEST(TweenLoop, EulerAnglesBlendAsPlainNumbers) {
  // Eighths of a second sum exactly, and the zero delay uses up the first step, so n steps put the
  // timer at (n - 1) * 0.125.
  Rig r(0.125f);
  r.node->setLocalEulerAngles(Vec3(0.f, 350.f, 0.f));
  r.lib->makeObjRotate(r.node, Vec3(0.f, 10.f, 0.f), "l", 1.f, "l", 0.f);
  auto yawNear = [&](float deg) {
    return std::abs(glm::dot(r.node->localRotation(), eng::Transform::fromEuler(Vec3(0, deg, 0))));
  };
  r.ts.step(3);  // timer 0.25: 350 - 340 / 4 = 265
  EXPECT_NEAR(yawNear(265.f), 1.f, 1e-5f);
  r.ts.step(2);  // timer 0.5: through 180, not the short way round
  // Half way is 350 - 170 = 180. The short way from 350 to 10 would pass through 0 instead.
  EXPECT_NEAR(yawNear(180.f), 1.f, 1e-5f);
  r.ts.simulate(1.0);
  EXPECT_NEAR(yawNear(10.f), 1.f, 1e-6f);
}

TEST(TweenLoop, DestroyedTargetEndsItsTweenWithoutAnotherWrite) {
  Rig r(0.1f);
  auto& victim = r.ts.make("victim");
  r.lib->scaleDownObj(&victim.transform(), Vec3(4.f), 1.f, "l", 0.f);
  auto& sprite = victim.addComponent<eng::Sprite>();
  r.lib->changeColor(&sprite, Color(0.f), 1.f, "l", 0.f);
  r.ts.step(3);
  r.ts.scene.destroy(victim);
  r.ts.step();
  // The slot is reused by a fresh object: the stale handles must not reach it.
  auto& fresh = r.ts.make("fresh");
  auto& freshSprite = fresh.addComponent<eng::Sprite>();
  r.ts.simulate(2.0);
  // A new object has scale 1 and a colour of all ones. A write through a stale handle would have
  // moved them towards 4 and 0.
  EXPECT_EQ(fresh.transform().localScale(), Vec3(1.f));
  EXPECT_EQ(freshSprite.color, Color(1.f));
  EXPECT_EQ(r.lib->routineCount(), 0);
}

TEST(TweenLoop, TargetDestroyedDuringTheDelayIsNeverWritten) {
  Rig r(0.1f);
  auto& victim = r.ts.make("victim");
  r.lib->scaleDownObj(&victim.transform(), Vec3(4.f), 1.f, "l", 0.5f);
  r.ts.step();
  r.ts.scene.destroy(victim);
  r.ts.simulate(1.0);
  EXPECT_EQ(r.lib->routineCount(), 0);
}

TEST(TweenLoop, DeactivatedTargetIsStillWrittenButDeactivatedLibraryStopsEverything) {
  Rig r(0.1f);
  r.obj->setActive(false);
  r.lib->scaleDownObj(r.node, Vec3(4.f), 0.5f, "l", 0.f);
  r.ts.simulate(1.0);
  EXPECT_EQ(r.node->localScale(), Vec3(4.f));

  r.lib->scaleDownObj(r.node, Vec3(8.f), 0.5f, "l", 0.f);
  // The first step shows scale 4 and the second, at timer 0.1 of 0.5, shows 4 + 4 * 0.2 = 4.8, so
  // the tween is stopped part way and mid differs from both ends.
  r.ts.step(2);
  const Vec3 mid = r.node->localScale();
  r.lib->gameObject().setActive(false);
  r.ts.simulate(1.0);
  EXPECT_EQ(r.node->localScale(), mid);
  EXPECT_EQ(r.lib->routineCount(), 0);
}

TEST(TweenLoop, TweensRunOnTheLibraryNotTheCaller) {
  Rig r(0.1f);
  r.lib->scaleDownObj(r.node, Vec3(4.f), 0.5f, "l", 0.f);
  EXPECT_EQ(r.lib->routineCount(), 1);
  r.obj->setActive(false);  // the target (or a caller) going inactive stops nothing
  r.ts.simulate(1.0);
  EXPECT_EQ(r.node->localScale(), Vec3(4.f));
}

// ---------------------------------------------------------------------------------------------
// The named-property colour member ends on its last interpolated colour.

TEST(NamedColour, EndsOnTheLastInterpolatedColour) {
  Rig r(0.3f);
  r.mat->setColor(Color(0.f, 0.f, 0.f, 1.f));
  r.mat->setColor("_Emission", Color(0.5f));
  // The blend starts from the material's main colour, black, and not from the property's own 0.5.
  // The last frame, at timer 0.9, gives 0 + 1 * 0.9 = 0.9, where a start at 0.5 would give 0.95.
  // Unlike the members in the table above, this one does not finish by writing the exact target.
  r.lib->changeColor(r.mat, "_Emission", Color(1.f, 1.f, 1.f, 1.f), 1.f, "l", 0.f);
  r.ts.simulate(3.0);
  // Interpolation frames at timer 0, 0.3, 0.6, 0.9; then the last colour is written again.
  const Color end = r.mat->getColor("_Emission");
  EXPECT_NEAR(end.r, 0.9f, 1e-5f);
  EXPECT_NEAR(end.a, 1.f, 1e-5f);
  EXPECT_EQ(r.mat->color(), Color(0.f, 0.f, 0.f, 1.f));  // the main colour is only read
}

TEST(NamedColour, NegativeEffectTimeWritesTransparentBlack) {
  Rig r(0.1f);
  r.mat->setColor("_Emission", Color(0.5f));
  // A negative length allows no interpolation frame, so the final write has no last colour to
  // repeat and puts zeros in all four channels, replacing the 0.5 set before.
  r.lib->changeColor(r.mat, "_Emission", Color(1.f), -1.f, "l", 0.f);
  r.ts.step();
  EXPECT_EQ(r.mat->getColor("_Emission"), Color(0.f));
}

TEST(NamedColour, ZeroEffectTimeEndsOnTheNewColour) {
  Rig r(0.1f);
  r.lib->changeColor(r.mat, "_Tint", Color(0.2f, 0.4f, 0.6f, 0.8f), 0.f, "l", 0.f);
  r.ts.step(3);
  EXPECT_EQ(r.mat->getColor("_Tint"), Color(0.2f, 0.4f, 0.6f, 0.8f));
}

// ---------------------------------------------------------------------------------------------
// Pulse.

TEST(Pulse, SwellsToThePercentageAndEndsOnTheInitialScale) {
  Rig r(0.125f);
  r.node->setLocalScale(Vec3(2.f, 1.f, 0.5f));
  // The second argument is a factor on the starting scale, so the peak in x is 2 * 1.2 = 2.4. Five
  // frames take the timer from 0 to 0.5, and eighths of a second let a frame fall exactly on the
  // middle of the pulse.
  r.lib->tweenObj(r.node, 1.2f, 1.f);
  float peak = 0.f;
  for (int i = 0; i < 5; ++i) {
    r.ts.step();
    peak = std::max(peak, r.node->localScale().x);
  }
  EXPECT_FLOAT_EQ(peak, 2.4f);
  r.node->setLocalScale(Vec3(7.f));  // something else changes the scale meanwhile
  r.ts.simulate(2.0);
  // The pulse returns to the scale it read at its start, so the 7 written half way is overwritten
  // and not taken as a new base.
  EXPECT_EQ(r.node->localScale(), Vec3(2.f, 1.f, 0.5f));
  EXPECT_EQ(r.lib->routineCount(), 0);
}

TEST(Pulse, PercentageOneNeverChangesTheScale) {
  Rig r(1.f / 60);
  r.node->setLocalScale(Vec3(0.3f, 0.6f, 0.9f));
  r.lib->tweenObj(r.node, 1.f, 0.7f);
  for (int i = 0; i < 60; ++i) {
    r.ts.step();
    // Exact equality in each frame means that at factor 1 the pulse may not even add rounding
    // errors.
    ASSERT_EQ(r.node->localScale(), Vec3(0.3f, 0.6f, 0.9f));
  }
  EXPECT_EQ(r.lib->routineCount(), 0);
}

TEST(Pulse, DestroyedTargetEndsThePulse) {
  Rig r(0.1f);
  auto& victim = r.ts.make("victim");
  r.lib->tweenObj(&victim.transform(), 1.5f, 1.f);
  r.ts.step(2);
  r.ts.scene.destroy(victim);
  r.ts.simulate(2.0);
  EXPECT_EQ(r.lib->routineCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// Delayed activation.

TEST(DelayedActivation, CallSwitchesTheObjectAfterTheDelay) {
  Rig r(0.1f);
  auto& o = r.ts.make("o");
  r.lib->DisableObjectCall(&o, 0.35f, false);
  r.ts.step(3);
  EXPECT_TRUE(o.activeSelf());
  r.ts.step();
  EXPECT_FALSE(o.activeSelf());
  r.lib->DisableObjectCall(&o, 0.f, true);
  r.ts.step();
  EXPECT_TRUE(o.activeSelf());
}

TEST(DelayedActivation, ReturnedRoutineDoesNothingUntilStarted) {
  Rig r(0.1f);
  auto& o = r.ts.make("o");
  {
    // The routine is only created here. It does nothing until a component starts it, and leaving
    // the scope destroys it unused, so neither wait changes the object.
    eng::Routine dropped = r.lib->DisableObject(&o, 0.1f, false);
    r.ts.simulate(1.0);
  }
  r.ts.simulate(1.0);
  EXPECT_TRUE(o.activeSelf());
  EXPECT_EQ(r.lib->routineCount(), 0);

  // Started by the caller on its own component, it works like the call.
  auto& caller = r.ts.add<Caller>("caller");
  caller.startRoutine(r.lib->DisableObject(&o, 0.2f, false));
  r.ts.simulate(0.3);
  EXPECT_FALSE(o.activeSelf());
}

TEST(DelayedActivation, ObjectDestroyedBeforeTheRoutineStartsIsLeftAlone) {
  Rig r(0.1f);
  auto* o = &r.ts.make("o");
  // The routine is tied to the object while that is still alive. By the time it is started, a new
  // object may occupy the same slot, and it has to recognise that its own target is gone rather
  // than switch the newcomer off.
  eng::Routine later = r.lib->DisableObject(o, 0.1f, false);
  r.ts.scene.destroy(*o);
  r.ts.step();
  r.ts.make("reuses-the-slot");
  r.lib->startRoutine(std::move(later));
  r.ts.simulate(0.5);
  EXPECT_TRUE(r.ts.scene.find("reuses-the-slot")->activeSelf());
}

TEST(Library, PublishesItsInstance) {
  Rig r;
  // ins is static and shared by the tests in a process, so it must follow the library of the
  // newest Rig and not keep one from an earlier test.
  EXPECT_EQ(TransformAnimations::ins, r.lib);
}

}  // namespace
