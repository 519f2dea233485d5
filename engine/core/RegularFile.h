#pragma once
#include <cstdint>
#include <string>

namespace eng {

/// The whole text of a file read by readRegularFile, or why there is none.
struct RegularFile {
  enum class Failure {
    None,        ///< `text` holds the file
    CannotOpen,  ///< missing, not permitted, ...: `error` says which
    NotRegular,  ///< a folder, pipe, device or socket: `kind` says which
    TooLarge,    ///< longer than the limit: `size` is its length
    ReadError,   ///< reading failed part way: `error` says why
  };
  Failure failure = Failure::None;
  int error = 0;           ///< errno of CannotOpen and ReadError
  const char* kind = "";   ///< NotRegular: "a folder", "a pipe", "a device", "a socket"
  std::uint64_t size = 0;  ///< length in bytes, once known
  std::string text;        ///< the contents, on success
  explicit operator bool() const { return failure == Failure::None; }
};

/// Reads `path` whole when it is a regular file of at most `limit` bytes. Anything else in its
/// place is refused without blocking (a pipe with no writer, a device) and without reading it.
RegularFile readRegularFile(const std::string& path, std::uint64_t limit);

}  // namespace eng
