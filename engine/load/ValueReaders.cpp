/*
 * Checks JSON values and converts them to the loader's own types. The functions that return an
 * optional are quick tries that build no message; the float, vector and colour readers call them
 * first and, when they give nothing, go over the value again to find the element at fault and
 * report its place. A mismatch goes to LoadContext::fail, which throws, so code after a check can
 * rely on it, and functions that end in a fail call need no return.
 */
#include "engine/load/detail/ValueReaders.h"

#include <cfloat>
#include <climits>
#include <cmath>

#include "engine/load/detail/LoadMessages.h"

namespace eng::load {

// Describes a value for the "got ..." part of a message. Strings go through inQuotes, which limits
// their length, and lists show just their item count, so a large value cannot swamp the message.
std::string describeJson(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return v.get<bool>() ? "true" : "false";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return "the number " + v.dump();
    case Json::value_t::string:
      return "the string " + inQuotes(v.get_ref<const std::string&>());
    case Json::value_t::array: {
      const std::size_t n = v.size();
      if (n == 0) return "an empty list";
      return "a list of " + std::to_string(n) + (n == 1 ? " item" : " items");
    }
    case Json::value_t::object:
      return "an object";
    default:
      return "an unexpected value";
  }
}

// Returns v itself, so a caller can check and bind in one statement; the reference is good only as
// long as the caller's value lives.
const Json& expectObject(const LoadContext& ctx, const Json& v, const std::string& path,
                         std::string_view what) {
  if (!v.is_object())
    ctx.fail(path, "expected " + std::string(what) + " (an object {...}), got " + describeJson(v));
  return v;
}

const Json& expectArray(const LoadContext& ctx, const Json& v, const std::string& path,
                        std::string_view what) {
  if (!v.is_array())
    ctx.fail(path, "expected " + std::string(what) + " (a list [...]), got " + describeJson(v));
  return v;
}

// Fails on the first key that is not in the allowed list, with that key as the place, so a
// misspelt key is reported rather than ignored.
void checkKeys(const LoadContext& ctx, const Json& obj, const std::string& path,
               std::string_view what, const std::vector<std::string_view>& allowed) {
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    bool known = false;
    for (std::string_view a : allowed)
      if (it.key() == a) known = true;
    if (known) continue;
    std::vector<std::string> names(allowed.begin(), allowed.end());
    ctx.fail(keyPath(path, it.key()), "unknown key " + inQuotes(it.key()) + " in " +
                                          std::string(what) + " (allowed: " + joinNames(names) +
                                          ")");
  }
}

bool readBool(const LoadContext& ctx, const Json& v, const std::string& path) {
  if (!v.is_boolean()) ctx.fail(path, "expected true or false, got " + describeJson(v));
  return v.get<bool>();
}

int readInt(const LoadContext& ctx, const Json& v, const std::string& path) {
  const char* const range = " is out of range for an integer (-2147483648..2147483647)";
  // Unsigned comes first because is_number_integer is true for unsigned values too. Read as int64,
  // 18446744073709551615 would turn into -1 and pass the range test further down.
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(INT_MAX)) ctx.fail(path, "the number " + v.dump() + range);
    return static_cast<int>(u);
  }
  if (v.is_number_integer()) {
    const auto i = v.get<std::int64_t>();
    if (i < INT_MIN || i > INT_MAX) ctx.fail(path, "the number " + v.dump() + range);
    return static_cast<int>(i);
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // A whole number written as a float is accepted: 3.0 and 1e3 give 3 and 1000, while 2.5 fails.
    if (!std::isfinite(d) || d != std::floor(d))
      ctx.fail(path, "expected a whole number, got " + describeJson(v));
    // Must precede the cast, as converting a double outside the range of int is undefined. Both
    // limits are exact in a double.
    if (d < static_cast<double>(INT_MIN) || d > static_cast<double>(INT_MAX))
      ctx.fail(path, "the number " + v.dump() + range);
    return static_cast<int>(d);
  }
  ctx.fail(path, "expected a whole number, got " + describeJson(v));
}

std::optional<float> floatValue(const Json& v) {
  if (!v.is_number()) return std::nullopt;
  const double d = v.get<double>();
  // A larger double, such as 1e39, does not fit a float; within the range the cast only rounds.
  if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(FLT_MAX)) return std::nullopt;
  return static_cast<float>(d);
}

float readFloat(const LoadContext& ctx, const Json& v, const std::string& path) {
  if (const std::optional<float> f = floatValue(v)) return *f;
  // floatValue gives nothing for two reasons; this test tells a non-number from a number out of
  // range.
  if (!v.is_number()) ctx.fail(path, "expected a number, got " + describeJson(v));
  ctx.fail(path, "the number " + v.dump() + " is out of range for a float");
}

std::string readString(const LoadContext& ctx, const Json& v, const std::string& path) {
  if (!v.is_string()) ctx.fail(path, "expected a string, got " + describeJson(v));
  return v.get<std::string>();
}

namespace {
// A list of `n` numbers that floatValue accepts, else nothing; no message is built.
template <class V>
std::optional<V> numbersValue(const Json& v, std::size_t n) {
  if (!v.is_array() || v.size() != n) return std::nullopt;
  // Starts with all components at 1, so those past n keep it; colorValue relies on this for the
  // alpha of a three-number colour.
  V out(1.f);
  for (std::size_t i = 0; i < n; ++i) {
    const std::optional<float> f = floatValue(v[i]);
    if (!f) return std::nullopt;
    out[static_cast<int>(i)] = *f;
  }
  return out;
}

template <int N>
glm::vec<N, float> readVector(const LoadContext& ctx, const Json& v, const std::string& path) {
  if (auto plain = numbersValue<glm::vec<N, float>>(v, N)) return *plain;
  // Indexed by N, which is 2 or 3 here; the two empty entries only fill the places below.
  static const char* const kShapes[] = {"", "", "an [x, y] list", "an [x, y, z] list"};
  if (!v.is_array() || v.size() != static_cast<std::size_t>(N))
    ctx.fail(path, std::string("expected ") + kShapes[N] + " of numbers, got " + describeJson(v));
  glm::vec<N, float> out;
  // The shape is right but the quick try failed, so some element is at fault and its readFloat
  // throws: for [0, "a", 2] at $.p the place is $.p[1].
  for (int i = 0; i < N; ++i)
    out[i] = readFloat(ctx, v[static_cast<std::size_t>(i)],
                       indexPath(path, static_cast<std::size_t>(i)));
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::optional<Vec3> vec3Value(const Json& v) {
  return numbersValue<Vec3>(v, 3);
}

std::optional<Color> colorValue(const Json& v) {
  if (auto c = numbersValue<Color>(v, 4)) return c;
  if (auto c = numbersValue<Color>(v, 3)) return c;  // alpha 1
  return std::nullopt;
}

Vec2 readVec2(const LoadContext& ctx, const Json& v, const std::string& path) {
  return readVector<2>(ctx, v, path);
}

Vec3 readVec3(const LoadContext& ctx, const Json& v, const std::string& path) {
  return readVector<3>(ctx, v, path);
}

Color readColor(const LoadContext& ctx, const Json& v, const std::string& path) {
  if (auto plain = colorValue(v)) return *plain;
  const char* expected =
      "expected a colour: [r, g, b], [r, g, b, a], \"#rrggbb\" or \"#rrggbbaa\", got ";
  // colorValue has already taken the good lists, so one of this length holds a bad element, and
  // readFloat reports it by its index.
  if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
    Color c(1.f);
    for (std::size_t i = 0; i < v.size(); ++i)
      c[static_cast<int>(i)] = readFloat(ctx, v[i], indexPath(path, i));
    return c;
  }
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      Color c(1.f);
      bool ok = true;
      // i steps over the digit pairs and k over the components. "#ff8000" gives 255, 128 and 0,
      // that is 1, about 0.502 and 0, with alpha left at 1; a nine-character string fills k = 3 as
      // well.
      for (std::size_t i = 1, k = 0; i + 1 < s.size(); i += 2, ++k) {
        const int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
        if (hi < 0 || lo < 0)
          ok = false;
        else
          c[static_cast<int>(k)] = static_cast<float>(hi * 16 + lo) / 255.f;
      }
      if (ok) return c;
    }
  }
  ctx.fail(path, expected + describeJson(v));
}

Curve readCurve(const LoadContext& ctx, const Json& v, const std::string& path, bool allowNames) {
  if (allowNames && v.is_string()) {
    const std::string& name = v.get_ref<const std::string&>();
    // The file's own curves are looked up first, so one named linear hides the built-in of that
    // name.
    if (auto it = ctx.curves.find(name); it != ctx.curves.end()) return it->second;
    if (name == "linear") return Curve::linear();
    if (name == "easeIn") return Curve::easeIn();
    if (name == "easeOut") return Curve::easeOut();
    if (name == "easeInOut") return Curve::easeInOut();
    std::vector<std::string> known;
    for (auto& [n, c] : ctx.curves) known.push_back(n);
    ctx.fail(path, "unknown curve " + inQuotes(name) + " (curves of this file: " +
                       joinNames(known) + "; built in: linear, easeIn, easeOut, easeInOut)");
  }
  // With allowNames false a string ends up here too, and the message then does not offer a curve
  // name.
  if (!v.is_object())
    ctx.fail(path, std::string("expected a curve: {\"keys\": [[time, value, inTangent, "
                               "outTangent], ...]}") +
                       (allowNames ? " or a curve name" : "") + ", got " + describeJson(v));
  checkKeys(ctx, v, path, "a curve", {"keys"});
  if (!v.contains("keys")) ctx.fail(path, "a curve needs \"keys\": [[time, value], ...]");
  const std::string keysPath = keyPath(path, "keys");
  const Json& keys = expectArray(ctx, v["keys"], keysPath, "the curve's keys");
  if (keys.empty()) ctx.fail(keysPath, "a curve needs at least one key");
  std::vector<CurveKey> out;
  out.reserve(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const Json& k = keys[i];
    const std::string kp = indexPath(keysPath, i);
    if (!k.is_array() || (k.size() != 2 && k.size() != 4))
      ctx.fail(kp,
               "malformed curve key: expected [time, value] or [time, value, inTangent, "
               "outTangent], got " +
                   describeJson(k));
    CurveKey key;
    key.time = readFloat(ctx, k[0], indexPath(kp, 0));
    key.value = readFloat(ctx, k[1], indexPath(kp, 1));
    if (k.size() == 4) {
      key.inTangent = readFloat(ctx, k[2], indexPath(kp, 2));
      key.outTangent = readFloat(ctx, k[3], indexPath(kp, 3));
    }
    // Compares the stored floats, not the text: 16777216 and 16777217 round to the same float and
    // are refused as equal. out is non-empty only from i = 1 on, so keys[i - 1] exists.
    if (!out.empty() && !(out.back().time < key.time))
      ctx.fail(indexPath(kp, 0), "curve key times must increase strictly: key " +
                                     std::to_string(i) + " at time " + k[0].dump() +
                                     " follows time " + keys[i - 1][0].dump());
    out.push_back(key);
  }
  Curve c(std::move(out));
  if (!c.valid()) ctx.fail(keysPath, "the curve's keys are not valid");
  return c;
}

}  // namespace eng::load
