/*
 * Looks up the named route point of the current level each frame and moves its own object there.
 */
#include "game/hud/PopupAnchor.h"

#include "engine/scene/Describe.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/flow/Level.h"
#include "game/flow/LevelManager.h"

namespace game {

void PopupAnchor::describe(eng::Describe& d) {
  d.field("lvl", lvl);
  d.field("pointName", pointName);
  d.field("offset", offset);
}

void PopupAnchor::update() {
  const Level* l = lvl ? lvl->current : nullptr;
  if (!l) return;
  for (const eng::Transform* p : l->points) {
    // The first match wins; with none, the pool stays where it last stood.
    if (!p || p->gameObject().name() != pointName) continue;
    const eng::Vec3 at = p->position() + offset;
    if (at != transform().position()) transform().setPosition(at);
    return;
  }
}

}  // namespace game
