// A large binary's text is written to its file as the decode makes it, and checked as it
// is written: the file is the decode's text, what the text cannot say is kept beside it,
// and a binary that fails part-way leaves no part of a text under the name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/Converter.h"
#include "platform/codec/SerzCodec.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {

// About `bytes` of XML in rows whose smallest value seven decimals do not pin down, so
// each row's bytes are kept beside the text.
std::string Rows(std::size_t bytes) {
  std::string xml = "<cRecordSet d:id=\"1\">";
  for (unsigned n = 0; xml.size() < bytes; ++n)
    xml += "<cEntity d:id=\"" + std::to_string(1000 + n) + "\"><Name d:type=\"cDeltaString\">Wagon " +
           std::to_string(n) +
           " &amp; co</Name><RXAxis d:numElements=\"3\" d:elementType=\"sFloat32\" d:precision=\"string\">0.00000012 " +
           std::to_string(n % 97) + ".25 -1.5</RXAxis></cEntity>";
  return xml + "</cRecordSet>";
}

}  // namespace

TEST(ConverterLargeFile, TextIsWrittenAsItIsMadeAndLeftOnlyWhole) {
  TempFolders t;
  const fs::path sim = t.SimulatorNative();
  const std::string s = t.Simulator();
  const std::string binary = serz::Encode(Rows(std::size_t{8} << 20));
  ASSERT_GT(binary.size(), std::size_t{1} << 20);  // far beyond a small file's text
  serz::Kept kept;
  const std::string xml = serz::Decode(binary, &kept);
  ASSERT_NE(kept.values, nullptr);
  TempFolders::WriteFile(sim / "Large.bin", binary);
  TempFolders::WriteFile(sim / "Large.xml", "stale output of an earlier run");
  const converter::Result r = converter::ToXml(s + "\\Large.bin", s + "\\Large.xml");
  ASSERT_TRUE(r) << r.Details();
  EXPECT_EQ(TempFolders::ReadFile(sim / "Large.xml"), xml);
  EXPECT_EQ(r.kept, kept);
  ASSERT_TRUE(converter::ToBin(s + "\\Large.xml", s + "\\Again.bin", r.kept)) << converter::LastError();
  EXPECT_EQ(TempFolders::ReadFile(sim / "Again.bin"), binary);

  // Refused half-way, or at its last byte, after most of its text was written.
  for (const std::size_t cut : {binary.size() / 2, binary.size() - 1}) {
    SCOPED_TRACE(cut);
    TempFolders::WriteFile(sim / "Cut.bin", binary.substr(0, cut));
    TempFolders::WriteFile(sim / "Cut.xml", "stale output of an earlier run");
    const converter::Result cutShort = converter::ToXml(s + "\\Cut.bin", s + "\\Cut.xml");
    EXPECT_FALSE(cutShort);
    EXPECT_EQ(converter::LastError().rfind((sim / "Cut.bin").string() + ": byte ", 0), 0u) << converter::LastError();
    EXPECT_TRUE(cutShort.kept.empty());
    EXPECT_FALSE(fs::exists(sim / "Cut.xml"));
  }
  // No folder to write into: nothing made.
  EXPECT_FALSE(converter::ToXml(s + "\\Large.bin", s + "\\No folder\\Large.xml"));
  EXPECT_FALSE(fs::exists(sim / "No folder"));
}

// A write that fails part-way (the disk full after a megabyte, whichever of the two
// threads meets it) is told, and leaves no part of a text under the name.
TEST(ConverterLargeFile, AFailedWriteIsToldAndLeavesNoFile) {
  TempFolders t;
  const fs::path sim = t.SimulatorNative();
  const std::string s = t.Simulator();
  TempFolders::WriteFile(sim / "Large.bin", serz::Encode(Rows(std::size_t{8} << 20)));
  const int code = testsupport::InChildWithFileSizeLimit(std::size_t{1} << 20, [&] {
    if (converter::ToXml(s + "\\Large.bin", s + "\\Large.xml")) return 1;
    if (converter::LastError() != (sim / "Large.xml").string() + ": cannot be written") return 2;
    return fs::exists(sim / "Large.xml") ? 3 : 0;
  });
  EXPECT_EQ(code, 0);
  ASSERT_TRUE(converter::ToXml(s + "\\Large.bin", s + "\\Large.xml")) << converter::LastError();
}
