#pragma once

namespace eng {

class GameObject;
class Scene;

/// An engine service plugged into a scene (physics, input source, audio output, renderer).
/// The scene calls the hooks at fixed places of the frame; see Scene::frame.
class SceneSystem {
 public:
  virtual ~SceneSystem() = default;
  /// Step 2 of the frame: fixed physics steps and contact delivery.
  virtual void physicsPhase(Scene&, float /*dt*/) {}
  /// Step 3: sample input into Scene::input().
  virtual void inputPhase(Scene&) {}
  /// After routines: push state to output devices (audio).
  virtual void latePhase(Scene&) {}
  /// Step 6: draw.
  virtual void renderPhase(Scene&) {}
  /// An object is about to be destroyed (its components still exist).
  virtual void onObjectDestroyed(GameObject&) {}
};

}  // namespace eng
