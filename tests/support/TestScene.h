#pragma once
// A small scene for tests: build just what a behaviour needs, then step it with a chosen dt.
#include <cmath>
#include <functional>
#include <string>

#include "engine/scene/Scene.h"

namespace test {

struct TestScene {
  eng::Scene scene;
  float dt = 1.f / 60.f;

  explicit TestScene(std::uint64_t seed = 1) : scene(seed) {}

  eng::GameObject& make(std::string name, eng::GameObject* parent = nullptr) {
    return scene.createObject(std::move(name), parent);
  }
  template <class T>
  T& add(std::string name, eng::GameObject* parent = nullptr) {
    return make(std::move(name), parent).addComponent<T>();
  }
  /// Awakes the scene if needed (without running a frame).
  void awake() { scene.awake(); }
  /// Runs n frames of dt.
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) scene.frame(dt);
  }
  /// Runs frames of dt until at least `seconds` more have passed.
  void simulate(double seconds) {
    const double end = scene.clock().time() + seconds - 1e-9;
    while (scene.clock().time() < end) scene.frame(dt);
  }
  /// Runs frames until pred() holds or maxSeconds pass; returns whether it held.
  bool runUntil(const std::function<bool()>& pred, double maxSeconds) {
    const double end = scene.clock().time() + maxSeconds;
    while (!pred()) {
      if (scene.clock().time() >= end) return false;
      scene.frame(dt);
    }
    return true;
  }
  double now() const { return scene.clock().time(); }
};

}  // namespace test
