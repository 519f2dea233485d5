/*
 * Gives the loader tests a small set of component types whose state is easy to inspect. Each type
 * lists its fields by name in describe(), which is how the loader can fill them from a scene. Once
 * awoken, they raise a shared counter, and Probe also keeps a snapshot of what was already set.
 * registerTypes() must run before a scene that names these types is loaded.
 */
#pragma once
// Small components of the loader's own tests: one field of every kind, a bindable button, a
// marker, and a record type.
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/SoundClip.h"
#include "engine/core/Curve.h"
#include "engine/core/EventHook.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteImage.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Describe.h"

namespace loadtest {

enum class Lane { Light, Bar, Direct };
// The unnamed argument only selects the overload for Lane. The names must stand in the order of
// the enumerators, and the array is static so that the returned span stays valid.
inline std::span<const std::string_view> enumNames(Lane) {
  static constexpr std::array<std::string_view, 3> kNames{"Light", "Bar", "Direct"};
  return kNames;
}

/// Counts awake() calls of every test component, so a test can tell whether a scene was awoken.
inline int gAwakeCalls = 0;

// Press() leaves a count that a test can read after a binding fires. Release() does nothing, but
// gives the type a second bindable method to list in error messages.
class Button : public eng::ComponentT<Button> {
 public:
  std::string label;
  int presses = 0;
  void Press() { ++presses; }
  void Release() {}
  void describe(eng::Describe& d) override {
    d.field("label", label);
    d.method("Press", &Button::Press);
    d.method("Release", &Button::Release);
  }
  void awake() override { ++gAwakeCalls; }
};

class Marker : public eng::ComponentT<Marker> {
 public:
  int id = 0;
  void describe(eng::Describe& d) override { d.field("id", id); }
  void awake() override { ++gAwakeCalls; }
};

// A plain record, not a component, so describe() is not virtual here. The order of its fields
// shows in error messages as "label, wait, at".
struct Stop {
  std::string label;
  float wait = 0.f;
  eng::Transform* at = nullptr;
  void describe(eng::Describe& d) {
    d.field("label", label);
    d.field("wait", wait);
    d.field("at", at);
  }
};

class Probe : public eng::ComponentT<Probe> {
 public:
  bool flag = false;
  int count = 0;
  float speed = 0.f;
  std::string title;
  Lane lane = Lane::Light;
  eng::Vec2 gap{0.f};
  eng::Vec3 offset{0.f};
  eng::Color tint{0.f};
  eng::Curve curve;
  eng::EventHook onPush;
  std::vector<std::string> words;
  std::vector<eng::Vec3> path;
  // The pointers from here on are plain links: this class neither creates nor deletes what they
  // point to.
  eng::GameObject* object = nullptr;
  eng::Transform* node = nullptr;
  Button* button = nullptr;
  Probe* peer = nullptr;
  std::vector<eng::Transform*> route;
  std::vector<Button*> buttons;
  std::vector<eng::GameObject*> crowd;
  eng::SoundClip* clip = nullptr;
  std::vector<eng::SoundClip*> clips;
  eng::Material* material = nullptr;
  eng::SpriteImage* image = nullptr;
  std::vector<eng::SpriteImage*> images;
  std::vector<Stop> stops;

  // What awake() saw.
  int awakeCalls = 0;
  Button* buttonAtAwake = nullptr;
  eng::Transform* nodeAtAwake = nullptr;
  std::size_t routeAtAwake = 0;
  std::size_t hookAtAwake = 0;
  eng::Transform* firstStopAtAwake = nullptr;

  void describe(eng::Describe& d) override {
    d.field("flag", flag);
    d.field("count", count);
    d.field("speed", speed);
    d.field("title", title);
    d.field("lane", lane);
    d.field("gap", gap);
    d.field("offset", offset);
    d.field("tint", tint);
    d.field("curve", curve);
    d.field("onPush", onPush);
    d.field("words", words);
    d.field("path", path);
    d.field("object", object);
    d.field("node", node);
    d.field("button", button);
    d.field("peer", peer);
    d.field("route", route);
    d.field("buttons", buttons);
    d.field("crowd", crowd);
    d.field("clip", clip);
    d.field("clips", clips);
    d.field("material", material);
    d.field("image", image);
    d.field("images", images);
    d.field("stops", stops);
  }
  // Copies the references as they are at this moment, so a test can tell links made before awake()
  // from links made after it. No stops gives a null firstStopAtAwake.
  void awake() override {
    ++gAwakeCalls;
    ++awakeCalls;
    buttonAtAwake = button;
    nodeAtAwake = node;
    routeAtAwake = route.size();
    hookAtAwake = onPush.size();
    firstStopAtAwake = stops.empty() ? nullptr : stops.front().at;
  }
};

inline void registerTypes() {
  auto& r = eng::ComponentRegistry::instance();
  // The registry is shared by the whole program, so repeated calls return here. "Probe" stands for
  // all three types, which are added together.
  if (r.has("Probe")) return;
  r.add<Probe>("Probe");
  r.add<Button>("Button");
  r.add<Marker>("Marker");
}

}  // namespace loadtest
