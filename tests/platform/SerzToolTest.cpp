/*
 * Runs the built serz program as a child process and compares the files it leaves behind with what
 * the in-process codec gives for the same document. RunSerz puts the quoted tool path before the
 * arguments, and the caller quotes each path inside them. The tests start from one document,
 * kMessy, or from fixture binaries, and work in a temporary folder of their own. One test leaves
 * the conversion aside and reads the program's dynamic section with readelf instead.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "platform/batch/Process.h"
#include "platform/codec/SerzCodec.h"
#include "platform/SerzLayoutBytes.h"
#include "support/KeptBytes.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {

// Input with what the canonical form changes: a comment, bare line feeds, uneven indentation, a
// numeric reference and an empty element written as a pair of tags. The single space in Space is
// content and has to survive, unlike the white space between elements.
const std::string kMessy =
    "<?xml version=\"1.0\"?>\n"
    "<!-- a comment -->\n"
    "<cRecordSet xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\n"
    "  <Record><cEntity d:id=\"42\">"
    "<Name d:type=\"cDeltaString\">A &amp; B &lt;&#233;&gt; \"q\"</Name>\n"
    "<Empty></Empty><Short/><Space d:type=\"cDeltaString\"> </Space></cEntity>\n"
    "  </Record>\n"
    "</cRecordSet>\n";

// What kMessy becomes after encoding and decoding. The comment is gone, the encoding is declared,
// lines end in CR LF and tabs indent, &#233; is the two UTF-8 bytes C3 A9, and <Empty></Empty> is
// <Empty/>. Quotes inside text stay unescaped.
const std::string kCanonical =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<cRecordSet xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n"
    "\t<Record>\r\n"
    "\t\t<cEntity d:id=\"42\">\r\n"
    "\t\t\t<Name d:type=\"cDeltaString\">A &amp; B &lt;\xc3\xa9&gt; \"q\"</Name>\r\n"
    "\t\t\t<Empty/>\r\n"
    "\t\t\t<Short/>\r\n"
    "\t\t\t<Space d:type=\"cDeltaString\"> </Space>\r\n"
    "\t\t</cEntity>\r\n"
    "\t</Record>\r\n"
    "</cRecordSet>\r\n";

std::string ToolPath() { return paths::ToInternal(fs::path(VELDANE_TOOLS_DIR) / "serz"); }

process::RunResult RunSerz(const std::string& arguments) {
  const process::RunResult r = process::Run("\"" + ToolPath() + "\" " + arguments, {.letEventsRun = false});
  // Tests that expect a non-zero exit code would otherwise pass when the tool could not be started
  // at all.
  EXPECT_TRUE(r.started);
  return r;
}

}  // namespace

TEST(SerzTool, ConvertsBothWaysWithEveryCommandForm) {
  TempFolders t;
  const fs::path root = t.SimulatorNative();
  TempFolders::WriteFile(root / "in.xml", kMessy);
  const std::string in = t.Internal("RailWorks/in.xml");

  // xml -> bin with native paths, "bin:" form: the real format.
  EXPECT_EQ(RunSerz("\"" + (root / "in.xml").string() + "\" bin:\"" + (root / "a.bin").string() + "\"").exitCode, 0);
  const std::string bin = TempFolders::ReadFile(root / "a.bin");
  // The first check holds the tool to the library's bytes, the second holds those bytes to a fixed
  // text, so an error shared by both encoders still shows.
  EXPECT_EQ(bin, serz::Encode(kMessy));
  EXPECT_EQ(serz::Decode(bin), kCanonical);
  // bin -> xml with internal paths, "xml:" form.
  EXPECT_EQ(RunSerz("\"" + t.Internal("RailWorks/a.bin") + "\" xml:\"" + t.Internal("RailWorks/a.xml") + "\"").exitCode, 0);
  EXPECT_EQ(TempFolders::ReadFile(root / "a.xml"), kCanonical);
  // The " /bin:" and " /xml:" forms.
  EXPECT_EQ(RunSerz("\"" + in + "\" /bin:\"" + t.Internal("RailWorks/b.bin") + "\"").exitCode, 0);
  EXPECT_EQ(TempFolders::ReadFile(root / "b.bin"), bin);
  EXPECT_EQ(RunSerz("\"" + t.Internal("RailWorks/b.bin") + "\" /xml:\"" + t.Internal("RailWorks/b.xml") + "\"").exitCode, 0);
  EXPECT_EQ(TempFolders::ReadFile(root / "b.xml"), kCanonical);
  // XML to XML is laid out, binary to binary written again.
  EXPECT_EQ(RunSerz("\"" + in + "\" xml:\"" + t.Internal("RailWorks/c.xml") + "\"").exitCode, 0);
  EXPECT_EQ(TempFolders::ReadFile(root / "c.xml"), kCanonical);
  EXPECT_EQ(RunSerz("\"" + t.Internal("RailWorks/b.bin") + "\" bin:\"" + t.Internal("RailWorks/c.bin") + "\"").exitCode, 0);
  EXPECT_EQ(TempFolders::ReadFile(root / "c.bin"), bin);
}

TEST(SerzTool, LoneInputWritesBesideIt) {
  TempFolders t;
  const fs::path root = t.SimulatorNative();
  TempFolders::WriteFile(root / "x" / "Engine.xml", kMessy);
  EXPECT_EQ(RunSerz("\"" + t.Internal("RailWorks/x/Engine.xml") + "\"").exitCode, 0);
  const std::string bin = TempFolders::ReadFile(root / "x" / "Engine.bin");
  EXPECT_EQ(serz::Decode(bin), kCanonical);

  // The binary goes into another folder under another name, so Tile.xml can come from this run
  // alone.
  TempFolders::WriteFile(root / "y" / "Tile.bin", bin);
  EXPECT_EQ(RunSerz("\"" + t.Internal("RailWorks/y/Tile.bin") + "\"").exitCode, 0);
  EXPECT_EQ(TempFolders::ReadFile(root / "y" / "Tile.xml"), kCanonical);
}

TEST(SerzTool, BadInputWritesNothingAndNamesFileAndOffset) {
  TempFolders t;
  const fs::path root = t.SimulatorNative();
  const std::string good = serz::Encode(kMessy);
  TempFolders::WriteFile(root / "text.bin", "neither binary nor XML");
  // The first half of a valid binary: the start is recognised and the data then runs out.
  TempFolders::WriteFile(root / "cut.bin", good.substr(0, good.size() / 2));
  TempFolders::WriteFile(root / "broken.xml", "<a><b></a>");
  // No file is written for missing.bin, which covers an input that cannot be opened.
  for (const char* name : {"text.bin", "cut.bin", "broken.xml", "missing.bin"}) {
    const fs::path out = root / (std::string(name) + ".out");
    EXPECT_NE(RunSerz("\"" + (root / name).string() + "\" xml:\"" + out.string() + "\"").exitCode, 0) << name;
    EXPECT_FALSE(fs::exists(out)) << name;
    // The ".serz-part" name beside the output must be gone too, so that a failed run leaves no
    // partial file.
    EXPECT_FALSE(fs::exists(out.string() + ".serz-part")) << name;
    // The lone form derives its output name from the input, so its outputs are looked for after
    // the loop: text.bin would give text.xml, and broken.xml would give broken.bin.
    EXPECT_NE(RunSerz("\"" + (root / name).string() + "\"").exitCode, 0) << name;
  }
  EXPECT_FALSE(fs::exists(root / "text.xml"));
  EXPECT_FALSE(fs::exists(root / "cut.xml"));
  EXPECT_FALSE(fs::exists(root / "broken.bin"));

  // The exit code does not show the message, so the library is called directly for its wording.
  std::string error;
  EXPECT_FALSE(serz::DecodeFile(root / "cut.bin", root / "cut.xml", &error));
  // rfind with position 0 tests for a prefix, which leaves the end of the message free. The offset
  // expected is the length of the cut file, where reading had to stop.
  EXPECT_EQ(error.rfind((root / "cut.bin").string() + ": byte " + std::to_string(good.size() / 2) + ": file ends", 0), 0u)
      << error;
  EXPECT_FALSE(fs::exists(root / "cut.xml"));
  EXPECT_FALSE(serz::EncodeFile(root / "broken.xml", root / "broken.bin", &error));
  // <a> fills bytes 0 to 2 and <b> bytes 3 to 5, so the end tag that does not match starts at byte
  // 6.
  EXPECT_EQ(error, (root / "broken.xml").string() + ": byte 6: end tag </a> does not match <b>");
}

// The converter starts once per file, often from a shell loop: it needs the C library
// alone (and the sanitizers' runtimes in such a build), none of the program's libraries.
TEST(SerzTool, NeedsNoLibraryOfTheProgram) {
  const std::string tool = (fs::path(VELDANE_TOOLS_DIR) / "serz").string();
  FILE* readelf = ::popen(("readelf -d '" + tool + "'").c_str(), "r");
  ASSERT_NE(readelf, nullptr);
  std::vector<std::string> needed;
  char line[512];
  while (std::fgets(line, sizeof line, readelf)) {
    const std::string text = line;
    const size_t open = text.find("(NEEDED)");
    if (open == std::string::npos) continue;
    const size_t from = text.find('[', open), to = text.find(']', open);
    // A line ending in "[libc.so.6]" gives "libc.so.6".
    if (from != std::string::npos && to != std::string::npos) needed.push_back(text.substr(from + 1, to - from - 1));
  }
  ::pclose(readelf);
  // popen starts a shell, so a missing readelf gives no lines rather than a null stream. Without
  // this check the loop below would pass over an empty list.
  ASSERT_FALSE(needed.empty()) << "readelf listed nothing for " << tool;
  for (const std::string& library : needed) {
    // Only the start of the name is compared, so the version after ".so" does not matter.
    const bool system = library.rfind("libc.so", 0) == 0 || library.rfind("libm.so", 0) == 0 ||
                        library.rfind("ld-linux", 0) == 0 || library.rfind("libstdc++.so", 0) == 0 ||
                        library.rfind("libgcc_s.so", 0) == 0 || library.rfind("libasan.so", 0) == 0 ||
                        library.rfind("libubsan.so", 0) == 0;
    EXPECT_TRUE(system) << library;
  }
}

// A binary written again as a binary comes out as it went in, its control record and all.
TEST(SerzTool, BinaryToBinaryKeepsTheControlRecord) {
  TempFolders t;
  const fs::path root = t.SimulatorNative();
  // The length is given because the record begins with a zero byte, where a plain C string would
  // end.
  const std::string bin = serz::Encode(kMessy, serz::Kept{std::string("\x00\x38\x00\x00\x00", 5)});
  TempFolders::WriteFile(root / "Scenario.bin", bin);
  EXPECT_EQ(RunSerz("\"" + (root / "Scenario.bin").string() + "\" bin:\"" + (root / "Again.bin").string() + "\"").exitCode,
            0);
  EXPECT_EQ(TempFolders::ReadFile(root / "Again.bin"), bin);
}

// A binary holding what its text cannot say (a name with '-', a bool byte 0x2D, singles
// seven decimals do not pin down; an initial save's record inside its root and its
// root's count of 0; a save game's definitions given again while cached) comes out of
// binary to binary byte for byte.
TEST(SerzTool, BinaryToBinaryGivesBackWhatTheTextCannotSay) {
  TempFolders t;
  const fs::path root = t.SimulatorNative();
  for (const std::string& bin : {keptbytes::Binary("<cRecordSet>" + keptbytes::BlockXml() + "</cRecordSet>"),
                                 layoutbytes::InitialSaveLike(), layoutbytes::SaveGameLayouts()[1].bin}) {
    // Both file names are used again on each turn, so from the second turn on the tool also has to
    // replace an output that exists.
    TempFolders::WriteFile(root / "InitialSave.bin", bin);
    EXPECT_EQ(RunSerz("\"" + (root / "InitialSave.bin").string() + "\" bin:\"" + (root / "Again.bin").string() + "\"").exitCode,
              0);
    EXPECT_EQ(TempFolders::ReadFile(root / "Again.bin"), bin);
  }
}
