/*
 * Turns every vehicle sent into one time window per crossing and shows a crossing's mark while
 * scene time lies inside one of its windows. An update first moves the marks if the level has
 * changed, then adds windows for new sends, drops those that have passed and finally switches and
 * blinks the marks. Marks, their sprites and the crossings are matched by index, so the three
 * lists must keep the same order.
 */
#include "game/hud/CrossingWarning.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Sprite.h"
#include "engine/scene/Describe.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/flow/Gamemanager.h"
#include "game/flow/Level.h"
#include "game/flow/Root.h"
#include "game/traffic/TrafficSends.h"
#include "game/traffic/TraficManager.h"

namespace game {

void CrossingWarning::describe(eng::Describe& d) {
  d.field("root", root);
  d.field("marks", marks);
  d.field("lead", lead);
  d.field("blinkRate", blinkRate);
}

std::vector<CrossingWarning::Crossing> CrossingWarning::crossings(const Level& l) {
  return pathCrossings(l);
}

// Windows of several vehicles may overlap at one crossing; one that holds now is enough.
bool CrossingWarning::warning(std::size_t i) const {
  const double now = scene().clock().time();
  for (const Due& d : due_)
    if (d.crossing == i && now >= d.from && now < d.to) return true;
  return false;
}

void CrossingWarning::start() {
  sends_.clear();
  sprites_.clear();
  for (eng::GameObject* m : marks) {
    // A null mark still gets an entry, so that sprites_[i] belongs to marks[i].
    sprites_.push_back(m ? m->getComponentInChildren<eng::Sprite>() : nullptr);
    alpha_.push_back(sprites_.back() ? sprites_.back()->color.a : 1.f);
    if (m) m->setActive(false);
  }
  due_.reserve(32);
  if (root && root->trafic) sends_.watch(*root->trafic);
}

void CrossingWarning::place(const Level* l) {
  placedFor_ = l;
  crossings_ = l ? crossings(*l) : std::vector<Crossing>{};
  // The old windows hold indices into the previous level's crossings.
  due_.clear();
  for (std::size_t i = 0; i < marks.size(); ++i)
    if (marks[i] && i < crossings_.size()) {
      const eng::Vec3 p = crossings_[i].position;
      const eng::Vec3 m = marks[i]->transform().position();
      // Only x and z follow the crossing; the mark keeps its own height.
      marks[i]->transform().setPosition(eng::Vec3(p.x, m.y, p.z));
    }
}

void CrossingWarning::update() {
  const Level* level = root && root->trafic ? root->trafic->currentLevel() : nullptr;
  const bool inLevel = root && root->manager && root->manager->Status == GameStatus::InLevel;
  // Must come before the look below, whose callback reads crossings_. Without a level that list is
  // empty, so the callback never touches the null pointer.
  if (level != placedFor_) place(level);
  if (!inLevel) due_.clear();
  const double now = scene().clock().time();
  sends_.look(level ? level->Traficorigin : nullptr, inLevel, [&](float halfLength) {
    // The front reaches the crossing half a length before the vehicle's middle, the back
    // leaves it half a length after.
    for (std::size_t i = 0; i < crossings_.size(); ++i) {
      // TrafficSpeed is seconds per unit: at 0.1, a crossing 20 along and a half length of 2 give
      // arrival after 1.8 s and departure after 2.2 s. With a lead of 1.5 the mark shows from 0.3
      // s to 2.2 s.
      const double arrive = now + level->TrafficSpeed * (crossings_[i].along - halfLength);
      const double gone = now + level->TrafficSpeed * (crossings_[i].along + halfLength);
      due_.push_back({i, arrive - lead, gone});
    }
  });
  std::erase_if(due_, [now](const Due& d) { return d.to <= now; });
  for (std::size_t i = 0; i < marks.size(); ++i) {
    if (!marks[i]) continue;
    const bool show = i < crossings_.size() && warning(i);
    if (marks[i]->activeSelf() != show) marks[i]->setActive(show);
    if (show && sprites_[i]) {
      const float wave = 0.5f + 0.5f * std::cos(static_cast<float>(now) * blinkRate * 6.2832f);
      // Scaled from the stored alpha, since scaling the current one would dim the mark further
      // each frame.
      sprites_[i]->color.a = alpha_[i] * (0.7f + 0.3f * wave);
    }
  }
}

}  // namespace game
