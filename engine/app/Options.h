#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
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
  std::optional<std::uint64_t> frames;
  std::optional<double> seconds;
  std::string input;  ///< pointer script file, empty: none
  std::string trace;  ///< trace file, "-" = standard output, empty: none
  std::string prefs;  ///< preferences file, empty: the user's data folder
  int screenWidth = 540;
  int screenHeight = 960;
  bool verbose = false;
  /// Program-specific flags the engine does not know (e.g. "--autoplay"), in order.
  std::vector<std::string> extra;
  /// Program-specific options with a value (e.g. {"--bot", "random"}), in order.
  std::vector<std::pair<std::string, std::string>> extraValues;
};

/// Parses argv. `extraFlags` lists flags without values, `extraValueOptions` options that take
/// one value, that the program accepts besides the engine's own. A usage error gives an Error
/// whose message says what was wrong.
Result<Options> parseOptions(int argc, const char* const* argv,
                             const std::vector<std::string>& extraFlags = {},
                             const std::vector<std::string>& extraValueOptions = {});

/// The --help text; `extraHelp` (lines for the program's own options) goes after the engine's.
std::string usageText(const std::string& program, const std::string& extraHelp = {});

}  // namespace eng
