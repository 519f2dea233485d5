#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Result.h"

namespace eng {

/// One glyph's quad: `pos` in text units (y up, origin at the pen's start on the baseline),
/// `uv` in the atlas (0..1, v grows downwards, row 0 of atlas() at v = 0): `uv.min` is the
/// atlas point of the quad's top-left corner (pos.min.x, pos.max.y), `uv.max` of its
/// bottom-right corner (pos.max.x, pos.min.y).
struct GlyphQuad {
  Rect pos;
  Rect uv;
};

/// A TrueType face baked once into a signed-distance atlas, set as UTF-8 text.
class Font {
 public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  /// Reads a TrueType file and bakes its signed-distance atlas (ASCII, Latin-1 and the few
  /// symbols the game shows; a missing glyph shows as '?'). The atlas baked at build time for
  /// this file (bakedAtlasPath()) is used instead of baking when it is there and was baked from
  /// these very bytes.
  static Result<std::unique_ptr<Font>> load(const std::string& ttfPath);
  /// Same with the baked atlas read from `bakedPath` (empty: always bake). A baked file that is
  /// missing, damaged or baked from other bytes is passed over: the atlas is baked.
  static Result<std::unique_ptr<Font>> load(const std::string& ttfPath,
                                            const std::string& bakedPath);
  /// Same from the bytes of a TrueType file; `name` is used in messages. `baked`, when given,
  /// is a baked atlas (serialize()) to use if it was baked from these bytes.
  static Result<std::unique_ptr<Font>> fromBytes(
      std::vector<std::uint8_t> ttf, const std::string& name,
      const std::vector<std::uint8_t>* bakedAtlas = nullptr);
  /// Where the build puts the baked atlas of `ttfPath` (a file named after it in the build's
  /// fonts folder); empty in a build without one.
  static std::string bakedAtlasPath(const std::string& ttfPath);
  /// The atlas and glyph table as bytes, tied to the TrueType bytes they were baked from.
  std::vector<std::uint8_t> serialize() const;
  /// Whether the atlas came from a baked file rather than being baked here.
  bool fromBakedAtlas() const;

  int atlasSize() const;                           ///< the atlas is square, this many pixels
  const std::vector<std::uint8_t>& atlas() const;  ///< one byte per pixel, 128 at the edge
  float distanceRange() const;                     ///< atlas pixels from the edge (128) to 0 or 255
  /// Appends the quads of UTF-8 `text` set at `size` (em height, text units); returns the
  /// advance width. Bytes that are not UTF-8 and characters without a glyph show as '?';
  /// spaces advance the pen without a quad; control characters are skipped (one line: the
  /// caller splits lines). Allocates nothing once `out` has room.
  float layout(std::string_view text, float size, std::vector<GlyphQuad>& out) const;
  /// The advance width layout() would return.
  float measure(std::string_view text, float size) const;
  /// Distance between baselines of two lines set at `size`.
  float lineHeight(float size) const;
  /// Height of the face's tallest glyphs above the baseline at `size`.
  float ascent(float size) const;
  /// Depth of the face's lowest glyphs below the baseline at `size` (a positive number).
  float descent(float size) const;
  /// Whether the face has a glyph of its own for `codepoint` in the atlas.
  bool hasGlyph(char32_t codepoint) const;

 private:
  struct Impl;
  explicit Font(std::unique_ptr<Impl> impl);
  static Result<std::unique_ptr<Font>> finish(std::unique_ptr<Impl> impl, const std::string& name);
  std::unique_ptr<Impl> impl_;
};

/// Decodes the UTF-8 character starting at `text[i]`, advances `i` past it and returns it.
/// A malformed or truncated sequence, an overlong form, a surrogate or a value beyond
/// U+10FFFF yields U+FFFD and advances by one byte.
char32_t decodeUtf8(std::string_view text, std::size_t& i);

}  // namespace eng
