#pragma once
#include <span>
#include <string_view>

#include "engine/scene/Component.h"
#include "engine/scene/Describe.h"
#include "engine/scene/Scene.h"

namespace eng {

/// How the particles of an effect look and move.
/// Flash: a quick bright glow; Smoke: soft clouds that rise and spread; Stars: spinning stars
/// thrown up that fall back; Money: tumbling banknotes; Puff: small soft clouds.
enum class ParticleStyle : int { Flash, Smoke, Stars, Money, Puff };
std::span<const std::string_view> enumNames(ParticleStyle);

/// A burst or stream of particles. Playing lasts `duration` seconds of scene time (forever when
/// `loop`); stop() ends it at once. A burst throws all `count` particles at play(); a loop
/// sends `count` particles every `duration` seconds, evenly spread. Each particle lives
/// `lifetime` seconds, its colour going from `color` to `endColor` and its size from `size` to
/// `size` * `endSize` over its life. Where a particle goes depends only on the effect's object,
/// its play count and the particle's number (never on the scene's random source), so a replay
/// looks the same.
class ParticleEffect : public ComponentT<ParticleEffect> {
 public:
  float duration = 1.f;
  bool loop = false;
  Color color{1.f};
  int count = 24;  ///< particles per burst, or per `duration` of a loop
  ParticleStyle style = ParticleStyle::Puff;
  float speed = 2.f;     ///< initial speed, world units per second
  float size = 0.3f;     ///< diameter at birth, world units
  float endSize = 1.5f;  ///< size at the end of life, as a multiple of `size`
  float lifetime = 1.f;  ///< seconds
  float gravity = 0.f;   ///< downward acceleration, world units per second squared
  Color endColor{1.f, 1.f, 1.f, 0.f};

  void play() {
    playing_ = true;
    started_ = scene().clock().time();
    ++plays_;
  }
  void stop() { playing_ = false; }
  bool isPlaying() const {
    if (!playing_) return false;
    if (loop) return true;
    return scene().clock().time() - started_ + 1e-6 < static_cast<double>(duration);
  }
  /// Played and not stopped (nor disabled) since: a finished burst still shows the particles
  /// that have time to live.
  bool played() const { return playing_; }
  /// Number of play() calls so far.
  int plays() const { return plays_; }
  /// Scene time of the last play().
  double playStarted() const { return started_; }

  void onDisable() override { playing_ = false; }
  void describe(Describe& d) override {
    d.field("duration", duration);
    d.field("loop", loop);
    d.field("color", color);
    d.field("count", count);
    d.field("style", style);
    d.field("speed", speed);
    d.field("size", size);
    d.field("endSize", endSize);
    d.field("lifetime", lifetime);
    d.field("gravity", gravity);
    d.field("endColor", endColor);
  }

 private:
  bool playing_ = false;
  double started_ = 0.0;
  int plays_ = 0;
};

}  // namespace eng
