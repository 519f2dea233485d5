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
/// The renderer draws at the scene's render step into the default framebuffer, viewport the
/// scene's Input::screenSize(); readPixels() reads that framebuffer, so call it before the
/// backend presents the frame.
Result<std::unique_ptr<Renderer>> makeGlRenderer(GlProcLoader loader, bool es,
                                                 const std::string& fontPath);

}  // namespace eng
