#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace eng {

/// Whether a screenshot may be written at `path`: an existing regular file that can be written,
/// or a new name in a folder that can be written. Folders, FIFOs, devices, sockets and symbolic
/// links are refused (nothing that is not a plain file is ever written over). The Error is one
/// line naming the path.
Result<void> checkScreenshotPath(const std::string& path);

/// Writes `rgba` (width x height RGBA8 pixels, top row first) as a PNG at `path`: into a new
/// file beside it, then renamed over it, so a failure leaves whatever was there untouched.
Result<void> writePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width,
                      int height);

}  // namespace eng
