#pragma once

namespace eng {
/// Registers the engine's own component types (sound source, colliders, rigid body, sprites,
/// UI pieces, particles, animator, camera) under their scene-file names. Idempotent.
void registerEngineComponents();
}  // namespace eng
