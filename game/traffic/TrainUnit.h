#pragma once
#include "engine/scene/Component.h"

namespace eng {
class SoundSource;
}

namespace game {

/// A train: its engine-sound source; it honks only at pedestrians.
class TrainUnit : public eng::ComponentT<TrainUnit> {
 public:
  eng::SoundSource* SourceAudio = nullptr;
  void describe(eng::Describe& d) override;
  void onTriggerEnter(eng::Collider& other) override;
};

}  // namespace game
