/*
 * Sounds a horn at half volume when the car is enabled and when a collider tagged "Human" begins
 * to overlap it.
 */
#include "game/traffic/CopCar.h"

#include "engine/audio/SoundSource.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Describe.h"
#include "game/audio/AudioManager.h"
#include "game/flow/Root.h"

namespace game {

namespace {
// Stays silent while there is no Root or no audio manager.
void honk() {
  if (Root::ins && Root::ins->audioM) Root::ins->audioM->playAudio("Horn", 0.5f, false);
}
}  // namespace

void CopCar::describe(eng::Describe& d) {
  d.field("SourceAudio", SourceAudio);
}

void CopCar::onEnable() {
  honk();
}

void CopCar::onTriggerEnter(eng::Collider& other) {
  if (other.gameObject().compareTag("Human")) honk();
}

}  // namespace game
