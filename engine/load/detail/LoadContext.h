#pragma once
// Private to engine/load: what every stage of one load shares.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Curve.h"

namespace eng {
class Scene;
}

namespace eng::load {

/// Thrown inside the loader and turned into "<file>: <path>: <reason>" at its edge.
struct LoadFailure {
  std::string path;
  std::string reason;
};

/// What every stage of one load shares.
struct LoadContext {
  explicit LoadContext(Scene& s) : scene(s) {}
  Scene& scene;
  /// The file's "curves" table.
  std::map<std::string, Curve, std::less<>> curves;
  /// Names of the file's assets by kind ("sound", "material", "image"), for messages.
  std::map<std::string, std::vector<std::string>, std::less<>> assetNames;
  /// Appended to every reason while a prefab instance is built or resolved, so a problem that
  /// shows only in one instance says which.
  std::string note;

  /// Ends the load with a problem at `path`.
  [[noreturn]] void fail(const std::string& path, const std::string& reason) const;
};

}  // namespace eng::load
