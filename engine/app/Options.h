#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Result.h"

namespace eng {

/// Most frames one headless run may take (about 19 days of game time at 60 frames a second).
inline constexpr std::uint64_t kMaxRunFrames = 100'000'000;
/// Shortest frame time a headless run takes (s).
inline constexpr double kMinFrameTime = 1e-6;
/// Game time of a headless run without --frames or --seconds (s).
inline constexpr double kDefaultRunSeconds = 120.0;

struct Options {
  bool help = false;
  bool version = false;
  bool headless = false;
  std::string scene;  ///< empty: the bundled scene
  std::uint64_t seed = 1;
  /// Seconds per frame of a headless run, kMinFrameTime..kMaxFrameTime.
  float dt = 1.f / 60.f;
  bool dtGiven = false;  ///< --dt was given: a window run steps by it too, not by real time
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
  /// Program-specific options with a value (e.g. {"--bot", "random"}), in order.
  std::vector<std::pair<std::string, std::string>> extraValues;
};

/// Parses argv. `extraFlags` lists flags without values, `extraValueOptions` options that take
/// one value, that the program accepts besides the engine's own. A usage error gives an Error
/// whose message says what was wrong, quoting values through shownValue(). A run longer than
/// kMaxRunFrames (by --frames, or --seconds at --dt) is a usage error, and so is an --at that
/// the run does not reach (after its --frames or --seconds, or beyond kMaxRunFrames).
Result<Options> parseOptions(int argc, const char* const* argv,
                             const std::vector<std::string>& extraFlags = {},
                             const std::vector<std::string>& extraValueOptions = {});

/// Frames a headless run of these options takes: --frames, else --seconds (default
/// kDefaultRunSeconds) at --dt, rounded up; never more than kMaxRunFrames.
std::uint64_t frameCount(const Options& o);

/// Checks what the paths name before anything is read or written: --scene and --input, when
/// present, and --prefs must be regular files (a folder, pipe or device would be read as empty,
/// block, or be replaced); a missing file is left to the reader. The nearest existing folder of
/// --prefs must take new files (the save writes beside, making missing folders). A --trace file
/// needs a folder
/// that takes a new file (it is written beside and renamed over), a pipe or device must be
/// writable, a folder is refused. Does not block.
Result<void> checkOptionPaths(const Options& o);

/// `v` as a one-line message may quote it: newlines, tabs and backslashes escaped (\\n, \\t,
/// \\\\), other control characters as \\xNN, and cut to 60 characters followed by "...".
std::string shownValue(std::string_view v);

/// The --help text; `extraHelp` (lines for the program's own options) goes after the engine's,
/// `about` (empty: the game's) says what the program does; `windowOptions` false leaves out the
/// options of window runs.
std::string usageText(const std::string& program, const std::string& extraHelp = {},
                      const std::string& about = {}, bool windowOptions = true);

}  // namespace eng
