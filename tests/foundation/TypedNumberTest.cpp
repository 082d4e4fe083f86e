// A number typed into a box before it goes into a simulator file: what is refused, in
// words naming the box, and what is taken.
#include <gtest/gtest.h>

#include <string>

#include "foundation/TypedNumber.h"

namespace {

// Each row of the table goes through Read as if typed into a box named "Longitude", and the
// refusal is compared as an exact string, so the wording itself is pinned. An out-of-range number
// is quoted bare, text that is no number is quoted in marks, and blanks get a message of their
// own. The last checks cover ReadSingle, whose limits come from the float type and not from its
// arguments.
TEST(TypedNumber, TakesOnlyOnePlainNumberWithinTheBoxsRange) {
  const std::string notANumber = "\", which is not a number.";
  struct Case {
    const char* typed;
    double low, high;
    const char* refusal;  // "" when taken
    double value;
  };
  // Both limits are inclusive: -180 and 90 are taken at the edge of their ranges. 1e400 is too
  // large for a double, yet it must be refused as out of range and not as text.
  const Case cases[] = {
      {"12.5", -180, 180, "", 12.5},
      {" -180 ", -180, 180, "", -180},
      {"+90", -90, 90, "", 90},
      {".5", -90, 90, "", 0.5},
      {"-2.5e1", -90, 90, "", -25},
      {"0", 0, 1, "", 0},
      {"99999999999999999999999", -180, 180, "The box \"Longitude\" holds 99999999999999999999999: it takes a number from -180 to 180.", 0},
      {"180.0001", -180, 180, "The box \"Longitude\" holds 180.0001: it takes a number from -180 to 180.", 0},
      {"1e400", -180, 180, "The box \"Longitude\" holds 1e400: it takes a number from -180 to 180.", 0},
      {"abc", -180, 180, "The box \"Longitude\" holds \"abc\", which is not a number.", 0},
      {"12abc", -180, 180, "The box \"Longitude\" holds \"12abc\", which is not a number.", 0},
      {"1,5", -180, 180, "The box \"Longitude\" holds \"1,5\", which is not a number.", 0},
      {"0x10", -180, 180, "The box \"Longitude\" holds \"0x10\", which is not a number.", 0},
      {"inf", -180, 180, "The box \"Longitude\" holds \"inf\", which is not a number.", 0},
      {"nan", -180, 180, "The box \"Longitude\" holds \"nan\", which is not a number.", 0},
      {"1e", -180, 180, "The box \"Longitude\" holds \"1e\", which is not a number.", 0},
      {"--1", -180, 180, "The box \"Longitude\" holds \"--1\", which is not a number.", 0},
      {"1.2.3", -180, 180, "The box \"Longitude\" holds \"1.2.3\", which is not a number.", 0},
      {"  ", -180, 180, "The box \"Longitude\" is empty: type a number from -180 to 180.", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const typednumber::Reading r = typednumber::Read(c.typed, "Longitude", c.low, c.high);
    EXPECT_EQ(r.refusal, c.refusal);
    // Usable() and an empty refusal have to agree in each row, because callers may test either.
    EXPECT_EQ(r.Usable(), std::string(c.refusal).empty());
    if (r.Usable()) {
      EXPECT_EQ(r.value, c.value);
    }
  }
  // A single-precision field: any finite value it can hold, and no more.
  EXPECT_TRUE(typednumber::ReadSingle("-3.4e38", "Speed").Usable());
  // 1e41 fits a double but lies beyond the float maximum of about 3.4e38.
  EXPECT_FALSE(typednumber::ReadSingle("1e41", "Speed").Usable());
  EXPECT_NE(typednumber::ReadSingle("1e41", "Speed of row 3").refusal.find("\"Speed of row 3\""), std::string::npos);
}

}  // namespace
