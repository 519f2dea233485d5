#include "engine/audio/detail/AlDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/audio/SoundClip.h"

namespace eng {

// Owns the device and its context, so an early return from either open function releases whatever
// had been opened by then.
struct AlDevice::Handles {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;  // loopback only
  ALenum floatFormat = 0;                          // AL_FORMAT_MONO_FLOAT32 when available

  // The order matters: a context must not be current when it is destroyed, and a device can only
  // be closed once its contexts are gone.
  ~Handles() {
    if (context) {
      if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
  }
};

namespace {

// Creates and binds the context; fills in what the device can take.
bool makeContext(ALCdevice* device, const ALCint* attrs, ALCcontext*& out, ALenum& floatFormat,
                 std::string& why) {
  out = alcCreateContext(device, attrs);
  if (!out) {
    why = "could not create an audio context";
    return false;
  }
  alcMakeContextCurrent(out);
  // Sounds are not placed in space: no distance attenuation, heard at the listener.
  alDistanceModel(AL_NONE);
  // Without the extension floatFormat stays 0, which makes bufferFor() convert samples to 16 bits
  // instead.
  if (alIsExtensionPresent("AL_EXT_FLOAT32"))
    floatFormat = alGetEnumValue("AL_FORMAT_MONO_FLOAT32");
  // OpenAL holds an error until it is read, so this keeps a setup error from being blamed on a
  // later call.
  alGetError();
  return true;
}

}  // namespace

namespace {

#ifndef __EMSCRIPTEN__
extern "C" void quietAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card the sound libraries write their own lines on standard error while the
// device is looked for (the sound library's log, the ALSA library's error handler); the
// caller says once that the game is silent. A level the user set stays theirs.
void quietenDeviceSearch() {
  static const bool done = [] {
    ::setenv("ALSOFT_LOGLEVEL", "0", 0);
    // The ALSA library is loaded by the sound library at run time; loaded first here, the same
    // copy is shared and keeps its quiet handler. Not there at all: nothing to quieten.
    if (void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL)) {
      using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
      using SetHandler = int (*)(Handler);
      if (auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler")))
        set(quietAlsaError);
    }
    return true;
  }();
  (void)done;
}
#else
void quietenDeviceSearch() {}  // a page's sound says nothing on its own
#endif

}  // namespace

std::unique_ptr<AlDevice> AlDevice::openDefault(std::string& why) {
  quietenDeviceSearch();
  auto h = std::make_unique<Handles>();
  h->device = alcOpenDevice(nullptr);
  if (!h->device) {
    why = "no audio output device could be opened";
    return nullptr;
  }
  if (!makeContext(h->device, nullptr, h->context, h->floatFormat, why)) return nullptr;
  return std::unique_ptr<AlDevice>(new AlDevice(std::move(h)));
}

std::unique_ptr<AlDevice> AlDevice::openLoopback(int rate, std::string& why) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    why = "the audio library has no loopback renderer";
    return nullptr;
  }
  auto openFn = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
      alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto supportedFn = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
      alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  auto renderFn =
      reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!openFn || !supportedFn || !renderFn) {
    why = "the audio library has no loopback renderer";
    return nullptr;
  }
  auto h = std::make_unique<Handles>();
  h->device = openFn(nullptr);
  if (!h->device) {
    why = "the loopback renderer could not be opened";
    return nullptr;
  }
  // The format has to be checked before the context is created, since the attributes below request
  // exactly this one.
  if (!supportedFn(h->device, rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
    why = "the loopback renderer cannot render stereo float at " + std::to_string(rate) + " Hz";
    return nullptr;
  }
  // A list of key and value pairs ended by 0. HRTF and the output limiter are switched off so that
  // neither alters the rendered samples.
  const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                          ALC_STEREO_SOFT,
                          ALC_FORMAT_TYPE_SOFT,
                          ALC_FLOAT_SOFT,
                          ALC_FREQUENCY,
                          rate,
                          ALC_HRTF_SOFT,
                          ALC_FALSE,
                          ALC_OUTPUT_LIMITER_SOFT,
                          ALC_FALSE,
                          0};
  if (!makeContext(h->device, attrs, h->context, h->floatFormat, why)) return nullptr;
  // Set only on this path; render() takes a null pointer here to mean that the device is not a
  // loopback one.
  h->renderSamples = renderFn;
  return std::unique_ptr<AlDevice>(new AlDevice(std::move(h)));
}

AlDevice::AlDevice(std::unique_ptr<Handles> h) : h_(std::move(h)) {
  sources_.reserve(64);
  voiceBuffer_.reserve(64);
  buffers_.reserve(64);
}

// Sources go before buffers because OpenAL refuses to delete a buffer that is still attached to a
// source.
AlDevice::~AlDevice() {
  bind();
  for (ALuint s : sources_) {
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, 0);
  }
  if (!sources_.empty()) alDeleteSources(static_cast<ALsizei>(sources_.size()), sources_.data());
  for (const Buffer& b : buffers_) alDeleteBuffers(1, &b.id);
  alGetError();
  // h_ closes the context and the device.
}

void AlDevice::bind() {
  // Every audio system has its own context; several may be alive (tests, tools).
  if (alcGetCurrentContext() != h_->context) alcMakeContextCurrent(h_->context);
}

// Returns the new voice's index, so the first is 0 and the next 1. On failure it returns -1 and
// leaves both vectors untouched, which keeps the numbering free of gaps; AudioSystem indexes its
// own voice list by the same number.
int AlDevice::createVoice() {
  bind();
  alGetError();
  ALuint s = 0;
  alGenSources(1, &s);
  if (alGetError() != AL_NO_ERROR) return -1;
  // Heard as is: at the listener, no attenuation (and no pitch change until a source asks).
  alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(s, AL_POSITION, 0.f, 0.f, 0.f);
  alSourcef(s, AL_ROLLOFF_FACTOR, 0.f);
  sources_.push_back(s);
  voiceBuffer_.push_back(0);
  return static_cast<int>(sources_.size()) - 1;
}

// Puts a pooled voice back to the defaults its next user expects. Dropping the buffer also lets
// that buffer be deleted later.
void AlDevice::resetVoice(int voice) {
  bind();
  const ALuint s = sources_[static_cast<std::size_t>(voice)];
  alSourceStop(s);
  alSourcei(s, AL_BUFFER, 0);
  alSourcei(s, AL_LOOPING, AL_FALSE);
  alSourcef(s, AL_GAIN, 1.f);
  alSourcef(s, AL_PITCH, 1.f);
  voiceBuffer_[static_cast<std::size_t>(voice)] = 0;
}

// Finds or uploads the buffer for a clip, and returns 0 when there is nothing to play or OpenAL
// fails. Asking for the samples makes a deferred clip synthesise them here, on its first use. The
// context must already be bound, as setClip() does.
unsigned AlDevice::bufferFor(const SoundClip& clip) {
  const auto& samples = clip.samples();
  for (std::size_t i = 0; i < buffers_.size(); ++i) {
    Buffer& b = buffers_[i];
    if (b.clip != &clip) continue;
    // The address alone does not identify a clip, since a freed one's address can be reused; the
    // sample pointer, size and rate must match too.
    if (b.data == samples.data() && b.size == samples.size() && b.rate == clip.sampleRate())
      return b.id;
    // Another clip now lives where an old one was: its buffer is stale.
    detachBuffer(b.id);
    alDeleteBuffers(1, &b.id);
    buffers_.erase(buffers_.begin() + static_cast<std::ptrdiff_t>(i));
    break;
  }
  if (samples.empty() || clip.sampleRate() <= 0) return 0;
  alGetError();
  ALuint id = 0;
  alGenBuffers(1, &id);
  if (alGetError() != AL_NO_ERROR) return 0;
  const auto bytes = [](std::size_t n, std::size_t each) { return static_cast<ALsizei>(n * each); };
  if (h_->floatFormat) {
    alBufferData(id, h_->floatFormat, samples.data(), bytes(samples.size(), sizeof(float)),
                 clip.sampleRate());
  } else {
    std::vector<short> pcm(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
      // Clamping comes first because a value beyond full scale would not fit a short. For example,
      // 1.5 becomes 1 and is stored as 32767, while -1 is stored as -32767.
      const float v = std::clamp(samples[i], -1.f, 1.f);
      pcm[i] = static_cast<short>(std::lround(v * 32767.f));
    }
    alBufferData(id, AL_FORMAT_MONO16, pcm.data(), bytes(pcm.size(), sizeof(short)),
                 clip.sampleRate());
  }
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &id);
    return 0;
  }
  buffers_.push_back({&clip, samples.data(), samples.size(), clip.sampleRate(), id});
  return id;
}

// Frees a buffer from every voice holding it, so that it can be deleted. Those voices fall silent
// until they are given a clip again.
void AlDevice::detachBuffer(unsigned buffer) {
  for (std::size_t v = 0; v < sources_.size(); ++v) {
    if (voiceBuffer_[v] != buffer) continue;
    alSourceStop(sources_[v]);
    alSourcei(sources_[v], AL_BUFFER, 0);
    voiceBuffer_[v] = 0;
  }
}

// Leaves the voice stopped, because a source's buffer cannot be changed while it plays; the caller
// must call play() afterwards. False means the voice now has no buffer.
bool AlDevice::setClip(int voice, const SoundClip& clip) {
  bind();
  const auto v = static_cast<std::size_t>(voice);
  const ALuint s = sources_[v];
  alSourceStop(s);
  const unsigned buffer = bufferFor(clip);
  alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
  voiceBuffer_[v] = buffer;
  return buffer != 0;
}

void AlDevice::play(int voice, float offset) {
  bind();
  const ALuint s = sources_[static_cast<std::size_t>(voice)];
  alSourceStop(s);
  alSourceRewind(s);
  if (offset > 0.f) alSourcef(s, AL_SEC_OFFSET, offset);
  alSourcePlay(s);
  alGetError();  // an offset past the end is refused; the voice then plays from 0
}

void AlDevice::pause(int voice) {
  bind();
  alSourcePause(sources_[static_cast<std::size_t>(voice)]);
}

void AlDevice::resume(int voice) {
  bind();
  const ALuint s = sources_[static_cast<std::size_t>(voice)];
  ALint state = 0;
  alGetSourcei(s, AL_SOURCE_STATE, &state);
  // Playing a stopped source would start it from the beginning, so a clip that ended before the
  // pause stays silent.
  if (state == AL_PAUSED) alSourcePlay(s);
}

void AlDevice::setGain(int voice, float gain) {
  bind();
  alSourcef(sources_[static_cast<std::size_t>(voice)], AL_GAIN, gain);
}

void AlDevice::setLoop(int voice, bool loop) {
  bind();
  alSourcei(sources_[static_cast<std::size_t>(voice)], AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void AlDevice::setPitch(int voice, float pitch) {
  bind();
  alSourcef(sources_[static_cast<std::size_t>(voice)], AL_PITCH, pitch);
}

// A voice that has not been played since its last rewind is in the initial state, not the stopped
// one, and does not count as finished.
bool AlDevice::finished(int voice) {
  bind();
  ALint state = 0;
  alGetSourcei(sources_[static_cast<std::size_t>(voice)], AL_SOURCE_STATE, &state);
  return state == AL_STOPPED;
}

// The output is stereo, so `out` needs room for 2 * frames floats: 512 frames fill 1024.
bool AlDevice::render(float* out, int frames) {
  if (!h_->renderSamples || !out || frames <= 0) return false;
  h_->renderSamples(h_->device, out, frames);
  return true;
}

}  // namespace eng
