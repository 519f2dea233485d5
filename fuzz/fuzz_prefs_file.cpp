// Preferences files from outside: any bytes must read as a store (set aside when corrupt),
// never crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/platform/Prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  static const fs::path dir =
      fs::temp_directory_path() / ("cashlap-fuzz-prefs-" + std::to_string(::getpid()));
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  const fs::path file = dir / "prefs.json";
  if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  eng::Prefs prefs(file.string());
  (void)prefs.getInt("Level");
  (void)prefs.getString("Name");
  prefs.setInt("Level", prefs.getInt("Level") + 1);
  (void)prefs.save();
  return 0;
}
