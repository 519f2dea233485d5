#pragma once
#include "engine/scene/Component.h"

namespace eng {
class UiButton;
}

namespace app {

/// Plays the game by itself in headless runs, as a player would: it clicks the screens'
/// buttons (play, next level, retry, play again) when their panel is up, and presses the push
/// button at a steady pace while a level is played.
class Bot : public eng::Component {
 public:
  /// Seconds between presses of the push button while a level is played.
  float pressEvery = 1.4f;

  void start() override;

 private:
  eng::Routine PlayIe();
  /// Clicks the button at `path` if it can be clicked now.
  bool click(const char* path);
};

}  // namespace app
