// Pointer scripts from outside: any bytes must parse or give an error naming the line; a parsed
// script must drive a scene's input without fault.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/app/PointerScript.h"
#include "engine/scene/Scene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto parsed = eng::PointerScript::parse(
      std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.txt");
  if (!parsed) return 0;
  eng::Scene scene;
  auto& script = scene.addSystem(
      std::make_unique<eng::PointerScript>(std::move(*parsed), eng::Vec2(540.f, 960.f)));
  for (int i = 0; i < 8 && !script.finished(); ++i) scene.frame(0.5f);
  return 0;
}
