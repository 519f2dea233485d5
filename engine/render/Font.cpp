/*
 * Turns a TrueType file into a distance-field glyph atlas with metrics, and lays out UTF-8 text
 * with it. load() reads the font and, when there is one, a baked atlas; fromBytes() checks the
 * font, takes the baked atlas if its hash and size match, and otherwise rasterises and packs the
 * glyphs itself. Both ways end in finish(), which builds the table for low codepoints and insists
 * on a '?' glyph, the fallback of every later lookup. layout() and measure() share one routine, so
 * their advances agree.
 */
#include "engine/render/Font.h"

#include "engine/render/detail/DistanceField.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace eng {

namespace {

// The atlas is baked at this many pixels per em; the distance field reaches this many atlas
// pixels either side of the outline.
constexpr float kBakeEm = 40.f;
constexpr int kPadding = 5;
constexpr unsigned char kOnEdge = 128;
// 128 / 5 = 25.6 steps per atlas pixel, so a distance of 5 pixels spans the 128 steps between the
// edge value and 0.
constexpr float kDistScale = 128.f / static_cast<float>(kPadding);

// Characters beyond Latin-1 that the game's texts use.
constexpr char32_t kExtraSymbols[] = {
    0x20AC,                          // euro sign
    0x2022,                          // bullet
    0x2026,                          // ellipsis
    0x2013, 0x2014,                  // en and em dash
    0x2018, 0x2019, 0x201C, 0x201D,  // quotation marks
    0x2190, 0x2191, 0x2192, 0x2193,  // arrows
    0x2605,                          // black star
    0x2713,                          // check mark
    0x266A,                          // eighth note
};

// TrueType numbers are big-endian. The caller must know that four bytes exist at `at`.
std::uint32_t readU32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
         (std::uint32_t{b[at + 2]} << 8) | std::uint32_t{b[at + 3]};
}

// Whether every table the font's directory lists lies inside the file (the face reader trusts
// the directory, so a cut or damaged file would be read past its end).
bool tablesInside(const std::vector<std::uint8_t>& b) {
  // The directory is a 12-byte header, with the table count in bytes 4 and 5, and then 16 bytes
  // per table: 10 tables need at least 172 bytes.
  if (b.size() < 12) return false;
  const std::size_t tables = (std::size_t{b[4]} << 8) | b[5];
  if (tables == 0 || 12 + tables * 16 > b.size()) return false;
  for (std::size_t t = 0; t < tables; ++t) {
    const std::size_t rec = 12 + t * 16;
    // Held in 64 bits so that the sum cannot wrap: in 32 bits, 0xFFFFFFF0 + 0x20 would give 0x10
    // and pass the check.
    const std::uint64_t offset = readU32(b, rec + 8), length = readU32(b, rec + 12);
    if (offset + length > b.size()) return false;
  }
  return true;
}

// A file of the baked atlas: magic, the hash and size of the TrueType bytes it was baked from,
// the atlas' size, the glyph table, the atlas' pixels.
constexpr char kBakedMagic[8] = {'C', 'L', 'S', 'D', 'F', '\x01', 0, 0};
constexpr std::size_t kBakedHeader = 8 + 8 + 8 + 4 + 4;
// Codepoint, index and advance (12 bytes), eight floats for box and uv (32) and the visible flag
// (4). This must change together with serialize() and takeBaked().
constexpr std::size_t kBakedGlyph = 48;

// 64-bit FNV-1a, wrapping on overflow. It ties a baked atlas to the font bytes it came from.
std::uint64_t fnv1a(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (std::uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ULL;
  return h;
}

// Writes the value in the machine's own byte order, so a baked file suits only machines that share
// it.
template <class T>
void put(std::vector<std::uint8_t>& out, T v) {
  std::uint8_t raw[sizeof v];
  std::memcpy(raw, &v, sizeof v);
  for (std::uint8_t b : raw) out.push_back(b);
}
// Does no bounds check: the caller must have checked that enough bytes remain after `at`.
template <class T>
T get(const std::vector<std::uint8_t>& in, std::size_t& at) {
  T v{};
  std::memcpy(&v, &in[at], sizeof v);
  at += sizeof v;
  return v;
}

bool readFile(const std::string& path, std::vector<std::uint8_t>& out) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  std::ifstream in(path, std::ios::binary);
  if (ec || !in) return false;
  // If the read then fails, `out` is already resized, so callers must go by the result and not by
  // the contents.
  out.resize(static_cast<std::size_t>(size));
  return size == 0 || static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()),
                                                static_cast<std::streamsize>(size)));
}

}  // namespace

struct Font::Impl {
  struct Glyph {
    char32_t codepoint = 0;
    int index = 0;        // glyph index in the face
    float advance = 0.f;  // em units
    Rect box;             // em units, y up, relative to the pen on the baseline
    Rect uv;
    bool visible = false;  // has a quad (not a space)
  };

  // `info` points into these bytes and kerning is read from them at layout time, so they must stay
  // unchanged as long as the font lives.
  std::vector<std::uint8_t> ttf;
  // Stays 0 until a baked atlas is offered; serialize() works it out when it is still 0.
  std::uint64_t ttfHash = 0;
  bool baked = false;  // the atlas came from a baked file
  stbtt_fontinfo info{};
  float emScale = 0.f;                               // font units to em
  float ascent = 0.f, descent = 0.f, lineGap = 0.f;  // em units
  int atlasSize = 0;
  std::vector<std::uint8_t> atlas;
  std::vector<Glyph> glyphs;  // sorted by codepoint
  int latin[256];             // index into glyphs for codepoints below 256, or -1
  int fallback = -1;          // '?'

  // The binary search needs `glyphs` sorted by codepoint without duplicates; both ways of filling
  // it keep that rule.
  const Glyph* find(char32_t cp) const {
    if (cp < 256) return latin[cp] >= 0 ? &glyphs[static_cast<std::size_t>(latin[cp])] : nullptr;
    auto it = std::lower_bound(glyphs.begin(), glyphs.end(), cp,
                               [](const Glyph& g, char32_t c) { return g.codepoint < c; });
    return it != glyphs.end() && it->codepoint == cp ? &*it : nullptr;
  }
  const Glyph& glyphOrFallback(char32_t cp) const {
    const Glyph* g = find(cp);
    // Indexes without a check, which holds because finish() refuses a font whose fallback is -1.
    return g ? *g : glyphs[static_cast<std::size_t>(fallback)];
  }

  // Takes the atlas and glyphs from a baked file; false (and nothing taken) when the file is
  // not one baked from these TrueType bytes or does not hold together.
  bool takeBaked(const std::vector<std::uint8_t>& b) {
    if (b.size() < kBakedHeader || std::memcmp(b.data(), kBakedMagic, 8) != 0) return false;
    std::size_t at = 8;
    const auto hash = get<std::uint64_t>(b, at);
    const auto size = get<std::uint64_t>(b, at);
    const auto side = get<std::int32_t>(b, at);
    const auto count = get<std::uint32_t>(b, at);
    if (hash != ttfHash || size != ttf.size()) return false;
    // A power of two shares no bit with the number below it: 1024 & 1023 is 0, while 1000 & 999 is
    // 992.
    if (side < 128 || side > 4096 || (side & (side - 1)) != 0 || count == 0 || count > 4096)
      return false;
    const std::size_t pixels = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
    // The exact length is checked once, so the reads below need no checks of their own. A side of
    // 512 with 100 glyphs must give 32 + 4800 + 262144 = 266976 bytes.
    if (b.size() != kBakedHeader + count * kBakedGlyph + pixels) return false;
    // Filled apart from the members, because after a refusal fromBytes() goes on to bake into this
    // same object.
    std::vector<Glyph> table(count);
    for (Glyph& g : table) {
      g.codepoint = get<char32_t>(b, at);
      g.index = get<std::int32_t>(b, at);
      g.advance = get<float>(b, at);
      float f[8];
      for (float& v : f) v = get<float>(b, at);
      g.visible = get<std::uint32_t>(b, at) != 0;
      g.box = Rect{Vec2(f[0], f[1]), Vec2(f[2], f[3])};
      g.uv = Rect{Vec2(f[4], f[5]), Vec2(f[6], f[7])};
      for (float v : f)
        if (!std::isfinite(v)) return false;
      for (int k = 4; k < 8; ++k)
        if (f[k] < 0.f || f[k] > 1.f) return false;
      // Index 0 is the face's missing glyph and run() uses 0 for "no previous glyph"; an index
      // past the end must not reach the kerning lookup.
      if (g.index <= 0 || g.index >= info.numGlyphs || !std::isfinite(g.advance)) return false;
    }
    for (std::size_t k = 1; k < table.size(); ++k)
      if (table[k - 1].codepoint >= table[k].codepoint) return false;
    glyphs = std::move(table);
    atlasSize = side;
    // The table has been read, so `at` stands on the first pixel and exactly side * side bytes are
    // left.
    atlas.assign(b.begin() + static_cast<std::ptrdiff_t>(at), b.end());
    baked = true;
    return true;
  }

  // Sets the glyphs of `text` at `size`; calls emit(glyph, penX) for each, returns the advance.
  template <class F>
  float run(std::string_view text, float size, F&& emit) const {
    float pen = 0.f;
    int prevIndex = 0;
    for (std::size_t i = 0; i < text.size();) {
      const char32_t cp = decodeUtf8(text, i);
      // The previous glyph is kept, so kerning reaches across a control character. A newline does
      // not start a new line here.
      if (cp < 0x20 || cp == 0x7F) continue;  // control characters take no room
      const Glyph& g = glyphOrFallback(cp);
      // Kerning moves the pen before the glyph is emitted. At size 20, an advance of 0.6 em
      // followed by a kern of -0.05 em puts the second glyph at 12 - 1 = 11.
      if (prevIndex != 0)
        pen += static_cast<float>(stbtt_GetGlyphKernAdvance(&info, prevIndex, g.index)) * emScale *
               size;
      emit(g, pen);
      pen += g.advance * size;
      prevIndex = g.index;
    }
    return pen;
  }
};

// Needs i < text.size(). A malformed sequence yields U+FFFD and skips one byte, so a loop over the
// text always moves on and picks up again at the next valid byte. Example: E2 82 AC starts with 2,
// becomes 0x82, then 0x20AC, and i grows by 3.
char32_t decodeUtf8(std::string_view text, std::size_t& i) {
  constexpr char32_t kBad = 0xFFFD;
  const auto b0 = static_cast<unsigned char>(text[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int extra = 0;
  char32_t cp = 0;
  // The smallest codepoint that needs this many bytes. It rejects overlong forms: C0 80 decodes to
  // 0, below 0x80.
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    cp = b0 & 0x1Fu;
    min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    cp = b0 & 0x0Fu;
    min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    cp = b0 & 0x07u;
    min = 0x10000;
  } else {
    ++i;
    return kBad;
  }
  // The last continuation byte sits at i + extra and must lie inside the text.
  if (i + static_cast<std::size_t>(extra) >= text.size()) {
    ++i;
    return kBad;
  }
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return kBad;
    }
    cp = (cp << 6) | (b & 0x3Fu);
  }
  // Surrogate halves and values above U+10FFFF are not characters, even when the bytes are well
  // formed.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kBad;
  }
  i += static_cast<std::size_t>(extra) + 1;
  return cp;
}

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::~Font() = default;

std::string Font::bakedAtlasPath(const std::string& ttfPath) {
#ifdef CASHLAP_BAKED_FONT_DIR
  // The font's extension stays in the name: "a/b.ttf" gives "b.ttf.sdf" in the baked folder.
  return std::string(CASHLAP_BAKED_FONT_DIR) + "/" +
         std::filesystem::path(ttfPath).filename().string() + ".sdf";
#else
  (void)ttfPath;
  return {};
#endif
}

Result<std::unique_ptr<Font>> Font::load(const std::string& ttfPath) {
  return load(ttfPath, bakedAtlasPath(ttfPath));
}

Result<std::unique_ptr<Font>> Font::load(const std::string& ttfPath, const std::string& bakedPath) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(ttfPath, ec))
    return Error{ttfPath + ": cannot open the font file (no such file)"};
  const std::uintmax_t size = std::filesystem::file_size(ttfPath, ec);
  std::ifstream in(ttfPath, std::ios::binary);
  if (ec || !in) return Error{ttfPath + ": cannot open the font file"};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (size > 0 &&
      !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
    return Error{ttfPath + ": cannot read the font file"};
  std::vector<std::uint8_t> baked;
  // A missing or unreadable baked file is no error: the null pointer makes fromBytes() bake the
  // atlas itself.
  const bool haveBaked = !bakedPath.empty() && readFile(bakedPath, baked);
  return fromBytes(std::move(bytes), ttfPath, haveBaked ? &baked : nullptr);
}

Result<std::unique_ptr<Font>> Font::fromBytes(std::vector<std::uint8_t> ttf,
                                              const std::string& name,
                                              const std::vector<std::uint8_t>* bakedAtlas) {
  auto impl = std::make_unique<Impl>();
  // Moved into place before stbtt_InitFont, which keeps a pointer to the bytes. Moving `impl`
  // later does not move them.
  impl->ttf = std::move(ttf);
  // One face, not a collection: the directory starts the file.
  const bool sound = tablesInside(impl->ttf);
  if (!sound || stbtt_GetFontOffsetForIndex(impl->ttf.data(), 0) != 0 ||
      !stbtt_InitFont(&impl->info, impl->ttf.data(), 0))
    return Error{name + ": not a TrueType font"};
  stbtt_fontinfo& info = impl->info;
  impl->emScale = stbtt_ScaleForMappingEmToPixels(&info, 1.f);
  // Written as a negation so that NaN fails too.
  if (!(impl->emScale > 0.f) || !std::isfinite(impl->emScale))
    return Error{name + ": the font has no usable em size"};
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
  impl->ascent = static_cast<float>(asc) * impl->emScale;
  // The face gives descent as negative below the baseline; the sign is turned so that lineHeight()
  // can add it.
  impl->descent = static_cast<float>(-desc) * impl->emScale;
  impl->lineGap = static_cast<float>(gap) * impl->emScale;
  if (bakedAtlas) {
    impl->ttfHash = fnv1a(impl->ttf);
    if (impl->takeBaked(*bakedAtlas)) return finish(std::move(impl), name);
  }

  // The character set, in codepoint order.
  std::vector<char32_t> set;
  for (char32_t c = 0x20; c < 0x7F; ++c) set.push_back(c);
  for (char32_t c = 0xA0; c < 0x100; ++c) set.push_back(c);
  for (char32_t c : kExtraSymbols) set.push_back(c);
  // The extra symbols are not listed in order, and find() relies on the order set here.
  std::sort(set.begin(), set.end());

  // Distance fields of every glyph the face has, from its anti-aliased coverage.
  struct Baked {
    std::vector<std::uint8_t> sdf;
    int w = 0, h = 0, xoff = 0, yoff = 0;
  };
  std::vector<Baked> baked;
  std::vector<std::uint8_t> coverage;
  const float bakeScale = impl->emScale * kBakeEm;
  for (char32_t cp : set) {
    const int index = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
    // The face lacks this character, so it gets no entry and is set as '?' later.
    if (index == 0) continue;
    Impl::Glyph g;
    g.codepoint = cp;
    g.index = index;
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&info, index, &adv, &lsb);
    g.advance = static_cast<float>(adv) * impl->emScale;
    Baked b;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!stbtt_IsGlyphEmpty(&info, index))
      stbtt_GetGlyphBitmapBox(&info, index, bakeScale, bakeScale, &x0, &y0, &x1, &y1);
    // An empty glyph, or one 1024 pixels or more in a direction, gets no field: it still advances
    // the pen but has no quad.
    if (x1 > x0 && y1 > y0 && x1 - x0 < 1024 && y1 - y0 < 1024) {
      // The margin gives the field room outside the outline: a 20 by 30 box becomes 30 by 40, with
      // its origin 5 pixels further left and up.
      b.w = x1 - x0 + 2 * kPadding;
      b.h = y1 - y0 + 2 * kPadding;
      b.xoff = x0 - kPadding;
      b.yoff = y0 - kPadding;
      coverage.assign(static_cast<std::size_t>(b.w) * static_cast<std::size_t>(b.h), 0);
      // Curves are flattened finer than for plain bitmaps: the field keeps their true place.
      stbtt_vertex* shape = nullptr;
      const int vertices = stbtt_GetGlyphShape(&info, index, &shape);
      // Starts 5 rows down and 5 columns in, with the padded width as stride, so the margin around
      // the glyph stays at zero coverage.
      stbtt__bitmap target{x1 - x0, y1 - y0, b.w, coverage.data() + kPadding * b.w + kPadding};
      stbtt_Rasterize(&target, 0.05f, shape, vertices, bakeScale, bakeScale, 0.f, 0.f, x0, y0, 1,
                      nullptr);
      stbtt_FreeShape(&info, shape);
      detail::DistanceField::fromCoverage(coverage.data(), b.w, b.h, kOnEdge, kDistScale, b.sdf);
    }
    g.visible = !b.sdf.empty();
    // `glyphs` and `baked` grow together: the packing below uses the same index for both.
    impl->glyphs.push_back(g);
    baked.push_back(std::move(b));
  }

  // Shelf packing into the smallest square power-of-two atlas that holds them.
  std::vector<std::size_t> order(baked.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  // Tallest first, so glyphs of similar height share a shelf and little room is lost above the
  // lower ones.
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return baked[a].h > baked[b].h; });
  std::vector<Vec2> place(baked.size());
  int size = 128;
  for (;; size *= 2) {
    // This limit also ends the loop when a glyph can never fit.
    if (size > 4096) {
      return Error{name + ": the glyphs do not fit in a 4096-pixel atlas"};
    }
    // Each glyph keeps a one-pixel gap to its neighbours and the border. In a 128-pixel atlas two
    // 60-wide fields go to x = 1 and x = 62; a third would start at 123, so it opens a new shelf.
    // After a shelf 40 high, y goes from 1 to 42.
    int x = 1, y = 1, shelf = 0;
    bool fits = true;
    for (std::size_t k : order) {
      const Baked& b = baked[k];
      if (b.sdf.empty()) continue;
      if (x + b.w + 1 > size) {
        x = 1;
        y += shelf + 1;
        shelf = 0;
      }
      if (y + b.h + 1 > size) {
        fits = false;
        break;
      }
      place[k] = Vec2(static_cast<float>(x), static_cast<float>(y));
      x += b.w + 1;
      shelf = std::max(shelf, b.h);
    }
    if (fits) break;
  }
  impl->atlasSize = size;
  impl->atlas.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0);
  const float n = static_cast<float>(size);
  for (std::size_t k = 0; k < baked.size(); ++k) {
    const Baked& b = baked[k];
    Impl::Glyph& g = impl->glyphs[k];
    if (b.sdf.empty()) continue;
    const int px = static_cast<int>(place[k].x), py = static_cast<int>(place[k].y);
    for (int row = 0; row < b.h; ++row)
      std::copy_n(b.sdf.begin() + row * b.w, b.w,
                  impl->atlas.begin() + (static_cast<std::ptrdiff_t>(py + row) * size + px));
    // Atlas rows run from the top of the glyph down while the box has y up, so uv.min.y belongs to
    // box.max.y.
    g.uv = Rect{Vec2(place[k].x / n, place[k].y / n),
                Vec2((place[k].x + static_cast<float>(b.w)) / n,
                     (place[k].y + static_cast<float>(b.h)) / n)};
    const float x0 = static_cast<float>(b.xoff) / kBakeEm;
    // yoff counts down from the baseline, so it is negative above it. With yoff = -35 and a height
    // of 45, the top is 35 / 40 = 0.875 em and the bottom 0.875 - 1.125 = -0.25 em.
    const float top = static_cast<float>(-b.yoff) / kBakeEm;
    g.box = Rect{Vec2(x0, top - static_cast<float>(b.h) / kBakeEm),
                 Vec2(x0 + static_cast<float>(b.w) / kBakeEm, top)};
  }

  return finish(std::move(impl), name);
}

Result<std::unique_ptr<Font>> Font::finish(std::unique_ptr<Impl> impl, const std::string& name) {
  // -1 marks codepoints without a glyph. The table holds indices into `glyphs`, so it must be
  // built after the glyphs are final.
  std::fill(std::begin(impl->latin), std::end(impl->latin), -1);
  for (std::size_t k = 0; k < impl->glyphs.size(); ++k)
    if (impl->glyphs[k].codepoint < 256)
      impl->latin[impl->glyphs[k].codepoint] = static_cast<int>(k);
  impl->fallback = impl->latin[static_cast<unsigned char>('?')];
  if (impl->fallback < 0) return Error{name + ": the font has no '?' glyph"};
  return std::unique_ptr<Font>(new Font(std::move(impl)));
}

std::vector<std::uint8_t> Font::serialize() const {
  const Impl& f = *impl_;
  std::vector<std::uint8_t> out;
  out.reserve(kBakedHeader + f.glyphs.size() * kBakedGlyph + f.atlas.size());
  for (char c : kBakedMagic) out.push_back(static_cast<std::uint8_t>(c));
  put<std::uint64_t>(out, f.ttfHash ? f.ttfHash : fnv1a(f.ttf));
  put<std::uint64_t>(out, f.ttf.size());
  put<std::int32_t>(out, f.atlasSize);
  put<std::uint32_t>(out, static_cast<std::uint32_t>(f.glyphs.size()));
  // Same field order as takeBaked() reads. The floats are copied bit for bit, so a reloaded atlas
  // lays text out exactly like this one.
  for (const Impl::Glyph& g : f.glyphs) {
    put<char32_t>(out, g.codepoint);
    put<std::int32_t>(out, g.index);
    put<float>(out, g.advance);
    for (float v : {g.box.min.x, g.box.min.y, g.box.max.x, g.box.max.y, g.uv.min.x, g.uv.min.y,
                    g.uv.max.x, g.uv.max.y})
      put<float>(out, v);
    put<std::uint32_t>(out, g.visible ? 1u : 0u);
  }
  out.insert(out.end(), f.atlas.begin(), f.atlas.end());
  return out;
}

bool Font::fromBakedAtlas() const {
  return impl_->baked;
}

int Font::atlasSize() const {
  return impl_->atlasSize;
}
const std::vector<std::uint8_t>& Font::atlas() const {
  return impl_->atlas;
}
float Font::distanceRange() const {
  return static_cast<float>(kPadding);
}

// Appends to `out` without clearing it. Quads are placed relative to a pen starting at (0, 0) on
// the baseline, y up; spaces add to the returned advance but give no quad.
float Font::layout(std::string_view text, float size, std::vector<GlyphQuad>& out) const {
  return impl_->run(text, size, [&](const Impl::Glyph& g, float pen) {
    if (!g.visible) return;
    out.push_back(GlyphQuad{
        Rect{Vec2(pen, 0.f) + g.box.min * size, Vec2(pen, 0.f) + g.box.max * size}, g.uv});
  });
}

float Font::measure(std::string_view text, float size) const {
  return impl_->run(text, size, [](const Impl::Glyph&, float) {});
}

float Font::lineHeight(float size) const {
  return (impl_->ascent + impl_->descent + impl_->lineGap) * size;
}
float Font::ascent(float size) const {
  return impl_->ascent * size;
}
float Font::descent(float size) const {
  return impl_->descent * size;
}
bool Font::hasGlyph(char32_t codepoint) const {
  // Asks without the fallback, so it is false for characters that layout() would set as '?'.
  return impl_->find(codepoint) != nullptr;
}

}  // namespace eng
