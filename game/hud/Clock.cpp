/*
 * Runs a timed countdown as a coroutine that turns the hand in small steps. LoadClock resets and
 * shows the clock, then starts the run. It ends either by running out, which also notifies the
 * level manager, or through ForceStop. Both ends start RemoveStuff, which clears `started` so that
 * LoadClock accepts a new run.
 */
#include "game/hud/Clock.h"

#include "engine/render/Sprite.h"
#include "engine/scene/Describe.h"
#include "engine/scene/GameObject.h"
#include "game/flow/LevelManager.h"
#include "game/flow/Root.h"
#include "game/hud/UiElements.h"
#include "game/hud/UiManager.h"
#include "game/tween/TransformAnimations.h"

namespace game {

namespace {

// Fades a sprite to `alpha`, keeping its colour, over 0.33 s on the tween library.
void fade(TransformAnimations* tw, eng::Sprite* s, float alpha) {
  if (!tw || !s) return;
  const eng::Color c = s->color;
  tw->changeColor(s, eng::Color(c.r, c.g, c.b, alpha), 0.33f, "l", 0.f);
}

}  // namespace

void Clock::describe(eng::Describe& d) {
  d.field("ele", ele);
  d.field("parent", parent);
  d.field("Bg", Bg);
  d.field("Hand", Hand);
  d.method("ForceStop", &Clock::ForceStop);
}

void Clock::LoadClock(float rotate) {
  if (started) return;
  RotateTime = rotate;
  if (Hand) {
    const eng::Vec3 e = Hand->transform().localEulerAngles();
    // A full run takes 361 degrees off z, so the hand is zeroed here; x and y are kept.
    Hand->transform().setLocalEulerAngles(eng::Vec3(e.x, e.y, 0.f));
  }
  if (parent) parent->setActive(true);
  TransformAnimations* tw = ele ? ele->Tanim : nullptr;
  fade(tw, Bg, 0.2f);
  fade(tw, Hand, 0.33f);
  started = true;
  startRoutine("RotateHandIe", RotateHandIe());
}

void Clock::ForceStop() {
  // Stopped first, so the run can't go on to LevelTimeComplted().
  stopRoutine("RotateHandIe");
  startRoutine("RemoveStuff", RemoveStuff());
}

eng::Routine Clock::RotateHandIe() {
  // For RotateTime = 90 the delay is 0.25 s, and the 361 waits add up to 90.25 s.
  const float delay = RotateTime / 360.f;
  // 361 steps of a degree each: a run lasts RotateTime * 361 / 360 seconds.
  for (int i = 0; i < 361; ++i) {
    if (Hand) {
      const eng::Vec3 e = Hand->transform().localEulerAngles();
      Hand->transform().setLocalEulerAngles(eng::Vec3(e.x, e.y, e.z - 1.f));
    }
    co_await eng::wait(delay);
  }
  startRoutine("RemoveStuff", RemoveStuff());
  if (ele && ele->ui && ele->ui->root && ele->ui->root->lvl)
    ele->ui->root->lvl->LevelTimeComplted();
}

eng::Routine Clock::RemoveStuff() {
  started = false;
  TransformAnimations* tw = ele ? ele->Tanim : nullptr;
  fade(tw, Bg, 0.f);
  fade(tw, Hand, 0.f);
  // Slightly longer than the 0.33 s fades, which therefore finish before `parent` is switched off.
  co_await eng::wait(0.35f);
  if (parent) parent->setActive(false);
}

}  // namespace game
