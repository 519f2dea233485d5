#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/CrossingForecast.h"
#include "app/SendSchedule.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneSystem.h"

namespace eng {
class Camera;
class GameObject;
class Scene;
}  // namespace eng

namespace game {
class Level;
class LightSystem;
class Root;
}  // namespace game

namespace app {

/// Plays the game by itself, as a player would: it looks at the scene (the runners out, the
/// traffic on the road, the light, the public temper) and presses the push button by touching
/// the screen where the button is drawn, one tap at a time. Between levels it taps the
/// screens' buttons (play, next level, retry, play again).
///
/// A pointer source: at the input step of each frame it writes the pointer into the scene's
/// input state, so the touch sensor sees its taps like a finger's.
class Bot : public eng::SceneSystem {
 public:
  enum class Kind {
    Careful,  ///< waits for a launch that its forecast of the traffic calls safe
    Random,   ///< taps at random intervals
    Off,      ///< touches nothing
  };
  /// "careful", "random" or "off"; nothing for any other text.
  static std::optional<Kind> parseKind(std::string_view text);

  /// `seed` drives the bot's own choices (never the scene's random source).
  Bot(Kind kind, std::uint64_t seed);

  void inputPhase(eng::Scene& scene) override;

  /// Taps so far on the push button.
  std::uint64_t taps() const { return taps_; }

  /// Risk above which the careful bot holds back, by public temper: the higher the temper,
  /// the more risk it takes to keep the money flowing.
  static float riskLimit(float temper);

 private:
  void watch(eng::Scene& scene, game::Root& root);
  void playLevel(eng::Scene& scene, game::Root& root);
  void leaveScreen(eng::Scene& scene);
  /// Chance (0..1) that a runner launched now meets traffic.
  float launchRisk(eng::Scene& scene, game::Root& root);
  void replan(game::Root& root, game::Level& level);
  /// Starts a tap of the push button at its place on screen; false if it is not on screen.
  bool tapPushButton(eng::Scene& scene);
  /// Clicks the screen button at `path` if it can be clicked now. The one place that works a
  /// screen button.
  bool tapScreenButton(eng::Scene& scene, const char* path);
  void findCamera(eng::Scene& scene);
  const Footprint& footprint(const eng::GameObject& o);

  Kind kind_;
  eng::Random random_;
  std::uint64_t taps_ = 0;

  // Pointer.
  bool down_ = false;
  eng::Vec2 pointer_{0.f};
  eng::Camera* camera_ = nullptr;
  eng::GameObject* sensor_ = nullptr;
  bool lookedForCamera_ = false;

  // What the bot has seen.
  bool inLevel_ = false;
  double levelStart_ = 0.0;
  double nextLook_ = 0.0;
  double screenAt_ = -1.0;
  game::Level* planned_ = nullptr;
  float plannedPace_ = 0.f;
  std::size_t vehiclesOut_ = 0;
  const void* lightImage_ = nullptr;
  CrossingForecast forecast_;
  SendSchedule schedule_;
  std::vector<double> sends_;
  std::vector<const Footprint*> ghosts_;
  /// The ground footprint of each vehicle seen (worked out once; the yaw is read each time).
  std::deque<std::pair<const eng::GameObject*, Footprint>> footprints_;
};

}  // namespace app
