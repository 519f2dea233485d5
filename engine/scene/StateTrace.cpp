/*
 * Turns a component's described fields into one trace event. traceState() puts the object path and
 * type first, then lets describe() call the collector once per field, which appends name and value
 * pairs in that order. Text built along the way is owned by the collector, which must therefore
 * outlive the call to trace.event().
 */
#include "engine/scene/StateTrace.h"

#include <cmath>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "engine/core/Trace.h"
#include "engine/scene/Describe.h"

namespace eng {

namespace {

// Collects field values; the strings live in a deque so views into them stay valid.
class StateCollector : public DescribeAdapter {
 public:
  std::vector<TraceField> fields;
  // A deque does not move its elements when it grows at the end. In a vector, growth would move
  // short strings and leave earlier views dangling.
  std::deque<std::string> store;

  using DescribeAdapter::field;
  void field(std::string_view name, bool& v) override { fields.push_back({name, TraceValue(v)}); }
  void field(std::string_view name, int& v) override { fields.push_back({name, TraceValue(v)}); }
  void field(std::string_view name, float& v) override { fields.push_back({name, TraceValue(v)}); }
  void field(std::string_view name, std::string& v) override {
    fields.push_back({name, TraceValue(keep(v))});
  }
  void field(std::string_view name, Vec2& v) override { array(name, {v.x, v.y}); }
  void field(std::string_view name, Vec3& v) override { array(name, {v.x, v.y, v.z}); }
  void field(std::string_view name, Color& v) override { array(name, {v.r, v.g, v.b, v.a}); }
  void field(std::string_view name, std::vector<std::string>& v) override {
    fields.push_back({name, TraceValue(static_cast<long long>(v.size()))});
  }
  void field(std::string_view name, std::vector<Vec3>& v) override {
    fields.push_back({name, TraceValue(static_cast<long long>(v.size()))});
  }
  // An index outside the name list is written as its number: with three names, 1 gives names[1]
  // while 3 or -1 stays numeric.
  void enumField(std::string_view name, int& v, std::span<const std::string_view> names) override {
    if (v >= 0 && static_cast<std::size_t>(v) < names.size())
      fields.push_back({name, TraceValue(names[static_cast<std::size_t>(v)])});
    else
      fields.push_back({name, TraceValue(v)});
  }
  // An empty reference is written as JSON null, which keeps it distinct from an empty text.
  void refField(std::string_view name, const RefSlot& s) override {
    GameObject* o = s.current(s.slot);
    fields.push_back({name, o ? TraceValue(keep(o->path())) : TraceValue::json("null")});
  }
  void refListField(std::string_view name, const RefListSlot& s) override {
    fields.push_back({name, TraceValue(static_cast<long long>(s.size(s.list)))});
  }
  void recordListField(std::string_view name, const RecordListSlot& s) override {
    fields.push_back({name, TraceValue(static_cast<long long>(s.size(s.list)))});
  }

 private:
  std::string_view keep(std::string s) { return store.emplace_back(std::move(s)); }
  void array(std::string_view name, std::initializer_list<float> values) {
    std::string a = "[";
    for (float f : values) {
      if (a.size() > 1) a += ',';
      // JSON has no NaN or infinity, so such a component becomes null and the others keep their
      // places: (1, NaN) gives [1,null].
      if (!std::isfinite(f)) {
        a += "null";
        continue;
      }
      char tmp[32];
      std::snprintf(tmp, sizeof tmp, "%.6g", static_cast<double>(f));
      a += tmp;
    }
    a += ']';
    fields.push_back({name, TraceValue::json(keep(std::move(a)))});
  }
};

}  // namespace

// Takes a non-const component because describe() passes fields by mutable reference; the collector
// itself only reads them.
void traceState(Trace& trace, Component& c) {
  StateCollector s;
  const std::string path = c.gameObject().path();
  s.fields.push_back({"object", TraceValue(path)});
  s.fields.push_back({"type", TraceValue(c.typeName())});
  s.setSelf(&c);
  c.describe(s);
  trace.event("state", std::span<const TraceField>(s.fields.data(), s.fields.size()));
}

}  // namespace eng
