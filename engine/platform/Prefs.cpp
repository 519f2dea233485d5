#include "engine/platform/Prefs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "engine/core/Log.h"

namespace eng {

namespace {

using Json = nlohmann::json;

std::string errnoText(int err) {
  return std::strerror(err);
}

/// The folder part of `path` ("." when it has none).
std::string parentOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

/// mkdir -p with mode 0700 for every folder it creates. False (errno set) on failure.
bool makeFolders(const std::string& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    errno = ENOTDIR;
    return false;
  }
  std::size_t pos = 0;
  while (pos != std::string::npos) {
    pos = dir.find('/', pos + 1);
    const std::string part = dir.substr(0, pos);
    if (part.empty()) continue;
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  if (::stat(dir.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  return true;
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

/// How reading the file went.
enum class ReadOutcome { Ok, Missing, Failed, NotRegular };

/// Reads a regular file whole. Anything else in its place (a folder, a pipe, a device) fails
/// without blocking.
ReadOutcome readFile(const std::string& path, std::string& out, std::string& why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // No file there (a file where a folder should be counts too: save() will say so).
    if (errno == ENOENT || errno == ENOTDIR) return ReadOutcome::Missing;
    why = "cannot open (" + errnoText(errno) + ")";
    return ReadOutcome::Failed;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    why = "cannot stat (" + errnoText(errno) + ")";
    ::close(fd);
    return ReadOutcome::Failed;
  }
  if (!S_ISREG(st.st_mode)) {
    why = S_ISDIR(st.st_mode)                          ? "a folder"
          : S_ISFIFO(st.st_mode)                       ? "a pipe"
          : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                                                       : "not a file";
    ::close(fd);
    return ReadOutcome::NotRegular;
  }
  out.clear();
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      why = "cannot read (" + errnoText(errno) + ")";
      ::close(fd);
      return ReadOutcome::Failed;
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ReadOutcome::Ok;
}

/// Something other than a regular file is at `path` (symbolic links followed); false when
/// nothing is there or it cannot be told.
bool somethingElseAt(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

/// Renames `path` to `<path>.corrupt`, or `.corrupt.N` for the first free N. The new name, or
/// empty when it could not be moved.
std::string setAside(const std::string& path) {
  std::string target = path + ".corrupt";
  for (int n = 1; exists(target); ++n) {
    if (n > 1000) return {};
    target = path + ".corrupt." + std::to_string(n);
  }
  if (::rename(path.c_str(), target.c_str()) != 0) return {};
  return target;
}

}  // namespace

Prefs::Loaded Prefs::readFromDisk(std::string& why) {
  values_.clear();
  std::string text;
  const ReadOutcome read = readFile(path_, text, why);
  if (read == ReadOutcome::Missing) return Loaded::Missing;
  if (read == ReadOutcome::NotRegular) return Loaded::NotRegular;
  if (read == ReadOutcome::Failed) return Loaded::Bad;
  Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) {
    why = text.empty() ? "empty file" : "not valid JSON";
    return Loaded::Bad;
  }
  if (!doc.is_object()) {
    why = "not a JSON object";
    return Loaded::Bad;
  }
  std::size_t dropped = 0;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const Json& v = it.value();
    if (v.is_number_integer() && !v.is_number_unsigned()) {
      const auto n = v.get<std::int64_t>();
      if (n >= INT_MIN && n <= INT_MAX) {
        values_.insert_or_assign(it.key(), static_cast<int>(n));
        continue;
      }
    } else if (v.is_number_unsigned()) {
      const auto n = v.get<std::uint64_t>();
      if (n <= static_cast<std::uint64_t>(INT_MAX)) {
        values_.insert_or_assign(it.key(), static_cast<int>(n));
        continue;
      }
    } else if (v.is_string()) {
      values_.insert_or_assign(it.key(), v.get<std::string>());
      continue;
    }
    ++dropped;
  }
  if (dropped == 0) return Loaded::Good;
  why = std::to_string(dropped) + " value(s) neither a 32-bit integer nor a string";
  return Loaded::Bad;
}

Prefs::Prefs(std::string path, PrefsFiles* files) : path_(std::move(path)) {
  if (files) files_ = files;
  if (path_.empty()) return;
  int lockFd = -1;
  try {
    std::string why;
    Loaded loaded = readFromDisk(why);
    if (loaded == Loaded::Bad) {
      // Setting the file aside and writing back what could be read is a read-modify-write: do
      // it under the lock, after reading again, so that a good file another process has just
      // saved is never the one set aside.
      lockFd = files_->lock(path_ + ".lock");
      why.clear();
      loaded = readFromDisk(why);
    }
    if (loaded == Loaded::NotRegular) {
      // Not ours to move or replace: the store stays in memory.
      refused_ = true;
      log::warn("prefs: %s: is %s, not a regular file; progress will not be saved", path_.c_str(),
                why.c_str());
    } else if (loaded == Loaded::Bad) {
      // Keep the file for inspection and carry on without it (or with the values that could be
      // read).
      recovered_ = true;
      const std::string aside = setAside(path_);
      const std::string kept = values_.empty()
                                   ? "starting empty"
                                   : "kept " + std::to_string(values_.size()) + " value(s)";
      if (aside.empty()) {
        log::warn("prefs: %s: %s; could not set it aside (%s); %s", path_.c_str(), why.c_str(),
                  errnoText(errno).c_str(), kept.c_str());
      } else {
        log::warn("prefs: %s: %s; set aside as %s; %s", path_.c_str(), why.c_str(), aside.c_str(),
                  kept.c_str());
        // The values that survived are the store now; put them back on disk at once so that
        // the file is never missing them, whatever happens before the next save.
        if (!values_.empty()) replaceFile(serialise(), lockFd >= 0);
      }
    }
  } catch (...) {
    // Out of memory while reading: start empty rather than fail.
    values_.clear();
    recovered_ = true;
  }
  files_->unlock(lockFd);
}

bool Prefs::hasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

int Prefs::getInt(std::string_view key, int fallback) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (const int* v = std::get_if<int>(&it->second)) return *v;
  return fallback;
}

void Prefs::setInt(std::string_view key, int value) {
  try {
    values_.insert_or_assign(std::string(key), value);
  } catch (...) {
  }
}

std::string Prefs::getString(std::string_view key, std::string_view fallback) const {
  try {
    const auto it = values_.find(key);
    if (it != values_.end()) {
      if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
    }
    return std::string(fallback);
  } catch (...) {
    return {};
  }
}

void Prefs::setString(std::string_view key, std::string_view value) {
  try {
    values_.insert_or_assign(std::string(key), std::string(value));
  } catch (...) {
  }
}

bool Prefs::expectInt(std::string_view key) {
  const auto it = values_.find(key);
  if (it == values_.end() || std::holds_alternative<int>(it->second)) return true;
  try {
    const std::string name(key);
    values_.erase(it);
    recovered_ = true;
    if (path_.empty() || refused_) {
      log::warn("prefs: \"%s\" holds text, not a 32-bit integer; dropped", name.c_str());
    } else {
      const std::string aside = setAside(path_);
      const std::string kept = values_.empty()
                                   ? "starting empty"
                                   : "kept " + std::to_string(values_.size()) + " value(s)";
      if (aside.empty()) {
        log::warn(
            "prefs: %s: \"%s\" holds text, not a 32-bit integer; could not set it aside "
            "(%s); %s",
            path_.c_str(), name.c_str(), errnoText(errno).c_str(), kept.c_str());
      } else {
        log::warn("prefs: %s: \"%s\" holds text, not a 32-bit integer; set aside as %s; %s",
                  path_.c_str(), name.c_str(), aside.c_str(), kept.c_str());
        if (asideHook_) asideHook_();
        if (!values_.empty()) save();
      }
    }
  } catch (...) {
  }
  return false;
}

void Prefs::deleteAll() {
  values_.clear();
}

std::string Prefs::serialise() const {
  Json doc = Json::object();
  for (const auto& [key, value] : values_) {
    if (const int* n = std::get_if<int>(&value)) {
      doc[key] = *n;
    } else {
      doc[key] = std::get<std::string>(value);
    }
  }
  // Bytes that are not UTF-8 cannot be written as JSON text; they become U+FFFD rather than
  // losing the whole save.
  std::string text = doc.dump(2, ' ', false, Json::error_handler_t::replace);
  text += '\n';
  return text;
}

void Prefs::removeStaleTemporaries() const {
  const std::string dir = parentOf(path_);
  const std::string base = path_.substr(path_.find_last_of('/') + 1);
  const std::string prefix = base + ".tmp.";
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix) {
      files_->remove(dir + "/" + std::string(name));
    }
  }
  ::closedir(d);
}

bool Prefs::replaceFile(const std::string& text, bool locked) {
  // Every save holds the lock while its temporary file exists, so under the lock any temporary
  // file left is one a killed save left behind.
  if (locked) removeStaleTemporaries();
  static unsigned counter = 0;
  const std::string stem = path_ + ".tmp." + std::to_string(::getpid()) + ".";
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tmp = stem + std::to_string(counter++);
    fd = files_->createNew(tmp);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    log::warn("prefs: %s: cannot create %s (%s)", path_.c_str(), tmp.c_str(),
              errnoText(errno).c_str());
    return false;
  }
  bool ok = files_->write(fd, text) && files_->sync(fd);
  int err = errno;
  if (!files_->close(fd) && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    log::warn("prefs: %s: cannot write %s (%s)", path_.c_str(), tmp.c_str(),
              errnoText(err).c_str());
    files_->remove(tmp);
    return false;
  }
  // A folder, pipe or device that has appeared at the path meanwhile is not replaced.
  if (somethingElseAt(path_)) {
    log::warn("prefs: %s: is not a regular file; not replaced", path_.c_str());
    files_->remove(tmp);
    return false;
  }
  if (!files_->rename(tmp, path_)) {
    log::warn("prefs: %s: cannot replace the file (%s)", path_.c_str(), errnoText(errno).c_str());
    files_->remove(tmp);
    return false;
  }
  const std::string dir = parentOf(path_);
  if (!files_->syncFolder(dir)) {
    // The new file is in place; only its survival of a power cut is in doubt.
    log::warn("prefs: %s: cannot sync folder %s (%s)", path_.c_str(), dir.c_str(),
              errnoText(errno).c_str());
    return false;
  }
  return true;
}

bool Prefs::save() {
  if (path_.empty()) return true;
  if (refused_) return false;
  int lockFd = -1;
  bool ok = false;
  try {
    const std::string text = serialise();
    const std::string dir = parentOf(path_);
    if (!makeFolders(dir)) {
      log::warn("prefs: %s: cannot create folder %s (%s)", path_.c_str(), dir.c_str(),
                errnoText(errno).c_str());
      return false;
    }
    // Without the lock (a folder that cannot hold the lock file) the save still replaces the
    // file whole; only saves of other processes at the same moment are not kept in turn.
    lockFd = files_->lock(path_ + ".lock");
    ok = replaceFile(text, lockFd >= 0);
  } catch (...) {
    log::warn("prefs: %s: out of memory while saving", path_.c_str());
    ok = false;
  }
  files_->unlock(lockFd);
  if (ok && savedHook_) savedHook_();
  return ok;
}

std::string Prefs::defaultPath(std::string_view app) {
  const std::string tail = std::string(app) + "/prefs.json";
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/" + tail;
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') return std::string(home) + "/.local/share/" + tail;
  return "." + tail;
}

}  // namespace eng
