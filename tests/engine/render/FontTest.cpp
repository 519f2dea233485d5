/*
 * Checks the engine's font code from the outside: baking a distance-field atlas, laying out text,
 * decoding UTF-8, refusing bad files and reusing an atlas baked at build time. Most tests share
 * one lazily loaded font, lay a short string out into a list of quads, then judge the quads by
 * their positions, their atlas coordinates or the texels those point at. The last two tests build
 * fonts of their own from whole, damaged or missing files, since they need to control the bytes
 * that go in.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/render/Font.h"

namespace {

const std::string kFontPath = std::string(CASHLAP_CONTENT_DIR) + "/fonts/DejaVuSans-Bold.ttf";

// The bundled font, baked once for the whole program.
const eng::Font& font() {
  static std::unique_ptr<eng::Font> f = [] {
    auto r = eng::Font::load(kFontPath);
    if (!r) ADD_FAILURE() << r.error().message;
    return r ? std::move(*r) : nullptr;
  }();
  return *f;
}

// Binary mode keeps the bytes exact on platforms that translate line ends. A path that cannot be
// opened yields an empty vector, not an error, so callers check the size or compare the contents.
std::vector<std::uint8_t> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads the texel under a uv, unfiltered, from an atlas stored row by row. The clamp matters at
// the far edge: with n = 1024, a coordinate of 1.0 scales to 1024 and is brought back to 1023.
std::uint8_t atlasAt(const eng::Font& f, eng::Vec2 uv) {
  const int n = f.atlasSize();
  const int x = std::min(n - 1, static_cast<int>(uv.x * static_cast<float>(n)));
  const int y = std::min(n - 1, static_cast<int>(uv.y * static_cast<float>(n)));
  return f.atlas()[static_cast<std::size_t>(y * n + x)];
}

TEST(Font, BakesADistanceAtlasWithEachGlyphInItsPlace) {
  const eng::Font& f = font();
  const int n = f.atlasSize();
  ASSERT_GT(n, 0);
  // A power of two has a single set bit, which the mask clears: 1024 & 1023 is 0. Zero would pass
  // as well, which is why n > 0 is asserted first.
  EXPECT_EQ(n & (n - 1), 0) << "a power of two";
  EXPECT_EQ(f.atlas().size(), static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
  EXPECT_GT(f.distanceRange(), 0.f);
  // A bold 'I' and a '.': inside at the middle of their box, outside at its corners.
  for (const char* s : {"I", "."}) {
    std::vector<eng::GlyphQuad> q;
    f.layout(s, 100.f, q);
    ASSERT_EQ(q.size(), 1u) << s;
    const eng::Rect uv = q[0].uv;
    EXPECT_LT(uv.min.x, uv.max.x);
    EXPECT_LT(uv.min.y, uv.max.y) << "v grows downwards";
    // Texel values rise towards the inside of a glyph. The limits 160 and 60 leave a margin on
    // either side of 128, which the 'T' checks below use as the edge.
    EXPECT_GT(atlasAt(f, uv.center()), 160) << s;
    EXPECT_LT(atlasAt(f, uv.min), 60) << s;
    // uv.max is the far edge of the box, so the sample is pulled back slightly to stay on the
    // glyph's own texels.
    EXPECT_LT(atlasAt(f, uv.max - eng::Vec2(1e-4f)), 60) << s;
  }
  // The top of a 'T' is ink, its bottom corners are not: the top of the quad is uv.min.y.
  std::vector<eng::GlyphQuad> t;
  f.layout("T", 100.f, t);
  ASSERT_EQ(t.size(), 1u);
  const eng::Rect uv = t[0].uv;
  // The distance range is in texels; dividing by the atlas size turns it into uv units. Going 1.5
  // times that far in from a corner passes the padding and lands where the bar of the 'T' is at
  // the top, and beside its stem at the bottom.
  const float padV = f.distanceRange() / static_cast<float>(f.atlasSize());
  EXPECT_GT(atlasAt(f, {uv.min.x + 1.5f * padV, uv.min.y + 1.5f * padV}), 128);
  EXPECT_LT(atlasAt(f, {uv.min.x + 1.5f * padV, uv.max.y - 1.5f * padV}), 128);
}

TEST(Font, SetsTextOnTheBaselineWithAdvancesThatScale) {
  const eng::Font& f = font();
  std::vector<eng::GlyphQuad> q;
  const float w = f.layout("Hg", 50.f, q);
  ASSERT_EQ(q.size(), 2u);
  EXPECT_FLOAT_EQ(w, f.measure("Hg", 50.f));
  EXPECT_NEAR(f.measure("Hg", 100.f), 2.f * w, 1e-3f);
  const eng::Rect h = q[0].pos, g = q[1].pos;
  // The quads reach past the ink by the distance field's padding.
  const float pad =
      f.distanceRange() * h.size().y / (q[0].uv.size().y * static_cast<float>(f.atlasSize()));
  // 'H' stands on the baseline and is about three quarters of an em tall; 'g' hangs below
  // the baseline; 'g' comes after 'H'.
  EXPECT_NEAR(h.min.y + pad, 0.f, 0.03f * 50.f);
  EXPECT_NEAR(h.max.y - pad, 0.73f * 50.f, 0.04f * 50.f);
  EXPECT_LT(g.min.y, -0.15f * 50.f);
  EXPECT_GT(g.min.x, h.min.x + 0.5f * 50.f * 0.5f);
  EXPECT_GT(f.ascent(50.f), h.max.y * 0.9f);
  EXPECT_GT(f.lineHeight(50.f), f.ascent(50.f));
  EXPECT_GT(f.descent(50.f), 0.f);
  // A space advances the pen without a quad; the empty string sets nothing.
  q.clear();
  EXPECT_GT(f.layout("A A", 50.f, q), f.measure("AA", 50.f));
  EXPECT_EQ(q.size(), 2u);
  q.clear();
  EXPECT_EQ(f.layout("", 50.f, q), 0.f);
  EXPECT_TRUE(q.empty());
}

TEST(Font, ShowsBadBytesAndMissingCharactersAsAQuestionMark) {
  const eng::Font& f = font();
  std::vector<eng::GlyphQuad> mark;
  f.layout("?", 40.f, mark);
  ASSERT_EQ(mark.size(), 1u);
  struct Case {
    const char* what;
    std::string text;
    // Malformed input costs one mark per byte, so the encoded surrogate gives three. The CJK
    // character is well formed: its three bytes decode to one character, which gives a single
    // mark.
    std::size_t marks;
  };
  const Case cases[] = {
      {"a stray continuation byte", "\x80", 1},
      {"a byte that never starts UTF-8", "\xFF", 1},
      {"a truncated two-byte sequence", "\xC3", 1},
      {"an overlong slash", "\xC0\xAF", 2},
      {"an encoded surrogate", "\xED\xA0\x80", 3},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", 4},
      {"a character the atlas lacks (CJK)", "\xE4\xB8\xAD", 1},
  };
  for (const Case& c : cases) {
    std::vector<eng::GlyphQuad> q;
    f.layout(c.text, 40.f, q);
    ASSERT_EQ(q.size(), c.marks) << c.what;
    // Equal uv boxes mean the same glyph in the atlas; positions would differ, as each mark sits
    // further along the line.
    for (const auto& g : q) EXPECT_EQ(g.uv, mark[0].uv) << c.what;
  }
  // Good multi-byte characters have their own glyphs.
  for (const char* s : {"\xC3\xA9", "\xE2\x82\xAC", "\xC3\x97"}) {  // é, €, ×
    std::vector<eng::GlyphQuad> q;
    f.layout(s, 40.f, q);
    ASSERT_EQ(q.size(), 1u) << s;
    EXPECT_NE(q[0].uv, mark[0].uv) << s;
  }
  EXPECT_TRUE(f.hasGlyph(U'\u00E9'));
  EXPECT_FALSE(f.hasGlyph(U'\u4E2D'));
}

TEST(Font, DecodesUtf8CharacterByCharacter) {
  struct Case {
    std::string text;
    std::vector<char32_t> expected;
  };
  const Case cases[] = {
      {"aZ", {U'a', U'Z'}},
      {"\xC3\xA9t\xC3\xA9", {0xE9, U't', 0xE9}},
      {"\xE2\x82\xAC", {0x20AC}},
      {"\xF0\x9F\x98\x80", {0x1F600}},
      {"\xC3(", {0xFFFD, U'('}},
      {"\xE2\x82", {0xFFFD, 0xFFFD}},
      {"\xE0\x80\xAF", {0xFFFD, 0xFFFD, 0xFFFD}},
  };
  for (const Case& c : cases) {
    std::vector<char32_t> got;
    // The loop has no step of its own: decodeUtf8 moves i past what it consumed. After a bad lead
    // byte it moves by one only, so in "\xC3(" the bracket is still read as a character, and
    // "\xE2\x82" gives two replacements.
    for (std::size_t i = 0; i < c.text.size();) got.push_back(eng::decodeUtf8(c.text, i));
    EXPECT_EQ(got, c.expected) << c.text;
  }
}

TEST(Font, LayoutAllocatesNothingOnceTheListHasRoom) {
  std::vector<eng::GlyphQuad> q;
  q.reserve(32);
  const auto* data = q.data();
  font().layout("Cash Lap: 100 $", 30.f, q);
  q.clear();
  font().layout("Cash Lap: 100 $", 30.f, q);
  // An unchanged data pointer shows that the list's buffer was not reallocated by either call.
  EXPECT_EQ(q.data(), data);
  // Fifteen characters less three spaces, which set no quad.
  EXPECT_EQ(q.size(), 12u);
}

TEST(Font, RefusesFilesThatAreNotFonts) {
  const auto bytes = fileBytes(kFontPath);
  // Guards the cuts below: the 400-byte prefix must lie within the file, and both prefixes must
  // really be shorter than the font.
  ASSERT_GT(bytes.size(), 10000u);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> data;
  };
  const Case cases[] = {
      {"empty", {}},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}},
      {"cut after its table directory", {bytes.begin(), bytes.begin() + 400}},
      {"cut in half", {bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2)}},
  };
  for (const Case& c : cases) {
    auto r = eng::Font::fromBytes(c.data, "bad.ttf");
    ASSERT_FALSE(r) << c.what;
    // rfind with position 0 can match only at the start, so this asks whether the message begins
    // with the name given to fromBytes.
    EXPECT_EQ(r.error().message.rfind("bad.ttf: ", 0), 0u) << r.error().message;
  }
  for (const std::string& path :
       {std::string("/nonexistent/font.ttf"), std::string(CASHLAP_CONTENT_DIR)}) {
    auto r = eng::Font::load(path);
    ASSERT_FALSE(r) << path;
    EXPECT_EQ(r.error().message.rfind(path + ": cannot open", 0), 0u) << r.error().message;
  }
}

// The atlas baked at build time is the one the game would bake at start-up, glyph for glyph;
// a baked file that does not belong to the font's bytes is passed over and the atlas baked.
TEST(Font, UsesTheAtlasBakedAtBuildTimeOnlyWhenItBelongsToTheFont) {
  auto fresh = eng::Font::load(kFontPath, "");
  ASSERT_TRUE(fresh) << fresh.error().message;
  EXPECT_FALSE((*fresh)->fromBakedAtlas());
  // This font bakes its own atlas, so its serialized bytes and its layout serve as the reference
  // for the rest of the test.
  const std::vector<std::uint8_t> good = (*fresh)->serialize();
  const std::string text = "Cash Lap: 1 234 \xE2\x82\xAC \xC3\xA9t\xC3\xA9 ?";

  const std::string built = eng::Font::bakedAtlasPath(kFontPath);
  ASSERT_FALSE(built.empty()) << "this build bakes the font's atlas";
  EXPECT_EQ(fileBytes(built), good) << built << " is not what the font bakes to";
  EXPECT_TRUE(font().fromBakedAtlas()) << "Font::load takes the build's atlas";

  auto ttf = fileBytes(kFontPath);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> baked;
    std::vector<std::uint8_t> ttf;
    bool used;
  };
  std::vector<std::uint8_t> otherFont = ttf;
  // Flipping one bit keeps the length the same, so the mismatch can be noticed only from the
  // font's contents.
  otherFont[otherFont.size() - 1] ^= 1;  // a byte of the last table: still a font
  std::vector<std::uint8_t> cut(good.begin(), good.end() - 1);
  std::vector<std::uint8_t> badUv = good;
  const float tooFar = 7.f;
  // Copied bytewise because the target is a plain byte buffer. A uv of 7 lies far outside the 0 to
  // 1 range of the atlas.
  std::memcpy(&badUv[32 + 28], &tooFar, 4);  // the first glyph's uv
  std::vector<std::uint8_t> badMagic = good;
  badMagic[0] = 'X';
  const Case cases[] = {
      {"its own atlas", good, ttf, true},     {"another font's atlas", good, otherFont, false},
      {"a cut file", cut, ttf, false},        {"a uv off the atlas", badUv, ttf, false},
      {"not an atlas", badMagic, ttf, false}, {"empty", {}, ttf, false},
  };
  std::vector<eng::GlyphQuad> want, got;
  const float advance = (*fresh)->layout(text, 30.f, want);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto f = eng::Font::fromBytes(c.ttf, "font.ttf", &c.baked);
    // A rejected atlas is not an error: the font still loads, and only fromBakedAtlas tells the
    // two ways apart. Atlas, advance and quads must match the reference in either case.
    ASSERT_TRUE(f) << f.error().message;
    EXPECT_EQ((*f)->fromBakedAtlas(), c.used);
    EXPECT_EQ((*f)->atlas(), (*fresh)->atlas());
    got.clear();
    EXPECT_FLOAT_EQ((*f)->layout(text, 30.f, got), advance);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].pos.min, want[i].pos.min) << i;
      EXPECT_EQ(got[i].uv.max, want[i].uv.max) << i;
    }
  }
}

}  // namespace
