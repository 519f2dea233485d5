// cashlap-sounds: renders every sound of a scene file to WAV files, to listen to the
// synthesised clips.   cashlap-sounds [SCENE] DIR
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/SoundClip.h"
#include "engine/load/SceneLoader.h"
#include "engine/scene/Scene.h"
#include "game/GameComponents.h"

namespace {

bool writeWav(const std::filesystem::path& path, const eng::SoundClip& clip) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const auto& s = clip.samples();
  const std::uint32_t rate = static_cast<std::uint32_t>(clip.sampleRate());
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(s.size() * 2);
  auto u32 = [&](std::uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [&](std::uint16_t v) { std::fwrite(&v, 2, 1, f); };
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + dataBytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(dataBytes);
  for (float x : s) {
    const float c = x < -1.f ? -1.f : (x > 1.f ? 1.f : x);
    const auto v = static_cast<std::int16_t>(c * 32767.f);
    std::fwrite(&v, 2, 1, f);
  }
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || std::string(argv[1]) == "--help") {
    std::fprintf(stderr,
                 "Usage: %s [SCENE] DIR\n  writes every sound of SCENE (default: the bundled "
                 "scene) to DIR/<name>.wav\n",
                 argv[0]);
    return argc == 2 && std::string(argv[1]) == "--help" ? 0 : 2;
  }
  const std::string scene = argc == 3 ? argv[1] : CASHLAP_CONTENT_DIR "/scene.json";
  const std::filesystem::path dir = argv[argc - 1];
  game::registerGameComponents();
  auto loaded = eng::loadSceneFile(scene);
  if (!loaded) {
    std::fprintf(stderr, "cashlap-sounds: %s\n", loaded.error().message.c_str());
    return 3;
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  int written = 0, failed = 0;
  (*loaded)->assets().forEach<eng::SoundClip>([&](const eng::SoundClip& c) {
    const auto path = dir / (c.assetName() + ".wav");
    if (writeWav(path, c))
      ++written;
    else
      ++failed;
  });
  std::printf("cashlap-sounds: %d sounds written to %s\n", written, dir.c_str());
  if (failed) std::fprintf(stderr, "cashlap-sounds: %d could not be written\n", failed);
  return failed ? 1 : 0;
}
