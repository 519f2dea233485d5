// Which collider pairs began to touch, from the sorted keys of two steps alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/physics/detail/PairKeys.h"

namespace {

using eng::physics_detail::pairKey;
using eng::physics_detail::startedTouching;
using Keys = std::vector<std::uint64_t>;

TEST(PairKeys, OneKeyForAPairInEitherOrderSortedByTheLowerIdThenTheHigher) {
  EXPECT_EQ(pairKey(3, 7), pairKey(7, 3));
  EXPECT_EQ(eng::physics_detail::lowerId(pairKey(7, 3)), 3u);
  EXPECT_EQ(eng::physics_detail::higherId(pairKey(7, 3)), 7u);
  // Delivery order: (1, 9) before (2, 3) before (2, 4); ids from the whole 32-bit range.
  EXPECT_LT(pairKey(9, 1), pairKey(2, 3));
  EXPECT_LT(pairKey(3, 2), pairKey(4, 2));
  EXPECT_LT(pairKey(1, 0xFFFFFFFFu), pairKey(2, 3));
  EXPECT_NE(pairKey(1, 2), pairKey(2, 2));
}

TEST(PairKeys, APairStartsTouchingWhenItTouchesNowAndDidNotAfterThePreviousStep) {
  const std::uint64_t a = pairKey(1, 2), b = pairKey(1, 5), c = pairKey(2, 3), d = pairKey(4, 9);
  struct Case {
    const char* what;
    Keys before, now, begun;
  } cases[] = {
      // The first step anything touches: every pair begins, in key order.
      {"all new", {}, {a, b, c}, {a, b, c}},
      // Touching on: nothing begins again (a contact held for many steps reports once).
      {"all kept", {a, b, c}, {a, b, c}, {}},
      // One pair parts, another touches for the first time.
      {"one parts, one new", {a, b}, {a, c}, {c}},
      // Everything parted: an end is no beginning.
      {"all parted", {a, b, c}, {}, {}},
      // A pair apart for a step and touching again begins again.
      {"back after a step apart", {b}, {a, b}, {a}},
      // New keys before, between and after the kept ones.
      {"interleaved", {b, d}, {a, b, c, d}, {a, c}},
      // Before holds pairs that no longer touch; they never begin.
      {"only old ones gone", {a, b, c, d}, {b, d}, {}},
  };
  Keys begun;
  begun.push_back(pairKey(7, 8));  // stale content is cleared
  for (const Case& k : cases) {
    startedTouching(k.before, k.now, begun);
    EXPECT_EQ(begun, k.begun) << k.what;
  }
}

}  // namespace
