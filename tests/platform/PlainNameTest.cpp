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

TEST(PlainName, FileNamesThePersonTypesAreOneNameWindowsAccepts) {
  for (const char* bad : {"", "..\\..\\Kuju\\x", "sub/x", "C:x", "a..b", "x*", "x?", "a|b", "a\"b", "a<b", "a>b", "..",
                          "tab\there"})
    EXPECT_FALSE(paths::IsPlainFileName(bad)) << bad;
  for (const char* good : {"class390_MT", "Class 390 (blue)", "a.b", "Before the junction"})
    EXPECT_TRUE(paths::IsPlainFileName(good)) << good;
}
