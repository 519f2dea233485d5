// The Cash Lap program: the game in a window, or headless (see --help).
#include "app/CashlapHooks.h"

int main(int argc, char** argv) {
  return eng::runMain(argc, argv, app::cashlapHooks());
}
