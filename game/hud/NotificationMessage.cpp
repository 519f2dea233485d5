/*
 * Plays one pop-up and gives it back to its pool. ShowMessage starts the colour tweens and the
 * rise, then a coroutine that outlasts them, restores the position stored by awake and calls the
 * pool's AddMeAgain.
 */
#include "game/hud/NotificationMessage.h"

#include "engine/render/Sprite.h"
#include "engine/render/WorldTextLabel.h"
#include "engine/scene/Describe.h"
#include "engine/scene/GameObject.h"
#include "game/hud/NotificationMessageParent.h"
#include "game/tween/TransformAnimations.h"

namespace game {

void NotificationMessage::describe(eng::Describe& d) {
  d.field("parent", parent);
  d.field("SpritesList", SpritesList);
  d.field("TextList", TextList);
}

void NotificationMessage::awake() {
  startPos = transform().localPosition();
}

void NotificationMessage::ShowMessage() {
  if (!parent) return;
  TransformAnimations* t = parent->TAnim;
  const float time = parent->Time;
  // Generic because sprites and labels are unrelated types here that both offer a `color`.
  auto play = [&](auto* target) {
    if (!target) return;
    eng::Color c = target->color;
    target->color = eng::Color(c.r, c.g, c.b, 0.f);
    if (!t) return;
    t->changeColor(target, eng::Color(c.r, c.g, c.b, 1.f), 0.1f, "l", 0.f);
    t->changeColor(target, eng::Color(c.r, c.g, c.b, 0.f), time + 0.1f, "l", 0.1f);
  };
  for (eng::Sprite* s : SpritesList) play(s);
  for (eng::WorldTextLabel* l : TextList) play(l);
  const eng::Vec3 p = transform().localPosition();
  if (t)
    t->makeObjMove(&transform(), eng::Vec3(p.x, p.y + parent->Height, p.z), "l", time + 0.2f, "l",
                   0.f);
  startRoutine("ResetThingIE", ResetThingIE());
}

eng::Routine NotificationMessage::ResetThingIE() {
  // With Time = 1 the rise takes 1.2 s and this wait 1.3 s, so the move is over before the
  // position is reset.
  co_await eng::wait(parent->Time + 0.3f);
  transform().setLocalPosition(startPos);
  // Comes last, since it deactivates this object and offers it for reuse.
  parent->AddMeAgain(this);
}

}  // namespace game
