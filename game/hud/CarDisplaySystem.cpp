/*
 * Finds the entries for a colour name by walking the whole list, and keeps no record of which
 * runner is out or hit: that shows only in the images. Fades go through the tween library, so
 * without ui or its Tanim they are skipped, while the cross is still switched on and off.
 */
#include "game/hud/CarDisplaySystem.h"

#include "engine/render/UiImage.h"
#include "engine/scene/Describe.h"
#include "engine/scene/GameObject.h"
#include "game/hud/HudFade.h"
#include "game/hud/UiManager.h"

namespace game {

void CarDisplaySystem::describe(eng::Describe& d) {
  d.field("ui", ui);
  d.field("DisplayUnit", DisplayUnit);
}

namespace {
// The board's fades set the whole colour: white with the given alpha.
void fade(UiManager* ui, eng::UiImage* img, float alpha) {
  hudFade(ui ? ui->Tanim : nullptr, img, eng::Color(1, 1, 1, alpha));
}
}  // namespace

void CarDisplaySystem::CarOutForCash(std::string_view ss) {
  for (CarDisplayUnit& u : DisplayUnit)
    if (u.Color == ss) fade(ui, u.BaseImg, 0.33f);
}

void CarDisplaySystem::CarGotHit(std::string_view ss) {
  for (CarDisplayUnit& u : DisplayUnit) {
    if (u.Color != ss) continue;
    if (u.CrossImg) {
      u.CrossImg->gameObject().setActive(true);
      // Reset first because the cross keeps the alpha its last fade left; a second crash would
      // otherwise start from 0.5.
      u.CrossImg->color = eng::Color(1, 1, 1, 0);
    }
    fade(ui, u.CrossImg, 0.5f);
    fade(ui, u.BaseImg, 0.33f);
  }
}

void CarDisplaySystem::CarAvailableAgain(std::string_view ss) {
  for (CarDisplayUnit& u : DisplayUnit) {
    if (u.Color != ss) continue;
    if (u.CrossImg) u.CrossImg->gameObject().setActive(false);
    fade(ui, u.BaseImg, 1.f);
  }
}

}  // namespace game
