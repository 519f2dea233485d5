#pragma once
#include "engine/scene/Component.h"

namespace game {

/// Start-up usage reporting: fixes the frame rate on iPhone and reports app activations to the
/// local usage reporter (see UsageReporter).
class Analytics : public eng::ComponentT<Analytics> {
 public:
  void awake() override;
  void onApplicationPause(bool paused) override;
  void describe(eng::Describe& d) override;

 private:
  void reportIfReady();
};

}  // namespace game
