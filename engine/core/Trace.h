#pragma once
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

/// One value of a trace field: text, number, integer or flag.
struct TraceValue {
  enum class Kind { Str, Num, Int, Bool, Json };
  Kind kind;
  std::string_view s;
  double n = 0;
  long long i = 0;
  bool b = false;
  TraceValue(std::string_view v) : kind(Kind::Str), s(v) {}
  TraceValue(const char* v) : kind(Kind::Str), s(v) {}
  TraceValue(const std::string& v) : kind(Kind::Str), s(v) {}
  TraceValue(double v) : kind(Kind::Num), n(v) {}
  TraceValue(float v) : kind(Kind::Num), n(v) {}
  TraceValue(int v) : kind(Kind::Int), i(v) {}
  TraceValue(long v) : kind(Kind::Int), i(v) {}
  TraceValue(long long v) : kind(Kind::Int), i(v) {}
  TraceValue(unsigned v) : kind(Kind::Int), i(v) {}
  TraceValue(unsigned long v) : kind(Kind::Int), i(static_cast<long long>(v)) {}
  TraceValue(bool v) : kind(Kind::Bool), b(v) {}
  /// Text that is already valid JSON (an array, null...), written as it is.
  static TraceValue json(std::string_view text) {
    TraceValue v(text);
    v.kind = Kind::Json;
    return v;
  }
};

struct TraceField {
  std::string_view key;
  TraceValue value;
};

/// The event trace: one JSON object a line, {"t":time,"f":frame,"ev":name, ...fields}.
/// Disabled (and free) unless a sink is attached. Writing a line allocates nothing once the
/// line buffer has grown to the longest line.
class Trace {
 public:
  Trace();
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  /// Writes lines to a file (not owned when own is false, e.g. stdout).
  void toFile(std::FILE* f, bool own);
  /// Keeps lines in memory (tests read them with lines()).
  void toMemory(bool on = true) { memory_ = on; }
  bool enabled() const { return file_ != nullptr || memory_; }

  /// Time and frame stamped on following events; the scene sets them every frame.
  void stamp(double t, std::uint64_t f) {
    t_ = t;
    f_ = f;
  }

  void event(std::string_view ev, std::initializer_list<TraceField> fields = {}) {
    event(ev, std::span<const TraceField>(fields.begin(), fields.size()));
  }
  void event(std::string_view ev, std::span<const TraceField> fields);

  /// How many events of this name happened so far (counted even when the trace is disabled;
  /// the first 32 distinct names are counted).
  std::uint64_t count(std::string_view ev) const;

  const std::vector<std::string>& lines() const { return lines_; }
  void clearLines() { lines_.clear(); }
  /// FNV-1a hash of every line written so far (for determinism checks).
  std::uint64_t hash() const { return hash_; }
  /// Pushes buffered lines to the file; false when any write to it has failed so far (a full
  /// disk, a closed pipe): the trace is then incomplete.
  bool flush();
  /// True when any write to the file has failed so far.
  bool writeFailed() const { return writeFailed_; }

 private:
  std::FILE* file_ = nullptr;
  bool ownFile_ = false;
  bool memory_ = false;
  bool writeFailed_ = false;
  double t_ = 0;
  std::uint64_t f_ = 0;
  std::string buf_;
  std::vector<std::string> lines_;
  std::uint64_t hash_ = 1469598103934665603ull;
  struct Counter {
    char name[24];
    std::size_t len;
    std::uint64_t n;
  };
  Counter counters_[32];
  std::size_t counterCount_ = 0;
};

}  // namespace eng
