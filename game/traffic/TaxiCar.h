#pragma once
#include "engine/scene/Component.h"

namespace eng {
class SoundSource;
}

namespace game {

/// A taxi or heavy vehicle: its engine-sound source and its horn.
class TaxiCar : public eng::ComponentT<TaxiCar> {
 public:
  eng::SoundSource* SourceAudio = nullptr;
  void describe(eng::Describe& d) override;
  void onEnable() override;
  void onTriggerEnter(eng::Collider& other) override;
};

}  // namespace game
