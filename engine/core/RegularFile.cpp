#include "engine/core/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace eng {

namespace {

const char* kindOf(mode_t m) {
  if (S_ISDIR(m)) return "a folder";
  if (S_ISFIFO(m)) return "a pipe";
  if (S_ISCHR(m) || S_ISBLK(m)) return "a device";
  if (S_ISSOCK(m)) return "a socket";
  return "not a file";
}

}  // namespace

RegularFile readRegularFile(const std::string& path, std::uint64_t limit) {
  RegularFile r;
  // Non-blocking, so that opening a pipe without a writer returns at once; the mode is checked
  // on what was opened, so nothing can be swapped in between.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    r.failure = RegularFile::Failure::CannotOpen;
    r.error = errno;
    return r;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    r.failure = RegularFile::Failure::ReadError;
    r.error = errno;
  } else if (!S_ISREG(st.st_mode)) {
    r.failure = RegularFile::Failure::NotRegular;
    r.kind = kindOf(st.st_mode);
  } else if (static_cast<std::uint64_t>(st.st_size) > limit) {
    r.failure = RegularFile::Failure::TooLarge;
    r.size = static_cast<std::uint64_t>(st.st_size);
  } else {
    r.text.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0) {
        if (errno == EINTR) continue;
        r.failure = RegularFile::Failure::ReadError;
        r.error = errno;
        break;
      }
      if (n == 0) break;
      r.text.append(buf, static_cast<std::size_t>(n));
      if (r.text.size() > limit) {  // grew while being read
        r.failure = RegularFile::Failure::TooLarge;
        break;
      }
    }
    r.size = r.text.size();
    if (r.failure != RegularFile::Failure::None) r.text.clear();
  }
  ::close(fd);
  return r;
}

}  // namespace eng
