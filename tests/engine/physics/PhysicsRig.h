#pragma once
// A small physics scene for tests: static boxes, spheres, bodies and recorders of what the
// physics world delivers, stepped by frames of a chosen length (one physics step by default).
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/support/TestScene.h"

namespace test {

/// Records contact and trigger beginnings with the frame they arrived in.
struct Recorder : eng::Component {
  struct Hit {
    std::uint64_t frame;
    eng::Collision c;
  };
  std::vector<Hit> hits;
  std::vector<std::pair<std::uint64_t, eng::Collider*>> triggers;
  void onCollisionEnter(const eng::Collision& c) override {
    hits.push_back({scene().clock().frameCount(), c});
  }
  void onTriggerEnter(eng::Collider& other) override {
    triggers.emplace_back(scene().clock().frameCount(), &other);
  }
};

struct PhysicsRig {
  TestScene ts;
  /// Frames of `frameTime` seconds; the default is one physics step a frame.
  explicit PhysicsRig(float frameTime = 0.02f) { ts.dt = frameTime; }

  eng::PhysicsWorld& world() { return ts.scene.system<eng::PhysicsWorld>(); }

  eng::GameObject& box(std::string name, eng::Vec3 pos, eng::Vec3 size,
                       eng::GameObject* parent = nullptr) {
    auto& o = ts.make(std::move(name), parent);
    o.transform().setPosition(pos);
    o.addComponent<eng::BoxCollider>().size = size;
    return o;
  }
  eng::GameObject& sphere(std::string name, eng::Vec3 pos, float radius = 0.5f,
                          eng::GameObject* parent = nullptr) {
    auto& o = ts.make(std::move(name), parent);
    o.transform().setPosition(pos);
    o.addComponent<eng::SphereCollider>().radius = radius;
    return o;
  }
  /// A static floor whose top face is y = 0.
  eng::GameObject& floor() { return box("floor", eng::Vec3(0, -0.5f, 0), eng::Vec3(20, 1, 20)); }

  static eng::RigidBody& body(eng::GameObject& o, float mass = 1.f) {
    auto& rb = o.addComponent<eng::RigidBody>();
    rb.mass = mass;
    return rb;
  }
  static Recorder& rec(eng::GameObject& o) { return o.addComponent<Recorder>(); }
  static eng::Collider& col(eng::GameObject& o) { return *o.getComponent<eng::Collider>(); }
};

}  // namespace test
