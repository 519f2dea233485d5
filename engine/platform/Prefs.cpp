#include "engine/platform/Prefs.h"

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

bool writeAll(int fd, const std::string& data) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

bool fsyncFolder(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int rc;
  do {
    rc = ::fsync(fd);
  } while (rc != 0 && errno == EINTR);
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return rc == 0;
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

Prefs::Prefs(std::string path) : path_(std::move(path)) {
  if (path_.empty()) return;
  try {
    std::string text;
    std::string why;
    const ReadOutcome read = readFile(path_, text, why);
    if (read == ReadOutcome::Missing) return;
    if (read == ReadOutcome::NotRegular) {
      // Not ours to move or replace: the store stays in memory.
      refused_ = true;
      log::warn("prefs: %s: is %s, not a regular file; progress will not be saved", path_.c_str(),
                why.c_str());
      return;
    }

    std::size_t dropped = 0;
    if (read == ReadOutcome::Ok) {
      Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
      if (doc.is_discarded()) {
        why = text.empty() ? "empty file" : "not valid JSON";
      } else if (!doc.is_object()) {
        why = "not a JSON object";
      } else {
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
        if (dropped == 0) return;  // a good file
        why = std::to_string(dropped) + " value(s) neither a 32-bit integer nor a string";
      }
    }

    // Something is wrong with the file: keep it for inspection and carry on without it (or
    // with the values that could be read).
    recovered_ = true;
    const std::string aside = setAside(path_);
    const std::string kept =
        values_.empty() ? "starting empty" : "kept " + std::to_string(values_.size()) + " value(s)";
    if (aside.empty()) {
      log::warn("prefs: %s: %s; could not set it aside (%s); %s", path_.c_str(), why.c_str(),
                errnoText(errno).c_str(), kept.c_str());
    } else {
      log::warn("prefs: %s: %s; set aside as %s; %s", path_.c_str(), why.c_str(), aside.c_str(),
                kept.c_str());
      // The values that survived are the store now; put them back on disk at once so that the
      // file is never missing them, whatever happens before the next save.
      if (!values_.empty()) save();
    }
  } catch (...) {
    // Out of memory while reading: start empty rather than fail.
    values_.clear();
    recovered_ = true;
  }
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

bool Prefs::save() {
  if (path_.empty()) return true;
  if (refused_) return false;
  const std::string tmp = path_ + ".tmp";
  try {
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

    const std::string dir = parentOf(path_);
    if (!makeFolders(dir)) {
      log::warn("prefs: %s: cannot create folder %s (%s)", path_.c_str(), dir.c_str(),
                errnoText(errno).c_str());
      return false;
    }
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      log::warn("prefs: %s: cannot create %s (%s)", path_.c_str(), tmp.c_str(),
                errnoText(errno).c_str());
      return false;
    }
    bool ok = writeAll(fd, text);
    if (ok) {
      int rc;
      do {
        rc = ::fsync(fd);
      } while (rc != 0 && errno == EINTR);
      ok = rc == 0;
    }
    int err = errno;
    if (::close(fd) != 0 && ok) {
      ok = false;
      err = errno;
    }
    if (!ok) {
      log::warn("prefs: %s: cannot write %s (%s)", path_.c_str(), tmp.c_str(),
                errnoText(err).c_str());
      ::unlink(tmp.c_str());
      return false;
    }
    // A folder, pipe or device that has appeared at the path meanwhile is not replaced.
    if (somethingElseAt(path_)) {
      log::warn("prefs: %s: is not a regular file; not replaced", path_.c_str());
      ::unlink(tmp.c_str());
      return false;
    }
    if (::rename(tmp.c_str(), path_.c_str()) != 0) {
      log::warn("prefs: %s: cannot replace the file (%s)", path_.c_str(), errnoText(errno).c_str());
      ::unlink(tmp.c_str());
      return false;
    }
    if (!fsyncFolder(dir)) {
      // The new file is in place; only its survival of a power cut is in doubt.
      log::warn("prefs: %s: cannot sync folder %s (%s)", path_.c_str(), dir.c_str(),
                errnoText(errno).c_str());
      return false;
    }
    if (savedHook_) savedHook_();
    return true;
  } catch (...) {
    ::unlink(tmp.c_str());
    log::warn("prefs: %s: out of memory while saving", path_.c_str());
    return false;
  }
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
