/*
 * Replays a trace against a small model of the game and reports the first line that does not fit
 * it. Each call to `line` reads the event name, then compares the event with the state left by
 * earlier lines: which runners are out, the last temper and the last status. Lines must therefore
 * arrive in the order they were written, none skipped, to one object per game. Events with other
 * names pass unchecked.
 */
#include "app/TraceCheck.h"

#include <cmath>
#include <cstdlib>

namespace app {

namespace {

// The text of string field `key` in a trace line, or empty.
std::string_view text(std::string_view l, std::string_view key) {
  // The quotes and colon are part of the search, so `car` cannot match inside a longer key such as
  // `carId`. The returned view points into `l`.
  const std::string k = "\"" + std::string(key) + "\":\"";
  const auto at = l.find(k);
  if (at == std::string_view::npos) return {};
  const auto from = at + k.size();
  const auto end = l.find('"', from);
  return end == std::string_view::npos ? std::string_view() : l.substr(from, end - from);
}

bool number(std::string_view l, std::string_view key, double& out) {
  const std::string k = "\"" + std::string(key) + "\":";
  const auto at = l.find(k);
  if (at == std::string_view::npos) return false;
  // strtod needs a terminated string, which a view does not promise, hence the copy of at most 32
  // characters.
  const std::string rest(l.substr(at + k.size(), 32));
  char* end = nullptr;
  out = std::strtod(rest.c_str(), &end);
  return end != rest.c_str();
}

bool legalStatusStep(std::string_view from, std::string_view to) {
  if (from == "Menu") return to == "InLevel";
  if (from == "InLevel") return to == "Gameover" || to == "Transting";
  if (from == "Gameover") return to == "InLevel";
  if (from == "Transting") return to == "InLevel" || to == "Menu";
  return false;
}

}  // namespace

std::size_t TraceCheck::runsOut() const {
  std::size_t n = 0;
  for (const auto& [car, on] : out_) n += on ? 1 : 0;
  return n;
}

std::string TraceCheck::line(std::string_view l) {
  const std::string_view ev = text(l, "ev");
  if (ev == "send") {
    // A runner not seen before is inserted as false, so its first send passes.
    bool& on = out_[std::string(text(l, "car"))];
    if (on) return "runner " + std::string(text(l, "car")) + " sent while still on a run";
    on = true;
  } else if (ev == "lap" || ev == "crash") {
    const std::string car(text(l, "car"));
    auto it = out_.find(car);
    if (it == out_.end() || !it->second)
      return "runner " + car + " ended a run (" + std::string(ev) + ") it was not sent on";
    it->second = false;
    ++runsEnded_;
  } else if (ev == "temper") {
    double v = 0.0;
    if (!number(l, "value", v)) return "temper without a value";
    const double p = temper_;
    // From 3 the next value may be 8, -4 or 0; from -4 only 1 or 0. The tolerance absorbs rounding
    // in the printed number.
    const bool ok = std::fabs(v - (p + 5.0)) < 1e-3 ||
                    (p > 0.0 && std::fabs(v - (p - 7.0)) < 1e-3) || std::fabs(v) < 1e-3;
    if (!ok) return "temper stepped from " + std::to_string(p) + " to " + std::to_string(v);
    temper_ = v;
  } else if (ev == "status") {
    const std::string_view v = text(l, "value");
    if (!legalStatusStep(status_, v))
      return "status went from " + status_ + " to " + std::string(v);
    status_ = std::string(v);
  } else if (ev == "level") {
    const std::string_view op = text(l, "op");
    if (op == "fail" || op == "clear") ++levelsEnded_;
  }
  return {};
}

}  // namespace app
