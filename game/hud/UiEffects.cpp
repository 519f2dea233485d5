/*
 * Drives the screen changes with a few coroutines. Most public operations pack elements of `ele`
 * into a Screen and start ShowIe or HideIe under a routine name; HideIe also takes the Operation
 * to call on `ui` once the screen is gone. RemoveLevelCompleteIE stands apart because it hides one
 * screen and brings up another in a single run. The fade and slide helpers skip null elements, so
 * a Screen may be partly filled.
 */
#include "game/hud/UiEffects.h"

#include "engine/render/UiImage.h"
#include "engine/render/UiRect.h"
#include "engine/render/UiTextLabel.h"
#include "engine/scene/Describe.h"
#include "engine/scene/GameObject.h"
#include "game/audio/AudioManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/Root.h"
#include "game/hud/UiElements.h"
#include "game/hud/UiManager.h"
#include "game/tween/TransformAnimations.h"

namespace game {

void UiEffects::describe(eng::Describe& d) {
  d.field("ui", ui);
  d.field("ele", ele);
  d.field("Tanim", Tanim);
  d.method("StartButtonPressed", &UiEffects::StartButtonPressed);
  d.method("LevelChanged", &UiEffects::LevelChanged);
  d.method("NextLevelPressed", &UiEffects::NextLevelPressed);
  d.method("LevelFail", &UiEffects::LevelFail);
  d.method("ReloadLevel", &UiEffects::ReloadLevel);
  d.method("AllLevelComplete", &UiEffects::AllLevelComplete);
  d.method("RemoveLevelComplete", &UiEffects::RemoveLevelComplete);
}

void UiEffects::click() {
  if (ui && ui->root && ui->root->audioM) ui->root->audioM->ButtonSound();
}

void UiEffects::fade(eng::UiImage* e, float alpha, float time, const char* curve) {
  if (!e || !Tanim) return;
  // The current red, green and blue go into the target colour, so only alpha changes.
  const eng::Color c = e->color;
  Tanim->changeColor(e, eng::Color(c.r, c.g, c.b, alpha), time, curve, 0.f);
}

void UiEffects::fade(eng::UiTextLabel* e, float alpha, float time, const char* curve) {
  if (!e || !Tanim) return;
  const eng::Color c = e->color;
  Tanim->changeColor(e, eng::Color(c.r, c.g, c.b, alpha), time, curve, 0.f);
}

void UiEffects::slide(eng::UiRect* b, float x, float time, const char* curve) {
  if (!b || !Tanim) return;
  Tanim->makeObjMove(b, eng::Vec3(x, b->anchoredPosition.y, 0.f), time, curve, 0.f);
}

eng::Routine UiEffects::ShowIe(Screen s) {
  co_await eng::wait(1.f);
  // Activated before its fade starts; until then the panel is left as it was for the first second.
  if (s.panel) s.panel->gameObject().setActive(true);
  click();
  fade(s.panel, 0.8f, 1.f, "eo");
  // Screens with one label or button leave the second slot null, which the helpers pass over.
  for (eng::UiTextLabel* l : s.labels) fade(l, 1.f, 1.f, "eo");
  for (eng::UiRect* b : s.buttons) slide(b, 0.f, 1.f, "eo");
}

eng::Routine UiEffects::HideIe(Screen s, Operation op) {
  click();
  fade(s.panel, 0.f, 1.f, "ei");
  for (eng::UiTextLabel* l : s.labels) fade(l, 0.f, 1.f, "ei");
  for (eng::UiRect* b : s.buttons) slide(b, -800.f, 1.f, "ei");
  // As long as the tweens above, so the operation is called once they have had their full time.
  co_await eng::wait(1.f);
  if (ui) {
    // Operation::None matches neither branch, and the screen is then just hidden.
    if (op == Operation::PlayButton)
      ui->PlayButton();
    else if (op == Operation::RestartLevel)
      ui->RestartLevel();
  }
  if (s.panel) s.panel->gameObject().setActive(false);
}

void UiEffects::StartButtonPressed() {
  if (!ele) return;
  startRoutine("StartButtonPressedIe",
               HideIe({ele->HomeBg, {ele->GameName, ele->CompanyName}, {ele->PlayButton}},
                      Operation::PlayButton));
}

// Names the same elements as NextLevelPressed, which has to hide what this shows; change both
// together.
void UiEffects::LevelChanged() {
  if (!ele) return;
  startRoutine("LevelChangedIE",
               ShowIe({ele->LevelBg, {ele->LevelChnageMessage}, {ele->LoadNextLevel}}));
}

void UiEffects::NextLevelPressed() {
  if (!ele) return;
  startRoutine("NextLevelPressedIE",
               HideIe({ele->LevelBg, {ele->LevelChnageMessage}, {ele->LoadNextLevel}},
                      Operation::PlayButton));
}

// Paired with ReloadLevel in the same way, through the failure screen's elements.
void UiEffects::LevelFail() {
  if (!ele) return;
  startRoutine("LevelFailIE", ShowIe({ele->LevelFailBg, {ele->LevelFailMessage}, {ele->Restart}}));
}

void UiEffects::ReloadLevel() {
  if (!ele) return;
  startRoutine("ReloadLevelIE", HideIe({ele->LevelFailBg, {ele->LevelFailMessage}, {ele->Restart}},
                                       Operation::RestartLevel));
}

void UiEffects::AllLevelComplete() {
  if (!ele) return;
  startRoutine(
      "AllLevelCompleteIE",
      ShowIe({ele->AllLevelCompleteBg, {ele->AllLevelComplete}, {ele->ReStartGame, ele->RateUs}}));
}

void UiEffects::RemoveLevelComplete() {
  // Guards the routine too, which uses `ele` without checking it.
  if (!ele) return;
  startRoutine("RemoveLevelCompleteIE", RemoveLevelCompleteIE());
}

eng::Routine UiEffects::RemoveLevelCompleteIE() {
  click();
  fade(ele->AllLevelCompleteBg, 0.f, 0.33f, "ei");
  fade(ele->AllLevelComplete, 0.f, 0.33f, "ei");
  slide(ele->ReStartGame, -800.f, 0.33f, "ei");
  slide(ele->RateUs, -800.f, 0.33f, "ei");
  // Just over the 0.33 s of the tweens, so the old panel is switched off after they end.
  co_await eng::wait(0.35f);
  if (ele->AllLevelCompleteBg) ele->AllLevelCompleteBg->gameObject().setActive(false);
  // HideIe switched this panel off when the start screen was left, so it has to be activated again
  // before it can fade in.
  if (ele->HomeBg) ele->HomeBg->gameObject().setActive(true);
  fade(ele->HomeBg, 0.8f, 1.f, "eo");
  fade(ele->GameName, 1.f, 1.f, "eo");
  fade(ele->CompanyName, 1.f, 1.f, "eo");
  slide(ele->PlayButton, 0.f, 1.f, "eo");
  // Shorter than the 1 s tweens above: the level position is reset about 0.075 s before the start
  // screen has fully arrived.
  co_await eng::wait(0.925f);
  if (ui && ui->root && ui->root->lvl) ui->root->lvl->resetLevelPostion();
}

}  // namespace game
