/*
 * Exposes the unit's string and its two image pointers to eng::Describe by name.
 */
#include "game/hud/CarDisplayUnit.h"

#include "engine/render/UiImage.h"
#include "engine/scene/Describe.h"

namespace game {

void CarDisplayUnit::describe(eng::Describe& d) {
  d.field("Color", Color);
  d.field("BaseImg", BaseImg);
  d.field("CrossImg", CrossImg);
}

}  // namespace game
