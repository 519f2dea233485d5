#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Font.h"

namespace eng {

class Scene;
class SpriteImage;
class GameObject;
class TextLabel;

/// One UI quad. Texture coordinates follow the atlas and image convention: v grows
/// downwards, `uv.min` is the texture point of the rectangle's top-left corner and `uv.max` of
/// its bottom-right one.
struct UiQuad {
  enum class Source : std::uint8_t { Solid, Image, Glyph };
  Rect rect;  ///< pixels, origin bottom-left
  Rect uv{Vec2(0.f), Vec2(1.f)};
  Color color{1.f};
  Source source = Source::Solid;
  const SpriteImage* image = nullptr;  ///< Source::Image
  Color outline{0.f};                  ///< Source::Glyph: outline colour (faded with the text)
  float outlineWidth = 0.f;            ///< Source::Glyph: in atlas distance units, 0..1
};

/// The UI of a scene as quads in draw order (hierarchy order: later siblings on top). Lists
/// the enabled UiImage, UiRawImage, UiText and UiTextLabel components of the active objects of
/// every active canvas (see UiTree for where each object's rectangle lies); an image's colour
/// is multiplied by its sprite image's tint; wholly transparent pictures and text are left
/// out.
class UiDrawList {
 public:
  /// Rebuilds the list from every active canvas; screen and safe area from scene.input().
  /// Allocates nothing per frame once warm.
  void build(Scene& scene, const Font* font);
  const std::vector<UiQuad>& quads() const { return quads_; }
  /// Appends the glyph quads of `label` set in `r` (pixels) at `scale` pixels per canvas unit,
  /// aligned as the label says; lines are split at '\n'.
  void addText(const TextLabel& label, Rect r, float scale, const Font& font);

 private:
  std::vector<UiQuad> quads_;
  std::vector<GlyphQuad> glyphs_;
  std::vector<GlyphQuad> placed_;
};

}  // namespace eng
