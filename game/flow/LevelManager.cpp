/*
 * Runs a level from loading to its end. At start the saved index picks the level to play and all
 * levels are placed around it; LoadLevel then resets the temper and starts traffic, pedestrians
 * and clock. From there anger reports can fail the level, or LevelTimeComplted moves the index on
 * and saves it, after which LoadNextLevel slides that level in. LevelToBeLoaded links these steps:
 * after a clear it already names the next level, so the one just played is found at the index
 * minus one.
 */
#include "game/flow/LevelManager.h"

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/scene/Describe.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/audio/AudioManager.h"
#include "game/flow/Gamemanager.h"
#include "game/flow/Level.h"
#include "game/flow/PrefsManager.h"
#include "game/flow/Root.h"
#include "game/hud/AngerMeter.h"
#include "game/hud/Clock.h"
#include "game/hud/UiEffects.h"
#include "game/hud/UiElements.h"
#include "game/hud/UiManager.h"
#include "game/input/PushButton.h"
#include "game/money/MoneyManager.h"
#include "game/pedestrians/HumanManager.h"
#include "game/runs/CarManager.h"
#include "game/traffic/TraficManager.h"

namespace game {

namespace {

constexpr float kAngerStep = 5.f;
constexpr float kSatisfactionStep = 7.f;
// Tested before a step is added: at 95 one report gives 100, and only the next one fails the
// level.
constexpr float kTemperLimit = 100.f;

void setX(eng::Transform& t, float x) {
  eng::Vec3 p = t.position();
  p.x = x;
  t.setPosition(p);
}

}  // namespace

// Gives null for an index outside the list and also for an empty slot within it, so one test
// covers both.
Level* LevelManager::levelAt(int index) const {
  if (index < 0 || index >= static_cast<int>(lvlList.size())) return nullptr;
  return lvlList[static_cast<std::size_t>(index)];
}

// A true result also proves that root and root->manager are set, which ReportAnger relies on when
// it uses them unchecked.
bool LevelManager::inLevel() const {
  return root && root->manager && root->manager->Status == GameStatus::InLevel;
}

void LevelManager::setTemper(float value) {
  if (value == PublicTemper) return;
  PublicTemper = value;
  scene().trace().event("temper", {{"value", PublicTemper}});
}

void LevelManager::start() {
  resetLevelPostion();
}

void LevelManager::resetLevelPostion() {
  PrefsManager* prefs = root ? root->prefs : nullptr;
  // PrefsManager fills CurrentLevel in its awake, so this has to run after that; before it the
  // field still holds 0.
  LevelToBeLoaded = prefs ? prefs->CurrentLevel : 0;
  if (!levelAt(LevelToBeLoaded)) {
    // Saved progress that does not fit the level list: start from the first level and put the
    // store right, so that it stays consistent with what is shown.
    if (LevelToBeLoaded != 0 || !lvlList.empty())
      eng::log::warn("saved level %d is not one of the %zu levels; starting from the first",
                     LevelToBeLoaded, lvlList.size());
    LevelToBeLoaded = 0;
    if (prefs && prefs->CurrentLevel != 0) {
      prefs->CurrentLevel = 0;
      prefs->SavePrefs("Level", 0);
    }
  }
  // With index 2 to play, level 0 lies at x = -80, level 1 at -40, level 2 at 0 and level 3 at 40.
  // The cast of i keeps the difference signed; an unsigned subtraction would wrap for the levels
  // before the one to play.
  for (std::size_t i = 0; i < lvlList.size(); ++i)
    if (Level* l = lvlList[i])
      setX(l->transform(),
           kLevelSpacing * static_cast<float>(static_cast<int>(i) - LevelToBeLoaded));
  current = levelAt(LevelToBeLoaded);
  if (current && trafic) trafic->StartTrafic(current);
}

void LevelManager::LoadLevel() {
  Level* level = levelAt(LevelToBeLoaded);
  if (!level) return;
  setTemper(0.f);
  current = level;
  if (root && root->car) root->car->current = current;
  scene().trace().event("level", {{"op", "load"}, {"index", LevelToBeLoaded}});
  if (push) push->TakeInput();
  if (trafic) {
    // resetLevelPostion may already have started traffic for this level, so it is stopped before
    // play starts it afresh.
    trafic->StopTrafic();
    trafic->StartTrafic(current);
  }
  if (human) human->StartHumanMovement(current);
  if (root && root->uiEle && root->uiEle->clock) root->uiEle->clock->LoadClock(current->LeveTime);
}

void LevelManager::ReportAnger() {
  if (!inLevel()) return;
  if (PublicTemper < kTemperLimit) {
    setTemper(PublicTemper + kAngerStep);
    if (root->uiEle && root->uiEle->anger) root->uiEle->anger->ChangeAngerMeter(PublicTemper);
    return;
  }
  scene().trace().event("level", {{"op", "fail"}, {"index", LevelToBeLoaded}});
  if (root->ui && root->ui->effect) root->ui->effect->LevelFail();
  if (push) push->NotTakeInput();
  // Comes before the clean-up below: once the status is Gameover, inLevel is false and further
  // temper reports change nothing.
  root->manager->GameOver();
  if (root->audioM) root->audioM->playAudio("WrongSound", 1.f, false);
  if (root->human) root->human->ForceRemoveHumans();
  if (root->trafic) root->trafic->StopTrafic();
  if (root->money) root->money->RemoveMoney();
  if (root->uiEle && root->uiEle->clock) root->uiEle->clock->ForceStop();
}

void LevelManager::ReportSatisfaction() {
  if (!inLevel()) return;
  // May go below 0 (5 becomes -2); from 0 or below it is held at 0.
  setTemper(PublicTemper > 0.f ? PublicTemper - kSatisfactionStep : 0.f);
}

void LevelManager::LevelTimeComplted() {
  // Raised before saving, since the stored value is the next level to play: clearing index 3
  // stores 4.
  ++LevelToBeLoaded;
  scene().trace().event(
      "level", {{"op", "clear"}, {"index", LevelToBeLoaded - 1}, {"next", LevelToBeLoaded}});
  PrefsManager* prefs = root ? root->prefs : nullptr;
  if (prefs) prefs->SavePrefs("Level", LevelToBeLoaded);
  if (push) push->NotTakeInput();
  if (root && root->audioM) {
    root->audioM->InGamebgMusicStop();
    root->audioM->playAudio("LevelClear", 1.f, false);
  }
  if (root && root->manager) root->manager->setStatus(GameStatus::Transting);
  if (root && root->money) root->money->RemoveMoney();
  if (human) human->ForceRemoveHumans();
  if (trafic) trafic->StopTrafic();
  UiEffects* effect = root && root->ui ? root->ui->effect : nullptr;
  // With 5 levels, clearing index 3 gives 4 and the next level follows. Clearing index 4 gives 5,
  // which is past the end, so the completion effect runs and the progress is erased.
  // LevelToBeLoaded then stays at 5 until resetLevelPostion runs, and until then LoadLevel and
  // LoadNextLevel find no level and do nothing.
  if (LevelToBeLoaded < static_cast<int>(lvlList.size())) {
    if (effect) effect->LevelChanged();
    return;
  }
  if (effect) effect->AllLevelComplete();
  if (prefs) prefs->DeleteAllPrefs();  // also sets CurrentLevel to 0
}

void LevelManager::LoadNextLevel() {
  // The slide moves the level just cleared and the next one: both must exist.
  if (!levelAt(LevelToBeLoaded - 1) || !levelAt(LevelToBeLoaded)) return;
  startRoutine("LoadNextLevelIE", LoadNextLevelIE());
}

eng::Routine LevelManager::LoadNextLevelIE() {
  eng::Transform& outgoing = levelAt(LevelToBeLoaded - 1)->transform();
  eng::Transform& incoming = levelAt(LevelToBeLoaded)->transform();
  // Both start positions are set because a slide moves only two levels: after the slide from level
  // 0 to level 1, level 2 still stands at 80 and has to be brought to 40 first.
  setX(outgoing, 0.f);
  setX(incoming, kLevelSpacing);
  double timer = 0.0;
  const float EffectTime = kSlideSeconds;
  const eng::Vec3 StartPosToBeLoaded = incoming.position();
  const eng::Vec3 EndPosToBeLoaded(0.f, StartPosToBeLoaded.y, StartPosToBeLoaded.z);
  const eng::Vec3 StartPosToBeUnLoaded = outgoing.position();
  const eng::Vec3 EndPosToBeUnLoaded(-kLevelSpacing, StartPosToBeUnLoaded.y,
                                     StartPosToBeUnLoaded.z);
  while (!eng::timeReached(timer, EffectTime)) {
    // Clamped so that a curve which overshoots cannot carry the levels past their end positions.
    const float t = eng::clamp01(movementCurve.evaluate(static_cast<float>(timer) / EffectTime));
    outgoing.setPosition(StartPosToBeUnLoaded + (EndPosToBeUnLoaded - StartPosToBeUnLoaded) * t);
    incoming.setPosition(StartPosToBeLoaded + (EndPosToBeLoaded - StartPosToBeLoaded) * t);
    timer += deltaTime();
    co_await eng::nextFrame();
  }
  // The last pass of the loop used a time short of the full duration, so the exact end positions
  // are set here.
  outgoing.setPosition(EndPosToBeUnLoaded);
  incoming.setPosition(EndPosToBeLoaded);
}

void LevelManager::describe(eng::Describe& d) {
  d.field("root", root);
  d.field("lvlList", lvlList);
  d.field("current", current);
  d.field("trafic", trafic);
  d.field("human", human);
  d.field("push", push);
  d.field("PublicTemper", PublicTemper);
  d.field("movementCurve", movementCurve);
  d.method("resetLevelPostion", &LevelManager::resetLevelPostion);
  d.method("LoadLevel", &LevelManager::LoadLevel);
  d.method("ReportAnger", &LevelManager::ReportAnger);
  d.method("ReportSatisfaction", &LevelManager::ReportSatisfaction);
  d.method("LevelTimeComplted", &LevelManager::LevelTimeComplted);
  d.method("LoadNextLevel", &LevelManager::LoadNextLevel);
}

}  // namespace game
