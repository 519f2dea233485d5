#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/SceneSystem.h"

namespace eng {

/// Figures of the last frame drawn.
struct RenderStats {
  int drawCalls = 0;
  int triangles = 0;
};

/// Draws a scene at its render step (a SceneSystem). The screen size and safe area come from the
/// scene's Input, which the app backend keeps up to date.
class Renderer : public SceneSystem {
 public:
  /// Figures of the last frame drawn.
  virtual RenderStats stats() const = 0;
  /// The last frame drawn as RGBA8 rows, top row first, alpha 255; false when nothing was drawn
  /// or there is nothing to read (the null renderer).
  virtual bool readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) = 0;
  /// The GL context is gone: forget every GPU name without deleting it.
  virtual void contextLost() {}
  /// A new context is current: rebuild every GPU resource (shaders, buffers, textures, the font
  /// atlas, static batches); the scene is untouched. Returns false when something cannot be
  /// rebuilt.
  virtual bool contextRestored() { return true; }
};

/// Draws nothing (headless runs): render steps cost nothing, readPixels() fails.
std::unique_ptr<Renderer> makeNullRenderer();

}  // namespace eng
