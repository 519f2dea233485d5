#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "app/BotDecider.h"
#include "app/BotTapper.h"
#include "app/BotView.h"
#include "engine/scene/SceneSystem.h"

namespace eng {
class Scene;
}

namespace app {

/// Plays the game by itself, as a player would: it looks at the scene (the runners out, the
/// traffic on the road, the light, the public temper) and presses the push button by touching
/// the screen where the button is drawn, one tap at a time. Between levels it taps the
/// screens' buttons (play, next level, retry, play again).
///
/// Three parts: a view that reads what a player sees from the objects the bot is handed, a
/// decider that chooses when to tap, and a tapper that turns a tap into pointer events. As a
/// pointer source it writes the pointer into the scene's input state at the input step of
/// each frame, so the touch sensor sees its taps like a finger's.
class Bot : public eng::SceneSystem {
 public:
  using Kind = BotKind;
  /// "careful", "random", "human" or "off"; nothing for any other text.
  static std::optional<Kind> parseKind(std::string_view text);

  /// `seed` drives the bot's own choices (never the scene's random source); `sight` is what
  /// it looks at; `traits` shape the human-like bot.
  Bot(Kind kind, std::uint64_t seed, const BotSight& sight, const HumanTraits& traits = {});

  void inputPhase(eng::Scene& scene) override;

  /// Taps so far on the push button.
  std::uint64_t taps() const { return taps_; }

  /// Risk above which the careful bot holds back, by public temper: the higher the temper,
  /// the more risk it takes to keep the money flowing.
  static float riskLimit(float temper) { return BotDecider::riskLimit(temper); }

 private:
  Kind kind_;
  BotView view_;
  BotDecider decider_;
  BotTapper tapper_;
  std::uint64_t taps_ = 0;
};

}  // namespace app
