#include "engine/load/detail/ObjectPaths.h"

#include "engine/load/detail/LoadMessages.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace eng::load {

namespace {
std::string placeName(const GameObject* at) {
  return at ? at->path() : std::string("the scene roots");
}

struct PathWalk {
  const LoadContext& ctx;
  const std::string& path;
  std::string_view ref;
  bool allowStar;

  [[noreturn]] void bad(const std::string& why) const {
    ctx.fail(path, "bad reference " + inQuotes(ref) + ": " + why);
  }

  // Walks `ref`; nullptr as the result means "the scene roots" (only as a "*" parent).
  std::vector<GameObject*> run(GameObject& owner) const {
    if (ref.empty())
      ctx.fail(path, "empty reference: expected a path such as \"/A/B\" or \"../B\"");
    std::string_view rest = ref;
    GameObject* cur = &owner;
    if (rest.front() == '/') {
      // From here on a null cur stands for the scene roots, whose children are scene.roots().
      cur = nullptr;
      rest.remove_prefix(1);
      if (rest.empty()) bad("\"/\" alone names no object");
    }
    while (true) {
      const std::size_t slash = rest.find('/');
      const std::string_view seg = rest.substr(0, slash);
      // Without a further slash, seg is the whole rest: "/A/B" gives "A", then "B" as the last
      // one.
      const bool last = slash == std::string_view::npos;
      if (seg.empty()) bad("empty name between slashes");
      if (seg == ".") {
        // stays
      } else if (seg == "..") {
        if (!cur) bad("\"..\" goes above the scene roots");
        Transform* p = cur->transform().parent();
        // Above a root object lie the scene roots, so "../B" from a root finds its sibling root B.
        cur = p ? &p->gameObject() : nullptr;
      } else if (seg == "*") {
        if (!allowStar) bad("\"*\" (all children) is allowed only in a list of references");
        if (!last) bad("\"*\" must be the last part of the path");
        // An object without children gives an empty list here, not a failure.
        std::vector<GameObject*> all;
        if (cur) {
          for (Transform* t : cur->transform().children()) all.push_back(&t->gameObject());
        } else {
          for (GameObject* r : ctx.scene.roots()) all.push_back(r);
        }
        return all;
      } else {
        GameObject* found = nullptr;
        int count = 0;
        auto consider = [&](GameObject* o) {
          // Counting goes on after the first match, so that two siblings of one name are refused
          // instead of the first one winning.
          if (o->name() == seg) {
            if (!found) found = o;
            ++count;
          }
        };
        if (cur) {
          for (Transform* t : cur->transform().children()) consider(&t->gameObject());
        } else {
          for (GameObject* r : ctx.scene.roots()) consider(r);
        }
        if (count == 0)
          ctx.fail(path, "dangling reference " + inQuotes(ref) + ": no object named " +
                             inQuotes(seg) + " under " + placeName(cur));
        if (count > 1)
          ctx.fail(path, "ambiguous reference " + inQuotes(ref) + ": " + std::to_string(count) +
                             " objects named " + inQuotes(seg) + " under " + placeName(cur));
        cur = found;
      }
      if (last) break;
      rest.remove_prefix(slash + 1);
    }
    if (!cur) bad("the path names the scene roots, not an object");
    return {cur};
  }
};
}  // namespace

GameObject& resolveObject(const LoadContext& ctx, GameObject& owner, std::string_view ref,
                          const std::string& path) {
  // front() needs a non-empty result: with the star refused, run() returns exactly one object or
  // throws.
  return *PathWalk{ctx, path, ref, false}.run(owner).front();
}

std::vector<GameObject*> resolveObjects(const LoadContext& ctx, GameObject& owner,
                                        std::string_view ref, const std::string& path) {
  return PathWalk{ctx, path, ref, true}.run(owner);
}

}  // namespace eng::load
