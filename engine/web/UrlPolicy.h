#pragma once
#include <string_view>

namespace eng {

/// Whether a web page may open `url` for the game: pages (https, http) and the phone stores'
/// own schemes (market, itms-apps), with something after the scheme. Never a script, data or
/// file URL. Schemes are matched as written, in lower case.
bool browserMayOpen(std::string_view url);

}  // namespace eng
