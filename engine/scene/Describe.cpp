/*
 * Finds a method by letting describe() feed a visitor that keeps the first match.
 */
#include "engine/scene/Describe.h"

namespace eng {

namespace {
class MethodFinder : public DescribeAdapter {
 public:
  explicit MethodFinder(std::string_view n) : name_(n) {}
  void methodEntry(std::string_view name, const std::function<void()>& call) override {
    if (!found && name == name_) found = call;
  }
  std::function<void()> found;

 private:
  std::string_view name_;
};
}  // namespace

std::function<void()> findMethod(Component& c, std::string_view name) {
  MethodFinder f(name);
  // Must precede describe(): method() lists nothing while self is null.
  f.setSelf(&c);
  c.describe(f);
  return f.found;
}

}  // namespace eng
