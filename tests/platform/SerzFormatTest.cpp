/*
 * Checks the conversion between XML text and the SERZ binary form, first by calling the serz
 * functions directly, then by running the converter as a separate process. Both halves share two
 * constants: kMessy goes in, and whatever comes back as XML must equal kCanonical byte for byte.
 * The tool tests write their inputs into a temporary folder, run the tool through RunSerz, and
 * judge it by exit code and by the files it leaves or does not leave.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/SerzFormat.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {

const std::string kMessy =
    "<?xml version=\"1.0\"?>\n"
    "<!-- a comment -->\n"
    "<cRecordSet xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\n"
    "  <Record><cEntity d:id=\"42\" d:type=\"x\" d:alt_encoding=\"00\" d:precision=\"string\">"
    "<Name d:type=\"cDeltaString\">A &amp; B &lt;&#233;&gt; \"q\"</Name>\n"
    "<Empty></Empty><Short/><Space> </Space>"
    "<Attr a=\"1 &quot;2&quot; &amp;\" b='3'/></cEntity>\n"
    "  </Record><![CDATA[]]>\n"
    "</cRecordSet>\n";

// What kMessy must become: CRLF line ends, one tab per level, comment and empty CDATA gone. &#233;
// turns into the UTF-8 bytes C3 A9, b='3' gets double quotes and <Empty></Empty> shrinks to
// <Empty/>, but the single blank inside <Space> is content and stays.
const std::string kCanonical =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<cRecordSet xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n"
    "\t<Record>\r\n"
    "\t\t<cEntity d:id=\"42\" d:type=\"x\" d:alt_encoding=\"00\" d:precision=\"string\">\r\n"
    "\t\t\t<Name d:type=\"cDeltaString\">A &amp; B &lt;\xc3\xa9&gt; \"q\"</Name>\r\n"
    "\t\t\t<Empty/>\r\n"
    "\t\t\t<Short/>\r\n"
    "\t\t\t<Space> </Space>\r\n"
    "\t\t\t<Attr a=\"1 &quot;2&quot; &amp;\" b=\"3\"/>\r\n"
    "\t\t</cEntity>\r\n"
    "\t</Record>\r\n"
    "</cRecordSet>\r\n";

std::string ToolPath() { return paths::ToInternal(fs::path(VELDANE_TOOLS_DIR) / "serz"); }

// The arguments are appended verbatim to the command line, so callers must quote each path
// themselves.
int RunSerz(const std::string& arguments) {
  const process::RunResult r = process::RunAndWait("\"" + ToolPath() + "\" " + arguments, false, 0);
  // Keeps a tool that never started from passing as one that refused its input, since
  // BadInputWritesNothing accepts any non-zero code.
  EXPECT_TRUE(r.started);
  return r.exitCode;
}

}  // namespace

TEST(SerzFormat, LaysXmlOutAsTheConverterDoes) {
  const std::optional<std::string> xml = serz::CanonicalXml(kMessy);
  ASSERT_TRUE(xml);
  EXPECT_EQ(*xml, kCanonical);
  // Laying out a laid-out text changes nothing.
  EXPECT_EQ(serz::CanonicalXml(kCanonical), kCanonical);
}

TEST(SerzFormat, BinaryFormIsMagicAndCompressedLaidOutXml) {
  const std::optional<std::string> bin = serz::EncodeSerz(kMessy);
  ASSERT_TRUE(bin);
  // The explicit length 8 is needed because the magic contains NUL bytes; without it the string
  // would end after "SERZ".
  EXPECT_EQ(bin->substr(0, 8), std::string("SERZ\0\0\1\0", 8));
  EXPECT_TRUE(serz::IsBinary(*bin));
  EXPECT_FALSE(serz::IsBinary(kMessy));
  EXPECT_EQ(serz::DecodeSerz(*bin), kCanonical);
}

TEST(SerzFormat, RefusesBadInput) {
  for (const std::string bad : {"", "plain text", "<a><b></a>", "<a>", "<a/><b/>", "<a>&nope;</a>",
                                "<a x=1/>", "<?xml version=\"1.0\"?>"})
    EXPECT_FALSE(serz::CanonicalXml(bad)) << bad;

  const std::string good = *serz::EncodeSerz("<a><b>text</b></a>");
  std::string garbled = good;
  // Offsets 12 and 13 lie past the 8-byte magic, so the header still matches and the damage has to
  // be noticed in what follows it.
  garbled[12] = static_cast<char>(garbled[12] ^ 0x5a);
  garbled[13] = static_cast<char>(garbled[13] ^ 0x5a);
  const std::string notXml = *serz::EncodeSerz("<a/>");
  const std::string cases[] = {
      "", "SERZ", std::string("SERZ\0\0\1\0", 8), good.substr(0, good.size() - 3), garbled,
      good + "trailing", "XERZ" + good.substr(4),
  };
  // The result is an optional, so this tests for absence: even an empty decoded string would count
  // as accepted. The size is printed because the cases hold raw bytes.
  for (const std::string& bad : cases) EXPECT_FALSE(serz::DecodeSerz(bad)) << bad.size();
  EXPECT_TRUE(serz::DecodeSerz(notXml));
}

TEST(SerzTool, ConvertsBothWaysWithEveryCommandForm) {
  TempFolders t;
  const fs::path root = t.SimulatorNative();
  TempFolders::WriteFile(root / "in.xml", kMessy);
  const std::string in = t.Internal("RailWorks/in.xml");

  // xml -> bin with native paths, "bin:" form.
  EXPECT_EQ(RunSerz("\"" + (root / "in.xml").string() + "\" bin:\"" + (root / "a.bin").string() + "\""), 0);
  EXPECT_EQ(serz::DecodeSerz(TempFolders::ReadFile(root / "a.bin")), kCanonical);
  // bin -> xml with internal paths, "xml:" form.
  EXPECT_EQ(RunSerz("\"" + t.Internal("RailWorks/a.bin") + "\" xml:\"" + t.Internal("RailWorks/a.xml") + "\""), 0);
  EXPECT_EQ(TempFolders::ReadFile(root / "a.xml"), kCanonical);
  // The " /bin:" and " /xml:" forms.
  EXPECT_EQ(RunSerz("\"" + in + "\" /bin:\"" + t.Internal("RailWorks/b.bin") + "\""), 0);
  // Equal bytes from two separate runs also require the encoding to be repeatable for the same
  // input.
  EXPECT_EQ(TempFolders::ReadFile(root / "b.bin"), TempFolders::ReadFile(root / "a.bin"));
  EXPECT_EQ(RunSerz("\"" + t.Internal("RailWorks/b.bin") + "\" /xml:\"" + t.Internal("RailWorks/b.xml") + "\""), 0);
  EXPECT_EQ(TempFolders::ReadFile(root / "b.xml"), kCanonical);
}

TEST(SerzTool, LoneInputWritesBesideIt) {
  TempFolders t;
  const fs::path root = t.SimulatorNative();
  TempFolders::WriteFile(root / "x" / "Engine.xml", kMessy);
  // With no output argument the name comes from the input: x/Engine.xml gives x/Engine.bin.
  EXPECT_EQ(RunSerz("\"" + t.Internal("RailWorks/x/Engine.xml") + "\""), 0);
  const std::string bin = TempFolders::ReadFile(root / "x" / "Engine.bin");
  EXPECT_EQ(serz::DecodeSerz(bin), kCanonical);

  TempFolders::WriteFile(root / "y" / "Tile.bin", bin);
  EXPECT_EQ(RunSerz("\"" + t.Internal("RailWorks/y/Tile.bin") + "\""), 0);
  EXPECT_EQ(TempFolders::ReadFile(root / "y" / "Tile.xml"), kCanonical);
}

TEST(SerzTool, BadInputWritesNothing) {
  TempFolders t;
  const fs::path root = t.SimulatorNative();
  const std::string good = *serz::EncodeSerz(kMessy);
  TempFolders::WriteFile(root / "text.bin", "neither binary nor XML");
  TempFolders::WriteFile(root / "cut.bin", good.substr(0, good.size() / 2));
  TempFolders::WriteFile(root / "broken.xml", "<a><b></a>");
  for (const char* name : {"text.bin", "cut.bin", "broken.xml", "missing.bin"}) {
    const fs::path out = root / (std::string(name) + ".out");
    EXPECT_NE(RunSerz("\"" + (root / name).string() + "\" xml:\"" + out.string() + "\""), 0) << name;
    EXPECT_FALSE(fs::exists(out)) << name;
    // The lone form would pick its own output name, such as text.xml for text.bin, which the
    // checks after the loop look for.
    EXPECT_NE(RunSerz("\"" + (root / name).string() + "\""), 0) << name;
  }
  EXPECT_FALSE(fs::exists(root / "text.xml"));
  EXPECT_FALSE(fs::exists(root / "cut.xml"));
  EXPECT_FALSE(fs::exists(root / "broken.bin"));
}
