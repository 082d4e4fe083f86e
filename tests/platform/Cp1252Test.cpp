#include <gtest/gtest.h>

#include "platform/Cp1252.h"

TEST(Cp1252, EveryByteRoundTripsThroughQString) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const QString q = cp1252::ToQString(all);
  ASSERT_EQ(q.size(), 256);
  EXPECT_EQ(cp1252::FromQString(q), all);
}

TEST(Cp1252, MapsTheDefinedAndUndefinedHighBytes) {
  struct Case { unsigned char byte; char16_t unicode; };
  const Case cases[] = {{0x80, 0x20AC}, {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F},
                        {0x90, 0x0090}, {0x9D, 0x009D}, {0x9F, 0x0178}, {0x96, 0x2013},
                        {0xE9, 0x00E9}, {0x41, 0x0041}};
  for (const Case& c : cases) {
    EXPECT_EQ(cp1252::ToUnicode(c.byte), c.unicode) << int(c.byte);
    EXPECT_EQ(cp1252::FromUnicode(c.unicode), c.byte) << int(c.byte);
  }
  bool ok = true;
  EXPECT_EQ(cp1252::FromUnicode(0x4E2D, &ok), '?');
  EXPECT_FALSE(ok);
}

TEST(Cp1252, Utf8ConversionKeepsAccentedLetters) {
  const std::string text = "Gr\xfc\xdf" "e \x80";  // Grüße €
  EXPECT_EQ(cp1252::ToUtf8(text), "Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac");
  EXPECT_EQ(cp1252::FromUtf8(cp1252::ToUtf8(text)), text);
}

TEST(Cp1252, CaseFoldingCoversAccentedCapitals) {
  EXPECT_EQ(cp1252::Lower("ABC\xc9\xd6\x8a\x9f\xd7"), "abc\xe9\xf6\x9a\xff\xd7");
  EXPECT_EQ(cp1252::Upper("abc\xe9\xf6\x9a\xff\xf7\xdf"), "ABC\xc9\xd6\x8a\x9f\xf7\xdf");
  EXPECT_TRUE(cp1252::EqualsNoCase("K\xc9LN", "k\xe9ln"));
  EXPECT_FALSE(cp1252::EqualsNoCase("abc", "abd"));
  EXPECT_LT(cp1252::CompareNoCase("apple", "Banana"), 0);
  EXPECT_GT(cp1252::CompareNoCase("abcd", "ABC"), 0);
}
