#include "game/hud/Clock.h"

#include "engine/core/Clock.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Describe.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/flow/LevelManager.h"
#include "game/flow/Root.h"
#include "game/hud/HudFade.h"
#include "game/hud/UiElements.h"
#include "game/hud/UiManager.h"

namespace game {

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
    Hand->transform().setLocalEulerAngles(eng::Vec3(e.x, e.y, 0.f));
  }
  if (parent) parent->setActive(true);
  TransformAnimations* tw = ele ? ele->Tanim : nullptr;
  hudFadeAlpha(tw, Bg, 0.2f);
  hudFadeAlpha(tw, Hand, 0.33f);
  started = true;
  startRoutine("RotateHandIe", RotateHandIe());
}

void Clock::ForceStop() {
  // Stopped first, so the run can't go on to LevelTimeComplted().
  stopRoutine("RotateHandIe");
  startRoutine("RemoveStuff", RemoveStuff());
}

eng::Routine Clock::RotateHandIe() {
  const double delay = static_cast<double>(RotateTime) / 360.0;
  // 361 steps of a degree each: a run lasts RotateTime * 361 / 360 seconds. Step i ends
  // (i + 1) * delay after the run's start, not delay after the frame that ended step i - 1:
  // waits end on frames, and 361 waits each rounded up to a frame would stretch the level with
  // the frame time. Steps that fall due within one frame are all taken in it.
  const eng::Clock& clock = scene().clock();
  const double start = clock.time();
  for (int i = 0; i < 361; ++i) {
    if (Hand) {
      const eng::Vec3 e = Hand->transform().localEulerAngles();
      Hand->transform().setLocalEulerAngles(eng::Vec3(e.x, e.y, e.z - 1.f));
    }
    // The first step always waits, at least to the next frame: a run of no time still ends
    // after LoadClock has returned, never inside it.
    const double due = static_cast<double>(i + 1) * delay;
    if (i == 0 || !eng::timeReached(clock.time() - start, due))
      co_await eng::wait(static_cast<float>(start + due - clock.time()));
  }
  startRoutine("RemoveStuff", RemoveStuff());
  if (ele && ele->ui && ele->ui->root && ele->ui->root->lvl)
    ele->ui->root->lvl->LevelTimeComplted();
}

eng::Routine Clock::RemoveStuff() {
  started = false;
  TransformAnimations* tw = ele ? ele->Tanim : nullptr;
  hudFadeAlpha(tw, Bg, 0.f);
  hudFadeAlpha(tw, Hand, 0.f);
  co_await eng::wait(0.35f);
  if (parent) parent->setActive(false);
}

}  // namespace game
