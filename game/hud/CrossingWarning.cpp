#include "game/hud/CrossingWarning.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Describe.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/flow/Gamemanager.h"
#include "game/flow/Level.h"
#include "game/flow/Root.h"
#include "game/traffic/CopCar.h"
#include "game/traffic/TaxiCar.h"
#include "game/traffic/TraficManager.h"
#include "game/traffic/TrainUnit.h"

namespace game {

namespace {

constexpr float kOnOrigin = 1e-3f;

eng::Vec2 ground(const eng::Vec3& p) {
  return {p.x, p.z};
}

float cross2(eng::Vec2 a, eng::Vec2 b) {
  return a.x * b.y - a.y * b.x;
}

// Where along a->b (0..1) it meets c->d, or a negative value when it does not.
float meet(eng::Vec2 a, eng::Vec2 b, eng::Vec2 c, eng::Vec2 d) {
  const eng::Vec2 r = b - a, s = d - c;
  const float den = cross2(r, s);
  if (std::abs(den) < 1e-9f) return -1.f;
  const float t = cross2(c - a, s) / den;
  const float u = cross2(c - a, r) / den;
  if (t < 0.f || t > 1.f || u < 0.f || u > 1.f) return -1.f;
  return t;
}

}  // namespace

void CrossingWarning::describe(eng::Describe& d) {
  d.field("root", root);
  d.field("marks", marks);
  d.field("lead", lead);
  d.field("blinkRate", blinkRate);
}

std::vector<CrossingWarning::Crossing> CrossingWarning::crossings(const Level& l) {
  std::vector<Crossing> out;
  if (!l.Traficorigin) return out;
  std::vector<eng::Vec3> route;
  if (l.CarOrigin) route.push_back(l.CarOrigin->position());
  for (const eng::Transform* p : l.points)
    if (p) route.push_back(p->position());
  float walked = 0.f;
  eng::Vec3 from = l.Traficorigin->position();
  for (const eng::Transform* node : l.pointsTrafic) {
    if (!node) continue;
    const eng::Vec3 to = node->position();
    const float length = glm::distance(ground(from), ground(to));
    std::vector<float> hits;
    for (std::size_t i = 1; i < route.size(); ++i) {
      const float t = meet(ground(from), ground(to), ground(route[i - 1]), ground(route[i]));
      if (t >= 0.f) hits.push_back(t);
    }
    std::sort(hits.begin(), hits.end());
    for (float t : hits) {
      const eng::Vec3 at = from + (to - from) * t;
      // Two route legs meeting at a corner on the path give one crossing.
      if (!out.empty() && glm::distance(out.back().position, at) < 0.5f) continue;
      out.push_back({at, walked + t * length});
    }
    walked += length;
    from = to;
  }
  return out;
}

bool CrossingWarning::warning(std::size_t i) const {
  const double now = scene().clock().time();
  for (const Due& d : due_)
    if (d.crossing == i && now >= d.from && now < d.to) return true;
  return false;
}

void CrossingWarning::watch(eng::GameObject& o) {
  float half = 0.f;
  if (const auto* box = o.getComponent<eng::BoxCollider>())
    half = 0.5f * box->size.z * std::abs(o.transform().localScale().z);
  vehicles_.push_back({&o, half, false});
}

void CrossingWarning::start() {
  vehicles_.clear();
  sprites_.clear();
  for (eng::GameObject* m : marks) {
    sprites_.push_back(m ? m->getComponentInChildren<eng::Sprite>() : nullptr);
    alpha_.push_back(sprites_.back() ? sprites_.back()->color.a : 1.f);
    if (m) m->setActive(false);
  }
  due_.reserve(32);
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

void CrossingWarning::place(const Level* l) {
  placedFor_ = l;
  crossings_ = l ? crossings(*l) : std::vector<Crossing>{};
  due_.clear();
  for (std::size_t i = 0; i < marks.size(); ++i)
    if (marks[i] && i < crossings_.size()) {
      const eng::Vec3 p = crossings_[i].position;
      const eng::Vec3 m = marks[i]->transform().position();
      marks[i]->transform().setPosition(eng::Vec3(p.x, m.y, p.z));
    }
}

void CrossingWarning::update() {
  const Level* level = root && root->trafic ? root->trafic->currentLevel() : nullptr;
  const bool inLevel = root && root->manager && root->manager->Status == GameStatus::InLevel;
  if (level != placedFor_) place(level);
  if (!inLevel) due_.clear();
  const double now = scene().clock().time();
  const eng::Transform* origin = level ? level->Traficorigin : nullptr;
  for (Watched& v : vehicles_) {
    const bool on = origin && v.obj->activeInHierarchy() &&
                    glm::distance(v.obj->transform().position(), origin->position()) < kOnOrigin;
    if (on && !v.onOrigin && inLevel) {
      // The front reaches the crossing half a length before the vehicle's middle, the back
      // leaves it half a length after.
      for (std::size_t i = 0; i < crossings_.size(); ++i) {
        const double arrive = now + level->TrafficSpeed * (crossings_[i].along - v.halfLength);
        const double gone = now + level->TrafficSpeed * (crossings_[i].along + v.halfLength);
        due_.push_back({i, arrive - lead, gone});
      }
    }
    v.onOrigin = on;
  }
  std::erase_if(due_, [now](const Due& d) { return d.to <= now; });
  for (std::size_t i = 0; i < marks.size(); ++i) {
    if (!marks[i]) continue;
    const bool show = i < crossings_.size() && warning(i);
    if (marks[i]->activeSelf() != show) marks[i]->setActive(show);
    if (show && sprites_[i]) {
      const float wave = 0.5f + 0.5f * std::cos(static_cast<float>(now) * blinkRate * 6.2832f);
      sprites_[i]->color.a = alpha_[i] * (0.7f + 0.3f * wave);
    }
  }
}

}  // namespace game
