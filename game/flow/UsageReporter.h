#pragma once
#include <functional>

#include "engine/scene/Routine.h"

namespace eng {
class Component;
class Scene;
}  // namespace eng

namespace game {

/// Local usage reporting: it only records app activations in the scene's event trace (a
/// "usage" event); nothing leaves the device. Initialising completes on a later frame, as a
/// routine of the component that asked for it, and then calls the initialisation callback.
class UsageReporter {
 public:
  /// Starts initialising on behalf of `host`; `onReady` is called on the next frame on which
  /// host's routines run. If host is not active now, call resume() when it is.
  void initialize(eng::Component& host, std::function<void()> onReady);
  /// Restarts an initialisation that was requested but cut short (host deactivated).
  void resume(eng::Component& host);
  /// True once initialisation has completed.
  bool isInitialized() const { return initialized_; }
  /// Reports one app activation; ignored until initialised.
  void activateApp();
  /// Activations reported so far.
  int activations() const { return activations_; }

 private:
  eng::Routine initializeIe();

  eng::Scene* scene_ = nullptr;
  std::function<void()> onReady_;
  bool requested_ = false;
  bool initialized_ = false;
  int activations_ = 0;
};

}  // namespace game
