// The Cash Lap program: the game in a window, or headless (see --help); in a web page, the game
// on the page's canvas.
#include "app/CashlapHooks.h"
#ifdef __EMSCRIPTEN__
#include "engine/web/BrowserMain.h"
#endif

int main(int argc, char** argv) {
#ifdef __EMSCRIPTEN__
  // In a web page the arguments come from the page's address (see app/web/index.html).
  return eng::runBrowserMain(argc, argv, app::cashlapHooks());
#else
  return eng::runMain(argc, argv, app::cashlapHooks());
#endif
}
