/*
 * Flattens a scene's UI into one list of quads in pixels. build() empties the list and walks the
 * UI tree with a Collect visitor, which appends picture quads itself and hands text to addText().
 * Both write to the same vector, so pictures and glyphs keep the order in which they are visited.
 */
#include "engine/render/UiDrawList.h"

#include "engine/render/SpriteImage.h"
#include "engine/render/TextLabel.h"
#include "engine/render/UiImage.h"
#include "engine/render/UiTree.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace eng {

namespace {
class Collect : public UiTree::Visitor {
 public:
  Collect(UiDrawList& list, std::vector<UiQuad>& quads, const Font* font)
      : list_(list), quads_(quads), font_(font) {}
  bool visit(GameObject& obj, const Rect& r, float scale) override {
    for (const auto& c : obj.components()) {
      if (!c->enabled()) continue;
      // Without a sprite the quad stays Solid in the component's own colour.
      if (auto* img = dynamic_cast<const UiImage*>(c.get())) {
        UiQuad q;
        q.rect = r;
        q.color = img->color;
        if (img->sprite) {
          q.source = UiQuad::Source::Image;
          q.image = img->sprite;
          q.color *= img->sprite->tint;
        }
        if (q.color.a > 0.f) quads_.push_back(q);
      } else if (auto* raw = dynamic_cast<const UiRawImage*>(c.get())) {
        UiQuad q;
        q.rect = r;
        q.color = raw->color;
        if (q.color.a > 0.f) quads_.push_back(q);
      } else if (auto* text = dynamic_cast<const TextLabel*>(c.get());
                 text && !dynamic_cast<const WorldTextLabel*>(text) && font_) {
        list_.addText(*text, r, scale, *font_);
      }
    }
    return true;
  }

 private:
  UiDrawList& list_;
  std::vector<UiQuad>& quads_;
  const Font* font_;
};
}  // namespace

void UiDrawList::build(Scene& scene, const Font* font) {
  // clear() keeps the capacity, so later frames reuse the storage.
  quads_.clear();
  Collect c(*this, quads_, font);
  UiTree::walk(scene, c);
}

void UiDrawList::addText(const TextLabel& label, Rect r, float scale, const Font& font) {
  // Scaling the em size first puts every font measure below in pixels, like `r`.
  const float size = label.size * scale;
  // Faded out text is not listed: its outline fades with it.
  if (!(size > 0.f) || label.text.empty() || !(label.color.a > 0.f)) return;
  const std::string_view text = label.text;
  int lines = 1;
  for (char ch : text) lines += ch == '\n' ? 1 : 0;
  const float lineH = font.lineHeight(size);
  const float ascent = font.ascent(size);
  // Height from the first line's ascent to the last line's descent. With ascent 24, descent 8 and
  // line height 36, two lines take 24 + 8 + 36 = 68.
  const float block = ascent + font.descent(size) + static_cast<float>(lines - 1) * lineH;
  // Relies on TextAlignment listing three rows of three: BottomLeft is 6, so 6 / 3 = 2 (bottom)
  // and 6 % 3 = 0 (left).
  const int a = static_cast<int>(label.alignment);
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
    // After the last line this passes the end of the text, but the loop stops there. A trailing
    // '\n' leaves it at the end exactly, giving an empty last line.
    start = end + 1;
    const float width = font.measure(part, size);
    float x = r.min.x;
    if (horizontal == 1) x = r.center().x - width * 0.5f;
    if (horizontal == 2) x = r.max.x - width;
    // The pen is on the baseline, and y grows upwards, so later lines subtract.
    const Vec2 pen(x, top - ascent - static_cast<float>(line) * lineH);
    // Scratch storage for one line; uncleared, it would draw earlier lines again at this pen.
    glyphs_.clear();
    font.layout(part, size, glyphs_);
    for (const GlyphQuad& g : glyphs_) {
      UiQuad q;
      q.rect = Rect{pen + g.pos.min, pen + g.pos.max};
      q.uv = g.uv;
      q.color = label.color;
      q.source = UiQuad::Source::Glyph;
      q.outline = label.outlineColor;
      q.outline.a *= label.color.a;  // the outline fades with the text
      q.outlineWidth = clamp01(label.outlineWidth);
      quads_.push_back(q);
    }
  }
}

}  // namespace eng
