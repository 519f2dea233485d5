#pragma once
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace eng {

/// The preferences store: integers and strings by key, kept in one file in the user's data
/// folder. save() is crash-safe (temporary file, fsync, rename, fsync of the folder): after a
/// sudden end the file holds either the previous or the new contents, never a mix.
/// A corrupt or unreadable file is set aside (renamed with a ".corrupt" suffix) and the store
/// starts empty, with one warning; nothing here ever throws or crashes.
class Prefs {
 public:
  /// A store kept only in memory (save() writes nothing and succeeds).
  Prefs() = default;
  /// A store backed by `path`, read at once.
  explicit Prefs(std::string path);

  bool hasKey(std::string_view key) const;
  /// The integer under `key`, or `fallback` when absent or not an integer.
  int getInt(std::string_view key, int fallback = 0) const;
  void setInt(std::string_view key, int value);
  /// The string under `key`, or `fallback` when absent or not a string.
  std::string getString(std::string_view key, std::string_view fallback = {}) const;
  void setString(std::string_view key, std::string_view value);
  /// Removes every key (in memory; the file changes at the next save()).
  void deleteAll();
  /// Writes the store to its file; false (with a warning) when it cannot.
  bool save();

  std::size_t size() const { return values_.size(); }
  const std::string& path() const { return path_; }
  /// True when the file was unreadable or corrupt at load and was set aside.
  bool recoveredFromCorruption() const { return recovered_; }

  /// $XDG_DATA_HOME/cashlap/prefs.json, else ~/.local/share/cashlap/prefs.json.
  static std::string defaultPath();

 private:
  std::string path_;
  std::map<std::string, std::variant<int, std::string>, std::less<>> values_;
  bool recovered_ = false;
};

}  // namespace eng
