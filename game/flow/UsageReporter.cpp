/*
 * Completes a requested initialisation a frame later in a routine of the host, then calls the
 * callback; from then on activations are counted and traced.
 */
#include "game/flow/UsageReporter.h"

#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"

namespace game {

namespace {
constexpr const char* kInitRoutine = "UsageReporterInit";
}

void UsageReporter::initialize(eng::Component& host, std::function<void()> onReady) {
  onReady_ = std::move(onReady);
  requested_ = true;
  resume(host);
}

void UsageReporter::resume(eng::Component& host) {
  if (!requested_ || initialized_) return;
  scene_ = &host.scene();
  host.stopRoutine(kInitRoutine);
  host.startRoutine(kInitRoutine, initializeIe());
}

eng::Routine UsageReporter::initializeIe() {
  co_await eng::nextFrame();
  // Set before the callback, because Analytics tests isInitialized there and would otherwise
  // report nothing.
  initialized_ = true;
  if (onReady_) onReady_();
}

void UsageReporter::activateApp() {
  if (!initialized_) return;
  ++activations_;
  if (scene_) scene_->trace().event("usage", {{"op", "activate"}, {"count", activations_}});
}

}  // namespace game
