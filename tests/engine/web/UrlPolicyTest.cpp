/*
 * Runs a table of URLs through eng::browserMayOpen and compares each answer with the expected one.
 */
#include "engine/web/UrlPolicy.h"

#include <gtest/gtest.h>

namespace {

// The scheme must match in full: "httpsx" is refused although it begins with "https".
TEST(UrlPolicyTest, OnlyPagesAndStoresLeaveTheGame) {
  struct Case {
    const char* url;
    bool open;
  };
  for (const Case c : {
           Case{"https://play.example/store/apps/details?id=com.cashlap.game", true},
           Case{"http://example.org/", true},
           Case{"market://details?id=com.cashlap.game", true},
           Case{"itms-apps://apps.example/app/id1", true},
           Case{"javascript:alert(1)", false},
           Case{"data:text/html,<script>alert(1)</script>", false},
           Case{"file:///etc/passwd", false},
           Case{"https://", false},  // nothing after the scheme
           Case{"JAVASCRIPT://x", false},
           Case{"httpsx://example.org", false},
           Case{"", false},
       }) {
    // The URL is printed on failure because all rows share this one check.
    EXPECT_EQ(eng::browserMayOpen(c.url), c.open) << c.url;
  }
}

}  // namespace
