#pragma once
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "engine/scene/Asset.h"

namespace eng {

/// Mono PCM sound, samples in -1..1. Shared by the scene's sources; lives as long as the scene.
/// A clip may be made before its samples exist (a synthesised sound): its length is known at
/// once, and the samples are made the first time they are asked for.
class SoundClip : public Asset {
 public:
  static constexpr const char* kAssetKind = "sound";

  SoundClip() = default;
  SoundClip(std::vector<float> samples, int sampleRate)
      : samples_(std::move(samples)), rate_(sampleRate), count_(samples_.size()) {}
  /// A clip of `count` samples that `make` produces when they are first needed; `make` must
  /// give exactly `count` samples.
  SoundClip(std::size_t count, int sampleRate, std::function<std::vector<float>()> make)
      : rate_(sampleRate), count_(count), make_(std::move(make)) {}

  /// The samples, made now if they were deferred.
  const std::vector<float>& samples() const {
    if (make_) {
      samples_ = make_();
      samples_.resize(count_);
      make_ = nullptr;
    }
    return samples_;
  }
  /// Whether the samples exist yet.
  bool ready() const { return !make_; }
  int sampleRate() const { return rate_; }
  /// Number of samples, without making deferred ones.
  std::size_t sampleCount() const { return count_; }
  /// Length in seconds.
  float length() const {
    return rate_ > 0 ? static_cast<float>(count_) / static_cast<float>(rate_) : 0.f;
  }

 private:
  mutable std::vector<float> samples_;
  int rate_ = 22050;
  std::size_t count_ = 0;
  mutable std::function<std::vector<float>()> make_;
};

}  // namespace eng
