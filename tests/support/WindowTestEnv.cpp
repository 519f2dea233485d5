// Linked into the test programs that open windows.
#include <cstdlib>

namespace {
// Windows open offscreen unless the caller chose a video driver: no display is needed.
const bool kOffscreen = [] { return ::setenv("SDL_VIDEODRIVER", "offscreen", 0) == 0; }();
}  // namespace

// Under the leak checker: the GL driver keeps a few allocations of its own until the process
// ends, and is unloaded before the check, so their stacks are walked in full (not by frame
// pointers, which the driver lacks) to reach the video layer that made them.
extern "C" const char* __asan_default_options() {
  return "fast_unwind_on_malloc=0";
}
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libSDL2\nleak:__pthread_once_slow\n";
}
