/*
 * Turns a scene's in-memory trace into short strings that a test can compare as one list. events()
 * walks the trace lines in order and has traceField() cut single values out of each by plain text
 * search.
 */
#include "tests/game/flow/FlowRig.h"

#include <algorithm>

namespace test {

std::string traceField(const std::string& line, const std::string& key) {
  // Quotes and colon are part of the search text, so a key does not match inside a longer one.
  std::string k = "\"";
  k.append(key).append("\":");
  const std::size_t at = line.find(k);
  if (at == std::string::npos) return {};
  std::size_t i = at + k.size();
  if (i < line.size() && line[i] == '"') {
    const std::size_t end = line.find('"', i + 1);
    return line.substr(i + 1, end - i - 1);
  }
  // A bare value ends at the next comma or brace; with neither, substr takes the rest of the line.
  const std::size_t end = line.find_first_of(",}", i);
  return line.substr(i, end - i);
}

std::vector<std::string> FlowRig::events(const std::vector<std::string>& kinds) {
  std::vector<std::string> out;
  for (const std::string& l : ts.scene.trace().lines()) {
    const std::string ev = traceField(l, "ev");
    // An empty kinds list lets every event through.
    if (!kinds.empty() && std::find(kinds.begin(), kinds.end(), ev) == kinds.end()) continue;
    std::string s = ev;
    auto add = [&s](const std::string& part) { s.append(":").append(part); };
    const std::string op = traceField(l, "op");
    if (ev == "status" || ev == "temper") {
      add(traceField(l, "value"));
    } else if (ev == "sound") {
      add(traceField(l, "name"));
    } else if (ev == "level") {
      add(op);
      add(traceField(l, "index"));
      if (op == "clear") s.append(">").append(traceField(l, "next"));
    } else if (ev == "prefs") {
      add(op);
      if (op == "save") {
        add(traceField(l, "key"));
        s.append("=").append(traceField(l, "value"));
      }
    } else if (ev == "usage") {
      add(op);
    }
    out.push_back(s);
  }
  return out;
}

}  // namespace test
