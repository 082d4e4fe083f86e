/*
 * Checks vb::Like against a table of texts and patterns, under its default comparison and under
 * vb::Compare::Text, then checks that malformed bracket lists raise RuntimeError 93 instead of
 * giving a result.
 */
#include <gtest/gtest.h>

#include "platform/Like.h"
#include "platform/RuntimeError.h"

TEST(Like, ClassicPatterns) {
  struct Case {
    const char* text;
    const char* pattern;
    // Expected result when no comparison is passed, where letter case counts: "x.ap" fails "*.AP"
    // here but matches in text mode.
    bool binary;
    bool text_mode;
  };
  // A pattern must cover the whole text, so "X.APX" fails "*.AP"; an empty list takes up no
  // character, so "AB" matches "A[]B".
  const Case cases[] = {
      {"X.AP", "*.AP", true, true},
      {"X.APX", "*.AP", false, false},
      {"x.ap", "*.AP", false, true},
      {"ROUTE.BIN", "*.*", true, true},
      {"ROUTE", "*.*", false, false},
      {"", "*", true, true},
      {"", "", true, true},
      {"a", "", false, false},
      {"ABC", "A?C", true, true},
      {"AC", "A?C", false, false},
      {"F1", "F#", true, true},
      {"FX", "F#", false, false},
      {"B", "[A-C]", true, true},
      {"D", "[A-C]", false, false},
      {"D", "[!A-C]", true, true},
      {"B", "[!A-C]", false, false},
      {"-", "[-A]", true, true},
      {"X", "[AX]", true, true},
      {"b", "[A-C]", false, true},
      {"AB", "A[]B", true, true},
      {"MAINCONTENT.AP", "MAINCONTENT.AP", true, true},
      {"AXXXBXXXC", "A*B*C", true, true},
      {"AXXXBXXX", "A*B*C", false, false},
      {"A*B", "A[*]B", true, true},
      {"\xc9T\xc9", "\xe9t\xe9", false, true},  // accented capitals fold as 1252
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vb::Like(c.text, c.pattern), c.binary) << c.text << " Like " << c.pattern;
    EXPECT_EQ(vb::Like(c.text, c.pattern, vb::Compare::Text), c.text_mode)
        << c.text << " Like " << c.pattern << " (text)";
  }
}

TEST(Like, BadBracketListsRaiseInvalidPattern) {
  // With "a[" the text is already used up when the open bracket is reached, and the error is still
  // expected.
  for (const char* bad : {"[abc", "a[", "[z-a]"}) {
    try {
      vb::Like("a", bad);
      ADD_FAILURE() << bad;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.Number(), 93) << bad;
    }
  }
}
