#pragma once
#include <memory>
#include <string>

#include "engine/core/Result.h"
#include "engine/render/GlProcLoader.h"
#include "engine/render/Renderer.h"

namespace eng {

/// Creates the OpenGL renderer in the backend's current context. `es` selects the GLSL dialect
/// ("#version 300 es" for OpenGL ES 3 and WebGL 2, "#version 330 core" otherwise); every entry
/// point is looked up through `loader`. `fontPath` is the TrueType font of world and UI text;
/// an empty path draws no text. Fails with one readable line when an entry point is missing, a
/// shader does not build or the font cannot be read.
///
/// The renderer builds the frame's RenderList at the scene's render step and draws it into the
/// default framebuffer, viewport the scene's Input::screenSize(); readPixels() reads that
/// framebuffer, so call it before the backend presents the frame. Its buffers are made once at
/// their full size; a frame sends only the ranges that changed (stats().bytesUploaded) and
/// makes no buffer (stats().bufferAllocations) except a static batch when it is built. After
/// contextLost() it draws nothing until contextRestored() has made everything again in the
/// new context (entry points are looked up again through the same `loader`).
Result<std::unique_ptr<Renderer>> makeGlRenderer(GlProcLoader loader, bool es,
                                                 const std::string& fontPath);

}  // namespace eng
