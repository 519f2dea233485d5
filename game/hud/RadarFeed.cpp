/*
 * Watches the pooled vehicles and turns each arrival on the traffic origin into one radar icon.
 * start() lists the vehicles with their half lengths; update() compares their positions with the
 * origin every frame and reacts only to the change from off to on. leadTime() then intersects the
 * traffic path with the route, seen from above, to get the flight time for MoveTrafic().
 */
#include "game/hud/RadarFeed.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/scene/Describe.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/flow/Gamemanager.h"
#include "game/flow/Level.h"
#include "game/flow/Root.h"
#include "game/hud/TraficDisplaySystem.h"
#include "game/traffic/CopCar.h"
#include "game/traffic/TaxiCar.h"
#include "game/traffic/TraficManager.h"
#include "game/traffic/TrainUnit.h"

namespace game {

namespace {

// Closer than this to the origin (scene units) is on it: a trip sets the vehicle exactly there,
// and one frame of travel moves it much further.
constexpr float kOnOrigin = 1e-3f;

eng::Vec2 ground(const eng::Transform& t) {
  const eng::Vec3 p = t.position();
  return {p.x, p.z};
}

float cross(eng::Vec2 a, eng::Vec2 b) {
  return a.x * b.y - a.y * b.x;
}

// Where along a->b (0..1) the segment first meets c->d, or a negative value when it does not.
float meet(eng::Vec2 a, eng::Vec2 b, eng::Vec2 c, eng::Vec2 d) {
  // Solves a + t*r = c + u*s. For a = (0,0), b = (10,0), c = (4,-2), d = (4,2), den is 40, t =
  // 16/40 = 0.4 and u = 20/40 = 0.5; both lie in 0..1, so the result is 0.4.
  const eng::Vec2 r = b - a, s = d - c;
  const float den = cross(r, s);
  if (std::abs(den) < 1e-9f) return -1.f;  // parallel: a road along the route never crosses it
  const float t = cross(c - a, s) / den;
  const float u = cross(c - a, r) / den;
  if (t < 0.f || t > 1.f || u < 0.f || u > 1.f) return -1.f;
  return t;
}

}  // namespace

void RadarFeed::describe(eng::Describe& d) {
  d.field("root", root);
  d.field("radar", radar);
  d.field("minTime", minTime);
  d.field("maxTime", maxTime);
}

std::optional<float> RadarFeed::leadTime(const Level& l, float halfLength) {
  if (!l.Traficorigin) return std::nullopt;
  float walked = 0.f;
  eng::Vec2 from = ground(*l.Traficorigin);
  for (const eng::Transform* node : l.pointsTrafic) {
    if (!node) continue;
    const eng::Vec2 to = ground(*node);
    // Means no crossing yet, as meet() returns at most 1.
    float first = 2.f;
    const eng::Transform* prev = l.CarOrigin;
    for (const eng::Transform* p : l.points) {
      if (!p) continue;
      if (prev) {
        const float t = meet(from, to, ground(*prev), ground(*p));
        // Several route legs may cross this segment; the smallest t is the crossing reached first.
        if (t >= 0.f) first = std::min(first, t);
      }
      prev = p;
    }
    const float length = glm::distance(from, to);
    // TrafficSpeed is time per unit of distance. At 0.1, with 20 units walked, a crossing halfway
    // along a 10 unit segment and a half length of 2, the result is 0.1 * (20 + 5 - 2) = 2.3 s.
    if (first <= 1.f) return l.TrafficSpeed * std::max(0.f, walked + first * length - halfLength);
    walked += length;
    from = to;
  }
  return std::nullopt;
}

void RadarFeed::watch(eng::GameObject& o) {
  float half = 0.f;
  // Without a box collider the half length stays 0, and the time is that of the vehicle's centre.
  if (const auto* box = o.getComponent<eng::BoxCollider>())
    half = 0.5f * box->size.z * std::abs(o.transform().localScale().z);
  vehicles_.push_back({&o, half, false});
}

void RadarFeed::start() {
  vehicles_.clear();
  TraficManager* t = root ? root->trafic : nullptr;
  if (!t) return;
  for (auto* v : t->CopsInGame) watch(v->gameObject());
  for (auto* v : t->CopsInUse) watch(v->gameObject());
  for (auto* v : t->TaxiInGame) watch(v->gameObject());
  for (auto* v : t->TaxiInUse) watch(v->gameObject());
  for (auto* v : t->HeavyVehicleInGame) watch(v->gameObject());
  for (auto* v : t->HeavyVehicleInUse) watch(v->gameObject());
  for (auto* v : t->TrainInGame) watch(v->gameObject());
  for (auto* v : t->TrainInUse) watch(v->gameObject());
}

void RadarFeed::update() {
  const Level* level = root && root->trafic ? root->trafic->currentLevel() : nullptr;
  const bool inLevel = root && root->manager && root->manager->Status == GameStatus::InLevel;
  const eng::Transform* origin = level ? level->Traficorigin : nullptr;
  for (Watched& v : vehicles_) {
    const bool on = origin && v.obj->activeInHierarchy() &&
                    glm::distance(v.obj->transform().position(), origin->position()) < kOnOrigin;
    if (on && !v.onOrigin && inLevel && radar) {
      if (const std::optional<float> t = leadTime(*level, v.halfLength))
        radar->MoveTrafic(std::min(std::max(*t, minTime), maxTime));
    }
    // Updated even when no icon was raised, so a vehicle already standing on the origin when the
    // status becomes InLevel doesn't raise one late.
    v.onOrigin = on;
  }
}

}  // namespace game
