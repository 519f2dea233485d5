/*
 * Polls the mute flag each frame and pushes it to the glyph's colour and the mark.
 */
#include "game/hud/MuteLook.h"

#include "engine/render/TextLabel.h"
#include "engine/scene/Describe.h"
#include "engine/scene/GameObject.h"
#include "game/audio/AudioManager.h"

namespace game {

void MuteLook::describe(eng::Describe& d) {
  d.field("audio", audio);
  d.field("note", note);
  d.field("offMark", offMark);
  d.field("onColor", onColor);
  d.field("offColor", offColor);
}

void MuteLook::update() {
  // With no audio manager wired, the button shows the sound as on.
  const bool muted = audio && audio->mute;
  if (note) note->color = muted ? offColor : onColor;
  if (offMark && offMark->activeSelf() != muted) offMark->setActive(muted);
}

}  // namespace game
