#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/render/WorldTextLabel.h"
#include "engine/scene/Scene.h"
#include "game/flow/Gamemanager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/Root.h"
#include "game/hud/AngerMeter.h"
#include "game/hud/MeterPulse.h"
#include "game/hud/UiElements.h"
#include "game/tween/TransformAnimations.h"
#include "tests/support/TestScene.h"

namespace {

// The meter as the game has it: the level manager raises the temper through ReportAnger and
// hands each new value to the anger meter; the pulse sits beside the meter and swells the
// meter's holder (authored at an uneven scale) and a glow behind it (authored at alpha 0.1).
struct PulseRig {
  test::TestScene ts;
  game::LevelManager* lvl;
  game::AngerMeter* meter;
  game::MeterPulse* pulse;
  eng::GameObject* holder;
  eng::Sprite* inner;
  eng::Sprite* glow;
  const eng::Vec3 base{1.3f, 0.9f, 1.f};
  const eng::Color glowColor{0.9f, 0.3f, 0.2f, 0.1f};

  PulseRig() {
    ts.dt = 1.f / 60.f;
    auto& root = ts.add<game::Root>("Root");
    auto& manager = ts.add<game::Gamemanager>("Manager");
    manager.Status = game::GameStatus::InLevel;
    lvl = &ts.add<game::LevelManager>("Levels");
    lvl->setEnabled(false);  // no level list: only the temper is used
    auto& ele = ts.add<game::UiElements>("Ele");
    ele.Tanim = &ts.add<game::TransformAnimations>("Tween");
    root.manager = &manager;
    root.lvl = lvl;
    root.uiEle = &ele;
    lvl->root = &root;
    meter = &ts.add<game::AngerMeter>("Meter");
    ele.anger = meter;
    holder = &ts.make("Holder", &meter->gameObject());
    holder->transform().setLocalScale(base);
    glow = &ts.make("Glow", holder).addComponent<eng::Sprite>();
    glow->color = glowColor;
    auto* bg = &ts.make("Bg", holder).addComponent<eng::Sprite>();
    inner = &ts.make("Inner", holder).addComponent<eng::Sprite>();
    inner->transform().setLocalScale({0.f, 1.f, 1.f});
    holder->setActive(false);
    meter->ele = &ele;
    meter->Bg = bg;
    meter->Inner = inner;
    meter->parent = holder;
    pulse = &meter->gameObject().addComponent<game::MeterPulse>();
    pulse->lvl = lvl;
    pulse->target = &holder->transform();
    pulse->glow = glow;
    ts.awake();
    ts.step();
  }
  // How much the holder is swollen (0 at its authored scale), from its x.
  float swell() const { return holder->transform().localScale().x / base.x - 1.f; }
  bool atRest() const {
    const eng::Vec3 s = holder->transform().localScale();
    return s.x == base.x && s.y == base.y && s.z == base.z && glow->color == glowColor;
  }
};

TEST(MeterPulse, ARiseSwellsTheMeterAndItSettlesExactlyAtItsAuthoredScaleAndColour) {
  PulseRig r;
  r.lvl->ReportAnger();
  ASSERT_FLOAT_EQ(r.lvl->PublicTemper, 5.f);
  r.ts.step(2);  // seen on the next frame, and shown from it
  EXPECT_GT(r.swell(), 0.f);
  float peak = 0.f, peakGlow = 0.f;
  for (int i = 0; i < 20; ++i) {
    peak = std::max(peak, r.swell());
    peakGlow = std::max(peakGlow, r.glow->color.a);
    // The whole holder swells alike; the glow changes only its alpha.
    const eng::Vec3 s = r.holder->transform().localScale();
    EXPECT_NEAR(s.y / r.base.y, s.x / r.base.x, 1e-5f);
    EXPECT_EQ(eng::Vec3(r.glow->color), eng::Vec3(r.glowColor));
    r.ts.step();
  }
  EXPECT_GT(peak, 0.115f);
  EXPECT_LE(peak, 0.12f + 1e-5f);
  EXPECT_GT(peakGlow, 0.45f);
  EXPECT_TRUE(r.atRest()) << "back after 0.25 s";
  EXPECT_FALSE(r.pulse->pulsing());
  // The meter's own bar went its way meanwhile: it shows the temper, at its own scale.
  EXPECT_FLOAT_EQ(r.inner->transform().localScale().x, 0.05f);
}

TEST(MeterPulse, AFallOfTheTemperLeavesTheMeterStill) {
  PulseRig r;
  r.lvl->ReportAnger();
  r.lvl->ReportAnger();
  r.ts.simulate(1.0);
  ASSERT_TRUE(r.atRest());
  for (int i = 0; i < 3; ++i) {  // 10 -> 3 -> -4 -> 0 (held there, not a rise of anger)
    r.lvl->ReportSatisfaction();
    for (int f = 0; f < 30; ++f) {
      r.ts.step();
      EXPECT_TRUE(r.atRest()) << "satisfaction " << i << ", frame " << f;
    }
  }
  r.lvl->PublicTemper = -4.f;
  r.ts.step();
  r.lvl->PublicTemper = 0.f;  // a level load sets it back
  r.ts.simulate(0.5);
  EXPECT_TRUE(r.atRest());
  r.lvl->PublicTemper = -2.f;
  r.ts.step();
  r.lvl->ReportAnger();  // -2 -> 3 is a rise
  r.ts.step();
  EXPECT_TRUE(r.pulse->pulsing());
}

// Rises faster or slower than the pulse lasts: the meter never swells beyond 12 %, never jumps
// (a rise during a pulse carries it on from where it is), and is exactly at rest at the end.
TEST(MeterPulse, RisesCloserThanThePulseNeitherCompoundNorSnapAndEveryRiseShows) {
  struct Case {
    double gap;  // seconds between rises
    int pulses;  // separate pulses the eight rises give
  };
  for (const Case c : {Case{1.0 / 60.0, 1}, Case{0.05, 1}, Case{0.1, 1}, Case{0.2, 1}, Case{0.4, 8},
                       Case{1.0, 8}}) {
    SCOPED_TRACE(c.gap);
    PulseRig r;
    float largest = 0.f, prev = 0.f, jump = 0.f;
    int pulses = 0;
    bool was = false;
    auto watch = [&] {
      const float s = r.swell();
      largest = std::max(largest, s);
      jump = std::max(jump, std::abs(s - prev));
      prev = s;
      if (r.pulse->pulsing() && !was) ++pulses;
      was = r.pulse->pulsing();
    };
    for (int i = 0; i < 8; ++i) {
      r.lvl->ReportAnger();
      const double until = r.ts.now() + c.gap - 1e-9;
      while (r.ts.now() < until) {
        r.ts.step();
        watch();
      }
    }
    for (int f = 0; f < 30; ++f) {
      r.ts.step();
      watch();
    }
    EXPECT_FLOAT_EQ(r.lvl->PublicTemper, 40.f);
    EXPECT_LE(largest, 0.12f + 1e-5f);
    EXPECT_GT(largest, 0.11f);
    // sin^2 over 0.25 s climbs at most 0.12 * pi / 15 a frame at 60 frames a second.
    EXPECT_LT(jump, 0.03f);
    EXPECT_EQ(pulses, c.pulses);
    EXPECT_TRUE(r.atRest());
  }
}

TEST(MeterPulse, SwitchedOffMidPulseTheMeterIsPutBackAtOnce) {
  PulseRig r;
  r.lvl->ReportAnger();
  r.ts.step(5);
  ASSERT_GT(r.swell(), 0.05f);
  r.pulse->setEnabled(false);
  EXPECT_TRUE(r.atRest());
  // A rise while off is not remembered as one when it comes back.
  r.lvl->ReportAnger();
  r.ts.step();
  r.pulse->setEnabled(true);
  r.ts.step(3);
  EXPECT_TRUE(r.atRest());
}

}  // namespace
