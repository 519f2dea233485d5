#pragma once

namespace game {

/// Registers the game-flow, tween and audio components (Root, Gamemanager, Level,
/// LevelManager, PrefsManager, Analytics, TransformAnimations, AudioManager) under their own
/// names with the component registry. Idempotent.
void registerFlowComponents();

}  // namespace game
