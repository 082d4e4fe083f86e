/*
 * Checks the conversion of simulator seconds into hour-and-minute text and the generators of
 * random identifiers and fractions. ConvertSimulatorTime takes text and returns an optional, while
 * HoursMinutesText takes whole minutes that are already rounded. Random results cannot be compared
 * with fixed values, so those tests draw in loops, stop at the first malformed draw and then judge
 * the bounds or the spread of the whole sample.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "foundation/RandomId.h"
#include "foundation/TimeText.h"

namespace {

struct TimeCase {
  const char* seconds;
  // Hours take at least two digits and grow as needed: 360000 seconds give "10000", 100 hours and
  // no minutes.
  const char* shown;
};

// The time window's conversion, with a full 60 minutes carried into the hours, but never
// from a negative time to a time that is not negative.
const TimeCase kTimeCases[] = {
    {"", "0000"},           {"19800", "0530"},     {"43200", "1200"},
    {"43200.0000", "1200"}, {"150", "0002"},       {"90", "0002"},
    {"29", "0000"},         {"30", "0000"},        {"31", "0001"},
    {"360000", "10000"},    {"-100", "-0158"},     {"abc", "0000"},
    {" 5 400", "0130"},     {"3569", "0059"},      {"3570", "0100"},
    {"3599", "0100"},       {"7199", "0200"},      {"86370", "2400"},
    {"-30", "-0159"},       {"-31", "-0159"},      {"89.6", "0002"},
    {"-1", "-0159"},        {"-3570", "-0100"},    {"-3629", "-0100"},
};

// Halves go to the even minute: 150 seconds (2.5) show 2 and 30 (0.5) show 0. Seconds are made
// whole first, since "89.6" shows 2 minutes, which 90 / 60 = 1.5 gives and 89.6 / 60 = 1.49 would
// not.
TEST(SimulatorTime, ConvertsSecondsToHoursAndMinutes) {
  for (const TimeCase& c : kTimeCases) {
    const auto shown = ConvertSimulatorTime(c.seconds);
    // Must stop the test here, because the next line dereferences the optional.
    ASSERT_TRUE(shown.has_value()) << c.seconds;
    EXPECT_EQ(*shown, c.shown) << "seconds \"" << c.seconds << "\"";
  }
}

TEST(SimulatorTime, TimesBeyondThirtyTwoBitSecondsGiveNoResult) {
  // The largest 32-bit value is 2147483647, so this is just above it, while 2147400000 below still
  // fits.
  EXPECT_FALSE(ConvertSimulatorTime("2147486400").has_value());
  EXPECT_FALSE(ConvertSimulatorTime("-2147490000").has_value());
  EXPECT_FALSE(ConvertSimulatorTime("1e40").has_value());
  EXPECT_TRUE(ConvertSimulatorTime("2147400000").has_value());
}

TEST(SimulatorTime, MinutesAreSplitFromTheRoundedTotal) {
  EXPECT_EQ(HoursMinutesText(0), "0000");
  EXPECT_EQ(HoursMinutesText(59), "0059");
  EXPECT_EQ(HoursMinutesText(60), "0100");
  EXPECT_EQ(HoursMinutesText(1500), "2500");
  // Hours are rounded down and minutes counted up from there: -2 minutes is hour -1 plus 58
  // minutes.
  EXPECT_EQ(HoursMinutesText(-2), "-0158");
  EXPECT_EQ(HoursMinutesText(-60), "-0100");
}

TEST(RandomIdentifier, NineDigitsNeverStartingWithZero) {
  for (int i = 0; i < 2000; ++i) {
    const std::string id = NewRandomIdentifier(RandomIdForm::NineDigits);
    ASSERT_EQ(id.size(), 9u) << id;
    ASSERT_NE(id[0], '0') << id;
    for (char c : id) ASSERT_TRUE(c >= '0' && c <= '9') << id;
  }
}

TEST(RandomIdentifier, EightDigitsWithALeadingSpaceFromTenToTwentyNineMillion) {
  for (int i = 0; i < 2000; ++i) {
    const std::string id = NewRandomIdentifier(RandomIdForm::EightDigitsSpaced);
    ASSERT_EQ(id.size(), 9u) << id;
    ASSERT_EQ(id[0], ' ');
    const long value = std::stol(id.substr(1));
    // Eight characters reach this value only if all are digits, so no separate digit check is
    // needed.
    ASSERT_GE(value, 10000000);
    ASSERT_LE(value, 29999999);
  }
}

TEST(RandomIdentifier, EightDigitsAloneFromTenToTwentyNineMillion) {
  // Both start outside the expected range, so the first draw replaces them.
  long low = 30000000, high = 0;
  for (int i = 0; i < 2000; ++i) {
    const std::string id = NewRandomIdentifier(RandomIdForm::EightDigitsLow);
    ASSERT_EQ(id.size(), 8u) << id;
    for (char c : id) ASSERT_TRUE(c >= '0' && c <= '9') << id;
    const long value = std::stol(id);
    low = std::min(low, value);
    high = std::max(high, value);
  }
  EXPECT_GE(low, 10000000);
  EXPECT_LE(high, 29999999);
  EXPECT_GT(high - low, 10000000);  // the draws spread over the range, not one corner
}

TEST(RandomIdentifier, EightDigitsFromTenToNinetyNineMillion) {
  long low = 100000000, high = 0;
  for (int i = 0; i < 2000; ++i) {
    const std::string id = NewRandomIdentifier(RandomIdForm::EightDigits);
    ASSERT_EQ(id.size(), 8u) << id;
    for (char c : id) ASSERT_TRUE(c >= '0' && c <= '9') << id;
    const long value = std::stol(id);
    low = std::min(low, value);
    high = std::max(high, value);
  }
  EXPECT_GE(low, 10000000);
  EXPECT_LE(high, 99999999);
  EXPECT_LT(low, 20000000);  // the whole range is drawn from, not the low form's
  EXPECT_GT(high, 80000000);
}

TEST(RandomIdentifier, IdentifiersDrawnInTheSameMomentDiffer) {
  // Drawn back to back, well inside one tick of any clock.
  std::set<std::string> drawn;
  for (int i = 0; i < 50; ++i) drawn.insert(NewRandomIdentifier());
  EXPECT_EQ(drawn.size(), 50u);
  EXPECT_NE(NewRandomIdentifier(RandomIdForm::EightDigitsSpaced),
            NewRandomIdentifier(RandomIdForm::EightDigitsSpaced));
}

TEST(RandomIdentifier, FractionsLieInTheUnitInterval) {
  double low = 1, high = 0;
  for (int i = 0; i < 5000; ++i) {
    const double x = RandomFraction();
    ASSERT_GE(x, 0.0);
    ASSERT_LT(x, 1.0);
    low = std::min(low, x);
    high = std::max(high, x);
  }
  // With 5000 even draws, missing the lowest or highest hundredth by chance is practically
  // impossible.
  EXPECT_LT(low, 0.01);
  EXPECT_GT(high, 0.99);
}

}  // namespace
