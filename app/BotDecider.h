#pragma once
#include <cstdint>
#include <vector>

#include "app/BotView.h"
#include "app/CrossingForecast.h"
#include "app/SendSchedule.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"

namespace game {
class Level;
}

namespace app {

/// How the bot plays.
enum class BotKind {
  Careful,  ///< waits for a launch that its forecast of the traffic calls safe
  Random,   ///< taps at random intervals
  Human,    ///< the careful bot's eyes with a player's reaction time and misjudgements
  Off,      ///< touches nothing
};

/// The ways a human-like player falls short of the careful bot. Times in seconds.
struct HumanTraits {
  /// From seeing a chance to tapping: uniform in reaction +/- reactionSpread.
  float reaction = 0.25f;
  float reactionSpread = 0.08f;
  /// The runner's and the traffic's speeds are each misjudged by up to this fraction, afresh
  /// for every plan of a lap.
  float misjudge = 0.05f;
  /// Chance that a tap comes late, and by how much more (uniform between the two).
  float lateChance = 0.1f;
  eng::Vec2 lateBy{0.25f, 0.6f};
  /// Chance at each look the forecast calls unsafe that the player goes anyway (a hurried
  /// tap), if the risk it sees is below hurryRisk.
  float hurryChance = 0.01f;
  float hurryRisk = 0.5f;
};

/// The bot's judgement: from what the view shows, when to tap and what. It keeps what it has
/// seen over time (when the level began, when vehicles appeared, the light's phases) and its
/// forecast of the next lap against the traffic. Its choices come from its own random streams,
/// never the scene's.
class BotDecider {
 public:
  enum class Tap { None, PushButton, ScreenButton };

  BotDecider(BotKind kind, std::uint64_t seed, const HumanTraits& traits = {});

  /// Takes in what changed since the last frame. Called every frame before `decide`, also on
  /// the frames a tap is let go.
  void watch(BotView& view, double now);
  /// What to tap on this frame.
  Tap decide(BotView& view, double now);
  /// The tap asked for by `decide` was made (`landed`) or found nothing to tap on screen.
  void tapped(Tap tap, bool landed, double now);

  /// Risk above which the careful bot holds back, by public temper: the higher the temper,
  /// the more risk it takes to keep the money flowing.
  static float riskLimit(float temper);

 private:
  Tap playLevel(BotView& view, double now);
  Tap leaveScreen(double now);
  /// Chance (0..1) that a runner launched now meets traffic.
  float launchRisk(BotView& view, double now);
  void replan(BotView& view, game::Level& level, float pace);
  /// Seconds from a decision to its tap, for the human-like bot.
  double reactionTime();

  BotKind kind_;
  HumanTraits traits_;
  eng::Random random_;
  eng::Random human_;

  bool inLevel_ = false;
  double nextLook_ = 0.0;
  double screenAt_ = -1.0;
  /// The human-like bot's tap it has made up its mind to, and when its finger gets there.
  bool pending_ = false;
  double pendingAt_ = 0.0;

  game::Level* planned_ = nullptr;
  float plannedPace_ = 0.f;
  std::size_t vehiclesOut_ = 0;
  const void* lightImage_ = nullptr;
  CrossingForecast forecast_;
  SendSchedule schedule_;
  std::vector<double> sends_;
  std::vector<const Footprint*> ghosts_;
  std::vector<SeenVehicle> seen_;
  CrossingForecast::Runner runnerPlan_;
  CrossingForecast::Traffic trafficPlan_;
};

}  // namespace app
