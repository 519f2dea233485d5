#include "engine/web/RenderScale.h"

#include <algorithm>

namespace eng {

namespace {
constexpr int kMaxUpWait = 8;  // the wait before a raise grows to at most 8x its setting
}  // namespace

bool RenderScale::frame(double ms) {
  if (!(ms >= 0.0)) return false;
  // The mean of the last kWindow frames since the last change: one slow frame among fast ones
  // moves it little, and what came before a change counts for nothing after it.
  const int slot = seen_ % kWindow;
  if (seen_ >= kWindow) sum_ -= window_[slot];
  window_[slot] = ms;
  sum_ += ms;
  ++seen_;
  if (seen_ < kWindow) return false;
  const double mean = sum_ / kWindow;
  if (sinceRaise_ >= 0 && ++sinceRaise_ > 4 * upAfter_) {
    // The last raise held: the next may come as soon as the setting allows.
    sinceRaise_ = -1;
    upAfter_ = settings_.upAfter;
  }
  if (mean > settings_.longMs && seen_ >= settings_.downAfter && step_ + 1 < kStepCount) {
    ++step_;
    if (sinceRaise_ >= 0) upAfter_ = std::min(upAfter_ * 2, settings_.upAfter * kMaxUpWait);
    sinceRaise_ = -1;
    restart();
    return true;
  }
  if (mean < settings_.shortMs && seen_ >= upAfter_ && step_ > 0) {
    --step_;
    sinceRaise_ = 0;
    restart();
    return true;
  }
  return false;
}

void RenderScale::restart() {
  seen_ = 0;
  sum_ = 0.0;
}

}  // namespace eng
