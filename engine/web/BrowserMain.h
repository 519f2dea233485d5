#pragma once
#include "engine/app/Driver.h"

namespace eng {

/// The program in a web page: parses the arguments the page passes (from its URL), loads the
/// scene with the browser's backend, sound and stored preferences, and hands the loop to the
/// page's animation frames. Returns at once with kExitOk while the game runs on, or with the
/// exit code of a failure (which the page is shown). Options the browser honours: --scene,
/// --seed, --trace - (the event trace on the console), --dt (a fixed frame time instead of real
/// time), --verbose, and the game's own flags.
int runBrowserMain(int argc, const char* const* argv, const GameHooks& hooks);

}  // namespace eng
