/*
 * Drives the push button as a two-state switch: a press asks the UI manager for a runner, darkens
 * and flattens the button and turns its colliders off, and a release undoes this. Pressed is the
 * shared state that lets one hold count once.
 */
#include "game/input/PushButton.h"

#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/scene/Describe.h"
#include "engine/scene/GameObject.h"
#include "game/flow/Gamemanager.h"
#include "game/flow/Root.h"
#include "game/hud/UiManager.h"

namespace game {

namespace {
const eng::Vec3 kRestScale{3.5f, 3.5f, 3.5f};
const eng::Vec3 kPressedScale{3.5f, 2.5f, 3.5f};
}  // namespace

void PushButton::describe(eng::Describe& d) {
  d.field("ui", ui);
  d.field("ButtonMat", ButtonMat);
  d.field("before", before);
  d.field("after", after);
  d.field("coll", coll);
  d.method("ButtonPushed", &PushButton::ButtonPushed);
  d.method("PushButtonReleased", &PushButton::PushButtonReleased);
  d.method("TakeInput", &PushButton::TakeInput);
  d.method("NotTakeInput", &PushButton::NotTakeInput);
}

void PushButton::ButtonPushed() {
  // TouchSensor invokes its click action on every frame of a touch that hits, so repeats during
  // one hold must end here.
  if (Pressed) return;
  Pressed = true;
  if (ui) ui->ShootCar();
  if (ButtonMat) ButtonMat->setColor("_Color", after);
  NotTakeInput();
  transform().setLocalScale(kPressedScale);
}

void PushButton::PushButtonReleased() {
  Pressed = false;
  transform().setLocalScale(kRestScale);
  // Outside a level the colliders stay off after the release, until something calls TakeInput.
  if (ui && ui->root && ui->root->manager && ui->root->manager->Status == GameStatus::InLevel)
    TakeInput();
  if (ButtonMat) ButtonMat->setColor("_Color", before);
}

void PushButton::TakeInput() {
  for (eng::Collider* c : coll)
    if (c) c->setEnabled(true);
}

void PushButton::NotTakeInput() {
  for (eng::Collider* c : coll)
    if (c) c->setEnabled(false);
}

}  // namespace game
