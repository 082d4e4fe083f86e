/*
 * Checks the rules that keep a name to one file in one folder under Windows. PlainWorkName reduces
 * an outside value to its last part or to a fallback, IsPlainName judges a finished name,
 * WhyNotPlain words the reason for a refusal and is empty for a good name, and IsPlainFileName
 * applies a stricter rule to typed names. The tables pair refused names with close neighbours that
 * must pass.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>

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
      {"Kuju\\Engine\\loco.", "loco."},
      {"a.b.", "a.b."},
      {"Engine\\.", "Work"},
      {"x*.", "Work"},
  };
  for (const auto& c : cases) {
    // Backslash, slash and colon all end a part, so "C:evil" gives "evil" and "Engine\" leaves
    // nothing and falls back to "Work". The case with a zero byte is built with its length, or it
    // would shrink to the valid name "a".
    EXPECT_EQ(paths::PlainWorkName(c.value, "Work"), c.expected) << c.value;
    // An extension is joined on directly, which is why "loco." may keep its dot: it becomes
    // "loco.xml".
    EXPECT_TRUE(paths::IsPlainName(paths::PlainWorkName(c.value, "Work") + "xml")) << c.value;
  }
  EXPECT_FALSE(paths::IsPlainName("a\\b"));
  EXPECT_FALSE(paths::IsPlainName(".."));
  EXPECT_TRUE(paths::IsPlainName("..a"));
}

// Every character and reserved name Windows refuses in a file or folder name, each alone,
// inside a name and at its end; what it accepts stays accepted.
TEST(PlainName, RefusesWhatWindowsRefusesInAFileName) {
  for (const char c : std::string("\\/:*?\"<>|")) {
    for (const std::string& name : {std::string(1, c), "a" + std::string(1, c) + "b", "ab" + std::string(1, c)}) {
      EXPECT_FALSE(paths::IsPlainName(name)) << name;
      // The reason names the letter, for a person to rename the file.
      EXPECT_NE(paths::WhyNotPlain(name).find("holds \"" + std::string(1, c) + "\", a letter Windows does not allow"),
                std::string::npos)
          << paths::WhyNotPlain(name);
    }
  }
  // Starts at zero, so the name must be judged by its length; cut at the zero byte it would read
  // "a" and pass.
  for (int c = 0; c < 32; ++c) {
    const std::string name = "a" + std::string(1, static_cast<char>(c)) + "b";
    EXPECT_FALSE(paths::IsPlainName(name)) << "control character " << c;
  }
  for (const char* name : {"", ".", "..", "...", " ", "name.", "name ", "name. ", "a.b..", "trail\t"})
    EXPECT_FALSE(paths::IsPlainName(name)) << "[" << name << "]";
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
                             "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8",
                             "LPT9"}) {
    const std::string d = device;
    std::string lower;
    for (const char c : d) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // An extension does not free a device name, nor does a blank before the dot: "CON.txt" and
    // "CON .bin" are both refused.
    for (const std::string& name : {d, lower, d + ".txt", lower + ".tar.gz", d + " .bin"})
      EXPECT_FALSE(paths::IsPlainName(name)) << name;
  }
  struct Why {
    const char* name;
    const char* reason;
  };
  for (const Why& w : {Why{"", "A name is empty"}, Why{"..", "\"..\" names the folder above"},
                       Why{"name.", "\"name.\" ends in a dot or a blank"}, Why{"a\tb", "holds a control character"},
                       Why{"lpt1.txt", "\"lpt1.txt\" is a name Windows keeps for a device"}})
    EXPECT_NE(paths::WhyNotPlain(w.name).find(w.reason), std::string::npos) << paths::WhyNotPlain(w.name);
  // Near misses of the device names pass because the whole part before the dot has to match. Bytes
  // from 0x80 up must not count as control characters where char is signed. The literal is split
  // after \xdf because the following e would be read as another hex digit.
  for (const char* name : {"a", "Class 66", "..a", "a..b", ".hidden", "name.with.dots", "50% off", "A & B",
                           "(red) [1] {x} #2 'q' ~ ! @ $ ^ = + , ;", "CONSOLE", "CON1", "COM0", "COM10", "LPT",
                           "xNUL", "NUL_", "Stra\xdf" "e \xe9t\xe9", "\x80\xff"})
    EXPECT_TRUE(paths::IsPlainName(name) && paths::WhyNotPlain(name).empty()) << name;
}

TEST(PlainName, FileNamesThePersonTypesAreOneNameWindowsAccepts) {
  // Stricter than IsPlainName, which accepts "a..b"; here two dots in a row are refused even
  // inside a name.
  for (const char* bad : {"", "..\\..\\Kuju\\x", "sub/x", "C:x", "a..b", "x*", "x?", "a|b", "a\"b", "a<b", "a>b", "..",
                          "tab\there"})
    EXPECT_FALSE(paths::IsPlainFileName(bad)) << bad;
  for (const char* good : {"class390_MT", "Class 390 (blue)", "a.b", "Before the junction"})
    EXPECT_TRUE(paths::IsPlainFileName(good)) << good;
}
