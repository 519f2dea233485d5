#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "engine/platform/PrefsFiles.h"

namespace eng {

/// The preferences store: integers and strings by key, kept in one file in the user's data
/// folder. save() is crash-safe (temporary file, fsync, rename, fsync of the folder): after a
/// sudden end the file holds either the previous or the new contents, never a mix, and it is
/// never empty. Several processes may share one file: each save writes a temporary file of its
/// own ("<path>.tmp.<pid>.<n>") under an advisory lock on "<path>.lock", so saves at the same
/// moment replace the file one after the other and the last one wins whole.
/// A corrupt or unreadable file is set aside (renamed to "<path>.corrupt", or ".corrupt.N" when
/// that name is taken) and the store starts empty, with one warning. Values that are neither a
/// 32-bit integer nor a string are dropped the same way; the readable values of such a file are
/// kept and written back at once. Only a regular file is ever set aside or replaced: a folder,
/// pipe or device at the path is refused (left as it is, with one warning) and the store then
/// lives in memory only. Nothing here ever throws or crashes.
class Prefs {
 public:
  /// A store kept only in memory (save() writes nothing and succeeds).
  Prefs() = default;
  /// A store backed by `path`, read at once. A missing file is an empty store. `files` (not
  /// owned, must outlive the store) makes the file-system calls; null means the real ones.
  explicit Prefs(std::string path, PrefsFiles* files = nullptr);

  bool hasKey(std::string_view key) const;
  /// The integer under `key`, or `fallback` when absent or not an integer.
  int getInt(std::string_view key, int fallback = 0) const;
  void setInt(std::string_view key, int value);
  /// The string under `key`, or `fallback` when absent or not a string.
  std::string getString(std::string_view key, std::string_view fallback = {}) const;
  void setString(std::string_view key, std::string_view value);
  /// For a key its reader only ever stores as an integer: a value of another kind under it (a
  /// string, say) is handled as a value of no storable kind is at load: dropped, the file set
  /// aside as a corrupt one (with the other values written back), one warning. True when the
  /// key is absent or holds an integer.
  bool expectInt(std::string_view key);
  /// Removes every key (in memory; the file changes at the next save()).
  void deleteAll();
  /// Writes the store to its file, creating its folder (mode 0700) when missing; false (with a
  /// warning) when it cannot, and false without one for a refused path. The previous file stays
  /// whole when a save fails or is cut short. Order: lock, write the temporary file, fsync it,
  /// rename it over the file, fsync the folder, unlock. Temporary files that killed saves left
  /// behind are removed under the lock.
  bool save();

  /// Called after every save() that replaced the file (not for an in-memory store): a browser
  /// copies the file into the page's storage here.
  void setSavedHook(std::function<void()> hook) { savedHook_ = std::move(hook); }
  /// Called when expectInt() set the file aside (a browser keeps the stored text aside here).
  void setAsideHook(std::function<void()> hook) { asideHook_ = std::move(hook); }

  std::size_t size() const { return values_.size(); }
  const std::string& path() const { return path_; }
  /// True when the file was unreadable or corrupt at load (it was set aside when possible).
  bool recoveredFromCorruption() const { return recovered_; }
  /// True when the path names a folder, pipe or device: nothing is read from it or saved to it.
  bool refused() const { return refused_; }

  /// $XDG_DATA_HOME/<app>/prefs.json when that is an absolute path, else
  /// $HOME/.local/share/<app>/prefs.json; with neither, .<app>/prefs.json in the current
  /// folder. `app` is the program's folder name (no slashes).
  static std::string defaultPath(std::string_view app);

 private:
  enum class Loaded { Good, Missing, NotRegular, Bad };
  /// Reads and parses the file into values_; `why` says what is wrong when not Good.
  Loaded readFromDisk(std::string& why);
  /// The store as the file's text.
  std::string serialise() const;
  /// Replaces the file with `text`; `locked`: this process holds the lock file.
  bool replaceFile(const std::string& text, bool locked);
  void removeStaleTemporaries() const;

  std::string path_;
  PrefsFiles* files_ = &PrefsFiles::system();
  std::map<std::string, std::variant<int, std::string>, std::less<>> values_;
  bool recovered_ = false;
  bool refused_ = false;
  std::function<void()> savedHook_;
  std::function<void()> asideHook_;
};

}  // namespace eng
