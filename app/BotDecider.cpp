#include "app/BotDecider.h"

#include <cmath>

#include "game/flow/Level.h"

namespace app {

namespace {

constexpr double kLookEvery = 0.1;    // seconds between two looks at the traffic
constexpr double kAfterTap = 0.3;     // seconds before the next look after a tap
constexpr double kSettle = 0.3;       // seconds after a level starts before the first look
constexpr double kScreenFirst = 2.5;  // a screen is given this long to show
constexpr double kScreenAfter = 1.5;  // ...and this long to go after its button is tapped
constexpr double kScreenAgain = 0.5;  // nothing to tap yet: look again
constexpr float kMargin = 0.45f;      // scene units added around the runner
constexpr int kFutures = 24;          // possible futures of the traffic tried per look
constexpr float kRandomMin = 0.3f;    // the random bot's intervals between taps
constexpr float kRandomMax = 2.5f;

}  // namespace

BotDecider::BotDecider(BotKind kind, std::uint64_t seed, const HumanTraits& traits)
    : kind_(kind),
      traits_(traits),
      random_(seed ^ 0x9e3779b97f4a7c15ull),
      human_(seed ^ 0xd1b54a32d192ed03ull) {
  sends_.reserve(64);
  ghosts_.reserve(16);
  seen_.reserve(16);
}

float BotDecider::riskLimit(float temper) {
  if (temper < 50.f) return 0.05f;
  if (temper < 80.f) return 0.12f;
  return 0.25f;
}

void BotDecider::watch(BotView& view, double now) {
  const bool inLevel = view.inLevel();
  if (inLevel && !inLevel_) {
    nextLook_ = now + kSettle;
    planned_ = nullptr;
    lightImage_ = nullptr;
    pending_ = false;
    if (game::Level* level = view.level())
      schedule_.setLevel(BotView::timetable(*level), level->TraficGap, level->LightGap);
    schedule_.restart(now);
  }
  inLevel_ = inLevel;
  if (!inLevel) return;
  // A vehicle that has joined the road since the last frame.
  const std::size_t out = view.vehiclesOut();
  if (out > vehiclesOut_) schedule_.sent(now);
  vehiclesOut_ = out;
  // The light's phase, from the picture it shows.
  const auto [img, phase] = view.lightPicture();
  if (img != lightImage_) {
    lightImage_ = img;
    if (phase != SendSchedule::Phase::Unknown) schedule_.lightPhase(phase, now);
  }
}

BotDecider::Tap BotDecider::decide(BotView& view, double now) {
  if (kind_ == BotKind::Off) return Tap::None;
  if (view.inLevel()) {
    screenAt_ = -1.0;
    return playLevel(view, now);
  }
  pending_ = false;
  return leaveScreen(now);
}

void BotDecider::tapped(Tap tap, bool landed, double now) {
  if (tap == Tap::ScreenButton) {
    screenAt_ = now + (landed ? kScreenAfter : kScreenAgain);
  } else if (tap == Tap::PushButton && kind_ != BotKind::Random) {
    nextLook_ = now + (landed ? kAfterTap : kLookEvery);
  }
}

BotDecider::Tap BotDecider::playLevel(BotView& view, double now) {
  if (pending_) {
    if (now < pendingAt_) return Tap::None;
    pending_ = false;
    return Tap::PushButton;
  }
  if (now < nextLook_) return Tap::None;
  if (kind_ == BotKind::Random) {
    nextLook_ = now + static_cast<double>(random_.range(kRandomMin, kRandomMax));
    return Tap::PushButton;
  }
  // Careful: only with a runner ready, and only when the road looks clear enough.
  if (!view.runnerReady()) {
    nextLook_ = now + kLookEvery;
    return Tap::None;
  }
  const float risk = launchRisk(view, now);
  const float limit = riskLimit(view.temper());
  if (kind_ == BotKind::Careful) {
    if (risk <= limit) return Tap::PushButton;
    nextLook_ = now + kLookEvery;
    return Tap::None;
  }
  // Human: makes up its mind now and taps a reaction time later, whatever happens meanwhile;
  // now and then it loses patience and goes on a risk it can see.
  bool go = risk <= limit;
  if (!go && risk < traits_.hurryRisk) go = human_.range(0.f, 1.f) < traits_.hurryChance;
  if (!go) {
    nextLook_ = now + kLookEvery;
    return Tap::None;
  }
  const double delay = reactionTime();
  if (delay <= 0.0) return Tap::PushButton;
  pending_ = true;
  pendingAt_ = now + delay;
  return Tap::None;
}

double BotDecider::reactionTime() {
  const float spread = traits_.reactionSpread;
  double t = static_cast<double>(traits_.reaction + human_.range(-spread, spread));
  if (human_.range(0.f, 1.f) < traits_.lateChance)
    t += static_cast<double>(human_.range(traits_.lateBy.x, traits_.lateBy.y));
  return t;
}

BotDecider::Tap BotDecider::leaveScreen(double now) {
  if (screenAt_ < 0.0) screenAt_ = now + kScreenFirst;
  if (now < screenAt_) return Tap::None;
  return Tap::ScreenButton;
}

void BotDecider::replan(BotView& view, game::Level& level, float pace) {
  planned_ = &level;
  plannedPace_ = pace;
  view.lapAndTrip(level, pace, runnerPlan_, trafficPlan_);
  if (kind_ == BotKind::Human) {
    // A player's feel for the speeds is a few percent off, and differently each time.
    const float m = traits_.misjudge;
    runnerPlan_.pace *= 1.f + human_.range(-m, m);
    trafficPlan_.pace *= 1.f + human_.range(-m, m);
  }
  forecast_.plan(runnerPlan_, trafficPlan_, kMargin);
}

float BotDecider::launchRisk(BotView& view, double now) {
  game::Level* level = view.level();
  if (!level || !view.seesTraffic()) return 1.f;
  const float pace = view.runnerPace(*level);
  if (level != planned_ || std::fabs(pace - plannedPace_) > 0.005f * plannedPace_)
    replan(view, *level, pace);
  // The vehicles on the road: where each is on its trip tells when it left.
  view.vehiclesOnRoad(seen_);
  for (const SeenVehicle& v : seen_)
    if (forecast_.meets(*v.footprint, -forecast_.elapsedAt(v.at))) return 1.f;
  // The vehicles still to come: each future of the timetable, against every vehicle that could
  // be the next one sent.
  view.nextVehicles(*level, ghosts_);
  if (ghosts_.empty()) return 0.f;
  int hits = 0;
  for (int k = 0; k < kFutures; ++k) {
    schedule_.draw(now, static_cast<double>(forecast_.lapSeconds()), random_, sends_);
    bool hit = false;
    for (double s : sends_) {
      for (const Footprint* g : ghosts_)
        if (forecast_.meets(*g, static_cast<float>(s - now))) hit = true;
      if (hit) break;
    }
    if (hit) ++hits;
  }
  return static_cast<float>(hits) / static_cast<float>(kFutures);
}

}  // namespace app
