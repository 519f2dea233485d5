#pragma once
// Private to engine/audio. The OpenAL types stay in AlDevice.cpp.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/detail/AudioDevice.h"

namespace eng {

/// An OpenAL Soft output: the default device, or the in-process loopback renderer.
class AlDevice : public AudioDevice {
 public:
  /// Opens the system's default device; nullptr (and the reason in `why`) when there is none.
  static std::unique_ptr<AlDevice> openDefault(std::string& why);
  /// Opens a loopback renderer of stereo float frames at `rate` Hz; nullptr (and `why`) if the
  /// library cannot.
  static std::unique_ptr<AlDevice> openLoopback(int rate, std::string& why);
  ~AlDevice() override;
  AlDevice(const AlDevice&) = delete;
  AlDevice& operator=(const AlDevice&) = delete;

  int createVoice() override;
  void resetVoice(int voice) override;
  bool setClip(int voice, const SoundClip& clip) override;
  void play(int voice, float offset) override;
  void pause(int voice) override;
  void resume(int voice) override;
  void setGain(int voice, float gain) override;
  void setLoop(int voice, bool loop) override;
  void setPitch(int voice, float pitch) override;
  bool finished(int voice) override;
  bool render(float* out, int frames) override;

 private:
  struct Handles;  // the OpenAL device, context and entry points
  explicit AlDevice(std::unique_ptr<Handles> h);
  void bind();
  // The buffer holding `clip`, uploaded on first use; 0 if it cannot be.
  unsigned bufferFor(const SoundClip& clip);
  void detachBuffer(unsigned buffer);

  struct Buffer {
    const SoundClip* clip;
    const float* data;  // with size and rate: tells a clip from a later one at the same address
    std::size_t size;
    int rate;
    unsigned id;
  };
  std::unique_ptr<Handles> h_;
  std::vector<unsigned> sources_;      // by voice
  std::vector<unsigned> voiceBuffer_;  // buffer on each voice, 0 = none
  std::vector<Buffer> buffers_;
};

}  // namespace eng
