#pragma once
// Reading a scene's trace kept in memory: the lines of one event, and the fields of a line.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Trace.h"

namespace test {

/// Lines of event `ev` that contain every one of `parts` (e.g. "\"name\":\"Horn\""), in order.
inline std::vector<std::string> traceEvents(const eng::Trace& trace, std::string_view ev,
                                            const std::vector<std::string>& parts = {}) {
  std::vector<std::string> out;
  const std::string key = "\"ev\":\"" + std::string(ev) + "\"";
  for (const std::string& l : trace.lines()) {
    if (l.find(key) == std::string::npos) continue;
    bool all = true;
    for (const std::string& p : parts) all = all && l.find(p) != std::string::npos;
    if (all) out.push_back(l);
  }
  return out;
}

/// The numeric field `key` of a trace line ("t", "f", "volume", ...).
inline double traceNumber(const std::string& line, std::string_view key) {
  const std::string k = "\"" + std::string(key) + "\":";
  return std::stod(line.substr(line.find(k) + k.size()));
}

/// The string field `key` of a trace line; empty when it has none.
inline std::string traceText(const std::string& line, std::string_view key) {
  const std::string k = "\"" + std::string(key) + "\":\"";
  const auto at = line.find(k);
  if (at == std::string::npos) return {};
  const auto start = at + k.size();
  return line.substr(start, line.find('"', start) - start);
}

}  // namespace test
