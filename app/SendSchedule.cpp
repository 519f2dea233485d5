#include "app/SendSchedule.h"

#include <algorithm>

#include "engine/core/Random.h"

namespace app {

namespace {
constexpr double kLightStep = 1.0;  // the ready and hold phases last one second
constexpr double kTrainWarning = 4.0;

// A draw from [lo, hi] that is at least `atLeast` (what has already been waited without a send).
double drawAtLeast(eng::Random& r, eng::Vec2 range, double atLeast) {
  const double lo = std::max(static_cast<double>(range.x), atLeast);
  const double hi = std::max(static_cast<double>(range.y), lo);
  return lo + (hi - lo) * static_cast<double>(r.range(0.f, 1.f));
}
}  // namespace

void SendSchedule::setLevel(Kind kind, eng::Vec2 gap, eng::Vec2 light) {
  kind_ = kind;
  gap_ = gap;
  light_ = light;
}

void SendSchedule::restart(double time) {
  start_ = time;
  phase_ = kind_ == Kind::Light ? Phase::Stop : Phase::Unknown;
  phaseAt_ = time;
}

void SendSchedule::sent(double time) {
  lastSend_ = time;
}

void SendSchedule::lightPhase(Phase phase, double time) {
  phase_ = phase;
  phaseAt_ = time;
}

void SendSchedule::draw(double now, double horizon, eng::Random& random,
                        std::vector<double>& out) const {
  out.clear();
  const double end = now + horizon;
  switch (kind_) {
    case Kind::None:
      return;
    case Kind::Direct:
    case Kind::Train: {
      // Each wait starts at the last send (or the timetable's start) and has already lasted
      // until now without a send.
      double from = std::max(lastSend_, start_);
      double t = from + drawAtLeast(random, gap_, now - from);
      if (kind_ == Kind::Train) t = std::max(t, from + kTrainWarning);
      while (t <= end) {
        out.push_back(t);
        from = t;
        double g = drawAtLeast(random, gap_, 0.0);
        if (kind_ == Kind::Train) g = std::max(g, kTrainWarning);
        t = from + g;
      }
      return;
    }
    case Kind::Light:
      break;
  }
  // Light: vehicles only in the stop phase, one after each drawn gap while the gaps drawn so
  // far are shorter than the phase's drawn length; then ready (1 s), go (a drawn length) and
  // hold (1 s) without traffic. Only the phase under way is known to have lasted until now.
  Phase phase = phase_ == Phase::Unknown ? Phase::Stop : phase_;
  double at = phaseAt_;
  bool current = true;
  while (at <= end) {
    switch (phase) {
      case Phase::Unknown:
      case Phase::Stop: {
        const double last = current ? std::max(at, lastSend_) : at;
        double timer = last - at;
        const double length = drawAtLeast(random, light_, timer);
        double send = last;
        bool waiting = current;
        while (timer < length) {
          const double g = drawAtLeast(random, gap_, waiting ? now - send : 0.0);
          waiting = false;
          send += g;
          timer += g;
          if (send > end) return;
          out.push_back(send);
        }
        at = send;
        phase = Phase::Ready;
        break;
      }
      case Phase::Ready:
        at += kLightStep;
        phase = Phase::Go;
        break;
      case Phase::Go:
        at += drawAtLeast(random, light_, current ? now - at : 0.0);
        phase = Phase::Hold;
        break;
      case Phase::Hold:
        at += kLightStep;
        phase = Phase::Stop;
        break;
    }
    current = false;
  }
}

}  // namespace app
