/*
 * Flattens a scene's UI into one list of quads. build() empties the list and sends a visitor
 * through UiTree, which hands it objects with their rectangle and scale. Pictures become quads in
 * the visitor, while text goes back through addText() and layoutText(). Both routes append to the
 * same vector, so the order of the walk is the draw order.
 */
#include "engine/render/UiDrawList.h"

#include "engine/render/SpriteImage.h"
#include "engine/render/TextLabel.h"
#include "engine/render/TextLayout.h"
#include "engine/render/UiImage.h"
#include "engine/render/UiRawImage.h"
#include "engine/render/UiText.h"
#include "engine/render/UiTextLabel.h"
#include "engine/render/UiTree.h"
#include "engine/render/WorldTextLabel.h"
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
      if (auto* img = dynamic_cast<const UiImage*>(c.get())) {
        UiQuad q;
        q.rect = r;
        q.color = img->color;
        if (img->sprite) {
          q.source = UiQuad::Source::Image;
          q.image = img->sprite;
          q.color *= img->sprite->tint;
        }
        // Tested after the tint is applied, so a fully transparent tint also drops the picture.
        if (q.color.a > 0.f) quads_.push_back(q);
      } else if (auto* raw = dynamic_cast<const UiRawImage*>(c.get())) {
        UiQuad q;
        q.rect = r;
        q.color = raw->color;
        if (q.color.a > 0.f) quads_.push_back(q);
      } else if (auto* text = dynamic_cast<const TextLabel*>(c.get());
                 text && !dynamic_cast<const WorldTextLabel*>(text) && font_) {
        // Reached only with a font: a null one leaves out the text but keeps the pictures.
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
  quads_.clear();
  Collect c(*this, quads_, font);
  UiTree::walk(scene, c);
}

void UiDrawList::addText(const TextLabel& label, Rect r, float scale, const Font& font) {
  // Canvas units become pixels here: size 32 at scale 0.5 gives 16. The negated comparisons below
  // also turn away NaN.
  const float size = label.size * scale;
  // Faded out text is not listed: its outline fades with it.
  if (!(size > 0.f) || label.text.empty() || !(label.color.a > 0.f)) return;
  // layoutText() appends to its output, so the previous label's quads must go first; it clears
  // glyphs_ itself for each line.
  placed_.clear();
  layoutText(font, label.text, size, label.alignment, r, placed_, glyphs_);
  for (const GlyphQuad& g : placed_) {
    UiQuad q;
    q.rect = g.pos;
    q.uv = g.uv;
    q.color = label.color;
    q.source = UiQuad::Source::Glyph;
    q.outline = label.outlineColor;
    q.outline.a *= label.color.a;  // the outline fades with the text
    q.outlineWidth = clamp01(label.outlineWidth);
    quads_.push_back(q);
  }
}

}  // namespace eng
