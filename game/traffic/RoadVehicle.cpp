/*
 * Gives both vehicle kinds one shared horn, sounded on activation and on touching a "Human"
 * trigger; it stays silent while the global Root or its audio manager is null.
 */
#include "game/traffic/RoadVehicle.h"

#include "engine/audio/SoundSource.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Describe.h"
#include "game/audio/AudioManager.h"
#include "game/flow/Root.h"
#include "game/traffic/CopCar.h"
#include "game/traffic/TaxiCar.h"

namespace game {

namespace {
void honk() {
  if (Root::ins && Root::ins->audioM) Root::ins->audioM->playAudio("Horn", 0.5f, false);
}
}  // namespace

template <class Self>
void RoadVehicle<Self>::describe(eng::Describe& d) {
  d.field("SourceAudio", SourceAudio);
}

template <class Self>
void RoadVehicle<Self>::onEnable() {
  honk();
}

template <class Self>
void RoadVehicle<Self>::onTriggerEnter(eng::Collider& other) {
  if (other.gameObject().compareTag("Human")) honk();
}

// The template bodies exist only in this source file, so each kind is instantiated here to link.
template class RoadVehicle<CopCar>;
template class RoadVehicle<TaxiCar>;

}  // namespace game
