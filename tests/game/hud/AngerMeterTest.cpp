#include <gtest/gtest.h>

#include <string>

#include "engine/render/Sprite.h"
#include "engine/render/WorldTextLabel.h"
#include "engine/scene/Scene.h"
#include "game/hud/AngerMeter.h"
#include "game/hud/UiElements.h"
#include "game/tween/TransformAnimations.h"
#include "tests/support/TestScene.h"

namespace {

// The meter as authored: the component outside its holder, the holder hidden, every part at
// alpha 0, the bar at scale (0, 0.7, 1.3).
struct MeterRig {
  test::TestScene ts;
  game::AngerMeter* meter;
  eng::GameObject* holder;
  eng::Sprite* bg;
  eng::Sprite* inner;
  eng::WorldTextLabel* text;

  MeterRig() {
    ts.dt = 1.f / 64.f;
    auto& ele = ts.add<game::UiElements>("Ele");
    ele.Tanim = &ts.add<game::TransformAnimations>("Tween");
    meter = &ts.add<game::AngerMeter>("Meter");
    holder = &ts.make("Holder", &meter->gameObject());
    bg = &ts.make("Bg", holder).addComponent<eng::Sprite>();
    inner = &ts.make("Inner", holder).addComponent<eng::Sprite>();
    text = &ts.make("Caption", holder).addComponent<eng::WorldTextLabel>();
    bg->color = {0.2f, 0.2f, 0.2f, 0.f};
    inner->color = {0.9f, 0.1f, 0.1f, 0.f};
    text->color = {1.f, 1.f, 1.f, 0.f};
    text->text = "PUBLIC TEMPER";
    inner->transform().setLocalScale({0.f, 0.7f, 1.3f});
    holder->setActive(false);
    meter->ele = &ele;
    meter->Bg = bg;
    meter->Inner = inner;
    meter->text = text;
    meter->parent = holder;
    ts.awake();
  }
  eng::Vec3 bar() const { return inner->transform().localScale(); }
};

TEST(AngerMeter, BarScaleIsTheTemperOverAHundredUnclamped) {
  for (const float v : {0.f, 37.f, 100.f, 150.f}) {
    SCOPED_TRACE(v);
    MeterRig r;
    r.inner->transform().setLocalScale({0.5f, 0.7f, 1.3f});
    r.meter->ChangeAngerMeter(v);
    float prev = r.bar().x;
    // The bar moves monotonically (easeIn) and never changes its y or z.
    while (r.ts.now() < 0.4) {
      r.ts.step();
      const eng::Vec3 s = r.bar();
      EXPECT_FLOAT_EQ(s.y, 0.7f);
      EXPECT_FLOAT_EQ(s.z, 1.3f);
      if (v / 100.f > 0.5f) {
        EXPECT_GE(s.x, prev);
      } else {
        EXPECT_LE(s.x, prev);
      }
      prev = s.x;
    }
    EXPECT_FLOAT_EQ(r.bar().x, v / 100.f);
  }
}

TEST(AngerMeter, ShowsHoldsFiveSecondsAndHidesAfterTheFirstOfQuickRaises) {
  MeterRig r;
  for (int i = 1; i <= 5; ++i) {
    r.meter->ChangeAngerMeter(10.f * static_cast<float>(i));
    r.ts.step();
  }
  r.ts.simulate(0.4);
  EXPECT_FLOAT_EQ(r.bar().x, 0.5f);  // the last value
  EXPECT_FLOAT_EQ(r.bg->color.a, 1.f);
  EXPECT_FLOAT_EQ(r.inner->color.a, 1.f);
  EXPECT_FLOAT_EQ(r.text->color.a, 1.f);
  EXPECT_FLOAT_EQ(r.bg->color.r, 0.2f);  // only the alpha is faded
  // Hidden 0.33 + 5 + 0.33 s after the first raise, plus the frames the waits end on.
  double hiddenAt = -1;
  while (r.ts.now() < 7.0 && hiddenAt < 0) {
    r.ts.step();
    if (!r.holder->activeSelf()) hiddenAt = r.ts.now();
  }
  EXPECT_GE(hiddenAt, 0.33 + 5 + 0.33);
  EXPECT_LE(hiddenAt, 0.33 + 5 + 0.33 + 3 * r.ts.dt + 1e-6);
  r.ts.step(2);  // the fade-out tweens end within a frame of the hide
  EXPECT_FLOAT_EQ(r.bg->color.a, 0.f);
  EXPECT_FLOAT_EQ(r.text->color.a, 0.f);
  EXPECT_EQ(r.text->text, "PUBLIC TEMPER");
}

TEST(AngerMeter, RaiseWhileHoldingRestartsFromTheBarWithoutANewFadeIn) {
  MeterRig r;
  r.meter->ChangeAngerMeter(20.f);
  r.ts.simulate(3.0);    // holding
  r.bg->color.a = 0.6f;  // a fade-in would bring this back to 1
  r.meter->ChangeAngerMeter(60.f);
  r.ts.step();
  EXPECT_GT(r.bar().x, 0.2f - 1e-6f);
  EXPECT_LT(r.bar().x, 0.6f);
  r.ts.simulate(0.4);
  EXPECT_FLOAT_EQ(r.bar().x, 0.6f);
  EXPECT_FLOAT_EQ(r.bg->color.a, 0.6f);
  // The hold starts again: still shown 5 s after the second raise, hidden soon after.
  r.ts.simulate(4.9);
  EXPECT_TRUE(r.holder->activeSelf());
  r.ts.simulate(0.5);
  EXPECT_FALSE(r.holder->activeSelf());
}

TEST(AngerMeter, BarGoneMidwayStillHoldsFadesAndHidesAndLaterRaisesAreSafe) {
  MeterRig r;
  r.meter->ChangeAngerMeter(50.f);
  r.ts.simulate(0.1);
  r.ts.scene.destroy(r.inner->gameObject());
  r.ts.step();
  // The animation ends at once; the hold, fade-out and hide follow as usual.
  r.ts.simulate(5.0);
  EXPECT_TRUE(r.holder->activeSelf());
  r.ts.simulate(0.5);
  EXPECT_FALSE(r.holder->activeSelf());
  EXPECT_FLOAT_EQ(r.bg->color.a, 0.f);
  // The meter goes on without its bar.
  r.meter->ChangeAngerMeter(70.f);
  EXPECT_TRUE(r.holder->activeSelf());
  r.ts.simulate(0.5);
  EXPECT_FLOAT_EQ(r.bg->color.a, 1.f);
  r.ts.simulate(6.0);
  EXPECT_FALSE(r.holder->activeSelf());
}

}  // namespace
