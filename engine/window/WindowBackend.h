#pragma once
#include <memory>

#include "engine/app/AppBackend.h"
#include "engine/core/Result.h"

namespace eng {

/// Opens the desktop's window backend (its window, GL context and events). With `mustBeSeen`,
/// a video layer that shows nothing (no display, so only an offscreen or dummy driver, when
/// SDL_VIDEODRIVER did not ask for it) is no window: the Error then says so, as it says why
/// for any other window or context that cannot be had.
Result<std::unique_ptr<AppBackend>> makeWindowBackend(const WindowConfig& config, bool mustBeSeen);

}  // namespace eng
