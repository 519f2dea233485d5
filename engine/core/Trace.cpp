/*
 * Turns each event into one JSON line, built in a reused buffer, folded into a running hash and
 * handed to the attached sinks: a file, memory or both. The per-name counters are updated before
 * the check for a sink, so they work with tracing off, while the hash moves on only when a line is
 * built. Write failures collect in one flag that lasts until toFile is called again.
 */
#include "engine/core/Trace.h"

#include <cmath>
#include <iterator>

namespace eng {

Trace::Trace() {
  buf_.reserve(256);
}
Trace::~Trace() {
  flush();
  if (ownFile_ && file_) std::fclose(file_);
}

// Closes the previous file if it was owned, and clears the failure flag because it described that
// file.
void Trace::toFile(std::FILE* f, bool own) {
  if (ownFile_ && file_) std::fclose(file_);
  file_ = f;
  ownFile_ = own;
  writeFailed_ = false;
}

bool Trace::flush() {
  // ferror also catches an error left by an earlier write.
  if (file_ && (std::fflush(file_) != 0 || std::ferror(file_))) writeFailed_ = true;
  return !writeFailed_;
}

namespace {
void appendEscaped(std::string& out, std::string_view s) {
  out.push_back('"');
  for (char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char tmp[8];
          std::snprintf(tmp, sizeof tmp, "\\u%04x", static_cast<unsigned>(c));
          out += tmp;
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

void appendNumber(std::string& out, double v) {
  // JSON has no NaN or infinity.
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  char tmp[32];
  // Up to six decimals, trailing zeros trimmed: stable across platforms and short.
  int n = std::snprintf(tmp, sizeof tmp, "%.6f", v);
  while (n > 1 && tmp[n - 1] == '0') --n;
  // 1.500000 has become 1.5 by now, and 2.000000 has become "2.", which loses its point here.
  if (n > 1 && tmp[n - 1] == '.') --n;
  // -0.0000001 prints as -0.000000 and trims to -0, so the sign is dropped.
  if (n == 2 && tmp[0] == '-' && tmp[1] == '0') {
    tmp[0] = '0';
    n = 1;
  }
  out.append(tmp, static_cast<std::size_t>(n));
}
}  // namespace

std::uint64_t Trace::count(std::string_view ev) const {
  for (std::size_t i = 0; i < counterCount_; ++i)
    if (std::string_view(counters_[i].name, counters_[i].len) == ev) return counters_[i].n;
  return 0;
}

void Trace::event(std::string_view ev, std::span<const TraceField> fields) {
  // A name of 24 characters or more is not counted. The stored copy has no terminator, so it is
  // compared by its len.
  if (ev.size() < sizeof(Counter::name)) {
    std::size_t i = 0;
    for (; i < counterCount_; ++i)
      if (std::string_view(counters_[i].name, counters_[i].len) == ev) break;
    if (i < counterCount_) {
      ++counters_[i].n;
    } else if (counterCount_ < std::size(counters_)) {
      Counter& c = counters_[counterCount_++];
      ev.copy(c.name, ev.size());
      c.len = ev.size();
      c.n = 1;
    }
  }
  if (!enabled()) return;
  buf_.clear();
  buf_ += "{\"t\":";
  appendNumber(buf_, t_);
  buf_ += ",\"f\":";
  char tmp[32];
  std::snprintf(tmp, sizeof tmp, "%llu", static_cast<unsigned long long>(f_));
  buf_ += tmp;
  buf_ += ",\"ev\":";
  appendEscaped(buf_, ev);
  for (const TraceField& fld : fields) {
    buf_.push_back(',');
    appendEscaped(buf_, fld.key);
    buf_.push_back(':');
    switch (fld.value.kind) {
      case TraceValue::Kind::Str:
        appendEscaped(buf_, fld.value.s);
        break;
      case TraceValue::Kind::Num:
        appendNumber(buf_, fld.value.n);
        break;
      case TraceValue::Kind::Int:
        std::snprintf(tmp, sizeof tmp, "%lld", fld.value.i);
        buf_ += tmp;
        break;
      case TraceValue::Kind::Bool:
        buf_ += fld.value.b ? "true" : "false";
        break;
      case TraceValue::Kind::Json:
        buf_ += fld.value.s;
        break;
    }
  }
  buf_.push_back('}');
  for (unsigned char c : buf_) {
    hash_ ^= c;
    hash_ *= 1099511628211ull;
  }
  hash_ ^= '\n';
  hash_ *= 1099511628211ull;
  if (file_) {
    if (std::fwrite(buf_.data(), 1, buf_.size(), file_) != buf_.size() ||
        std::fputc('\n', file_) == EOF)
      writeFailed_ = true;
  }
  if (memory_) lines_.push_back(buf_);
}

}  // namespace eng
