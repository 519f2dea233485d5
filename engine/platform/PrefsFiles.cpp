/*
 * Thin wrappers over the POSIX calls a crash-safe save is built from: lock, create, write, flush,
 * rename, flush the folder. No state is kept between calls: descriptors go to the caller, who must
 * hand each one back to unlock() or close(). A failure comes back as -1 or false with errno left
 * to read.
 */
#include "engine/platform/PrefsFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace eng {

namespace {
// A signal can interrupt fsync, so EINTR means try again; other errors end the loop.
bool fsyncRetrying(int fd) {
  int rc;
  do {
    rc = ::fsync(fd);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}
}  // namespace

int PrefsFiles::lock(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return -1;
  // A holder keeps the lock only for the length of one save, and the kernel drops it when the
  // holder dies, so waiting without a limit cannot wait for long.
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    // close() may overwrite errno, so the error from flock is carried across it.
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

void PrefsFiles::unlock(int fd) {
  if (fd < 0) return;
  ::flock(fd, LOCK_UN);
  ::close(fd);
}

int PrefsFiles::createNew(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
}

bool PrefsFiles::write(int fd, std::string_view data) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write() may take only part of the data; the loop goes on from the first byte not yet
    // written.
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

bool PrefsFiles::sync(int fd) {
  return fsyncRetrying(fd);
}

bool PrefsFiles::close(int fd) {
  return ::close(fd) == 0;
}

bool PrefsFiles::rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool PrefsFiles::syncFolder(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = fsyncRetrying(fd);
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return ok;
}

bool PrefsFiles::remove(const std::string& path) {
  return ::unlink(path.c_str()) == 0;
}

PrefsFiles& PrefsFiles::system() {
  static PrefsFiles files;
  return files;
}

}  // namespace eng
