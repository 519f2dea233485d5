#pragma once
#include "engine/scene/Component.h"

namespace eng {
class SoundSource;
}

namespace game {

/// A road vehicle of the traffic (police car, taxi, heavy vehicle): its engine-sound source and
/// its horn. `Self` is the vehicle's own component type, so that pools and trips keep the kinds
/// apart; the kinds behave alike.
template <class Self>
class RoadVehicle : public eng::ComponentT<Self> {
 public:
  /// Scene-authored source of the engine sound (played by the trip of TraficManager).
  eng::SoundSource* SourceAudio = nullptr;
  void describe(eng::Describe& d) override;
  /// Sounds "Horn" (volume 0.5) each time the vehicle is activated, i.e. when it is sent.
  void onEnable() override;
  /// Sounds "Horn" (volume 0.5) when a trigger overlap begins with a collider tagged "Human".
  void onTriggerEnter(eng::Collider& other) override;
};

}  // namespace game
