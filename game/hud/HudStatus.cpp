/*
 * Polls the status, level manager and clock on each update and rewrites the bars, face and labels
 * from them. Changes are found by comparing with the previous frame: the turn to InLevel fixes the
 * level number and starts the title card, and the clock's first running frame fixes the start that
 * the time left is counted from. The authored bar widths must be noted in awake, because updates
 * overwrite them with a share of that width.
 */
#include "game/hud/HudStatus.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Sprite.h"
#include "engine/render/UiImage.h"
#include "engine/render/UiRect.h"
#include "engine/render/UiTextLabel.h"
#include "engine/scene/Describe.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/flow/Gamemanager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/Root.h"
#include "game/hud/AngerMeter.h"
#include "game/hud/Clock.h"
#include "game/hud/UiElements.h"

namespace game {

namespace {

// Blends alpha as well as the colour channels; t is clamped, so the result never overshoots either
// end.
eng::Color mix(const eng::Color& a, const eng::Color& b, float t) {
  t = eng::clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

void setAlpha(eng::TextLabel* l, float a) {
  if (l) l->color.a = a;
}

}  // namespace

void HudStatus::describe(eng::Describe& d) {
  d.field("root", root);
  d.field("group", group);
  d.field("temperFill", temperFill);
  d.field("temperFillImage", temperFillImage);
  d.field("face", face);
  d.field("faceText", faceText);
  d.field("levelText", levelText);
  d.field("timeFill", timeFill);
  d.field("timeFillImage", timeFillImage);
  d.field("timeText", timeText);
  d.field("title", title);
  d.field("titleSeconds", titleSeconds);
  d.field("lastSeconds", lastSeconds);
  d.field("calm", calm);
  d.field("uneasy", uneasy);
  d.field("furious", furious);
  d.field("timeColor", timeColor);
  d.field("urgent", urgent);
}

// A limit belongs to the mood above it: 30 is already uneasy and 85 already furious.
int HudStatus::mood(float temper) {
  if (temper < 30.f) return 0;
  if (temper < 60.f) return 1;
  if (temper < 85.f) return 2;
  return 3;
}

// The clamp keeps an index outside 0..3 from reading past the table.
const char* HudStatus::moodText(int mood) {
  static constexpr const char* kFaces[] = {":)", ":|", ":(", ">:("};
  return kFaces[std::clamp(mood, 0, 3)];
}

// Two blends meet at uneasy: a temper of 75 gives t = 0.75, which is halfway from uneasy to
// furious.
eng::Color HudStatus::temperColor(float temper) const {
  const float t = eng::clamp01(temper / 100.f);
  return t < 0.5f ? mix(calm, uneasy, t * 2.f) : mix(uneasy, furious, (t - 0.5f) * 2.f);
}

// Counts against the clock's full 361 steps, not the time passed to LoadClock: a 36 s clock runs
// 36.1 s, so 30 s in, 6.1 s are left and the label reads 7.
float HudStatus::secondsLeft() const {
  const Clock* clock = root && root->uiEle ? root->uiEle->clock : nullptr;
  if (!clock || !clock->isStarted()) return 0.f;
  const double spent = scene().clock().time() - clockStart_;
  return std::max(0.f, clock->runSeconds() - static_cast<float>(spent));
}

void HudStatus::awake() {
  if (temperFill) temperWidth_ = temperFill->size.x;
  if (timeFill) timeWidth_ = timeFill->size.x;
  if (group) group->setActive(false);
  setAlpha(title, 0.f);
}

void HudStatus::update() {
  LevelManager* lvl = root ? root->lvl : nullptr;
  Gamemanager* manager = root ? root->manager : nullptr;
  if (!lvl || !manager) return;
  const double now = scene().clock().time();
  const bool inLevel = manager->Status == GameStatus::InLevel;

  // A level load: the status has just turned InLevel.
  if (inLevel && !wasInLevel_) {
    level_ = lvl->levelToBeLoaded();
    // level_ counts from 0, hence the + 1; the total is at least 1, so an empty list never reads
    // "/ 0".
    levelString_ = "LEVEL " + std::to_string(level_ + 1) + " / " +
                   std::to_string(std::max<std::size_t>(lvl->lvlList.size(), 1));
    if (levelText) levelText->text = levelString_;
    if (title) title->text = "LEVEL " + std::to_string(level_ + 1);
    titleStart_ = now;
    if (AngerMeter* meter = root->uiEle ? root->uiEle->anger : nullptr) {
      if (eng::Sprite* bar = meter->fillBar()) {
        eng::Vec3 s = bar->transform().localScale();
        // Written straight to the scale, because ChangeAngerMeter would also bring the meter into
        // view.
        s.x = lvl->PublicTemper / 100.f;
        bar->transform().setLocalScale(s);
      }
    }
  }
  wasInLevel_ = inLevel;
  // level_ stays -1 until the first load, which keeps the group hidden until then whatever the
  // status.
  if (group) group->setActive(level_ >= 0 && manager->Status != GameStatus::Menu);

  const float temper = std::max(0.f, lvl->PublicTemper);
  const eng::Color tc = temperColor(temper);
  if (temperFill) temperFill->size.x = temperWidth_ * eng::clamp01(temper / 100.f);
  if (temperFillImage) temperFillImage->color = tc;
  if (face) face->color = tc;
  if (faceText) faceText->text = moodText(mood(temper));

  // The clock: its run is timed from the frame it is first seen running.
  const Clock* clock = root->uiEle ? root->uiEle->clock : nullptr;
  const bool running = clock && clock->isStarted();
  // Must be set before secondsLeft() is called below, which subtracts it; the start of an earlier
  // run would leave too little time.
  if (running && !clockWasRunning_) clockStart_ = now;
  clockWasRunning_ = running;
  const float left = secondsLeft();
  const float total = running ? clock->runSeconds() : 0.f;
  // With no run going the total is 0, so the bar is emptied instead of dividing by it.
  if (timeFill) timeFill->size.x = total > 0.f ? timeWidth_ * eng::clamp01(left / total) : 0.f;
  // An idle clock also reports 0 seconds left, so without the running check the bar would look
  // urgent between runs.
  const bool hurry = running && left <= lastSeconds;
  if (timeFillImage) timeFillImage->color = hurry ? urgent : timeColor;
  if (timeText) {
    timeText->text = std::to_string(static_cast<int>(std::ceil(left)));
    timeText->color = hurry ? urgent : eng::Color(1.f, 1.f, 1.f, 1.f);
  }

  // The title card: 0.3 s in, held, 0.5 s out.
  if (title) {
    const float t = static_cast<float>(now - titleStart_);
    float a = 0.f;
    // The lowest of the three wins: with titleSeconds at 2, t = 1.75 gives 0.5. Before the first
    // load titleStart_ lies so far back that t is past the end and the card stays invisible.
    if (t >= 0.f && t < titleSeconds) a = std::min({1.f, t / 0.3f, (titleSeconds - t) / 0.5f});
    title->color.a = eng::clamp01(a);
  }
}

}  // namespace game
