#pragma once

namespace game {
/// Registers every game component type (and the engine's) under its scene-file name.
void registerGameComponents();
}  // namespace game
