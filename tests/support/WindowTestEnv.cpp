// Linked into the test programs that open windows.
#include <cstdlib>

namespace {
// Windows open offscreen unless the caller chose a video driver: no display is needed.
const bool kOffscreen = [] { return ::setenv("SDL_VIDEODRIVER", "offscreen", 0) == 0; }();
}  // namespace

// Under the leak checker: the GL driver keeps allocations of its own until the process ends and
// is unloaded before the check, so they cannot be told from ours by their stacks; walking every
// stack in full instead (fast_unwind_on_malloc=0) deadlocks once the driver's shader compiler
// registers its code's unwind tables while the unwinder holds their lock. These programs leave
// leak checking to the headless tests and the soak, which run the same game code without GL,
// unless the driver's libraries are preloaded so that they are never unloaded: CTest runs
// test_app so, with ASAN_OPTIONS=detect_leaks=1 (tests/CMakeLists.txt).
extern "C" const char* __asan_default_options() {
  return "detect_leaks=0";
}
