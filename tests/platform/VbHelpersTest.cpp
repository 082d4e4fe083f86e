#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/RuntimeError.h"
#include "platform/VbHelpers.h"

using vb::Compare;

TEST(VbHelpers, InStrIsOneBasedWithStartAndCompareModes) {
  EXPECT_EQ(vb::InStr("abcabc", "c"), 3);
  EXPECT_EQ(vb::InStr(4, "abcabc", "c"), 6);
  EXPECT_EQ(vb::InStr("abc", "x"), 0);
  EXPECT_EQ(vb::InStr("abc", ""), 1);
  EXPECT_EQ(vb::InStr(9, "abc", "a"), 0);
  EXPECT_EQ(vb::InStr("xxABC", "abc"), 0);
  EXPECT_EQ(vb::InStr("xxABC", "abc", Compare::Text), 3);
  EXPECT_EQ(vb::InStr("\xc9t\xc9", "\xe9", Compare::Text), 1);
  // A first byte without letter case: its earlier places that do not match, a start past
  // the first match, a match cut off by the end of the text.
  EXPECT_EQ(vb::InStr("<a <Tag><TAG", "<tag", Compare::Text), 4);
  EXPECT_EQ(vb::InStr(5, "<a <Tag><TAG", "<tag", Compare::Text), 9);
  EXPECT_EQ(vb::InStr("ab<TA", "<tag", Compare::Text), 0);
  EXPECT_THROW(vb::InStr(0, "abc", "a"), RuntimeError);
  // A long word through a long text, from every start: where the plain search finds it.
  std::string longText;
  for (int i = 0; i < 60; ++i) longText += "<BlueprintID d:typ<Blueprint" + std::to_string(i);
  longText += "<BlueprintID d:type";
  longText.insert(700, "<BlueprintID d:type");
  for (const std::string_view word : {"<BlueprintID d:type", "ID d:typ<Blueprint5", "not there at all"})
    for (long start = 1; start <= static_cast<long>(longText.size()) + 1; start += 37) {
      const size_t plain = longText.find(word, static_cast<size_t>(start - 1));
      EXPECT_EQ(vb::InStr(start, longText, word), plain == std::string::npos ? 0 : static_cast<long>(plain) + 1)
          << word << " from " << start;
    }
  EXPECT_EQ(vb::InStrRev("a\\b\\c", "\\"), 4);
  EXPECT_EQ(vb::InStrRev("a\\b\\c", "\\", 3), 2);
  EXPECT_EQ(vb::InStrRev("abc", "x"), 0);
  // Wholly within the first `start` characters: a match ending at `start`, one running
  // past it, a text shorter than the word, and letter case told apart or not.
  EXPECT_EQ(vb::InStrRev("<P><Provider><Provider", "<Provider", 13), 4);
  EXPECT_EQ(vb::InStrRev("<P><Provider><Provider", "<Provider", 12), 4);
  EXPECT_EQ(vb::InStrRev("<P><Provider><Provider", "<Provider", 11), 0);
  EXPECT_EQ(vb::InStrRev("<Pro", "<Provider", 4), 0);
  EXPECT_EQ(vb::InStrRev("<provider<PROVIDER", "<Provider"), 0);
  EXPECT_EQ(vb::InStrRev("<provider<PROVIDER", "<Provider", -1, Compare::Text), 10);
}

TEST(VbHelpers, MidLeftRightTrim) {
  EXPECT_EQ(vb::Mid("Hello", 2, 3), "ell");
  EXPECT_EQ(vb::Mid("Hello", 4), "lo");
  EXPECT_EQ(vb::Mid("Hello", 9), "");
  EXPECT_EQ(vb::Mid("Hello", 3, 99), "llo");
  EXPECT_THROW(vb::Mid("Hello", 0), RuntimeError);
  EXPECT_EQ(vb::Left("Hello", 2), "He");
  EXPECT_EQ(vb::Right("Hello", 2), "lo");
  EXPECT_EQ(vb::Right("Hi", 5), "Hi");
  EXPECT_EQ(vb::Trim("  a b  "), "a b");
  EXPECT_EQ(vb::Trim("\ta "), "\ta");
  EXPECT_EQ(vb::Replace("aXbxc", "x", "-", Compare::Text), "a-b-c");
}

TEST(VbHelpers, ValReadsTheLeadingNumber) {
  struct Case { const char* text; double value; };
  const Case cases[] = {{"42", 42},        {"  12 34 ", 1234}, {"3.5kg", 3.5},
                        {"-7", -7},        {"abc", 0},         {"", 0},
                        {"1e3", 1000},     {"&H1F", 31},       {"&O17", 15},
                        {"2.5.6", 2.5},    {"1e", 1},          {"+.5", 0.5}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(vb::Val(c.text), c.value) << c.text;
}

TEST(VbHelpers, ValOfAHexOrOctalNumberTooLongForSixtyFourBitsGivesTheLargest) {
  const double largest = static_cast<double>(std::numeric_limits<long long>::max());
  struct Case { const char* text; double value; };
  const Case cases[] = {{"&H7FFFFFFFFFFFFFFF", largest},
                        {"&H8000000000000000", largest},
                        {"&HFFFFFFFFFFFFFFFFFFFF", largest},
                        {"&O7777777777777777777777777", largest},
                        {"&H0000000000000000000000001F", 31}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(vb::Val(c.text), c.value) << c.text;
}

TEST(VbHelpers, ClampedHoldsANumberInsideItsTargetsRange) {
  EXPECT_EQ(vb::Clamped<int32_t>(2.2e19), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(vb::Clamped<int32_t>(-1e300), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(vb::Clamped<int32_t>(-7.9), -7);
  EXPECT_EQ(vb::Clamped<int16_t>(40000), 32767);
  EXPECT_EQ(vb::Clamped<long>(9.3e18), std::numeric_limits<long>::max());
  EXPECT_EQ(vb::Clamped<int32_t>(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(vb::Clamped<float>(1e300), std::numeric_limits<float>::max());
  EXPECT_EQ(vb::Clamped<float>(0.25), 0.25f);
}

TEST(VbHelpers, RoundingIsBankers) {
  struct Case { double in; double out; };
  const Case cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2},
                        {2.4, 2}, {2.6, 3}, {3599.5, 3600}, {3600.5, 3600}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(vb::BankersRound(c.in), c.out) << c.in;
  EXPECT_EQ(vb::CInt(32767.4), 32767);
  EXPECT_THROW(vb::CInt(32767.5), RuntimeError);
  EXPECT_EQ(vb::CLng(-2.5), -2);
  EXPECT_EQ(vb::ZeroPad(42, 4), "0042");
  EXPECT_EQ(vb::ZeroPad(123456, 4), "123456");
}

// The one-pass search gives what InStr from the start gives for each opening, in either
// mode: repeats, case, an opening that is the prefix of another, one at the very end, a
// lone "<" at the end and one never there.
TEST(VbHelpers, FirstOpeningsFindWhatInStrFinds) {
  const std::vector<std::string_view> openings = {"<GeometryID", "<Geometry", "<Name>", "<rear", "<Absent>"};
  const std::vector<std::string> texts = {
      "", "<", "no tags at all", "<name><Name><GeometryID>x</GeometryID><Geometry>",
      "<a><GEOMETRYid/><RearCoupling/><Name>\xC9t\xE9</Name><", "text<Rear", "<<GeometryID"};
  for (const vb::Compare mode : {vb::Compare::Binary, vb::Compare::Text})
    for (const std::string& text : texts) {
      const std::vector<long> at = vb::FirstOpenings(text, openings, mode);
      ASSERT_EQ(at.size(), openings.size());
      for (size_t i = 0; i < openings.size(); ++i)
        EXPECT_EQ(at[i], vb::InStr(text, openings[i], mode)) << text << " / " << openings[i];
    }
}
