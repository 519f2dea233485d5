#pragma once
#include <cstddef>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "app/CrossingForecast.h"
#include "app/SendSchedule.h"
#include "engine/core/Math.h"

namespace eng {
class Camera;
class GameObject;
class Scene;
class UiRect;
}  // namespace eng

namespace game {
class CarManager;
class Gamemanager;
class Level;
class LevelManager;
class TouchSensor;
class TraficManager;
class UiElements;
}  // namespace game

namespace app {

/// What the bot is handed to look at: the game's managers, its HUD and the touch sensor that
/// turns a touch into a press of the push button. Pointers are non-owning and live as long as
/// the scene; a missing one (a scene without it) leaves the bot blind to that part.
struct BotSight {
  game::Gamemanager* manager = nullptr;
  game::LevelManager* lvl = nullptr;
  game::CarManager* car = nullptr;
  game::TraficManager* trafic = nullptr;
  game::UiElements* ui = nullptr;
  game::TouchSensor* touch = nullptr;

  /// What a player of the loaded `scene` sees: the managers its service root names and its
  /// first touch sensor.
  static BotSight of(eng::Scene& scene);
};

/// A vehicle on the road as the bot sees it: what it covers and where it is on the ground.
struct SeenVehicle {
  const Footprint* footprint = nullptr;
  eng::Vec2 at{0.f};
};

/// The bot's eyes: what a player can read off the screen, taken from the scene objects the
/// bot was handed. It decides nothing and touches nothing.
class BotView {
 public:
  explicit BotView(const BotSight& sight) : sight_(sight) {}

  /// Whether there is a game to look at (a status holder and a level manager).
  bool sees() const;
  /// Whether a level is being played.
  bool inLevel() const;
  /// The level in the play area, or null.
  game::Level* level() const;
  /// The public temper, as the meter shows it.
  float temper() const;
  /// Whether a runner stands ready in the garage.
  bool runnerReady() const;
  /// Seconds per scene unit of the runner the fleet would send next on `level`.
  float runnerPace(const game::Level& level) const;
  /// The runner's lap and the traffic's trip on `level`, for a forecast; `pace` is the
  /// runner's. The stored vectors of `runner` and `traffic` are reused.
  void lapAndTrip(const game::Level& level, float pace, CrossingForecast::Runner& runner,
                  CrossingForecast::Traffic& traffic);
  /// The kind of timetable `level` runs.
  static SendSchedule::Kind timetable(const game::Level& level);

  /// Whether the level's traffic can be watched at all.
  bool seesTraffic() const { return sight_.trafic != nullptr; }
  /// Number of vehicles on the road (a rise means one has just been sent).
  std::size_t vehiclesOut() const;
  /// The light's picture (null without a light) and the phase it shows (Unknown if none).
  std::pair<const void*, SendSchedule::Phase> lightPicture() const;
  /// Fills `out` with the vehicles on the road that are in view.
  void vehiclesOnRoad(std::vector<SeenVehicle>& out);
  /// Fills `out` with the footprints of every vehicle that could be the next one sent on
  /// `level`.
  void nextVehicles(const game::Level& level, std::vector<const Footprint*>& out);

  /// Where the push button is on `scene`'s screen (pixels, origin bottom-left); nothing when
  /// it is off the screen or cannot be seen.
  std::optional<eng::Vec2> pushButtonOnScreen(eng::Scene& scene);
  /// The middle of the first screen button that leads on (next level, retry, play, play again)
  /// that is shown, clickable and on the screen.
  std::optional<eng::Vec2> screenButton(eng::Scene& scene) const;

 private:
  const Footprint& footprint(const eng::GameObject& o);
  std::optional<eng::Vec2> screenButton(eng::Scene& scene, eng::UiRect* rect) const;

  BotSight sight_;
  eng::Camera* camera_ = nullptr;
  bool lookedForCamera_ = false;
  std::vector<FootprintBox> scratchBoxes_;
  /// The ground footprint of each vehicle seen (worked out once; the yaw is read each time).
  std::deque<std::pair<const eng::GameObject*, Footprint>> footprints_;
};

}  // namespace app
