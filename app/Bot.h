#pragma once
#include "engine/scene/Component.h"

namespace app {

/// Plays the game by itself in headless runs: starts from the menu, presses the push button at a
/// steady pace, moves on to the next level after a clear, retries after a failure and starts
/// over after the last level. It acts only through the operations the screens and the push
/// button use.
class Bot : public eng::Component {
 public:
  /// Seconds between presses of the push button while a level is played.
  float pressEvery = 1.4f;

  void start() override;

 private:
  eng::Routine PlayIe();
};

}  // namespace app
