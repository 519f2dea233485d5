/*
 * Passes icons between a free list and an in-flight list. MoveTrafic takes the front icon and
 * starts its slide, and a coroutine of its own puts it at the back of the free list when the
 * flight time is over.
 */
#include "game/hud/TraficDisplaySystem.h"

#include <algorithm>

#include "engine/render/UiRect.h"
#include "engine/scene/Describe.h"
#include "engine/scene/GameObject.h"
#include "game/hud/UiManager.h"
#include "game/tween/TransformAnimations.h"

namespace game {

void TraficDisplaySystem::describe(eng::Describe& d) {
  d.field("ui", ui);
  d.field("MovingIcon", MovingIcon);
  d.field("MovingInUse", MovingInUse);
}

void TraficDisplaySystem::MoveTrafic(float timeDistance) {
  if (MovingIcon.empty()) return;
  eng::UiRect* icon = MovingIcon.front();
  icon->gameObject().setActive(true);
  if (ui && ui->Tanim) ui->Tanim->makeObjMove(icon, eng::Vec3(0, 200, 0), timeDistance, "l", 0.f);
  MovingInUse.push_back(icon);
  MovingIcon.erase(MovingIcon.begin());
  startRoutine(GetIconBackIe(icon, timeDistance));
}

eng::Routine TraficDisplaySystem::GetIconBackIe(eng::UiRect* Rt, float t) {
  co_await eng::wait(t);
  // Removed by value, because flights of different lengths can end in another order than they
  // began.
  MovingInUse.erase(std::remove(MovingInUse.begin(), MovingInUse.end(), Rt), MovingInUse.end());
  MovingIcon.push_back(Rt);
  co_await eng::wait(1.f);
  Rt->anchoredPosition = eng::Vec2(0, 0);
  Rt->gameObject().setActive(false);
}

}  // namespace game
