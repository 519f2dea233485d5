/*
 * Counts laps and notes while a level is played, then writes them out and sets off a burst of
 * pieces when the panel comes up. Laps are the trace's count less its value at the level's start,
 * and notes are the growth of the money in use from frame to frame. Both totals stay as they were
 * once play ends, so the panel can appear later and still show them.
 */
#include "game/hud/LevelTally.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Trace.h"
#include "engine/render/TextLabel.h"
#include "engine/render/UiImage.h"
#include "engine/render/UiRect.h"
#include "engine/scene/Describe.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/flow/Gamemanager.h"
#include "game/flow/Root.h"
#include "game/money/MoneyManager.h"

namespace game {

void LevelTally::describe(eng::Describe& d) {
  d.field("root", root);
  d.field("panel", panel);
  d.field("text", text);
  d.field("burst", burst);
  d.field("burstSeconds", burstSeconds);
  d.field("burstRadius", burstRadius);
}

std::string LevelTally::tallyText(int laps, int notes) {
  return std::to_string(laps) + (laps == 1 ? " LAP   " : " LAPS   ") + std::to_string(notes) +
         (notes == 1 ? " NOTE" : " NOTES");
}

void LevelTally::awake() {
  const auto n = static_cast<float>(std::max<std::size_t>(burst.size(), 1));
  for (std::size_t i = 0; i < burst.size(); ++i) {
    if (!burst[i]) continue;
    // Spreads the pieces evenly round a circle, turned by 0.3 rad: eight pieces lie 45 degrees
    // apart. A null entry leaves its place empty.
    const float a = 6.2832f * static_cast<float>(i) / n + 0.3f;
    pieces_.push_back({burst[i], burst[i]->gameObject().getComponent<eng::UiImage>(),
                       burst[i]->anchoredPosition, eng::Vec2(std::cos(a), std::sin(a))});
    burst[i]->gameObject().setActive(false);
  }
}

void LevelTally::update() {
  if (!root || !root->manager) return;
  const bool inLevel = root->manager->Status == GameStatus::InLevel;
  const std::size_t inUse = root->money ? root->money->MoneyInUse.size() : 0;
  const std::uint64_t lapsNow = scene().trace().count("lap");
  if (inLevel && !wasInLevel_) {
    lapsAtLoad_ = lapsNow;
    laps_ = notes_ = 0;
    // Money already in use at the start is not counted as notes of this level.
    lastInUse_ = inUse;
  }
  if (inLevel) {
    laps_ = static_cast<int>(lapsNow - lapsAtLoad_);
    // Only rises add, and a fall just lowers the base for the next one: sizes 3, 5, 4, 6 give 2 +
    // 2 = 4 notes.
    if (inUse > lastInUse_) notes_ += static_cast<int>(inUse - lastInUse_);
  }
  lastInUse_ = inUse;
  wasInLevel_ = inLevel;

  const double now = scene().clock().time();
  const bool up = panel && panel->activeInHierarchy();
  // Text and burst are set once per showing, on the frame the panel is first seen up.
  if (up && !panelWasUp_) {
    if (text) text->text = tallyText(laps_, notes_);
    burstStart_ = now;
  }
  panelWasUp_ = up;
  // The 2 stands for a finished burst, as anything from 1 up does.
  const float t = burstStart_ >= 0.0 ? static_cast<float>(now - burstStart_) / burstSeconds : 2.f;
  const bool flying = up && t < 1.f;
  for (Piece& p : pieces_) {
    if (p.rect->gameObject().activeSelf() != flying) p.rect->gameObject().setActive(flying);
    if (!flying) continue;
    // Fast at first, then slowing: at t = 0.5 a piece has covered 0.75 of the radius.
    const float out = 1.f - (1.f - t) * (1.f - t);  // eased out
    p.rect->anchoredPosition = p.home + p.dir * (burstRadius * out);
    // Full alpha for the first half, then a linear fade: t = 0.75 gives 0.5.
    if (p.image) p.image->color.a = std::min(1.f, (1.f - t) * 2.f);
  }
  if (!flying) burstStart_ = up ? burstStart_ : -1.0;
}

}  // namespace game
