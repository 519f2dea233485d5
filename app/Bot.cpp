/*
 * Runs one bot frame. The decider watches, the view places the tap it chooses, and the tapper
 * presses there. Watching comes before the lift, so a change seen on a release frame is not
 * missed.
 */
#include "app/Bot.h"

#include "engine/scene/Scene.h"

namespace app {

std::optional<Bot::Kind> Bot::parseKind(std::string_view text) {
  if (text == "careful") return Kind::Careful;
  if (text == "random") return Kind::Random;
  if (text == "human") return Kind::Human;
  if (text == "off") return Kind::Off;
  return std::nullopt;
}

Bot::Bot(Kind kind, std::uint64_t seed, const BotSight& sight, const HumanTraits& traits)
    : kind_(kind), view_(sight), decider_(kind, seed, traits) {}

void Bot::inputPhase(eng::Scene& scene) {
  if (kind_ == Kind::Off) return;
  if (view_.sees()) {
    const double now = scene.clock().time();
    decider_.watch(view_, now);
    // A tap is one frame down, then one frame up.
    if (!tapper_.lift()) {
      const BotDecider::Tap tap = decider_.decide(view_, now);
      std::optional<eng::Vec2> at;
      if (tap == BotDecider::Tap::PushButton)
        at = view_.pushButtonOnScreen(scene);
      else if (tap == BotDecider::Tap::ScreenButton)
        at = view_.screenButton(scene);
      if (at) {
        tapper_.tap(*at);
        if (tap == BotDecider::Tap::PushButton) ++taps_;
      }
      // A tap that found no place is reported too; without that the decider could ask for it again
      // on the very next frame.
      if (tap != BotDecider::Tap::None) decider_.tapped(tap, at.has_value(), now);
    }
  }
  tapper_.write(scene.input());
}

}  // namespace app
