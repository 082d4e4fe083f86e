// A command that converts many files in memory keeps one text and one read buffer across
// them: each file's text is written into the room the last one left, and the text is
// the one a fresh string would hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "foundation/Converter.h"
#include "platform/Paths.h"
#include "platform/codec/SerzCodec.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {

// A blueprint-like document of about `bytes` of XML.
std::string Document(std::size_t bytes) {
  std::string xml = "<cBlueprint d:id=\"7\">";
  for (unsigned n = 0; xml.size() < bytes; ++n)
    xml += "<Part d:id=\"" + std::to_string(100 + n) + "\"><Name d:type=\"cDeltaString\">Part " + std::to_string(n) +
           " &amp; co</Name><Mass d:type=\"sInt32\">" + std::to_string(n * 7) + "</Mass></Part>";
  return xml + "</cBlueprint>";
}

}  // namespace

// Each way into memory, given the string of a larger file before, writes the smaller
// file's text into that string's own block, the same text as into a fresh string; a
// refused file leaves it empty with its room kept for the next.
TEST(ConverterBuffers, EachFileIsWrittenIntoTheRoomTheLastOneLeft) {
  TempFolders t;
  const std::string large = serz::Encode(Document(256 * 1024)), small = serz::Encode(Document(2 * 1024));
  const fs::path sim = t.SimulatorNative();
  TempFolders::WriteFile(sim / "Large.bin", large);
  TempFolders::WriteFile(sim / "Small.bin", small);
  TempFolders::WriteFile(sim / "Broken.bin", small.substr(0, small.size() - 3));
  std::string bytes;
  const struct {
    const char* name;
    std::function<bool(const std::string& file, std::string& xml)> convert;
  } ways[] = {
      {"DecodeInMemory", [](const std::string& file, std::string& xml) {
         return converter::DecodeInMemory(TempFolders::ReadFile(file), xml);
       }},
      {"LayOutInMemory", [](const std::string& file, std::string& xml) {
         return converter::LayOutInMemory(TempFolders::ReadFile(file), xml);
       }},
      {"LayOutFileInMemory", [&](const std::string& file, std::string& xml) {
         return converter::LayOutFileInMemory(paths::ToInternal(file), xml);
       }},
      {"LayOutFileInMemory, bytes kept", [&](const std::string& file, std::string& xml) {
         return converter::LayOutFileInMemory(paths::ToInternal(file), xml, bytes);
       }},
  };
  const std::string fresh = serz::Decode(small);
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    std::string xml;
    ASSERT_TRUE(way.convert((sim / "Large.bin").string(), xml));
    EXPECT_EQ(xml, serz::Decode(large));
    const char* const block = xml.data();
    ASSERT_TRUE(way.convert((sim / "Small.bin").string(), xml));
    EXPECT_EQ(xml, fresh);
    EXPECT_EQ(xml.data(), block) << "a fresh block was taken";
    EXPECT_FALSE(way.convert((sim / "Broken.bin").string(), xml));
    EXPECT_EQ(xml, "");
    ASSERT_TRUE(way.convert((sim / "Small.bin").string(), xml));
    EXPECT_EQ(xml, fresh);
    EXPECT_EQ(xml.data(), block) << "a refused file let the room go";
  }
  // The bytes read go into the caller's buffer too: its block stays from file to file.
  std::string xml;
  ASSERT_TRUE(converter::LayOutFileInMemory(paths::ToInternal((sim / "Large.bin").string()), xml, bytes));
  const char* const read = bytes.data();
  ASSERT_TRUE(converter::LayOutFileInMemory(paths::ToInternal((sim / "Small.bin").string()), xml, bytes));
  EXPECT_EQ(bytes.data(), read);
  std::string why;
  EXPECT_FALSE(converter::LayOutFileInMemory(paths::ToInternal((sim / "None.bin").string()), xml, bytes, &why));
  EXPECT_EQ(why, "The file could not be read.");
  EXPECT_EQ(xml, "");
}
