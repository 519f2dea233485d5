#pragma once
#include <string>
#include <string_view>

namespace eng {

/// The file-system calls through which a Prefs store replaces its file and takes its lock. The
/// base class makes the real POSIX calls; a test derives from it to see the order of the calls
/// or to make one of them fail. Every call sets errno when it fails.
class PrefsFiles {
 public:
  virtual ~PrefsFiles() = default;

  /// Opens (creating it, mode 0600) the lock file at `path` and takes an exclusive advisory
  /// lock on it, waiting up to about two seconds for another holder. The descriptor, or -1 when
  /// the lock cannot be had (the caller then goes on unlocked).
  virtual int lock(const std::string& path);
  /// Releases and closes a descriptor from lock().
  virtual void unlock(int fd);
  /// Creates `path` for writing, mode 0600; fails when anything is already there (no link is
  /// followed). The descriptor, or -1.
  virtual int createNew(const std::string& path);
  /// Writes all of `data`.
  virtual bool write(int fd, std::string_view data);
  /// Flushes the file's data to the disk.
  virtual bool sync(int fd);
  virtual bool close(int fd);
  /// Atomically puts `from` in the place of `to`.
  virtual bool rename(const std::string& from, const std::string& to);
  /// Flushes the folder `dir`, so that a rename in it survives a power cut.
  virtual bool syncFolder(const std::string& dir);
  virtual bool remove(const std::string& path);

  /// The real calls; lives for the whole program.
  static PrefsFiles& system();
};

}  // namespace eng
