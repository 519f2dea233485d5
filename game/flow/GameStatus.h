/*
 * Declares the game's four statuses, whose values index the name table, so order matters.
 */
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace game {

enum class GameStatus : std::int32_t { Menu = 0, InLevel = 1, Transting = 2, Gameover = 3 };

std::span<const std::string_view> enumNames(GameStatus);
std::string_view toString(GameStatus s);

}  // namespace game
