// Bakes a TrueType font's signed-distance atlas at build time, so that the game loads it instead
// of baking it at start-up: font_bake FONT.ttf OUT.sdf. Exit 2: wrong arguments; 3: the font
// cannot be read or baked; 1: the output cannot be written. The output is written beside its
// place and renamed over it, so a failed run leaves what was there.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/Font.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: font_bake FONT.ttf OUT.sdf\n");
    return 2;
  }
  auto font = eng::Font::load(argv[1], "");
  if (!font) {
    std::fprintf(stderr, "font_bake: %s\n", font.error().message.c_str());
    return 3;
  }
  const std::vector<std::uint8_t> bytes = (*font)->serialize();
  const std::filesystem::path out = argv[2];
  const std::filesystem::path tmp = out.string() + ".tmp";
  std::error_code ec;
  if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path(), ec);
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    f.flush();
    if (!f) {
      std::fprintf(stderr, "font_bake: %s: cannot write\n", tmp.string().c_str());
      std::filesystem::remove(tmp, ec);
      return 1;
    }
  }
  std::filesystem::rename(tmp, out, ec);
  if (ec) {
    std::fprintf(stderr, "font_bake: %s: cannot write (%s)\n", out.string().c_str(),
                 ec.message().c_str());
    std::filesystem::remove(tmp, ec);
    return 1;
  }
  return 0;
}
