#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace eng::detail {

/// What a GPU buffer holds, kept on the CPU, so that a frame sends only the ranges that
/// changed. update() compares the new contents with the old in blocks of kBlock bytes and calls
/// `send(offset, bytes)` for each run of changed blocks (runs less than kGap apart are sent as
/// one); it returns the bytes sent. Bytes past the new size are left as they were (they are not
/// drawn). Allocates nothing after construction.
class BufferMirror {
 public:
  static constexpr std::size_t kBlock = 512;
  static constexpr std::size_t kGap = 2 * kBlock;

  explicit BufferMirror(std::size_t capacity = 0) { mirror_.resize(capacity); }
  std::size_t capacity() const { return mirror_.size(); }
  /// The buffer's contents are unknown (a new buffer, a lost context): send everything next.
  void invalidate() { known_ = 0; }

  template <class Send>
  std::size_t update(const void* data, std::size_t bytes, Send&& send) {
    bytes = std::min(bytes, mirror_.size());
    const auto* src = static_cast<const std::uint8_t*>(data);
    std::size_t sent = 0;
    std::size_t runStart = 0, runEnd = 0;  // the pending run, [start, end)
    bool pending = false;
    for (std::size_t at = 0; at < bytes; at += kBlock) {
      const std::size_t n = std::min(kBlock, bytes - at);
      const bool same = at + n <= known_ && std::memcmp(src + at, &mirror_[at], n) == 0;
      if (same) continue;
      if (pending && at > runEnd + kGap) {
        sent += flush(src, runStart, runEnd, send);
        pending = false;
      }
      if (!pending) {
        runStart = at;
        pending = true;
      }
      runEnd = at + n;
    }
    if (pending) sent += flush(src, runStart, runEnd, send);
    known_ = std::max(known_, bytes);
    return sent;
  }

 private:
  template <class Send>
  std::size_t flush(const std::uint8_t* src, std::size_t from, std::size_t to, Send& send) {
    std::memcpy(&mirror_[from], src + from, to - from);
    send(from, to - from);
    return to - from;
  }

  std::vector<std::uint8_t> mirror_;
  std::size_t known_ = 0;  // bytes of mirror_ that match the GPU's
};

}  // namespace eng::detail
