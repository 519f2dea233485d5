/*
 * Turns vehicle departures into radar icons. The spotter gathers the pools' vehicles at start;
 * each frame it is given the current traffic origin, and for a departure it hands back the half
 * length, from which the lead time is computed, clamped and passed to the radar.
 */
#include "game/hud/RadarFeed.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Describe.h"
#include "engine/scene/Transform.h"
#include "game/flow/Gamemanager.h"
#include "game/flow/Level.h"
#include "game/flow/Root.h"
#include "game/hud/TraficDisplaySystem.h"
#include "game/traffic/TrafficSends.h"
#include "game/traffic/TraficManager.h"

namespace game {

void RadarFeed::describe(eng::Describe& d) {
  d.field("root", root);
  d.field("radar", radar);
  d.field("minTime", minTime);
  d.field("maxTime", maxTime);
}

std::optional<float> RadarFeed::leadTime(const Level& l, float halfLength) {
  if (!l.Traficorigin) return std::nullopt;
  float walked = 0.f;
  eng::Vec2 from = groundOf(l.Traficorigin->position());
  for (const eng::Transform* node : l.pointsTrafic) {
    if (!node) continue;
    const eng::Vec2 to = groundOf(node->position());
    // Crossings are fractions 0 to 1 of this leg, so 2 means none found yet.
    float first = 2.f;
    const eng::Transform* prev = l.CarOrigin;
    for (const eng::Transform* p : l.points) {
      if (!p) continue;
      if (prev) {
        const float t = groundMeet(from, to, groundOf(prev->position()), groundOf(p->position()));
        if (t >= 0.f) first = std::min(first, t);
      }
      prev = p;
    }
    const float length = glm::distance(from, to);
    // TrafficSpeed is seconds per unit: at 0.1, with 10 walked, a crossing halfway along an 8-long
    // leg and half length 2, this gives 0.1 * (10 + 4 - 2) = 1.2 s.
    if (first <= 1.f) return l.TrafficSpeed * std::max(0.f, walked + first * length - halfLength);
    walked += length;
    from = to;
  }
  return std::nullopt;
}

void RadarFeed::start() {
  sends_.clear();
  if (root && root->trafic) sends_.watch(*root->trafic);
}

void RadarFeed::update() {
  const Level* level = root && root->trafic ? root->trafic->currentLevel() : nullptr;
  const bool inLevel = root && root->manager && root->manager->Status == GameStatus::InLevel;
  sends_.look(level ? level->Traficorigin : nullptr, inLevel && radar, [&](float halfLength) {
    if (const std::optional<float> t = leadTime(*level, halfLength))
      radar->MoveTrafic(std::min(std::max(*t, minTime), maxTime));
  });
}

}  // namespace game
