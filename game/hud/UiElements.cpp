/*
 * Passes each pointer of the HUD reference table to the engine's description object, under a
 * string key equal to the member's name. There is no other behaviour here: nothing is created,
 * looked up or dereferenced.
 */
#include "game/hud/UiElements.h"

#include "engine/render/UiImage.h"
#include "engine/render/UiRect.h"
#include "engine/render/UiTextLabel.h"
#include "engine/scene/Describe.h"
#include "game/hud/AngerMeter.h"
#include "game/hud/CarDisplaySystem.h"
#include "game/hud/Clock.h"
#include "game/hud/LightSystem.h"
#include "game/hud/TraficDisplaySystem.h"
#include "game/hud/UiEffects.h"
#include "game/hud/UiManager.h"
#include "game/input/PushButton.h"
#include "game/tween/TransformAnimations.h"

namespace game {

// Key and member name are separate pieces of text, so renaming the member leaves the key as it
// was. Spellings such as "trafic" and "LevelChnageMessage" must therefore match whatever already
// uses these keys.
void UiElements::describe(eng::Describe& d) {
  d.field("ui", ui);
  d.field("car", car);
  d.field("trafic", trafic);
  d.field("traficlight", traficlight);
  d.field("anger", anger);
  d.field("push", push);
  d.field("clock", clock);
  d.field("Tanim", Tanim);
  d.field("effects", effects);
  d.field("HomeBg", HomeBg);
  d.field("LevelBg", LevelBg);
  d.field("LevelFailBg", LevelFailBg);
  d.field("AllLevelCompleteBg", AllLevelCompleteBg);
  d.field("PlayButton", PlayButton);
  d.field("LoadNextLevel", LoadNextLevel);
  d.field("Restart", Restart);
  d.field("ReStartGame", ReStartGame);
  d.field("RateUs", RateUs);
  d.field("GameName", GameName);
  d.field("CompanyName", CompanyName);
  d.field("LevelChnageMessage", LevelChnageMessage);
  d.field("LevelFailMessage", LevelFailMessage);
  d.field("AllLevelComplete", AllLevelComplete);
}

}  // namespace game
