/*
 * Turns script text into a time-ordered event list and replays it against the scene clock. Because
 * parse() refuses decreasing times, inputPhase() needs only one index that moves forward. The
 * button state and position outlive the frame, and the input is written from them every frame,
 * even when no event is due.
 */
#include "engine/app/PointerScript.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/scene/Scene.h"

namespace eng {

namespace {
bool number(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size() && std::isfinite(out);
}
}  // namespace

Result<std::vector<PointerScript::Event>> PointerScript::parse(std::string_view text,
                                                               std::string_view fileName) {
  std::vector<Event> out;
  std::istringstream in{std::string(text)};
  std::string line;
  int lineNo = 0;
  double last = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream ls(line);
    std::vector<std::string> words;
    for (std::string w; ls >> w;) words.push_back(w);
    if (words.empty() || words[0][0] == '#') continue;
    auto fail = [&](const std::string& why) {
      return Error{std::string(fileName) + ":" + std::to_string(lineNo) + ": " + why};
    };
    Event e{};
    if (!number(words[0], e.time) || e.time < 0) return fail("expected a time in seconds >= 0");
    if (e.time < last) return fail("times must not decrease");
    last = e.time;
    if (words.size() < 2) return fail("expected 'down', 'move' or 'up' after the time");
    const std::string& verb = words[1];
    if (verb == "down" || verb == "move") {
      double x = 0, y = 0;
      if (words.size() != 4 || !number(words[2], x) || !number(words[3], y))
        return fail("expected 'T " + verb + " X Y'");
      e.kind = verb == "down" ? Event::Kind::Down : Event::Kind::Move;
      e.pos = Vec2(static_cast<float>(x), static_cast<float>(y));
    } else if (verb == "up") {
      if (words.size() != 2) return fail("expected 'T up'");
      e.kind = Event::Kind::Up;
    } else {
      return fail("unknown action '" + verb + "' (expected down, move or up)");
    }
    out.push_back(e);
  }
  return out;
}

void PointerScript::inputPhase(Scene& scene) {
  // A clock summed from frame steps can land just under the written time, such as 0.4999999 for
  // 0.5; the slack keeps that event from slipping to the next frame.
  const double now = scene.clock().time() + 1e-6;
  // Only the state after the last due event is shown, so a down and an up due in the same frame
  // leave the pointer up.
  while (next_ < events_.size() && events_[next_].time <= now) {
    const Event& e = events_[next_++];
    if (e.kind == Event::Kind::Up) {
      down_ = false;
    } else {
      pos_ = e.pos;
      if (e.kind == Event::Kind::Down) down_ = true;
    }
  }
  // Scripts use a top-left origin; the input state uses bottom-left.
  Input& in = scene.input();
  Vec2 p(pos_.x, screen_.y - pos_.y);
  if (ownsScreen_) {
    in.setScreenSize(screen_);
  } else if (screen_.x > 0.f && screen_.y > 0.f) {
    // The scale uses the size already in the scene's input, so that must be set earlier in the
    // frame. For a 540x960 script in a 1080x1920 window, Y 240 flips to 720 and then scales to
    // 1440.
    p *= in.screenSize() / screen_;
  }
  in.setMouse(down_, p);
  in.setTouch(down_ ? 1 : 0, p);
}

}  // namespace eng
