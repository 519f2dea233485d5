#pragma once
#include "engine/scene/Component.h"
#include "game/flow/UsageReporter.h"

namespace game {

/// Start-up usage reporting: fixes the frame rate on iPhone and reports app activations to the
/// local usage reporter (see UsageReporter): once when it has initialised, and on every resume
/// from a pause.
class Analytics : public eng::ComponentT<Analytics> {
 public:
  Analytics() = default;
  /// A copy starts with a fresh reporter.
  Analytics(const Analytics& o) : eng::ComponentT<Analytics>(o) {}

  void awake() override;
  void onEnable() override;
  void onApplicationPause(bool paused) override;
  void describe(eng::Describe& d) override;

  /// The reporter this component drives.
  const UsageReporter& reporter() const { return reporter_; }

 private:
  void reportIfReady();
  UsageReporter reporter_;
};

}  // namespace game
