#include <gtest/gtest.h>

#include "platform/PlainName.h"

TEST(PlainName, WorkNamesFromOutsideValuesStayOneNameInTheirFolder) {
  const struct {
    std::string value, expected;
  } cases[] = {
      {"loco", "loco"},
      {"Kuju\\RailSimulator\\RailVehicles\\Class 66\\Engine\\class66", "class66"},
      {"Kuju/RailSimulator/class66", "class66"},
      {"..\\..\\..\\Windows\\win", "win"},
      {"C:evil", "evil"},
      {"name with blanks.and.dots", "name with blanks.and.dots"},
      {"", "Work"},
      {"..", "Work"},
      {".", "Work"},
      {"Engine\\..", "Work"},
      {"Engine\\", "Work"},
      {". .", "Work"},
      {std::string("a\0b", 3), "Work"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(paths::PlainWorkName(c.value, "Work"), c.expected) << c.value;
    EXPECT_TRUE(paths::IsPlainName(paths::PlainWorkName(c.value, "Work"))) << c.value;
  }
  EXPECT_FALSE(paths::IsPlainName("a\\b"));
  EXPECT_FALSE(paths::IsPlainName(".."));
  EXPECT_TRUE(paths::IsPlainName("..a"));
}
