/*
 * Derives the button's look from its state each frame: the dome's colour from whether a runner is
 * ready, and the ring from the time since the last press.
 */
#include "game/input/PushButtonLook.h"

#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Describe.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/flow/Gamemanager.h"
#include "game/flow/Root.h"
#include "game/input/PushButton.h"
#include "game/runs/CarManager.h"

namespace game {

void PushButtonLook::describe(eng::Describe& d) {
  d.field("button", button);
  d.field("root", root);
  d.field("idle", idle);
  d.field("ring", ring);
  d.field("ringGrow", ringGrow);
  d.field("ringSeconds", ringSeconds);
}

bool PushButtonLook::ready() const {
  const bool inLevel = root && root->manager && root->manager->Status == GameStatus::InLevel;
  // Outside a level this is true, so the dome keeps its normal colour there.
  return !inLevel || (root->car && !root->car->InGameAvailable.empty());
}

void PushButtonLook::awake() {
  if (!ring) return;
  ringScale_ = ring->transform().localScale();
  ringAlpha_ = ring->color.a;
  // The authored alpha is saved first, then the ring stays invisible until a press.
  ring->color.a = 0.f;
}

void PushButtonLook::update() {
  if (!button) return;
  const bool pressed = button->isPressed();
  if (!pressed && button->ButtonMat) button->ButtonMat->setColor(ready() ? button->before : idle);
  const double now = scene().clock().time();
  // Only the change to pressed starts the ring, so holding does not restart it; a new press midway
  // does.
  if (pressed && !wasPressed_) ringStart_ = now;
  wasPressed_ = pressed;
  if (!ring) return;
  const float t = ringStart_ >= 0.0 ? static_cast<float>(now - ringStart_) / ringSeconds : 1.f;
  if (t >= 1.f) {
    ring->color.a = 0.f;
    ring->transform().setLocalScale(ringScale_);
    ringStart_ = -1.0;
    return;
  }
  // Growth starts fast and slows while alpha falls evenly: at t = 0.5, out is 0.75, so ringGrow
  // 1.6 gives scale 1.45 at half alpha.
  const float out = 1.f - (1.f - t) * (1.f - t);
  ring->transform().setLocalScale(ringScale_ * (1.f + (ringGrow - 1.f) * out));
  ring->color.a = ringAlpha_ * (1.f - t);
}

}  // namespace game
