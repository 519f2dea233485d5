/*
 * Sets text in two passes: the first counts lines to find the block's height and top edge, the
 * second measures, aligns and places each line on its own.
 */
#include "engine/render/TextLayout.h"

namespace eng {

void layoutText(const Font& font, std::string_view text, float size, TextAlignment alignment,
                Rect r, std::vector<GlyphQuad>& out, std::vector<GlyphQuad>& lineScratch) {
  int lines = 1;
  for (char ch : text) lines += ch == '\n' ? 1 : 0;
  const float lineH = font.lineHeight(size);
  const float ascent = font.ascent(size);
  const float block = ascent + font.descent(size) + static_cast<float>(lines - 1) * lineH;
  // Relies on TextAlignment listing three rows of three: Right is 5, so 5 / 3 gives the middle row
  // and 5 % 3 the right column.
  const int a = static_cast<int>(alignment);
  const int vertical = a / 3;    // 0 top, 1 middle, 2 bottom
  const int horizontal = a % 3;  // 0 left, 1 centre, 2 right
  float top = r.max.y;
  if (vertical == 1) top = r.center().y + block * 0.5f;
  if (vertical == 2) top = r.min.y + block;
  std::size_t start = 0;
  for (int line = 0; line < lines; ++line) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = text.substr(start, end - start);
    // After the last line this lies past the end of the text, but the line count stops the loop
    // before substr could throw.
    start = end + 1;
    const float width = font.measure(part, size);
    float x = r.min.x;
    if (horizontal == 1) x = r.center().x - width * 0.5f;
    if (horizontal == 2) x = r.max.x - width;
    const Vec2 pen(x, top - ascent - static_cast<float>(line) * lineH);
    lineScratch.clear();
    font.layout(part, size, lineScratch);
    for (const GlyphQuad& g : lineScratch)
      out.push_back(GlyphQuad{Rect{pen + g.pos.min, pen + g.pos.max}, g.uv});
  }
}

}  // namespace eng
