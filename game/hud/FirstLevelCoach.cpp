/*
 * Measures progress by comparing the trace's running counts of sends and laps with those noted
 * when play began, so nothing has to notify it. The pointer's state is worked out afresh each
 * frame, while the hint is a one-shot timer whose negative start time means that none is showing.
 */
#include "game/hud/FirstLevelCoach.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Trace.h"
#include "engine/render/TextLabel.h"
#include "engine/scene/Describe.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/flow/Gamemanager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/Root.h"

namespace game {

void FirstLevelCoach::describe(eng::Describe& d) {
  d.field("root", root);
  d.field("pointer", pointer);
  d.field("bob", bob);
  d.field("bobHeight", bobHeight);
  d.field("bobRate", bobRate);
  d.field("hint", hint);
  d.field("hintText", hintText);
  d.field("hintSeconds", hintSeconds);
}

void FirstLevelCoach::awake() {
  if (bob) bobBase_ = bob->localPosition().y;
  if (pointer) pointer->setActive(false);
  if (hint) hint->setActive(false);
}

void FirstLevelCoach::update() {
  if (!root || !root->manager || !root->lvl) return;
  const eng::Trace& trace = scene().trace();
  const double now = scene().clock().time();
  const bool inLevel = root->manager->Status == GameStatus::InLevel;
  // Taken only on the frame the status turns InLevel, so the counts noted here stay fixed for the
  // whole play.
  if (inLevel && !wasInLevel_) {
    firstLevel_ = root->lvl->levelToBeLoaded() == 0;
    sends_ = trace.count("send");
    laps_ = trace.count("lap");
    hinted_ = false;
    hintStart_ = -1.0;
  }
  wasInLevel_ = inLevel;

  pointing_ = inLevel && firstLevel_ && trace.count("send") == sends_;
  if (pointer && pointer->activeSelf() != pointing_) pointer->setActive(pointing_);
  if (pointing_ && bob) {
    eng::Vec3 p = bob->localPosition();
    // The sine is mapped to 0..1, so the hand rises from its authored height and never dips below
    // it.
    const float wave = 0.5f + 0.5f * std::sin(static_cast<float>(now) * bobRate * 6.2832f);
    p.y = bobBase_ + bobHeight * wave;
    bob->setLocalPosition(p);
  }

  // hinted_ keeps later laps of the same play from restarting the hint.
  if (inLevel && firstLevel_ && !hinted_ && trace.count("lap") > laps_) {
    hinted_ = true;
    hintStart_ = now;
  }
  // Leaving the level ends the hint early.
  if (hintStart_ >= 0.0 && (!inLevel || now - hintStart_ >= hintSeconds)) hintStart_ = -1.0;
  const bool hinting = hintStart_ >= 0.0;
  if (hint && hint->activeSelf() != hinting) hint->setActive(hinting);
  if (hinting && hintText) {
    const auto t = static_cast<float>(now - hintStart_);
    // The smaller of a 0.3 s rise and a 0.5 s fall: with hintSeconds at 4, both t = 0.15 and t =
    // 3.75 give 0.5, and the clamp holds 1 in between.
    hintText->color.a = std::clamp(std::min(t / 0.3f, (hintSeconds - t) / 0.5f), 0.f, 1.f);
  }
}

}  // namespace game
