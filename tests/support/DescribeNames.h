/*
 * Collects names by standing in as a describe adapter: `of` runs a component's describe() against
 * a fresh recorder, and the callbacks ignore the value or slot they are handed and keep just the
 * name. Fields of all kinds go through add() into one list, so their relative order survives a
 * change of type, while methods go into a second list. The order between a field and a method is
 * therefore not kept.
 */
#pragma once
// Records every field and method name a component describes, in order, whatever its kind.
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Describe.h"

namespace test {

struct DescribeNames : eng::DescribeAdapter {
  std::vector<std::string> fields, methods;

  /// The names `c` describes.
  static DescribeNames of(eng::Component& c) {
    DescribeNames n;
    n.setSelf(&c);
    c.describe(n);
    return n;
  }

  // Copies the characters, so a recorded name stays valid after the view is gone; a name described
  // twice is listed twice.
  void add(std::string_view n) { fields.emplace_back(n); }
  void field(std::string_view n, bool&) override { add(n); }
  void field(std::string_view n, int&) override { add(n); }
  void field(std::string_view n, float&) override { add(n); }
  void field(std::string_view n, std::string&) override { add(n); }
  void field(std::string_view n, eng::Vec2&) override { add(n); }
  void field(std::string_view n, eng::Vec3&) override { add(n); }
  void field(std::string_view n, eng::Color&) override { add(n); }
  void field(std::string_view n, eng::Curve&) override { add(n); }
  void field(std::string_view n, eng::EventHook&) override { add(n); }
  void field(std::string_view n, std::vector<std::string>&) override { add(n); }
  void field(std::string_view n, std::vector<eng::Vec3>&) override { add(n); }
  void enumField(std::string_view n, int&, std::span<const std::string_view>) override { add(n); }
  void refField(std::string_view n, const eng::RefSlot&) override { add(n); }
  void refListField(std::string_view n, const eng::RefListSlot&) override { add(n); }
  void assetField(std::string_view n, const eng::AssetSlot&) override { add(n); }
  void recordListField(std::string_view n, const eng::RecordListSlot&) override { add(n); }
  void methodEntry(std::string_view n, const std::function<void()>&) override {
    methods.emplace_back(n);
  }
  using eng::DescribeAdapter::field;
};

}  // namespace test
