// The Cash Lap program: the game in a window, or headless (see --help); in a web page, the game
// on the page's canvas.
#include "app/CashlapHooks.h"
#ifdef __EMSCRIPTEN__
#include "engine/render/GlRenderer.h"
#include "engine/web/BrowserMain.h"
#endif

int main(int argc, char** argv) {
#ifdef __EMSCRIPTEN__
  // In a web page the arguments come from the page's address (see app/web/index.html).
  eng::GameHooks hooks = app::cashlapHooks();
  if (!hooks.makeRenderer)
    hooks.makeRenderer = [](eng::AppBackend& b) {
      return eng::makeGlRenderer(b.glLoader(), b.glEs(),
                                 CASHLAP_CONTENT_DIR "/fonts/DejaVuSans-Bold.ttf");
    };
  return eng::runBrowserMain(argc, argv, hooks);
#else
  return eng::runMain(argc, argv, app::cashlapHooks());
#endif
}
