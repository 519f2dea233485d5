#pragma once
#include <map>
#include <string>
#include <string_view>

namespace app {

/// Checks a trace as it is written, line by line: every runner sent ends its run in exactly one
/// lap or one crash before it is sent again; the public temper moves only by +5, by -7 (from
/// above 0), or to 0; the game status changes only along the game's flow. Counts the levels
/// ended (failed or cleared).
class TraceCheck {
 public:
  /// Takes one trace line; returns an empty string, or one line saying what broke.
  std::string line(std::string_view l);

  std::size_t levelsEnded() const { return levelsEnded_; }
  std::size_t runsEnded() const { return runsEnded_; }
  /// Runs sent and not yet ended.
  std::size_t runsOut() const;

 private:
  std::map<std::string, bool, std::less<>> out_;  ///< per runner colour: on a run
  double temper_ = 0.0;
  std::string status_ = "Menu";
  std::size_t levelsEnded_ = 0;
  std::size_t runsEnded_ = 0;
};

}  // namespace app
