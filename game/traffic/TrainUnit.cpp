/*
 * Exposes the train's sound source to scene data and sounds a horn through the global Root when a
 * "Human" collider enters, staying silent if Root or its audio manager is null.
 */
#include "game/traffic/TrainUnit.h"

#include "engine/audio/SoundSource.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Describe.h"
#include "game/audio/AudioManager.h"
#include "game/flow/Root.h"

namespace game {

void TrainUnit::describe(eng::Describe& d) {
  d.field("SourceAudio", SourceAudio);
}

void TrainUnit::onTriggerEnter(eng::Collider& other) {
  if (!other.gameObject().compareTag("Human")) return;
  if (Root::ins && Root::ins->audioM) Root::ins->audioM->playAudio("TrainHorn", 0.5f, false);
}

}  // namespace game
