/*
 * Turns argv into an Options value or the first usage error met. The small parsers accept a value
 * only if the whole text fits, and write their output only on success. parseOptions() walks the
 * arguments once and then checks the rules that span several options, so those do not depend on
 * argument order. The help text repeats defaults and ranges by hand and has to be edited along
 * with them.
 */
#include "engine/app/Options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace eng {

namespace {

// Digits only, so signs, spaces and an empty text are refused. UINT64_MAX has 20 digits; a longer
// text is refused even if it only has leading zeros.
bool parseU64(std::string_view s, std::uint64_t& out) {
  if (s.empty() || s.size() > 20) return false;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
    // Tests for overflow before it happens. For 18446744073709551615 the last step has v =
    // 1844674407370955161 and d = 5, and the limit is that same v, so it passes; with a final 6
    // the limit drops by one and the text is refused.
    if (v > (UINT64_MAX - d) / 10) return false;
    v = v * 10 + d;
  }
  out = v;
  return true;
}

bool parseDouble(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so a stale value would
  // reject a good number.
  errno = 0;
  const double v = std::strtod(s.c_str(), &end);
  // The end test refuses trailing text such as "1.5s"; isfinite refuses "inf" and "nan", which
  // strtod accepts.
  if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool parseScreen(std::string_view s, int& w, int& h) {
  const auto x = s.find('x');
  if (x == std::string_view::npos) return false;
  std::uint64_t a = 0, b = 0;
  if (!parseU64(s.substr(0, x), a) || !parseU64(s.substr(x + 1), b)) return false;
  // The range is checked while the values are still 64-bit, so the casts to int below cannot lose
  // anything.
  if (a < 16 || b < 16 || a > 16384 || b > 16384) return false;
  w = static_cast<int>(a);
  h = static_cast<int>(b);
  return true;
}

bool parseInsets(std::string_view s, std::array<float, 4>& out) {
  std::array<float, 4> v{};
  for (std::size_t i = 0; i < 4; ++i) {
    const auto comma = s.find(',');
    // A comma must follow the first three numbers and must not follow the fourth. "0,0,90" fails
    // at i = 2 and "0,0,90,40,5" at i = 3.
    if ((i < 3) != (comma != std::string_view::npos)) return false;
    std::uint64_t n = 0;
    // For the fourth number comma is npos, so substr takes the whole rest. An empty field, as in
    // "0,,90,40", fails in parseU64.
    if (!parseU64(s.substr(0, comma), n) || n > 16384) return false;
    v[i] = static_cast<float>(n);
    s = i < 3 ? s.substr(comma + 1) : std::string_view();
  }
  out = v;
  return true;
}

}  // namespace

std::string usageText(const std::string& program) {
  return "Usage: " + program +
         " [options]\n"
         "\n"
         "Opens a window (Escape pauses, F11 toggles fullscreen, Space or Enter holds the push\n"
         "button); without a display it runs headless.\n"
         "\n"
         "  --headless         run without window or sound device\n"
         "  --scene FILE       scene file (default: the bundled scene)\n"
         "  --seed N           random seed (default 1)\n"
         "  --dt S             seconds per frame of a headless run (default 1/60); in a\n"
         "                     window, a fixed step instead of real time\n"
         "  --frames N         run N frames, then stop\n"
         "  --seconds S        run S seconds of game time, then stop\n"
         "  --input FILE       scripted pointer: lines 'T down X Y', 'T move X Y', 'T up'\n"
         "                     (T in seconds, X Y in pixels of --screen, origin top-left)\n"
         "  --screen WxH       screen size in pixels (default 540x960); a window's size\n"
         "                     in points\n"
         "  --safe-area L,R,T,B  insets in pixels kept clear of the UI (a phone's notch)\n"
         "  --screenshot FILE  write the frame at --at as a PNG, then stop (window runs)\n"
         "  --at S             game time in seconds of the --screenshot frame\n"
         "  --hidden           do not show the window\n"
         "  --gles             OpenGL ES 3.0 instead of desktop OpenGL (also CASHLAP_GLES=1)\n"
         "  --trace FILE|-     write the event trace, one JSON object a line\n"
         "  --prefs PATH       preferences file (default: the user's data folder)\n"
         "  --verbose          more messages on standard error\n"
         "  --help             this text\n"
         "  --version          the program's version\n"
         "\n"
         "Exit status: 0 success, 2 usage error, 3 content error.\n";
}

Result<Options> parseOptions(int argc, const char* const* argv,
                             const std::vector<std::string>& extraFlags) {
  Options o;
  // Moves the caller's i onto the value, so the loop does not read it as an option. The value is
  // taken as it stands: "--scene --headless" names a scene "--headless".
  auto need = [&](int& i, std::string_view flag) -> Result<std::string> {
    if (i + 1 >= argc) return Error{"option " + std::string(flag) + " needs a value"};
    return std::string(argv[++i]);
  };
  // Starts past the program name. An option with a value given twice keeps the last one.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      // Parsing goes on, so a bad option later in the line still gives an error even though help
      // was asked for.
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
      if (v->empty()) return Error{"option --screenshot needs a non-empty value"};
      o.screenshot = *v;
    } else if (a == "--at") {
      auto v = need(i, a);
      if (!v) return v.error();
      double s = 0;
      if (!parseDouble(*v, s) || s < 0) return Error{"--at wants seconds >= 0, got '" + *v + "'"};
      o.at = s;
    } else if (a == "--safe-area") {
      auto v = need(i, a);
      if (!v) return v.error();
      if (!parseInsets(*v, o.safeInsets))
        return Error{"--safe-area wants L,R,T,B in whole pixels, got '" + *v + "'"};
    } else if (a == "--scene" || a == "--input" || a == "--trace" || a == "--prefs") {
      auto v = need(i, a);
      if (!v) return v.error();
      if (v->empty()) return Error{"option " + a + " needs a non-empty value"};
      (a == "--scene"   ? o.scene
       : a == "--input" ? o.input
       : a == "--trace" ? o.trace
                        : o.prefs) = *v;
    } else if (a == "--seed") {
      auto v = need(i, a);
      if (!v) return v.error();
      if (!parseU64(*v, o.seed)) return Error{"--seed wants a whole number, got '" + *v + "'"};
    } else if (a == "--dt") {
      auto v = need(i, a);
      if (!v) return v.error();
      double d = 0;
      if (!parseDouble(*v, d) || d <= 0 || d > 1)
        return Error{"--dt wants seconds in (0, 1], got '" + *v + "'"};
      o.dt = static_cast<float>(d);
      o.dtGiven = true;
    } else if (a == "--frames") {
      auto v = need(i, a);
      if (!v) return v.error();
      std::uint64_t n = 0;
      if (!parseU64(*v, n)) return Error{"--frames wants a whole number, got '" + *v + "'"};
      o.frames = n;
    } else if (a == "--seconds") {
      auto v = need(i, a);
      if (!v) return v.error();
      double s = 0;
      if (!parseDouble(*v, s) || s < 0)
        return Error{"--seconds wants seconds >= 0, got '" + *v + "'"};
      o.seconds = s;
    } else if (a == "--screen") {
      auto v = need(i, a);
      if (!v) return v.error();
      if (!parseScreen(*v, o.screenWidth, o.screenHeight))
        return Error{"--screen wants WxH in pixels (16..16384), got '" + *v + "'"};
    } else {
      // The engine's own names are matched first, so a game flag with the same name as one of them
      // never reaches o.extra.
      bool known = false;
      for (const std::string& f : extraFlags)
        if (f == a) known = true;
      if (!known) return Error{"unknown option '" + a + "' (see --help)"};
      o.extra.push_back(a);
    }
  }
  // These test whether a value is present, not whether it is nonzero: "--frames 0" counts as given
  // and still conflicts with --seconds.
  if (o.frames && o.seconds) return Error{"use either --frames or --seconds, not both"};
  if (!o.screenshot.empty() && !o.at) return Error{"--screenshot needs --at SECONDS"};
  if (o.at && o.screenshot.empty()) return Error{"--at needs --screenshot FILE"};
  if (!o.screenshot.empty() && o.headless)
    return Error{"--screenshot needs a window: a headless run draws nothing"};
  // Order is left, right, top, bottom. At least one pixel must remain each way: on a 540 wide
  // screen 300 + 239 passes and 300 + 240 is refused.
  const auto& in = o.safeInsets;
  if (in[0] + in[1] >= static_cast<float>(o.screenWidth) ||
      in[2] + in[3] >= static_cast<float>(o.screenHeight))
    return Error{"--safe-area leaves nothing of a " + std::to_string(o.screenWidth) + "x" +
                 std::to_string(o.screenHeight) + " screen"};
  return o;
}

}  // namespace eng
