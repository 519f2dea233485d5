#pragma once
// Private to engine/load: JSON text to a document.
#include <optional>
#include <string_view>

#include "engine/load/detail/LoadContext.h"
#include "engine/load/detail/ValueReaders.h"

namespace eng::load {

/// Parses `text` into `doc`. Refuses (with the JSON path of the place) a name that appears twice
/// in one object and nesting deeper than kSceneMaxDepth; a syntax error gives the line and column
/// as the place. Nothing on success.
std::optional<LoadFailure> parseDocument(std::string_view text, Json& doc);

}  // namespace eng::load
