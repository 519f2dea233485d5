// cashlap-sounds: renders every sound of a scene file to WAV files, to listen to the
// synthesised clips.   cashlap-sounds [SCENE] DIR
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/WavFile.h"
#include "engine/audio/SoundClip.h"
#include "engine/load/SceneLoader.h"
#include "engine/scene/Scene.h"
#include "game/GameComponents.h"

// Exits with 0 when every sound was written, 1 when some could not be, 2 for wrong usage and 3
// when the scene does not load.
int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || std::string(argv[1]) == "--help") {
    std::fprintf(stderr,
                 "Usage: %s [SCENE] DIR\n  writes every sound of SCENE (default: the bundled "
                 "scene) to DIR/<name>.wav\n",
                 argv[0]);
    // Help that was asked for is a success; the same text after a wrong argument count is an
    // error.
    return argc == 2 && std::string(argv[1]) == "--help" ? 0 : 2;
  }
  const std::string scene = argc == 3 ? argv[1] : CASHLAP_CONTENT_DIR "/scene.json";
  // The directory is the last argument in both forms, so a single argument is the directory, not
  // the scene.
  const std::filesystem::path dir = argv[argc - 1];
  game::registerGameComponents();
  auto loaded = eng::loadSceneFile(scene);
  if (!loaded) {
    std::fprintf(stderr, "cashlap-sounds: %s\n", loaded.error().message.c_str());
    return 3;
  }
  std::error_code ec;
  // The error code is not read here: without a usable directory each write below fails and is
  // counted.
  std::filesystem::create_directories(dir, ec);
  int written = 0, failed = 0;
  (*loaded)->assets().forEach<eng::SoundClip>([&](const eng::SoundClip& c) {
    const auto path = dir / (c.assetName() + ".wav");
    // One failed file does not stop the rest; clips are written as mono at their own rate.
    if (app::writeWav(path, c.samples(), 1, static_cast<std::uint32_t>(c.sampleRate())))
      ++written;
    else
      ++failed;
  });
  std::printf("cashlap-sounds: %d sounds written to %s\n", written, dir.c_str());
  if (failed) std::fprintf(stderr, "cashlap-sounds: %d could not be written\n", failed);
  return failed ? 1 : 0;
}
