#pragma once
// Private to engine/load: pieces of the loader's messages.
#include <cstddef>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace eng::load {

/// A name or string value for a message, in quotes, shortened when long.
std::string inQuotes(std::string_view s);
/// Up to a dozen names, comma separated ("a, b, c, ...").
std::string joinNames(const std::vector<std::string>& names);
/// `path` + ".key" (or `path` + "[\"odd key\"]").
std::string keyPath(const std::string& path, std::string_view key);
/// `path` + "[i]".
std::string indexPath(const std::string& path, std::size_t i);
/// The registered name of a type, else its C++ name.
std::string typeLabel(std::type_index t);

}  // namespace eng::load
