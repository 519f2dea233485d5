#pragma once
#include "engine/scene/Component.h"

namespace eng {
class SoundSource;
}

namespace game {

/// A police car: its engine-sound source and its horn.
class CopCar : public eng::ComponentT<CopCar> {
 public:
  eng::SoundSource* SourceAudio = nullptr;
  void describe(eng::Describe& d) override;
  void onEnable() override;
  void onTriggerEnter(eng::Collider& other) override;
};

}  // namespace game
