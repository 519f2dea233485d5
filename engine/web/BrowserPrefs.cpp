#include "engine/web/BrowserPrefs.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "engine/core/Log.h"

// clang-format off
EM_JS(char*, cashlap_storage_get, (const char* key), {
  try {
    var v = window.localStorage.getItem(UTF8ToString(key));
    return v === null ? 0 : allocateUTF8(v);
  } catch (e) {
    return 0;
  }
});

EM_JS(int, cashlap_storage_set, (const char* key, const char* value), {
  try {
    window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
    return 1;
  } catch (e) {
    return 0;
  }
});

EM_JS(void, cashlap_storage_remove, (const char* key), {
  try { window.localStorage.removeItem(UTF8ToString(key)); } catch (e) {}
});
// clang-format on

namespace eng {

namespace {

constexpr int kMaxAside = 100;  // values kept aside at most; the last name is reused after

std::optional<std::string> stored(const std::string& key) {
  char* v = cashlap_storage_get(key.c_str());
  if (!v) return std::nullopt;
  std::string out(v);
  std::free(v);
  return out;
}

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Copies the store's file into the page's storage (or clears the entry when there is no file).
void mirror(const std::string& key, const std::string& path) {
  const auto text = readFile(path);
  if (!text) {
    cashlap_storage_remove(key.c_str());
    return;
  }
  static bool warned = false;
  if (!cashlap_storage_set(key.c_str(), text->c_str()) && !warned) {
    warned = true;
    log::warn("prefs: the page's storage refused the preferences; they last until the page closes");
  }
}

// Keeps the stored text under the first free name, as the desktop renames a corrupt file:
// ".corrupt", ".corrupt.1", ... The store's own entry goes first (the fresh store replaces it
// anyway), so a large value still finds room beside the others; when even then the page's
// storage refuses it, one warning says it is lost.
void keepAside(const std::string& key, const std::string& text) {
  std::string aside = key + ".corrupt";
  for (int n = 1; stored(aside) && n < kMaxAside; ++n)
    aside = key + ".corrupt." + std::to_string(n);
  cashlap_storage_remove(key.c_str());
  if (!cashlap_storage_set(aside.c_str(), text.c_str())) {
    log::warn(
        "prefs: the page's storage has no room for a copy of the corrupt preferences "
        "(%zu bytes); they are not kept",
        text.size());
  }
}

}  // namespace

std::unique_ptr<Prefs> openBrowserPrefs(const std::string& key, const std::string& path) {
  auto text = stored(key);
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::filesystem::remove(path, ec);
  if (text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << *text;
  }
  auto prefs = std::make_unique<Prefs>(path);
  // The page's storage keeps the copy: none in memory.
  const auto dropMemoryCopy = [path] {
    std::error_code e;
    std::filesystem::remove(path + ".corrupt", e);
  };
  if (prefs->recoveredFromCorruption() && text) keepAside(key, *text);
  dropMemoryCopy();
  mirror(key, path);
  prefs->setSavedHook([key, path] { mirror(key, path); });
  // A value found wrong later (by its reader) sets the stored text aside the same way.
  prefs->setAsideHook([key, path, dropMemoryCopy, original = std::move(text)] {
    if (original) keepAside(key, *original);
    dropMemoryCopy();
    mirror(key, path);
  });
  return prefs;
}

}  // namespace eng
