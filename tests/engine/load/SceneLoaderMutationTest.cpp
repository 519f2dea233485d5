#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/load/SceneLoader.h"
#include "tests/engine/load/GoodScene.h"
#include "tests/engine/load/LoaderTestTypes.h"

namespace {

// Spans [begin, end) of the string, number and literal tokens of a JSON text.
std::vector<std::pair<std::size_t, std::size_t>> tokens(const std::string& t) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  for (std::size_t i = 0; i < t.size();) {
    const char c = t[i];
    std::size_t j = i + 1;
    if (c == '"') {
      while (j < t.size() && t[j] != '"') j += t[j] == '\\' ? 2 : 1;
      j = std::min(j + 1, t.size());
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      while (j < t.size() && std::strchr("0123456789.eE+-", t[j])) ++j;
    } else if (c == 't' || c == 'f' || c == 'n') {
      while (j < t.size() && t[j] >= 'a' && t[j] <= 'z') ++j;
    } else {
      ++i;
      continue;
    }
    out.emplace_back(i, j);
    i = j;
  }
  return out;
}

// Damages a good scene in many small random ways (fixed seed) and loads each result: the loader
// must neither crash nor trip the sanitizers, and every failure must be one line naming the file.
// Half of the rounds edit bytes (mostly caught by the parser); the other half swap whole tokens
// for other tokens of the file or odd values, which keeps the text JSON and reaches the scene.
TEST(SceneLoaderMutation, DamagedScenesLoadOrFailWithOneLine) {
  loadtest::registerTypes();
  const std::string good = loadtest::kGoodScene;
  // Pieces that push the text towards interesting places: structure, odd numbers, paths.
  const char* const kPieces[] = {
      "{",       "}",     "[",          "]",          ",",           ":",     "\"",     "null",
      "-1e999",  "1e400", "0.5",        "-7",         "\"..\"",      "\"/\"", "\"/*\"", "[[",
      "\"#ff\"", "true",  "\"Ped{i}\"", "4294967296", "\"\\u0000\"", "10001"};
  std::mt19937 rng(20240611u);
  auto pick = [&rng](std::size_t n) {
    return static_cast<std::size_t>(std::uniform_int_distribution<std::size_t>(0, n - 1)(rng));
  };
  const auto spans = tokens(good);
  std::vector<std::string> words;
  for (auto [b, e] : spans) words.push_back(good.substr(b, e - b));
  int loaded = 0, failed = 0, failedInScene = 0;
  constexpr int kRounds = 3000;
  for (int round = 0; round < kRounds; ++round) {
    std::string text = good;
    const int edits = 1 + static_cast<int>(pick(3));
    if (round % 2 == 1) {
      // Token swaps, right to left so the earlier spans stay valid.
      std::vector<std::size_t> chosen;
      for (int e = 0; e < edits; ++e) chosen.push_back(pick(spans.size()));
      std::sort(chosen.rbegin(), chosen.rend());
      chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
      for (std::size_t k : chosen) {
        const std::string with =
            pick(3) == 0 ? kPieces[pick(std::size(kPieces))] : words[pick(words.size())];
        text.replace(spans[k].first, spans[k].second - spans[k].first, with);
      }
    }
    for (int e = 0; round % 2 == 0 && e < edits && !text.empty(); ++e) {
      const std::size_t at = pick(text.size());
      switch (pick(5)) {
        case 0:  // flip one bit
          text[at] = static_cast<char>(text[at] ^ (1 << pick(8)));
          break;
        case 1:  // delete a few bytes
          text.erase(at, 1 + pick(8));
          break;
        case 2:  // insert a random byte
          text.insert(at, 1, static_cast<char>(pick(256)));
          break;
        case 3:  // insert a piece
          text.insert(at, kPieces[pick(std::size(kPieces))]);
          break;
        default: {  // copy a stretch elsewhere
          const std::size_t from = pick(text.size());
          text.insert(at, text.substr(from, 1 + pick(40)));
          break;
        }
      }
    }
    auto r = eng::loadSceneText(text, "mut.json");
    if (r.ok()) {
      ++loaded;
      EXPECT_TRUE(r.value()->awoken());
      continue;
    }
    ++failed;
    const std::string& m = r.error().message;
    if (m.rfind("mut.json: $", 0) == 0) ++failedInScene;
    ASSERT_EQ(m.find('\n'), std::string::npos) << "round " << round << ": " << m;
    ASSERT_EQ(m.rfind("mut.json: ", 0), 0u) << "round " << round << ": " << m;
    ASSERT_GT(m.size(), std::string("mut.json: ").size()) << "round " << round;
  }
  // Both outcomes occur, so the damage reaches past the parser and into the scene.
  EXPECT_GT(loaded, 0);
  EXPECT_GT(failed, kRounds / 2);
  EXPECT_GT(failedInScene, kRounds / 4);
}

}  // namespace
