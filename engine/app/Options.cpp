/*
 * Turns the command line into one Options value and refuses what cannot be run, each time with a
 * one-line Error. parseOptions() reads the arguments one by one through the small parsers at the
 * top, then checks the values against each other, without touching the file system.
 * checkOptionPaths() is a separate later step, which looks at the named files and folders but
 * creates nothing, so help and version text need no valid paths. framesFor() is the one rule from
 * seconds to frames, shared by the limits in parseOptions() and by frameCount(), so what was
 * checked is what a headless run plays.
 */
#include "engine/app/Options.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "engine/core/Clock.h"

namespace eng {

namespace {

// Takes decimal digits only: no sign, space or empty string. The largest 64-bit value has 20
// digits, so longer text is refused even when it only has leading zeros. `out` is written on
// success alone, so a refused value leaves the default in place.
bool parseU64(std::string_view s, std::uint64_t& out) {
  if (s.empty() || s.size() > 20) return false;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, since unsigned overflow would wrap unnoticed. With v =
    // 1844674407370955161, a next digit of 5 gives exactly UINT64_MAX and passes; a 6 lowers the
    // quotient to 1844674407370955160 and is refused.
    if (v > (UINT64_MAX - d) / 10) return false;
    v = v * 10 + d;
  }
  out = v;
  return true;
}

// strtod() reports a range error only through errno, so errno is cleared first. Its end pointer
// must reach the end of the string, which refuses "5s" and text with no number at all; "inf" and
// "nan" parse but fail the finite test. Leading spaces are accepted, as strtod() skips them.
bool parseDouble(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(s.c_str(), &end);
  if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// Splits at the first 'x': "540x960" gives 540 and 960, while in "1x2x3" the second part "2x3"
// fails as a number. Both sides are checked before either is stored, and the range makes the casts
// to int lossless.
bool parseScreen(std::string_view s, int& w, int& h) {
  const auto x = s.find('x');
  if (x == std::string_view::npos) return false;
  std::uint64_t a = 0, b = 0;
  if (!parseU64(s.substr(0, x), a) || !parseU64(s.substr(x + 1), b)) return false;
  if (a < 16 || b < 16 || a > 16384 || b > 16384) return false;
  w = static_cast<int>(a);
  h = static_cast<int>(b);
  return true;
}

// Frames of --seconds at --dt: the fewest whose sum reaches the time under the engine's time
// rule. May be far beyond any whole number type.
double framesFor(double seconds, float dt) {
  // The tolerance absorbs the rounding of a float step. 0.01 is held as slightly less than 0.01,
  // so 1 s divided by it is just over 100 and would round up to 101 frames. The result is zero or
  // negative for 0 s; frameCount() deals with that.
  return std::ceil((seconds - kTimeTolerance) / static_cast<double>(dt));
}

// Six significant digits, for messages only: a step of 1/60 is shown as 0.0166667.
std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Reads left, right, top, bottom as whole pixels; an empty part, as in "0,,0,0", fails in
// parseU64(). The numbers are gathered in a local array so that a bad fourth value does not leave
// `out` half changed.
bool parseInsets(std::string_view s, std::array<float, 4>& out) {
  std::array<float, 4> v{};
  for (std::size_t i = 0; i < 4; ++i) {
    const auto comma = s.find(',');
    // The first three parts must be followed by a comma and the fourth must not, which refuses
    // both three and five values. On the fourth, `comma` is npos and substr() takes all that is
    // left.
    if ((i < 3) != (comma != std::string_view::npos)) return false;
    std::uint64_t n = 0;
    if (!parseU64(s.substr(0, comma), n) || n > 16384) return false;
    v[i] = static_cast<float>(n);
    s = i < 3 ? s.substr(comma + 1) : std::string_view();
  }
  out = v;
  return true;
}

// The value as a message quotes it: see shownValue().
std::string q(std::string_view v) {
  return "'" + shownValue(v) + "'";
}

}  // namespace

// Keeps a message on one line and the terminal unaffected by control characters in a value.
// Backslashes are doubled so that a typed "\n" differs from a real newline. The limit counts bytes
// of the value, not of the output: an escape counts as one.
std::string shownValue(std::string_view v) {
  constexpr std::size_t kShown = 60;
  std::string out;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    // Tested before a byte is added, so a value of exactly 60 bytes is shown whole and only a
    // longer one ends in dots.
    if (chars == kShown) return out + "...";
    // Where char is signed, bytes from 0x80 up would be negative, pass the `< 0x20` test below and
    // be escaped instead of passing through as UTF-8.
    const auto c = static_cast<unsigned char>(v[i]);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);  // UTF-8 passes through; a terminal shows it as text
    }
    ++chars;
  }
  return out;
}

// The limits and defaults in this text are typed out, not taken from the constants, so a change to
// one of those must be repeated here. `extraHelp` and `about` are inserted as they are and must
// bring their own line ends.
std::string usageText(const std::string& program, const std::string& extraHelp,
                      const std::string& about, bool windowOptions) {
  // Leaving these rows out does not make parseOptions() refuse the options; for a headless-only
  // program planRun() does that.
  const std::string window =
      "  --screenshot FILE  write the frame at --at as a PNG, then stop (window runs)\n"
      "  --at S             game time in seconds of the --screenshot frame\n"
      "  --hidden           do not show the window\n"
      "  --gles             OpenGL ES 3.0 instead of desktop OpenGL (also CASHLAP_GLES=1)\n";
  return "Usage: " + program + " [options]\n\n" +
         (about.empty()
              ? std::string("Opens a window (Escape pauses, F11 toggles fullscreen, Space or "
                            "Enter holds the push\n"
                            "button); without a display it runs headless, saying so.\n")
              : about) +
         "\n" + (windowOptions ? "  --headless         run without window or sound device\n" : "") +
         "  --scene FILE       scene file (default: the bundled scene)\n"
         "  --seed N           random seed (default 1)\n"
         "  --dt S             seconds per frame, at most 0.1 (default 1/60); in a window, a\n"
         "                     fixed step instead of real time\n"
         "  --frames N         run N frames, then stop (at most 100000000)\n"
         "  --seconds S        run S seconds of game time, then stop (default 120 headless)\n"
         "  --input FILE       scripted pointer: lines 'T down X Y', 'T move X Y', 'T up'\n"
         "                     (T in seconds, X Y in pixels of --screen, origin top-left)\n"
         "  --screen WxH       screen size in pixels (default 540x960); a window's size\n"
         "                     in points\n"
         "  --safe-area L,R,T,B  insets in pixels kept clear of the UI (a phone's notch)\n" +
         (windowOptions ? window : std::string()) +
         "  --trace FILE|-     write the event trace, one JSON object a line\n" +
         (windowOptions
              ? "  --prefs PATH       progress file (default: the user's data folder for a "
                "person's\n"
                "                     window run; in memory only for a run no person plays:\n"
                "                     headless, --bot, --input, --screenshot or --hidden)\n"
              : "  --prefs PATH       progress file (default: kept in memory only)\n") +
         "  --verbose          more messages on standard error\n" + extraHelp +
         "  --help             this text\n"
         "  --version          the program's version\n"
         "\n"
         "Exit status:\n" +
         (windowOptions
              ? "  0    the run ended as asked (window closed, frames, seconds or screenshot "
                "done)\n"
                "  1    a runtime failure: no window or renderer for --screenshot, a picture that\n"
                "       could not be written\n"
              : "  0    the run ended as asked (its frames or seconds done)\n"
                "  1    a runtime failure: something the run needs cannot be had or written\n") +
         "  2    a usage error: an unknown option, a bad value, a path that cannot be used\n"
         "       (nothing is written then), or a trace that could not be written\n"
         "  3    bad content: a scene or --input file that cannot be read or is wrong\n"
         "  130  stopped by SIGINT (Ctrl-C), 143 stopped by SIGTERM: the run ends at once,\n"
         "       its progress kept and its trace complete\n";
}

// The first error ends the parse, even after --help or --version. A repeated engine option keeps
// its last value, while the game's own options are collected in order. Values are separate
// arguments: "--dt=0.1" is an unknown option.
Result<Options> parseOptions(int argc, const char* const* argv,
                             const std::vector<std::string>& extraFlags,
                             const std::vector<std::string>& extraValueOptions) {
  Options o;
  // Advances the caller's index, so the loop goes on after the value. The next argument is taken
  // whatever it looks like: "--trace --verbose" names a file "--verbose".
  auto need = [&](int& i, std::string_view flag) -> Result<std::string> {
    if (i + 1 >= argc) return Error{"option " + std::string(flag) + " needs a value"};
    return std::string(argv[++i]);
  };
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else if (a == "--hidden") {
      o.hidden = true;
    } else if (a == "--gles") {
      o.gles = true;
    } else if (a == "--screenshot") {
      auto v = need(i, a);
      if (!v) return v.error();
      // Elsewhere an empty string means the option was not given, so an empty value would be
      // silently ignored.
      if (v->empty()) return Error{"option --screenshot needs a non-empty value"};
      o.screenshot = *v;
    } else if (a == "--at") {
      auto v = need(i, a);
      if (!v) return v.error();
      double s = 0;
      if (!parseDouble(*v, s) || s < 0) return Error{"--at wants seconds >= 0, got " + q(*v)};
      o.at = s;
    } else if (a == "--safe-area") {
      auto v = need(i, a);
      if (!v) return v.error();
      if (!parseInsets(*v, o.safeInsets))
        return Error{"--safe-area wants L,R,T,B in whole pixels, got " + q(*v)};
    } else if (a == "--scene" || a == "--input" || a == "--trace" || a == "--prefs") {
      auto v = need(i, a);
      if (!v) return v.error();
      // As with --screenshot, empty stands for absent. The conditional below yields the chosen
      // member itself, so the assignment goes straight into `o`.
      if (v->empty()) return Error{"option " + a + " needs a non-empty value"};
      (a == "--scene"   ? o.scene
       : a == "--input" ? o.input
       : a == "--trace" ? o.trace
                        : o.prefs) = *v;
    } else if (a == "--seed") {
      auto v = need(i, a);
      if (!v) return v.error();
      if (!parseU64(*v, o.seed)) return Error{"--seed wants a whole number, got " + q(*v)};
    } else if (a == "--dt") {
      auto v = need(i, a);
      if (!v) return v.error();
      // Above the frame-time cap physics would fall behind the game's clock; far below it a
      // frame is no longer a meaningful step.
      double d = 0;
      if (!parseDouble(*v, d) || d < kMinFrameTime || d > static_cast<double>(kMaxFrameTime))
        return Error{"--dt wants seconds from " + number(kMinFrameTime) + " to " +
                     number(static_cast<double>(kMaxFrameTime)) + ", got " + q(*v)};
      o.dt = static_cast<float>(d);
      // Kept apart from the value because a window run uses a fixed step only when one was asked
      // for (or for a screenshot), even if the number equals the default.
      o.dtGiven = true;
    } else if (a == "--frames") {
      auto v = need(i, a);
      if (!v) return v.error();
      std::uint64_t n = 0;
      if (!parseU64(*v, n) || n > kMaxRunFrames)
        return Error{"--frames wants a whole number up to " + std::to_string(kMaxRunFrames) +
                     ", got " + q(*v)};
      // An optional, so --frames 0 is a run of no frames and not the same as leaving the option
      // out.
      o.frames = n;
    } else if (a == "--seconds") {
      auto v = need(i, a);
      if (!v) return v.error();
      double s = 0;
      if (!parseDouble(*v, s) || s < 0) return Error{"--seconds wants seconds >= 0, got " + q(*v)};
      o.seconds = s;
    } else if (a == "--screen") {
      auto v = need(i, a);
      if (!v) return v.error();
      if (!parseScreen(*v, o.screenWidth, o.screenHeight))
        return Error{"--screen wants WxH in pixels (16..16384), got " + q(*v)};
    } else if (std::find(extraValueOptions.begin(), extraValueOptions.end(), a) !=
               extraValueOptions.end()) {
      auto v = need(i, a);
      if (!v) return v.error();
      // Stored unjudged, even when empty: GameHooks::checkOptions decides on the values. The
      // engine's names are compared first, so a game cannot redefine one.
      o.extraValues.emplace_back(a, *v);
    } else {
      bool known = false;
      for (const std::string& f : extraFlags)
        if (f == a) known = true;
      if (!known) return Error{"unknown option " + q(a) + " (see --help)"};
      o.extra.push_back(a);
    }
  }
  // Checks between options wait until the loop is done, because the arguments may come in any
  // order: --screen may follow --safe-area, and --dt may follow --seconds.
  if (o.frames && o.seconds) return Error{"use either --frames or --seconds, not both"};
  if (!o.screenshot.empty() && !o.at) return Error{"--screenshot needs --at SECONDS"};
  if (o.at && o.screenshot.empty()) return Error{"--at needs --screenshot FILE"};
  if (!o.screenshot.empty() && o.headless)
    return Error{"--screenshot needs a window: a headless run draws nothing"};
  const auto& in = o.safeInsets;
  // At least one pixel must remain each way: on a width of 540, insets of 270 and 270 are refused,
  // 270 and 269 pass.
  if (in[0] + in[1] >= static_cast<float>(o.screenWidth) ||
      in[2] + in[3] >= static_cast<float>(o.screenHeight))
    return Error{"--safe-area leaves nothing of a " + std::to_string(o.screenWidth) + "x" +
                 std::to_string(o.screenHeight) + " screen"};
  // Compared as doubles, since the count may not fit an integer. The default duration is tested
  // too when neither option is given.
  if (!o.frames &&
      framesFor(o.seconds.value_or(kDefaultRunSeconds), o.dt) > static_cast<double>(kMaxRunFrames))
    return Error{"--seconds " + number(o.seconds.value_or(kDefaultRunSeconds)) + " at --dt " +
                 number(static_cast<double>(o.dt)) + " would run more than " +
                 std::to_string(kMaxRunFrames) + " frames"};
  if (o.at) {
    // A screenshot is the frame whose game time reaches --at: it must come before the run ends.
    const double at = *o.at;
    // For example, --at 5 with a step of 0.1 needs 50 frames: --frames 50 passes below and
    // --frames 49 is refused. With neither --frames nor --seconds given, only the overall frame
    // limit applies.
    const double atFrames = framesFor(at, o.dt);
    if (atFrames > static_cast<double>(kMaxRunFrames))
      return Error{"--at " + number(at) + " at --dt " + number(static_cast<double>(o.dt)) +
                   " would run more than " + std::to_string(kMaxRunFrames) + " frames"};
    if (o.frames && atFrames > static_cast<double>(*o.frames))
      return Error{"--at " + number(at) + " is after the run's end (--frames " +
                   std::to_string(*o.frames) + " at --dt " + number(static_cast<double>(o.dt)) +
                   " end at " + number(static_cast<double>(*o.frames) * o.dt) + " s)"};
    if (o.seconds && at > *o.seconds + kTimeTolerance)
      return Error{"--at " + number(at) + " is after the run's end (--seconds " +
                   number(*o.seconds) + ")"};
  }
  return o;
}

// An explicit frame count wins over seconds, and the default duration stands in when both are
// absent. The limits are applied again here, so the result is bounded even for Options not filled
// by parseOptions().
std::uint64_t frameCount(const Options& o) {
  if (o.frames) return std::min(*o.frames, kMaxRunFrames);
  const double n = framesFor(o.seconds.value_or(kDefaultRunSeconds), o.dt);
  // Written as a negation so that NaN also gives 0. This test and the next must come before the
  // cast, which is undefined for values outside the integer's range.
  if (!(n > 0)) return 0;
  if (n >= static_cast<double>(kMaxRunFrames)) return kMaxRunFrames;
  return static_cast<std::uint64_t>(n);
}

// Gives an early answer in plain words; opening a file can still fail later and is reported there.
// stat() follows links, so a link to a regular file counts as one.
Result<void> checkOptionPaths(const Options& o) {
  auto kindOf = [](mode_t m) {
    return S_ISDIR(m)                 ? "a folder"
           : S_ISFIFO(m)              ? "a pipe"
           : S_ISCHR(m) || S_ISBLK(m) ? "a device"
           : S_ISSOCK(m)              ? "a socket"
                                      : "not a file";
  };
  struct Named {
    const char* flag;
    const std::string& path;
  };
  // --trace is not in this list because a pipe or a device is a valid target for it.
  for (const Named& n :
       {Named{"--scene", o.scene}, Named{"--input", o.input}, Named{"--prefs", o.prefs}}) {
    if (n.path.empty()) continue;
    struct stat st {};
    if (::stat(n.path.c_str(), &st) != 0) continue;  // missing or unreachable: the reader says
    if (S_ISREG(st.st_mode)) continue;
    return Error{std::string(n.flag) + " " + shownValue(n.path) + ": is " + kindOf(st.st_mode) +
                 ", not a regular file"};
  }
  if (!o.prefs.empty()) {
    // The progress is saved as a new file beside it (its folder made when missing): the nearest
    // folder that exists must take new files, or the run's progress would be lost at its end.
    const std::string shown = "--prefs " + shownValue(o.prefs);
    std::string folder = o.prefs;
    // Each pass drops the last part of the path; the first drops the file name. For "a/b/p.json"
    // it tries "a/b", then "a", then ".", and judges the first that exists. A regular file
    // standing where a folder should be is found the same way.
    for (;;) {
      const std::size_t slash = folder.find_last_of('/');
      folder = slash == std::string::npos ? std::string(".")
               : slash == 0               ? std::string("/")
                                          : folder.substr(0, slash);
      struct stat st {};
      if (::stat(folder.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode))
          return Error{shown + ": " + shownValue(folder) + " is not a folder"};
        // Creating an entry in a folder takes search permission as well as write permission.
        if (::access(folder.c_str(), W_OK | X_OK) != 0)
          return Error{shown + ": folder " + shownValue(folder) + " cannot be written (" +
                       std::strerror(errno) + ")"};
        break;
      }
      // Nothing is left to climb to; without this stop the loop would try the same folder forever.
      if (folder == "." || folder == "/") break;
    }
  }
  if (!o.trace.empty() && o.trace != "-") {
    // A file (or a new name) is written beside and renamed over at the end, so its folder must
    // take a new file; a pipe or device is written as it is.
    const std::string shown = "--trace " + shownValue(o.trace);
    struct stat st {};
    const bool exists = ::stat(o.trace.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return Error{shown + ": is a folder"};
    if (exists && !S_ISREG(st.st_mode)) {
      // A pipe without a reader passes this test; TraceOutput::open() is what refuses it.
      if (::access(o.trace.c_str(), W_OK) != 0)
        return Error{shown + ": cannot be written (" + std::strerror(errno) + ")"};
    } else {
      // Only the direct parent is looked at, unlike for --prefs, because missing folders are not
      // made for a trace. The permissions of an existing trace file do not matter here, as it is
      // replaced by a rename and not written into.
      const std::size_t slash = o.trace.rfind('/');
      const std::string folder = slash == std::string::npos ? std::string(".")
                                 : slash == 0               ? std::string("/")
                                                            : o.trace.substr(0, slash);
      struct stat dir {};
      if (::stat(folder.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode))
        return Error{shown + ": folder " + shownValue(folder) + " does not exist"};
      if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return Error{shown + ": folder " + shownValue(folder) + " cannot be written (" +
                     std::strerror(errno) + ")"};
    }
  }
  return {};
}

}  // namespace eng
