#pragma once
#include <vector>

#include "engine/scene/Asset.h"

namespace eng {

/// Mono PCM sound, samples in -1..1. Shared by the scene's sources; lives as long as the scene.
class SoundClip : public Asset {
 public:
  static constexpr const char* kAssetKind = "sound";

  SoundClip() = default;
  SoundClip(std::vector<float> samples, int sampleRate)
      : samples_(std::move(samples)), rate_(sampleRate) {}

  const std::vector<float>& samples() const { return samples_; }
  int sampleRate() const { return rate_; }
  /// Length in seconds.
  float length() const {
    return rate_ > 0 ? static_cast<float>(samples_.size()) / static_cast<float>(rate_) : 0.f;
  }

 private:
  std::vector<float> samples_;
  int rate_ = 22050;
};

}  // namespace eng
