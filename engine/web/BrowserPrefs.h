#pragma once
#include <memory>
#include <string>

#include "engine/platform/Prefs.h"

namespace eng {

/// A preferences store kept in the page's local storage under `key`, so it survives a reload.
/// The stored text is written to `path` (in the page's in-memory file system) and read by an
/// ordinary Prefs, which then copies its file back into the storage after every save. A stored
/// value that is corrupt starts an empty store (with the Prefs' one warning) and is kept aside
/// under "<key>.corrupt" (".corrupt.1" and on when that is taken), as the desktop sets its file
/// aside. Storage the page may not use (private browsing, a full quota) leaves a store that
/// lives as long as the page.
std::unique_ptr<Prefs> openBrowserPrefs(const std::string& key, const std::string& path);

}  // namespace eng
