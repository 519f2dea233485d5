/*
 * Maps game statuses to names through one table indexed by the enumerator's value.
 */
#include "game/flow/GameStatus.h"

namespace game {

namespace {
constexpr std::string_view kNames[] = {"Menu", "InLevel", "Transting", "Gameover"};
}

std::span<const std::string_view> enumNames(GameStatus) {
  return kNames;
}

std::string_view toString(GameStatus s) {
  const auto i = static_cast<std::size_t>(s);
  // A negative value becomes huge in the cast, so it also gives "?".
  return i < std::size(kNames) ? kNames[i] : std::string_view("?");
}

}  // namespace game
