#include <gtest/gtest.h>

#include "platform/Cp1252.h"
#include "platform/Letters.h"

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

// A letter the code page lacks, and a byte of a native name that is no UTF-8, is held as
// one escape: every name comes back as it was, and shows as its own letters.
TEST(Cp1252, LettersOutsideTheCodePageComeBackExactly) {
  struct Case {
    const char* name;
    std::string utf8;
    bool valid;
  } cases[] = {
      {"Polish", "\xC5\x81\xC3\xB3" "d\xC5\xBA wagon", true},                           // Łódź wagon
      {"Japanese", "W\xC3\xA4gen_\xC3\xBC\xC3\xA9_\xE8\xB2\xA8\xE8\xBB\x8A", true},     // Wägen_üé_貨車
      {"beyond the first plane", "\xF0\x9F\x9A\x82 loco", true},
      {"U+0081 before digits that would read as an escape", "\xC2\x81" "0000321", true},
      {"U+0081 before other text", "a\xC2\x81z \xC2\x81" "12", true},
      {"U+0080, which the code page does not hold", "\xC2\x80", true},
      {"bytes that are no UTF-8", "a\xFF\xC3(\xED\xB2\x80z\xC0\xAF\xF4\x90\x80\x80\xC3", false},
  };
  for (const Case& c : cases) {
    const std::string text = cp1252::FromUtf8(c.utf8);
    EXPECT_EQ(cp1252::ToUtf8(text), c.utf8) << c.name;
    EXPECT_EQ(cp1252::FromQString(cp1252::ToQString(text)), text) << c.name;
    if (c.valid) {
      EXPECT_EQ(cp1252::ToQString(text), QString::fromUtf8(c.utf8)) << c.name;
    }
    const QString shown = cp1252::ToQString(text);
    EXPECT_EQ(cp1252::FromQString(shown), text) << c.name;
  }
  EXPECT_EQ(cp1252::FromUtf8("\xC5\x81"), "\x81" "0000321");
  EXPECT_EQ(cp1252::FromUtf8("\xE8\xB2\xA8"), "\x81" "0036008");
  // For a text file read as UTF-8 a kept byte becomes U+FFFD; the letters stay.
  EXPECT_EQ(cp1252::ToUtf8Text(cp1252::FromUtf8("\xC5\x81" "a\xFF" "b")), "\xC5\x81" "a\xEF\xBF\xBD" "b");
}

// 1252 text read from a file byte by byte (UTF-8 XML in the editor: Á is C3 81, あ is E3 81
// 82) becomes a QString and back byte for byte, wherever an 81 byte stands.
TEST(Cp1252, TextReadByteByByteKeepsItsBytesThroughAWidget) {
  for (const std::string& bytes : {std::string("\xC3\x81 \xE3\x81\x82 \x81"), std::string("\xC5\x81" "0000321"),
                                  std::string("\x81" "0000065"), std::string("\x81" "9999999\x81" "00")}) {
    EXPECT_EQ(cp1252::FromQString(cp1252::ToQString(bytes)), bytes);
  }
}

// An escape of a surrogate that is no kept byte is no escape: UTF-8 cannot hold the
// surrogate, so such text stays its own bytes through UTF-8 and through a widget, and a
// QString's lone surrogate becomes U+FFFD.
TEST(Cp1252, OnlyKeptBytesAmongSurrogatesAreEscapes) {
  for (const std::string& bytes : {std::string("\xC2\x81" "0056002("), std::string("\x81" "0055296"),
                                  std::string("\x81" "0057343z"), std::string("\x81" "0056575")}) {
    EXPECT_EQ(cp1252::FromUtf8(cp1252::ToUtf8(bytes)), bytes);
    EXPECT_EQ(cp1252::FromQString(cp1252::ToQString(bytes)), bytes);
  }
  EXPECT_EQ(cp1252::ToUtf8("\x81" "0056575"), "\xFF");  // a kept byte stays one
  QString lone;
  lone.append(QChar(static_cast<char16_t>(0xDAC2)));
  lone.append(QChar(u'a'));
  EXPECT_EQ(cp1252::FromQString(lone), "\x81" "0065533a");
}

// The case functions fold the code page's letters and leave an escape as it is: two
// names that differ in a letter the code page lacks never compare equal.
TEST(Cp1252, EscapesCompareExactlyInEveryCase) {
  const std::string lodz = cp1252::FromUtf8("\xC5\x81\xC3\xB3" "d\xC5\xBA");      // Łódź
  const std::string sodz = cp1252::FromUtf8("\xC5\x9A\xC3\xB3" "d\xC5\xBA");      // Śódź
  const std::string upper = cp1252::FromUtf8("\xC5\x81\xC3\x93" "D\xC5\xBA");     // ŁÓDź
  EXPECT_FALSE(cp1252::EqualsNoCase(lodz, sodz));
  EXPECT_NE(cp1252::CompareNoCase(lodz, sodz), 0);
  EXPECT_FALSE(cp1252::EqualUpper(lodz, sodz));
  EXPECT_NE(cp1252::Lower(lodz), cp1252::Lower(sodz));
  EXPECT_TRUE(cp1252::EqualsNoCase(lodz, upper));
  EXPECT_EQ(cp1252::Lower(upper), lodz);
  EXPECT_EQ(cp1252::ToQString(cp1252::Upper(lodz)), QString::fromUtf8("\xC5\x81\xC3\x93" "D\xC5\xBA"));
}

// Plain ASCII is told from a text with a high byte wherever that byte stands (eight
// bytes are looked at together, then the rest one by one), in texts of every length
// around those steps.
TEST(Cp1252, AsciiIsToldFromAHighByteAnywhere) {
  for (size_t length = 0; length <= 20; ++length) {
    const std::string plain(length, 'a');
    EXPECT_TRUE(cp1252::IsAscii(plain)) << length;
    for (size_t at = 0; at < length; ++at)
      for (const char high : {'\x80', '\xE9', '\xFF'}) {
        std::string text = plain;
        text[at] = high;
        EXPECT_FALSE(cp1252::IsAscii(text)) << length << " " << at;
        EXPECT_TRUE(cp1252::IsAscii(std::string_view(text).substr(0, at))) << length << " " << at;
      }
  }
}
