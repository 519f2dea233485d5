#include "engine/load/detail/JsonDocument.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "engine/load/SceneLoader.h"
#include "engine/load/detail/LoadMessages.h"

namespace eng::load {

namespace {

// JSON text -> document, built from SAX events so that nesting depth and duplicate keys are
// refused with the JSON path of the offending place (the library's own builder keeps the last
// of two equal keys silently and knows no depth limit).
// of two equal keys silently and knows no depth limit).
class DomBuilder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  explicit DomBuilder(Json& root) : root_(root) {
    stack_.reserve(kSceneMaxDepth);
    items_.resize(kSceneMaxDepth);
  }

  bool null() { return put(Json(nullptr)); }
  bool boolean(bool v) { return put(Json(v)); }
  bool number_integer(number_integer_t v) { return put(Json(v)); }
  bool number_unsigned(number_unsigned_t v) { return put(Json(v)); }
  bool number_float(number_float_t v, const string_t&) { return put(Json(v)); }
  bool string(string_t& v) { return put(Json(std::move(v))); }
  bool binary(binary_t&) { return false; }  // JSON text carries none

  bool start_object(std::size_t) { return open(Json::object(), false); }
  bool start_array(std::size_t) { return open(Json(), true); }  // made at its end
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(string_t& k) {
    Frame& f = stack_.back();
    f.key = k;
    if (f.node->contains(k)) {
      failure = LoadFailure{pathHere(), "the name " + inQuotes(k) +
                                            " appears twice in this object (each name may "
                                            "appear once)"};
      return false;
    }
    f.slot = &(*f.node)[k];
    return true;
  }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::json::exception& ex) {
    errorAt = position;
    // The library's text reads "[json.exception.parse_error.101] parse error at line 1,
    // column 2: syntax error ..." (or "[json.exception.out_of_range.406] number overflow ...");
    // keep what follows the kind and the place.
    std::string_view what = ex.what();
    if (!what.empty() && what.front() == '[') {
      const std::size_t close = what.find("] ");
      if (close != std::string_view::npos) what.remove_prefix(close + 2);
    }
    if (what.rfind("parse error", 0) == 0) {
      const std::size_t colon = what.find(": ");
      if (colon != std::string_view::npos) what.remove_prefix(colon + 2);
    }
    parseError = std::string(what);
    return false;
  }

  std::optional<LoadFailure> failure;
  std::optional<std::string> parseError;
  std::size_t errorAt = 0;

 private:
  struct Frame {
    Json* node;
    bool isArray;
    std::string key;        // current key (objects)
    Json* slot = nullptr;   // where the value of `key` goes
    std::size_t count = 0;  // elements begun so far (arrays)
  };

  std::string pathHere() const {
    std::string p = "$";
    for (const Frame& f : stack_) p = f.isArray ? indexPath(p, f.count - 1) : keyPath(p, f.key);
    return p;
  }

  Json* place(Json v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Frame& f = stack_.back();
    if (f.isArray) {
      ++f.count;
      std::vector<Json>& items = items_[stack_.size() - 1];
      items.push_back(std::move(v));
      return &items.back();
    }
    *f.slot = std::move(v);
    return f.slot;
  }

  bool put(Json v) {
    place(std::move(v));
    return true;
  }

  bool open(Json empty, bool isArray) {
    if (stack_.size() >= static_cast<std::size_t>(kSceneMaxDepth)) {
      if (stack_.back().isArray) ++stack_.back().count;  // name the offending element
      failure = LoadFailure{pathHere(), "lists and objects are nested deeper than " +
                                            std::to_string(kSceneMaxDepth) + " levels"};
      return false;
    }
    Json* node = place(std::move(empty));
    stack_.push_back(Frame{node, isArray, {}, nullptr, 0});
    return true;
  }

  bool close() {
    if (stack_.back().isArray) {
      // The array in one block of its final size, its items moved in.
      std::vector<Json>& items = items_[stack_.size() - 1];
      *stack_.back().node = Json::array_t(std::make_move_iterator(items.begin()),
                                          std::make_move_iterator(items.end()));
      items.clear();
    }
    stack_.pop_back();
    return true;
  }

  Json& root_;
  std::vector<Frame> stack_;
  // The items of each open array, one list per depth, kept from one array to the next: the
  // items of an array are gathered here and the array is made once, when it ends. An item's
  // place stays put while it is open (its later siblings come only after it ends).
  std::vector<std::vector<Json>> items_;
};

// Line and column (both from 1) of the byte at `index`.
std::pair<std::size_t, std::size_t> lineAndColumn(std::string_view text, std::size_t index) {
  index = std::min(index, text.size());
  std::size_t line = 1, lineStart = 0;
  for (std::size_t i = 0; i < index; ++i)
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  return {line, index - lineStart + 1};
}

}  // namespace

std::optional<LoadFailure> parseDocument(std::string_view text, Json& doc) {
  DomBuilder builder(doc);
  const bool parsed =
      Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json);
  if (builder.failure) return builder.failure;
  if (!parsed || builder.parseError) {
    // The parser stops just after the byte it could not take.
    const auto [line, column] = lineAndColumn(text, builder.errorAt ? builder.errorAt - 1 : 0);
    return LoadFailure{"line " + std::to_string(line) + ", column " + std::to_string(column),
                       "not valid JSON: " + builder.parseError.value_or("unreadable text")};
  }
  return std::nullopt;
}

}  // namespace eng::load
