#pragma once
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Font.h"
#include "engine/render/TextLabel.h"

namespace eng {

/// Sets `text` (UTF-8, lines split at '\n') at `size` (em height) in the box `r`, aligned as
/// `alignment` says, and appends one quad per visible glyph to `out`: `pos` in the box's space
/// (y up), `uv` in the font's atlas. A box of no size at a point sets the text around that point
/// (world text). `lineScratch` holds one line's glyphs while it is set. This is the one text
/// layout of the renderer: UI text and world text both come through here. Allocates nothing once
/// `out` and `lineScratch` have room.
void layoutText(const Font& font, std::string_view text, float size, TextAlignment alignment,
                Rect r, std::vector<GlyphQuad>& out, std::vector<GlyphQuad>& lineScratch);

}  // namespace eng
