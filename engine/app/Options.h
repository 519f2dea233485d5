#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace eng {

/// Command line of the game program.
struct Options {
  bool help = false;
  bool version = false;
  bool headless = false;
  std::string scene;  ///< empty: the bundled scene
  std::uint64_t seed = 1;
  float dt = 1.f / 60.f;  ///< seconds per frame of a headless run
  bool dtGiven = false;   ///< --dt was given: a window run steps by it too, not by real time
  std::optional<std::uint64_t> frames;
  std::optional<double> seconds;
  std::string input;  ///< pointer script file, empty: none
  std::string trace;  ///< trace file, "-" = standard output, empty: none
  std::string prefs;  ///< preferences file, empty: the user's data folder
  int screenWidth = 540;
  int screenHeight = 960;
  bool verbose = false;
  std::string screenshot;             ///< PNG written of the frame at game time `at`; empty: none
  std::optional<double> at;           ///< --at seconds of game time
  std::array<float, 4> safeInsets{};  ///< --safe-area left, right, top, bottom, in pixels
  bool hidden = false;                ///< the window is not shown (screenshots, tests)
  bool gles = false;                  ///< OpenGL ES 3.0 instead of desktop GL
  /// Program-specific flags the engine does not know (e.g. "--autoplay"), in order.
  std::vector<std::string> extra;
};

/// Parses argv. `extraFlags` lists flags without values that the program accepts besides the
/// engine's own. A usage error gives an Error whose message says what was wrong.
Result<Options> parseOptions(int argc, const char* const* argv,
                             const std::vector<std::string>& extraFlags = {});

/// The --help text.
std::string usageText(const std::string& program);

}  // namespace eng
