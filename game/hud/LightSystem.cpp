/*
 * Shows the light as a single image whose sprite is swapped for each phase, with a sound on each
 * swap. The four phase calls share phase() and differ only in the sprite they pass. SetupLight and
 * RemoveLight fade the image in and out and keep `loaded` in step.
 */
#include "game/hud/LightSystem.h"

#include "engine/render/SpriteImage.h"
#include "engine/render/UiImage.h"

#include "engine/scene/Describe.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/audio/AudioManager.h"
#include "game/flow/Root.h"
#include "game/hud/UiManager.h"
#include "game/tween/TransformAnimations.h"

namespace game {

void LightSystem::describe(eng::Describe& d) {
  d.field("ui", ui);
  d.field("Bg", Bg);
  d.field("Red", Red);
  d.field("Ready", Ready);
  d.field("Green", Green);
  d.field("Hold", Hold);
}

void LightSystem::SetupLight() {
  // Set before the null check, so isLoaded() turns true even without a `Bg`.
  loaded = true;
  if (!Bg) return;
  Bg->gameObject().setActive(true);
  if (ui && ui->Tanim) ui->Tanim->changeColor(Bg, eng::Color(1, 1, 1, 1), 0.33f, "l", 0.f);
}

void LightSystem::phase(eng::SpriteImage* img) {
  if (Bg) Bg->sprite = img;
  if (ui && ui->root && ui->root->audioM)
    ui->root->audioM->playAudio("NotificationSoft", 1.f, false);
}

void LightSystem::StopLight() {
  phase(Red);
}
void LightSystem::ReadyLight() {
  phase(Ready);
}
void LightSystem::GoLight() {
  phase(Green);
}
void LightSystem::HaltLight() {
  phase(Hold);
}

void LightSystem::RemoveLight() {
  // A repeated call stops here and doesn't start the fade-out again.
  if (!loaded) return;
  if (Bg && ui && ui->Tanim) ui->Tanim->changeColor(Bg, eng::Color(1, 1, 1, 0), 0.33f, "l", 0.f);
  loaded = false;
}

}  // namespace game
