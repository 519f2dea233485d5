/*
 * Checks where a screenshot may go and writes it as a PNG through a temporary file. The check only
 * looks, so writePng() repeats it just before the rename, as the target may have changed since.
 * Encoding finishes in memory before a file is created, and each failure after that removes the
 * temporary file.
 */
#include "engine/app/Screenshot.h"

#include <fcntl.h>
#include <stb_image_write.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace eng {

namespace {

// A bare name such as "shot.png" has an empty parent, which stands for the current folder.
std::string folderOf(const std::string& path) {
  const std::string parent = std::filesystem::path(path).parent_path().string();
  return parent.empty() ? std::string(".") : parent;
}

const char* kindOf(mode_t m) {
  if (S_ISDIR(m)) return "a folder";
  if (S_ISFIFO(m)) return "a FIFO";
  if (S_ISCHR(m) || S_ISBLK(m)) return "a device";
  if (S_ISSOCK(m)) return "a socket";
  if (S_ISLNK(m)) return "a symbolic link";
  return "not a regular file";
}

}  // namespace

Result<void> checkScreenshotPath(const std::string& path) {
  struct stat st {};
  // lstat looks at the name itself; stat would follow a symbolic link and report the file behind
  // it.
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode))
      return Error{path + ": is " + kindOf(st.st_mode) + ", not a file a screenshot can go to"};
    if (::access(path.c_str(), W_OK) != 0)
      return Error{path + ": cannot be written (" + std::strerror(errno) + ")"};
    // The new file is renamed over the old one: that needs the folder too.
  } else if (errno != ENOENT) {
    // ENOENT passes on to the folder check, which tells a free name from a missing folder.
    return Error{path + ": cannot be written (" + std::strerror(errno) + ")"};
  }
  const std::string folder = folderOf(path);
  struct stat dir {};
  if (::stat(folder.c_str(), &dir) != 0)
    return Error{path + ": folder " + folder + " cannot be used (" + std::strerror(errno) + ")"};
  if (!S_ISDIR(dir.st_mode)) return Error{path + ": " + folder + " is not a folder"};
  if (::access(folder.c_str(), W_OK | X_OK) != 0)
    return Error{path + ": folder " + folder + " cannot be written (" + std::strerror(errno) + ")"};
  return {};
}

Result<void> writePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width,
                      int height) {
  // Four bytes a pixel, so 2x2 needs exactly 16. Widening before the multiplication keeps large
  // sizes from overflowing int.
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u)
    return Error{path + ": no picture to write"};
  std::vector<std::uint8_t> png;
  png.reserve(rgba.size() / 2);
  auto sink = [](void* ctx, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(ctx);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
  };
  if (stbi_write_png_to_func(sink, &png, width, height, 4, rgba.data(), width * 4) == 0)
    return Error{path + ": cannot encode the PNG"};

  const std::string name = std::filesystem::path(path).filename().string();
  // The temporary file shares the target's folder because rename cannot cross file systems.
  // mkstemp replaces the X's in place, so tmp then holds the real name.
  std::string tmp = folderOf(path) + "/." + name + ".XXXXXX";
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) return Error{path + ": cannot be written (" + std::strerror(errno) + ")"};
  ::fchmod(fd, 0644);
  std::size_t done = 0;
  // write may take only part of the data, so done advances by what was accepted.
  while (done < png.size()) {
    const ssize_t n = ::write(fd, png.data() + done, png.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Saved first, since close and unlink may overwrite errno.
      const int err = errno;
      ::close(fd);
      ::unlink(tmp.c_str());
      return Error{path + ": cannot be written (" + std::strerror(err) + ")"};
    }
    done += static_cast<std::size_t>(n);
  }
  // close can report a write error that was delayed until now, so it is checked before the old
  // picture is replaced.
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    return Error{path + ": cannot be written (" + std::strerror(err) + ")"};
  }
  // Whatever took the name since the run began must still be a plain file.
  if (auto again = checkScreenshotPath(path); !again) {
    ::unlink(tmp.c_str());
    return again.error();
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    return Error{path + ": cannot be written (" + std::strerror(err) + ")"};
  }
  return {};
}

}  // namespace eng
