#include <gtest/gtest.h>

#include <functional>

#include "engine/render/Sprite.h"
#include "engine/render/UiImage.h"
#include "engine/render/WorldTextLabel.h"
#include "engine/scene/Scene.h"
#include "game/hud/AngerMeter.h"
#include "game/hud/CarDisplaySystem.h"
#include "game/hud/Clock.h"
#include "game/hud/UiElements.h"
#include "game/hud/UiManager.h"
#include "game/tween/TransformAnimations.h"
#include "tests/support/TestScene.h"

namespace {

// The clock, the anger meter and the fleet board on one tween library, every part at alpha 0
// (the board's icon at alpha 1) in a colour of its own.
struct FadeRig {
  test::TestScene ts;
  game::Clock* clock;
  game::AngerMeter* meter;
  game::CarDisplaySystem* board;
  eng::UiImage* icon;
  eng::UiImage* cross;

  FadeRig() {
    ts.dt = 1.f / 64.f;
    auto* tween = &ts.add<game::TransformAnimations>("Tween");
    auto& uiObj = ts.make("Ui");
    auto* ui = &uiObj.addComponent<game::UiManager>();
    ui->Tanim = tween;
    auto* ele = &uiObj.addComponent<game::UiElements>();
    ele->ui = ui;
    ele->Tanim = tween;

    clock = &ts.add<game::Clock>("Clock");
    clock->ele = ele;
    clock->parent = &ts.make("Face");
    clock->Bg = &ts.make("Bg", clock->parent).addComponent<eng::Sprite>();
    clock->Hand = &ts.make("Hand", clock->parent).addComponent<eng::Sprite>();
    clock->Bg->color = {0.1f, 0.2f, 0.3f, 0.f};
    clock->Hand->color = {0.4f, 0.5f, 0.6f, 0.f};

    meter = &ts.add<game::AngerMeter>("Meter");
    meter->ele = ele;
    meter->parent = &ts.make("Holder");
    meter->Bg = &ts.make("MeterBg", meter->parent).addComponent<eng::Sprite>();
    meter->Inner = &ts.make("Inner", meter->parent).addComponent<eng::Sprite>();
    meter->text = &ts.make("Caption", meter->parent).addComponent<eng::WorldTextLabel>();
    meter->Bg->color = {0.2f, 0.3f, 0.4f, 0.f};
    meter->Inner->color = {0.9f, 0.1f, 0.1f, 0.f};
    meter->text->color = {0.7f, 0.8f, 0.9f, 0.f};

    board = &ts.add<game::CarDisplaySystem>("Board");
    board->ui = ui;
    icon = &ts.make("Icon").addComponent<eng::UiImage>();
    cross = &ts.make("Cross").addComponent<eng::UiImage>();
    icon->color = {0.5f, 0.6f, 0.7f, 1.f};
    cross->gameObject().setActive(false);
    board->DisplayUnit = {{"Red", icon, cross}};
    ts.awake();
  }
};

// Every show and hide fade of the three widgets runs on the tween library, linear, over 0.33 s
// from the next frame on (no delay), to its own target: the clock and the meter keep their
// parts' r, g and b, the fleet board sets white.
TEST(HudFade, EveryWidgetFadesLinearlyOverAThirdOfASecondToItsTarget) {
  struct Case {
    const char* name;
    std::function<void(FadeRig&)> before;  // brings the widget to where the fade starts
    std::function<void(FadeRig&)> act;
    std::function<eng::Color(FadeRig&)> colour;
    eng::Color target;
  };
  auto none = [](FadeRig&) {};
  const Case cases[] = {
      {"clock face shown",
       none,
       [](FadeRig& r) { r.clock->LoadClock(30.f); },
       [](FadeRig& r) { return r.clock->Bg->color; },
       {0.1f, 0.2f, 0.3f, 0.2f}},
      {"clock hand shown",
       none,
       [](FadeRig& r) { r.clock->LoadClock(30.f); },
       [](FadeRig& r) { return r.clock->Hand->color; },
       {0.4f, 0.5f, 0.6f, 0.33f}},
      {"clock hand hidden",
       [](FadeRig& r) {
         r.clock->LoadClock(30.f);
         r.ts.simulate(1.0);
       },
       [](FadeRig& r) { r.clock->ForceStop(); },
       [](FadeRig& r) { return r.clock->Hand->color; },
       {0.4f, 0.5f, 0.6f, 0.f}},
      {"meter background shown",
       none,
       [](FadeRig& r) { r.meter->ChangeAngerMeter(40.f); },
       [](FadeRig& r) { return r.meter->Bg->color; },
       {0.2f, 0.3f, 0.4f, 1.f}},
      {"meter bar shown",
       none,
       [](FadeRig& r) { r.meter->ChangeAngerMeter(40.f); },
       [](FadeRig& r) { return r.meter->Inner->color; },
       {0.9f, 0.1f, 0.1f, 1.f}},
      {"meter caption shown",
       none,
       [](FadeRig& r) { r.meter->ChangeAngerMeter(40.f); },
       [](FadeRig& r) { return r.meter->text->color; },
       {0.7f, 0.8f, 0.9f, 1.f}},
      {"board icon out",
       none,
       [](FadeRig& r) { r.board->CarOutForCash("Red"); },
       [](FadeRig& r) { return r.icon->color; },
       {1.f, 1.f, 1.f, 0.33f}},
      {"board cross on a hit",
       none,
       [](FadeRig& r) { r.board->CarGotHit("Red"); },
       [](FadeRig& r) { return r.cross->color; },
       {1.f, 1.f, 1.f, 0.5f}},
      {"board icon back",
       [](FadeRig& r) {
         r.board->CarGotHit("Red");
         r.ts.simulate(1.0);
       },
       [](FadeRig& r) { r.board->CarAvailableAgain("Red"); },
       [](FadeRig& r) { return r.icon->color; },
       {1.f, 1.f, 1.f, 1.f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FadeRig r;
    c.before(r);
    c.act(r);
    const eng::Color start = c.colour(r);
    // Frame k after the call writes the curve at (k - 1) frames of time; the frame after the
    // last one within 0.33 s writes the target exactly.
    for (int k = 1; k <= 30; ++k) {
      r.ts.step();
      const float p = std::min(1.f, static_cast<float>(k - 1) * r.ts.dt / 0.33f);
      const eng::Color want = k >= 23 ? c.target : start + (c.target - start) * p;
      const eng::Color got = c.colour(r);
      for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(got[ch], want[ch], 1e-4f) << "frame " << k;
    }
  }
}

}  // namespace
