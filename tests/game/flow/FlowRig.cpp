#include "tests/game/flow/FlowRig.h"

#include <algorithm>

namespace test {

std::string traceField(const std::string& line, const std::string& key) {
  const std::string k = "\"" + key + "\":";
  const std::size_t at = line.find(k);
  if (at == std::string::npos) return {};
  std::size_t i = at + k.size();
  if (i < line.size() && line[i] == '"') {
    const std::size_t end = line.find('"', i + 1);
    return line.substr(i + 1, end - i - 1);
  }
  const std::size_t end = line.find_first_of(",}", i);
  return line.substr(i, end - i);
}

std::vector<std::string> FlowRig::events(const std::vector<std::string>& kinds) {
  std::vector<std::string> out;
  for (const std::string& l : ts.scene.trace().lines()) {
    const std::string ev = traceField(l, "ev");
    if (!kinds.empty() && std::find(kinds.begin(), kinds.end(), ev) == kinds.end()) continue;
    std::string s = ev;
    if (ev == "status")
      s += ":" + traceField(l, "value");
    else if (ev == "temper")
      s += ":" + traceField(l, "value");
    else if (ev == "sound")
      s += ":" + traceField(l, "name");
    else if (ev == "level") {
      s += ":" + traceField(l, "op") + ":" + traceField(l, "index");
      if (traceField(l, "op") == "clear") s += ">" + traceField(l, "next");
    } else if (ev == "prefs") {
      s += ":" + traceField(l, "op");
      if (traceField(l, "op") == "save")
        s += ":" + traceField(l, "key") + "=" + traceField(l, "value");
    } else if (ev == "usage") {
      s += ":" + traceField(l, "op");
    }
    out.push_back(s);
  }
  return out;
}

}  // namespace test
