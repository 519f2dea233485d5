#pragma once

namespace game {
/// Registers the HUD, screen and push-button component types.
void registerHudComponents();
}  // namespace game
