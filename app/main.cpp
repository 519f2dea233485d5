// The Cash Lap program: the game in a window, or headless (see --help).
#include "app/CashlapHooks.h"

int main(int argc, char** argv) {
  const eng::GameHooks hooks = app::cashlapHooks();
  if (const int usage = app::checkBotOptions(argc, argv, hooks); usage != 0) return usage;
  return eng::runMain(argc, argv, hooks);
}
