/*
 * Builds the texts that a failing load reports: places in the document such as $.objects[2].name,
 * and the quoted or listed names that go into a reason. The loader extends a place step by step
 * with keyPath and indexPath as it goes down into the document, and LoadContext::fail ends the
 * load by throwing place and reason together.
 */
#include "engine/load/detail/LoadMessages.h"

#include <cxxabi.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/load/detail/LoadContext.h"
#include "engine/scene/ComponentRegistry.h"

namespace eng::load {

void LoadContext::fail(const std::string& path, const std::string& reason) const {
  // The note, set while a prefab instance is built, follows the reason, so callers pass only their
  // own text.
  throw LoadFailure{path, reason + note};
}

std::string inQuotes(std::string_view s) {
  constexpr std::size_t kMaxShown = 60;
  std::string out = "\"";
  out.append(s.substr(0, kMaxShown));
  if (s.size() > kMaxShown) out += "...";
  out += '"';
  return out;
}

std::string joinNames(const std::vector<std::string>& names) {
  constexpr std::size_t kMaxListed = 12;
  if (names.empty()) return "none";
  std::string out;
  for (std::size_t i = 0; i < names.size() && i < kMaxListed; ++i) {
    if (i) out += ", ";
    out += names[i].size() > 40 ? names[i].substr(0, 40) + "..." : names[i];
  }
  if (names.size() > kMaxListed) out += ", ...";
  return out;
}

namespace {
bool plainKey(std::string_view k) {
  if (k.empty() || k.size() > 60) return false;
  for (char c : k)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  return true;
}
}  // namespace

// Each path is made in one block of its final size.
std::string keyPath(const std::string& path, std::string_view key) {
  std::string out;
  // Key curves under $ gives $.curves, while a key such as a.b gives $["a.b"], so that it cannot
  // be read as two steps.
  if (plainKey(key)) {
    out.reserve(path.size() + 1 + key.size());
    out.append(path).append(1, '.').append(key);
    return out;
  }
  const std::string quoted = inQuotes(key);
  out.reserve(path.size() + quoted.size() + 2);
  out.append(path).append(1, '[').append(quoted).append(1, ']');
  return out;
}

std::string indexPath(const std::string& path, std::size_t i) {
  char digits[24];
  const int n = std::snprintf(digits, sizeof digits, "%zu", i);
  std::string out;
  out.reserve(path.size() + static_cast<std::size_t>(n) + 2);
  out.append(path).append(1, '[').append(digits, static_cast<std::size_t>(n)).append(1, ']');
  return out;
}

std::string typeLabel(std::type_index t) {
  const char* n = ComponentRegistry::instance().nameOf(t);
  // A "?" means the registry has no name for the type. The demangled buffer comes from malloc,
  // hence std::free below.
  if (std::string_view(n) != "?") return n;
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> dem(
      abi::__cxa_demangle(t.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && dem ? std::string(dem.get()) : std::string(t.name());
}

}  // namespace eng::load
