// A command that converts many files in memory keeps one text and one read buffer across
// them: each file's text is written into the room the last one left, and the text is
// the one a fresh string would hold. Its XML written beside the files, folder by folder,
// replaces what stands under the same name in any letter case.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "foundation/Converter.h"
#include "platform/CommandLookups.h"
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

// Each folder is read once: a name no entry bears in any letter case is made without a
// further question of the file system, and one that is there in another case (from
// before, or written by the writer itself) is replaced under the name it bears.
TEST(ConverterBuffers, XmlBesideItsFilesReplacesAnyCaseOfItsNameAndAsksEachFolderOnce) {
  TempFolders t;
  const fs::path sim = t.SimulatorNative();
  TempFolders::WriteFile(sim / "Beside" / "B.XML", "old b");
  TempFolders::WriteFile(sim / "Beside" / "c.xml", "old c");
  fs::create_directories(sim / "Other");
  converter::XmlBesideWriter beside;
  const struct {
    const char* path;
    const char* text;
    bool written;
  } writes[] = {
      {"Beside\\a.xml", "1", true}, {"Beside\\b.xml", "2", true}, {"Other\\a.xml", "3", true},
      {"Beside\\c.xml", "4", true}, {"Beside\\A.XML", "5", true}, {"Missing\\a.xml", "6", false},
  };
  for (const auto& w : writes)
    EXPECT_EQ(beside.Write(w.text, t.Simulator() + "\\" + w.path), w.written) << w.path;
  const auto held = [&](const char* folder) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& e : fs::directory_iterator(sim / folder))
      files[e.path().filename().string()] = TempFolders::ReadFile(e.path());
    return files;
  };
  using Files = std::map<std::string, std::string>;
  EXPECT_EQ(held("Beside"), (Files{{"B.XML", "2"}, {"a.xml", "5"}, {"c.xml", "4"}}));
  EXPECT_EQ(held("Other"), (Files{{"a.xml", "3"}}));
  EXPECT_FALSE(fs::exists(sim / "Missing"));
  // Many new names in one folder: the questions are those of its first.
  fs::create_directories(sim / "Many");
  ASSERT_TRUE(beside.Write("first", t.Simulator() + "\\Many\\f0.xml"));
  const long long asked = paths::QuestionsAsked();
  for (int i = 1; i <= 8; ++i)
    EXPECT_TRUE(beside.Write("more", t.Simulator() + "\\Many\\f" + std::to_string(i) + ".xml"));
  EXPECT_EQ(paths::QuestionsAsked(), asked);
  EXPECT_EQ(held("Many").size(), 9u);
}
