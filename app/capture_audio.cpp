// cashlap-capture: plays the game headless, as `cashlap --headless` does, with the sound mixed
// by OpenAL Soft's in-process loopback renderer, and writes what a player would have heard to a
// WAV file (stereo, 16-bit, 44100 Hz). It prints the mix's peak and RMS level.
//
//   cashlap-capture --wav OUT.wav [--seconds S] [--seed N] [--prefs FILE] [--bot KIND] ...
//
// Every option of `cashlap --headless` works; --prefs with {"Level": N} starts at level N+1.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/Bot.h"
#include "app/WavFile.h"
#include "engine/app/Driver.h"
#include "engine/audio/AudioSystem.h"
#include "engine/scene/Scene.h"
#include "game/GameComponents.h"

namespace {

constexpr int kRate = 44100;

// The mix so far, interleaved stereo, and the loopback renderer's share of each frame.
struct Capture {
  eng::AudioSystem* audio = nullptr;
  std::vector<float> samples;
  std::vector<float> chunk;
  double owed = 0.0;      // frames of sound due but not yet rendered (fractions of a frame)
  bool failed = false;    // the renderer refused (no loopback device)
  bool rendered = false;  // at least one frame of sound came out
};

double dbfs(double v) {
  return v > 0 ? 20.0 * std::log10(v) : -999.0;
}

// The --wav target: a new name in a folder that takes a new file.
eng::Result<void> checkWav(const std::string& wav) {
  const std::string shown = eng::shownValue(wav);
  struct stat st {};
  if (::lstat(wav.c_str(), &st) == 0)
    return eng::Error{"--wav " + shown + ": exists; give a new file name"};
  const std::string folder = std::filesystem::path(wav).parent_path().string();
  const std::string dir = folder.empty() ? std::string(".") : folder;
  struct stat ds {};
  if (::stat(dir.c_str(), &ds) != 0 || !S_ISDIR(ds.st_mode))
    return eng::Error{"--wav " + shown + ": folder " + eng::shownValue(dir) + " does not exist"};
  if (::access(dir.c_str(), W_OK | X_OK) != 0)
    return eng::Error{"--wav " + shown + ": folder " + eng::shownValue(dir) +
                      " cannot be written (" + std::strerror(errno) + ")"};
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  Capture cap;
  std::string wav;
  double dt = 1.0 / 60.0;
  eng::GameHooks hooks;
  hooks.programName = "cashlap-capture";
  hooks.version = CASHLAP_VERSION;
  hooks.bundledScene = CASHLAP_CONTENT_DIR "/scene.json";
  hooks.headlessOnly = true;
  hooks.about =
      "Plays the game headless, as `cashlap --headless` does, mixes its sound in-process and\n"
      "writes what a player would have heard, exactly the game time asked, to a WAV file\n"
      "(stereo, 16-bit, 44100 Hz); prints the mix's peak and RMS level. Progress is kept in\n"
      "memory unless --prefs names a file (with {\"Level\": N} it starts at level N+1).\n";
  hooks.extraValueOptions = {"--wav", "--bot"};
  hooks.extraHelp =
      "  --wav FILE         where to write the captured mix (required; must not exist)\n"
      "  --bot KIND         who plays: careful (default), random, human or off\n";
  hooks.registerComponents = [] { game::registerGameComponents(); };
  hooks.checkOptions = [&](const eng::Options& o) -> eng::Result<void> {
    for (const auto& [name, value] : o.extraValues) {
      if (name == "--wav") wav = value;
      if (name == "--bot" && !app::Bot::parseKind(value))
        return eng::Error{"--bot wants careful, random, human or off, got '" +
                          eng::shownValue(value) + "'"};
    }
    if (wav.empty()) return eng::Error{"--wav FILE is required"};
    dt = o.dt;
    return checkWav(wav);
  };
  hooks.prepare = [&](eng::Scene& s, const eng::Options&) {
    cap.audio = &eng::AudioSystem::install(s, eng::AudioSystem::Output::Loopback, kRate);
  };
  hooks.afterLoad = [](eng::Scene& scene, const eng::Options& o) {
    app::Bot::Kind kind = o.input.empty() ? app::Bot::Kind::Careful : app::Bot::Kind::Off;
    for (const auto& [name, value] : o.extraValues)
      if (name == "--bot") kind = *app::Bot::parseKind(value);
    if (kind != app::Bot::Kind::Off)
      scene.addSystem(std::make_unique<app::Bot>(kind, o.seed, app::BotSight::of(scene)));
  };
  hooks.afterFrame = [&](eng::Scene&) {
    // The sound of the frame just run: its length in frames of the output, carried over.
    cap.owed += dt * kRate;
    const int frames = static_cast<int>(cap.owed);
    cap.owed -= frames;
    cap.chunk.resize(static_cast<std::size_t>(frames) * 2);
    if (frames > 0 && !cap.audio->renderLoopback(cap.chunk.data(), frames)) {
      cap.failed = true;
      return false;
    }
    cap.rendered = cap.rendered || frames > 0;
    cap.samples.insert(cap.samples.end(), cap.chunk.begin(), cap.chunk.end());
    return true;
  };

  const int status = eng::runMain(argc, argv, hooks);
  if (status != eng::kExitOk || wav.empty()) return status;
  // The scene and its audio system are gone by now: only what was recorded is left.
  if (cap.failed || !cap.rendered) {
    std::fprintf(stderr, "cashlap-capture: the loopback renderer is not available\n");
    return eng::kExitFailure;
  }

  double peak = 0.0, sum = 0.0;
  std::size_t over = 0;
  for (float v : cap.samples) {
    const double a = std::fabs(static_cast<double>(v));
    peak = std::max(peak, a);
    sum += a * a;
    if (a > 1.0) ++over;
  }
  const double rms =
      cap.samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(cap.samples.size()));
  // Written beside the target and renamed into place, so a failed write leaves nothing behind.
  const std::filesystem::path target(wav);
  std::filesystem::path part = target;
  part += ".part";
  if (!app::writeWav(part, cap.samples, 2, kRate)) {
    std::error_code ec;
    std::filesystem::remove(part, ec);
    std::fprintf(stderr, "cashlap-capture: %s: cannot be written\n", wav.c_str());
    return eng::kExitUsage;
  }
  std::error_code ec;
  std::filesystem::rename(part, target, ec);
  if (ec) {
    std::filesystem::remove(part, ec);
    std::fprintf(stderr, "cashlap-capture: %s: cannot be written\n", wav.c_str());
    return eng::kExitUsage;
  }
  std::printf(
      "cashlap-capture: %.2f s written to %s; peak %.2f dBFS, RMS %.2f dBFS, %zu samples "
      "over full scale\n",
      static_cast<double>(cap.samples.size()) / 2.0 / kRate, wav.c_str(), dbfs(peak), dbfs(rms),
      over);
  return eng::kExitOk;
}
