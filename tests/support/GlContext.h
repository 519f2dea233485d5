#pragma once
// An SDL window with a GL context for rendering tests and benchmarks. Uses SDL's offscreen
// video driver unless SDL_VIDEODRIVER says otherwise, so no display is needed.
#include <SDL.h>

#include <cstdlib>
#include <string>

#include "engine/app/AppBackend.h"

namespace test {

class GlContext {
 public:
  /// Opens a hidden window of `width` x `height` pixels with a GL 3.3 core context, or a
  /// GLES 3.0 one when `es`. On failure ok() is false and why() says what is missing.
  GlContext(int width, int height, bool es = false) : es_(es) {
    if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      why_ = std::string("no SDL video: ") + SDL_GetError();
      return;
    }
    video_ = true;
    // Keep the GL driver loaded for the life of the program: unloading it with the last window
    // would leave leak reports from the driver's own start-up without names to tell them by.
    static const bool kept = SDL_GL_LoadLibrary(nullptr) == 0;
    (void)kept;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window_ = SDL_CreateWindow("test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window_) {
      why_ = std::string("no window: ") + SDL_GetError();
      return;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      why_ = std::string("no GL context: ") + SDL_GetError();
      return;
    }
    SDL_GL_SetSwapInterval(0);
  }
  ~GlContext() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
  }
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  bool ok() const { return context_ != nullptr; }
  const std::string& why() const { return why_; }
  bool es() const { return es_; }
  static eng::GlProcLoader loader() {
    return [](const char* name) { return SDL_GL_GetProcAddress(name); };
  }
  void present() { SDL_GL_SwapWindow(window_); }
  /// Destroys the GL context and makes a new one in the same window (a phone's lost and
  /// restored context); false when the new one cannot be made.
  bool remake() {
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) return false;
    SDL_GL_SetSwapInterval(0);
    return true;
  }
  /// The context's oldest unread error flag (0: none).
  unsigned error() {
    using GetError = unsigned (*)();
    auto f = reinterpret_cast<GetError>(SDL_GL_GetProcAddress("glGetError"));
    return f ? f() : 0u;
  }
  /// Waits until the GL has finished every command given so far.
  void finish() {
    using Finish = void (*)();
    if (auto f = reinterpret_cast<Finish>(SDL_GL_GetProcAddress("glFinish"))) f();
  }

 private:
  bool es_;
  bool video_ = false;  // the video subsystem stays up: it holds the driver (see above)
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::string why_;
};

}  // namespace test
