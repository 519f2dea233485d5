#pragma once
#include "engine/core/Clock.h"
#include "engine/scene/Component.h"
#include "engine/scene/Describe.h"
#include "engine/scene/Scene.h"

namespace eng {

/// A burst or stream of particles. Playing lasts `duration` seconds of scene time (forever when
/// `loop`); stop() ends it at once. Drawing is the renderer's business.
class ParticleEffect : public ComponentT<ParticleEffect> {
 public:
  float duration = 1.f;
  bool loop = false;
  Color color{1.f};
  int count = 24;  ///< particles per burst (for the renderer)

  void play() {
    playing_ = true;
    started_ = scene().clock().time();
    ++plays_;
  }
  void stop() { playing_ = false; }
  bool isPlaying() const {
    if (!playing_) return false;
    if (loop) return true;
    return !timeReached(scene().clock().time() - started_, static_cast<double>(duration));
  }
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
  }

 private:
  bool playing_ = false;
  double started_ = 0.0;
  int plays_ = 0;
};

}  // namespace eng
