#pragma once
#include "engine/scene/Component.h"

namespace eng {
class SoundSource;
}

namespace game {

/// A train: its engine-sound source; it honks only at pedestrians.
class TrainUnit : public eng::ComponentT<TrainUnit> {
 public:
  /// Scene-authored source of the engine sound (played by the trip of TraficManager).
  eng::SoundSource* SourceAudio = nullptr;
  void describe(eng::Describe& d) override;
  /// Sounds "TrainHorn" (volume 0.5) when a trigger overlap begins with a collider tagged
  /// "Human". Being sent is announced by the scheduler's bell and horn instead.
  void onTriggerEnter(eng::Collider& other) override;
};

}  // namespace game
