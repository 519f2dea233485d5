#include "engine/web/RenderScale.h"

#include <algorithm>

namespace eng {

namespace {
constexpr double kKeep = 0.9;  // weight of the running mean against one new frame
constexpr int kMaxUpWait = 8;  // the wait before a raise grows to at most 8x its setting
}  // namespace

bool RenderScale::frame(double ms) {
  if (!(ms >= 0.0)) return false;
  meanMs_ = seen_ == 0 ? ms : meanMs_ * kKeep + ms * (1.0 - kKeep);
  ++seen_;
  if (sinceRaise_ >= 0 && ++sinceRaise_ > 4 * upAfter_) {
    // The last raise held: the next may come as soon as the setting allows.
    sinceRaise_ = -1;
    upAfter_ = settings_.upAfter;
  }
  if (meanMs_ > settings_.longMs && seen_ >= settings_.downAfter && step_ + 1 < kStepCount) {
    ++step_;
    if (sinceRaise_ >= 0) upAfter_ = std::min(upAfter_ * 2, settings_.upAfter * kMaxUpWait);
    sinceRaise_ = -1;
    seen_ = 0;
    return true;
  }
  if (meanMs_ < settings_.shortMs && seen_ >= upAfter_ && step_ > 0) {
    --step_;
    sinceRaise_ = 0;
    seen_ = 0;
    return true;
  }
  return false;
}

void RenderScale::restart() {
  seen_ = 0;
}

}  // namespace eng
