// Scene files from outside: any bytes must load or give an error, never crash or hang.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/load/EngineComponents.h"
#include "engine/load/SceneLoader.h"
#include "engine/scene/Scene.h"
#include "game/GameComponents.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = [] {
    eng::registerEngineComponents();
    game::registerGameComponents();
    return true;
  }();
  (void)registered;
  auto loaded =
      eng::loadSceneText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json");
  if (loaded) (*loaded)->frame(1.f / 60);  // a loaded scene must also survive its first frame
  return 0;
}
