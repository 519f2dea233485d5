/*
 * Lets a URL through only when more text follows one of four exactly matched scheme prefixes.
 */
#include "engine/web/UrlPolicy.h"

namespace eng {

bool browserMayOpen(std::string_view url) {
  for (std::string_view scheme : {"https://", "http://", "market://", "itms-apps://"})
    if (url.size() > scheme.size() && url.substr(0, scheme.size()) == scheme) return true;
  return false;
}

}  // namespace eng
