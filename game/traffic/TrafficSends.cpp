/*
 * Works out where a level's traffic path crosses the runner route, and spots vehicles as they are
 * sent. The crossing search tests each path leg against each route leg on the ground plane, adding
 * up the distance walked. The spotter gathers the pooled vehicles once, then its per-frame look
 * compares each one's place with the traffic origin.
 */
#include "game/traffic/TrafficSends.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/flow/Level.h"
#include "game/traffic/CopCar.h"
#include "game/traffic/TaxiCar.h"
#include "game/traffic/TraficManager.h"
#include "game/traffic/TrainUnit.h"

namespace game {

namespace {

// Closer than this to the origin (scene units) is on it: a trip sets the vehicle exactly there,
// and one frame of travel moves it much further.
constexpr float kOnOrigin = 1e-3f;

float cross(eng::Vec2 a, eng::Vec2 b) {
  return a.x * b.y - a.y * b.x;
}

}  // namespace

// Solves a + t*r = c + u*s with cross products; both fractions must lie in 0..1. For (0,0)->(10,0)
// and (4,-5)->(4,5), den is 100, t = 40/100 = 0.4 and u = 50/100 = 0.5, so the result is 0.4.
float groundMeet(eng::Vec2 a, eng::Vec2 b, eng::Vec2 c, eng::Vec2 d) {
  const eng::Vec2 r = b - a, s = d - c;
  const float den = cross(r, s);
  if (std::abs(den) < 1e-9f) return -1.f;
  const float t = cross(c - a, s) / den;
  const float u = cross(c - a, r) / den;
  if (t < 0.f || t > 1.f || u < 0.f || u > 1.f) return -1.f;
  return t;
}

std::vector<PathCrossing> pathCrossings(const Level& l) {
  std::vector<PathCrossing> out;
  if (!l.Traficorigin) return out;
  std::vector<eng::Vec3> route;
  if (l.CarOrigin) route.push_back(l.CarOrigin->position());
  for (const eng::Transform* p : l.points)
    if (p) route.push_back(p->position());
  float walked = 0.f;
  eng::Vec3 from = l.Traficorigin->position();
  std::vector<float> hits;
  for (const eng::Transform* node : l.pointsTrafic) {
    if (!node) continue;
    const eng::Vec3 to = node->position();
    const float length = glm::distance(groundOf(from), groundOf(to));
    hits.clear();
    for (std::size_t i = 1; i < route.size(); ++i) {
      const float t =
          groundMeet(groundOf(from), groundOf(to), groundOf(route[i - 1]), groundOf(route[i]));
      if (t >= 0.f) hits.push_back(t);
    }
    // Hits were gathered in route order; sorting puts them in travel order and makes
    // near-duplicates neighbours, which the check against the last crossing relies on.
    std::sort(hits.begin(), hits.end());
    for (float t : hits) {
      const eng::Vec3 at = from + (to - from) * t;
      if (!out.empty() && glm::distance(out.back().position, at) < 0.5f) continue;
      out.push_back({at, walked + t * length});
    }
    // Ground length, so height differences between nodes do not count towards `along`.
    walked += length;
    from = to;
  }
  return out;
}

void SendSpotter::add(eng::GameObject& o) {
  float half = 0.f;
  if (const auto* box = o.getComponent<eng::BoxCollider>())
    half = 0.5f * box->size.z * std::abs(o.transform().localScale().z);
  // Starts as not on the origin, so a vehicle already there at the first look counts as newly
  // arrived.
  vehicles_.push_back({&o, half, false});
}

void SendSpotter::watch(const TraficManager& t) {
  vehicles_.clear();
  for (auto* v : t.CopsInGame) add(v->gameObject());
  for (auto* v : t.CopsInUse) add(v->gameObject());
  for (auto* v : t.TaxiInGame) add(v->gameObject());
  for (auto* v : t.TaxiInUse) add(v->gameObject());
  for (auto* v : t.HeavyVehicleInGame) add(v->gameObject());
  for (auto* v : t.HeavyVehicleInUse) add(v->gameObject());
  for (auto* v : t.TrainInGame) add(v->gameObject());
  for (auto* v : t.TrainInUse) add(v->gameObject());
}

// An inactive vehicle resting on the origin does not count, and a null origin matches none.
bool SendSpotter::onOrigin(const Watched& v, const eng::Transform* origin) {
  return origin && v.obj->activeInHierarchy() &&
         glm::distance(v.obj->transform().position(), origin->position()) < kOnOrigin;
}

}  // namespace game
