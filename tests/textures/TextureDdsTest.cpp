// The texture tools' formats without a window: the number functions, a texture's XML
// made into a DDS file and its header file, and the way back to the texture's XML.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/RuntimeError.h"
#include "platform/codec/SerzCodec.h"
#include "support/TextureXml.h"
#include "textures/TextureDds.h"

namespace {

using textures::DdsFromTexture;

// Reads four bytes, lowest first, as DDS fields are stored: 00 01 00 00 gives 256. The cast to
// uint8_t matters because a signed char of 0x80 or more would otherwise fill the upper bits with
// ones. The caller makes sure that at + 3 lies inside the string.
uint32_t U32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
  return v;
}

// Level bytes that differ from level to level and from byte to byte.
std::vector<std::vector<uint8_t>> Levels(const std::vector<size_t>& sizes) {
  // Byte j of level i is (7j + 31i + 1) mod 256, so level 0 starts 1, 8, 15 and level 1 starts at
  // 32. The value doesn't depend on the sizes, so a test can make level 0 again on its own with
  // Levels({64})[0].
  std::vector<std::vector<uint8_t>> levels;
  for (size_t i = 0; i < sizes.size(); ++i) {
    std::vector<uint8_t> level(sizes[i]);
    for (size_t j = 0; j < level.size(); ++j) level[j] = static_cast<uint8_t>(j * 7 + i * 31 + 1);
    levels.push_back(std::move(level));
  }
  return levels;
}

// The DXT1 level sizes of a 256x256 texture with nine levels.
const std::vector<size_t> kNineLevels{32768, 8192, 2048, 512, 128, 32, 8, 8, 8};

// The tests pick formats by index, so the order is fixed: 0, 1 and 4 come out as DXT1, DXT3 and
// DXT5, while 2 and 3 are the uncompressed kinds.
const char* const kFormats[] = {"HC_IMAGE_FORMAT_COMPRESSED", "HC_IMAGE_FORMAT_COMPRESSED_EXPL_ALPHA",
                                "HC_IMAGE_FORMAT_COL888", "HC_IMAGE_FORMAT_COLA8888",
                                "HC_IMAGE_FORMAT_COMPRESSED_INTERP_ALPHA"};

}  // namespace

TEST(TextureDds, NumberFunctions) {
  // A character that is no hex digit counts as -1 instead of stopping the conversion: "1G" is 1 *
  // 16 - 1 = 15.
  const std::pair<const char*, int32_t> hex2dec[] = {{"7C", 124}, {"", 0}, {"ff", 255}, {"1000", 4096},
                                                      {"7FFFFFFF", INT32_MAX}, {"G", -1}, {"1G", 15}};
  for (const auto& [text, value] : hex2dec) EXPECT_EQ(textures::Hex2Dec(text), value) << text;
  // One digit more than fits: the value is 2^32, past the int32_t result, and this is reported by
  // an exception, not by a return value.
  EXPECT_THROW(textures::Hex2Dec("100000000"), RuntimeError);

  // Zero gives an empty text, not "0", a fraction is cut off (7.9 gives "7"), and a number that is
  // too large gives the text "-1".
  const std::pair<double, const char*> dec2hex[] = {{0, ""}, {255, "FF"}, {4096, "1000"}, {32768, "8000"},
                                                     {1e29, "-1"}, {7.9, "7"}};
  for (const auto& [value, text] : dec2hex) EXPECT_EQ(textures::Dec2Hex(value), text) << value;

  // Nine digits show that grouping starts from the right: 1 0000 0000 is "100". A digit other than
  // 0 or 1 returns the error as the result text, so a caller must look at the text.
  const std::pair<const char*, const char*> bin2hex[] = {{"101", "5"}, {"", ""}, {"11111111", "FF"},
                                                          {"100000000", "100"},
                                                          {"102", "Error - Argument not a binary string"}};
  for (const auto& [text, hex] : bin2hex) EXPECT_EQ(textures::Bin2Hex(text), hex) << text;

  // With a bit size the result is padded with zeros on the left, and a number that needs more bits
  // is refused: 5 needs three. Without one there is no padding, so 0 gives an empty text.
  EXPECT_EQ(textures::Dec2Bin(5, 8), "00000101");
  EXPECT_EQ(textures::Dec2Bin(5, 2), "Error - Number exceeds specified bit size");
  EXPECT_EQ(textures::Dec2Bin(5), "101");
  EXPECT_EQ(textures::Dec2Bin(0), "");
  EXPECT_EQ(textures::Dec2Bin(6.5), "110");
}

TEST(TextureDds, HeaderFieldsOfEachKindAndLevelCount) {
  struct Case {
    const char* format;
    int width, height;
    std::vector<size_t> sizes;
    uint32_t flags, pitch, mips, pfFlags, code, bits, caps;
    const char* name;
  };
  // The mip field holds the levels after the first, so nine levels give 8 and a single level 0.
  // More than one level also adds 0x00020000 to the flags. For the compressed kinds the pitch is
  // the byte count of the first level, and the code is the four letters read lowest byte first:
  // 0x31545844 is "DXT1".
  const Case cases[] = {
      {kFormats[0], 256, 256, {32768}, 0x00081009, 32768, 0, 4, 0x31545844, 0, 0, "DXT1 ARGB"},
      {kFormats[0], 256, 256, kNineLevels, 0x000A1009, 32768, 8, 4, 0x31545844, 0, 0x00401008, "DXT1 ARGB"},
      {kFormats[1], 512, 256, {131072, 32768}, 0x000A1009, 131072, 1, 4, 0x33545844, 0, 0x00401008, "DXT3 ARGB"},
      {kFormats[4], 64, 32, {2048}, 0x00081009, 2048, 0, 4, 0x35545844, 0, 0, "DXT5 ARGB"},
      {kFormats[2], 8, 4, {96, 24}, 0x000A1009, 0x00400000, 1, 0x41, 0, 32, 0x00001000, "RGB 8.8.8"},
      {kFormats[3], 8, 4, {128}, 0x00081009, 0x00001000, 0, 0x41, 0, 32, 0x00001000, "ARGB 8.8.8.8"},
  };
  for (const Case& c : cases) {
    const auto levels = Levels(c.sizes);
    const DdsFromTexture made = textures::TextureToDds(texture_xml::Xml(c.format, c.width, c.height, levels), false);
    ASSERT_TRUE(made) << made.refusal;
    const std::string& d = made.dds;
    size_t total = 0;
    for (size_t s : c.sizes) total += s;
    // The 128 bytes are the four of "DDS " and the 124 of the header. This has to stop the test on
    // failure, since the reads below index into the string unchecked.
    ASSERT_EQ(d.size(), 128 + total) << c.name;
    EXPECT_EQ(d.substr(0, 4), "DDS ");
    EXPECT_EQ(U32(d, 4), 124u);
    EXPECT_EQ(U32(d, 8), c.flags) << c.name;
    EXPECT_EQ(U32(d, 12), static_cast<uint32_t>(c.height));
    EXPECT_EQ(U32(d, 16), static_cast<uint32_t>(c.width));
    EXPECT_EQ(U32(d, 20), c.pitch) << c.name;
    EXPECT_EQ(U32(d, 28), c.mips) << c.name;
    EXPECT_EQ(U32(d, 76), 32u);
    EXPECT_EQ(U32(d, 80), c.pfFlags) << c.name;
    EXPECT_EQ(U32(d, 84), c.code) << c.name;
    EXPECT_EQ(U32(d, 88), c.bits) << c.name;
    // The colour masks are filled only for the uncompressed kinds; the compressed ones leave all
    // four at zero.
    const bool plain = c.pfFlags == 0x41;
    EXPECT_EQ(U32(d, 92), plain ? 0x00FF0000u : 0u);
    EXPECT_EQ(U32(d, 96), plain ? 0x0000FF00u : 0u);
    EXPECT_EQ(U32(d, 100), plain ? 0x000000FFu : 0u);
    EXPECT_EQ(U32(d, 104), plain ? 0xFF000000u : 0u);
    EXPECT_EQ(U32(d, 108), c.caps) << c.name;
    EXPECT_EQ(d.substr(112, 16), std::string(16, '\0'));
    EXPECT_EQ(d.substr(32, 44), std::string(44, '\0'));
    // The levels follow the header in their order, with no padding between them.
    std::string data;
    for (const auto& level : levels) data.append(level.begin(), level.end());
    EXPECT_EQ(d.substr(128), data) << c.name;
    EXPECT_EQ(made.formatName, c.name);
    EXPECT_EQ(made.sizes.size(), c.sizes.size());
  }
  // Width 512 and height 256 as the header writes them.
  const DdsFromTexture wide = textures::TextureToDds(texture_xml::Xml(kFormats[0], 512, 256, Levels({8})), false);
  // Height comes before width: 256 is 00 01 00 00 and 512 is 00 02 00 00. The length of 8 must be
  // given, because the text starts with a zero byte and would otherwise be taken as empty.
  EXPECT_EQ(wide.dds.substr(12, 8), std::string("\x00\x01\x00\x00\x00\x02\x00\x00", 8));
  const DdsFromTexture nine = textures::TextureToDds(texture_xml::Xml(kFormats[0], 256, 256, Levels(kNineLevels)), false);
  // The message counts all levels, 9 here, although the mip field of the same file holds 8.
  EXPECT_EQ(textures::DdsEditingMessage(nine),
            "If you wish to edit this file, then it must be saved with the following format:-\r\n1. .DDS\r\n2. "
            "DXT1 ARGB\r\n3. Number of Mip-Maps - 9");
}

TEST(TextureDds, WhatCannotBeConvertedIsRefusedAndNamed) {
  // The two levels differ in size so that a replacement of d:size="16" hits the second level and
  // leaves the first alone.
  const std::string good = texture_xml::Xml(kFormats[0], 16, 8, Levels({64, 16}));
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string xml = good;
    // Changes the first occurrence only. The text in `from` must be present, otherwise replace
    // throws std::out_of_range.
    xml.replace(xml.find(from), from.size(), to);
    return xml;
  };
  const std::string unsupported = "Sorry, unable to convert files of the following type at this time:-";
  struct Case {
    std::string xml;
    bool matchCase;
    std::string refusal;  // empty: converted
  };
  // Sixteen levels are the most that convert; the seventeenth makes it a refusal. A "#" in the
  // name is refused because the header file writes quotes as "#", so the way back could not tell
  // the two apart.
  const std::vector<Case> cases = {
      {texture_xml::Xml("HC_IMAGE_FORMAT_LUMINANCE", 4, 4, Levels({16})), false,
       unsupported + " HC_IMAGE_FORMAT_LUMINANCE\r\n"},
      // Letter case: any in the main window, only the converter's in the viewer.
      {replaced("HC_IMAGE_FORMAT_COMPRESSED", "hc_image_format_compressed"), false, ""},
      {replaced("HC_IMAGE_FORMAT_COMPRESSED", "hc_image_format_compressed"), true,
       unsupported + " hc_image_format_compressed\r\n"},
      {replaced("<d:blob d:size=\"64\">", "<D:BLOB d:size=\"64\">"), false, ""},
      {texture_xml::Xml(kFormats[0], 4, 4, Levels(std::vector<size_t>(16, 8))), true, ""},
      {texture_xml::Xml(kFormats[0], 4, 4, Levels(std::vector<size_t>(17, 8))), true,
       unsupported + "Multiple-Texture file.\r\n"},
      {texture_xml::Xml(kFormats[0], 4, 4, {}), false, "no <d:blob> element"},
      {replaced("d:size=\"16\"", "d:size=\"sixteen\""), false, "level 2 (\"sixteen\") is not a number"},
      {replaced("d:size=\"16\"", "d:size=\"24\""), false, "Level 2 of the texture holds 16 bytes, but its tag gives 24"},
      {replaced("d:size=\"16\">", "d:size=\"16\">0G"), false, "Level 2 of the texture holds characters that are not hex"},
      {replaced("<Name d:type=\"cDeltaString\">body", "<Name d:type=\"cDeltaString\">body#2"), false,
       "holds a \"#\" outside its pixel data"},
      {replaced("<Width d:type=\"sUInt32\">16", "<Width d:type=\"sUInt32\">0"), false, "no width or height"},
  };
  for (const Case& c : cases) {
    const DdsFromTexture made = textures::TextureToDds(c.xml, c.matchCase);
    if (c.refusal.empty()) {
      EXPECT_TRUE(made) << made.refusal;
      continue;
    }
    ASSERT_FALSE(made) << c.refusal;
    // The expected text is searched for inside the refusal, so a case need only give the part that
    // tells it from the others.
    EXPECT_NE(made.refusal.find(c.refusal), std::string::npos) << made.refusal;
    EXPECT_TRUE(made.dds.empty());
  }
  // Hex broken over lines with blanks, and in lower case, gives the same bytes.
  const auto levels = Levels(kNineLevels);
  const std::string plain = textures::TextureToDds(texture_xml::Xml(kFormats[0], 256, 256, levels), false).dds;
  std::string broken = texture_xml::Xml(kFormats[0], 256, 256, levels, true);
  // The search goes on behind the inserted pair. From at + 1 it would find the same LF again and
  // never end.
  for (size_t at = broken.find('\n'); at != std::string::npos; at = broken.find('\n', at + 3)) broken.replace(at, 1, "\r\n");
  // This lowers A to F in the whole XML, the format name included, so the conversion below must
  // run with matchCase false.
  for (char& c : broken)
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  EXPECT_EQ(textures::TextureToDds(broken, false).dds, plain);
}

TEST(TextureDds, TheHeaderFileKeepsTheXmlAroundThePixelData) {
  const std::string xml = texture_xml::Xml(kFormats[4], 8, 8, Levels({64, 16, 16}));
  const DdsFromTexture made = textures::TextureToDds(xml, false);
  ASSERT_TRUE(made);
  // Three levels give four pieces: the XML before the first level's data, the two stretches
  // between levels, and the rest after the last.
  ASSERT_EQ(made.pieces.size(), 4u);
  EXPECT_EQ(made.pieces[1], "</d:blob>\r\n\t\t<d:blob d:size=\"16\">");
  const std::string text = textures::HeaderFileText({made.pieces, made.sizes, "C:\\Sim\\Assets\\Body.TgPcDx"});
  EXPECT_EQ(text.substr(0, 5), " 3\r\n\"");
  // The search starts just behind the opening quote at index 4. The next quote must be the one
  // that closes the line; a quote kept inside the piece would be found earlier.
  EXPECT_EQ(text.find('"', 5), text.find("\"\r\n", 5)) << "the quotes inside the pieces are written as #";
  EXPECT_NE(text.find("<d:blob d:size=#16#>\"\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n64\r\n16\r\n16\r\n\"C:\\Sim\\Assets\\Body.TgPcDx\"\r\n"), std::string::npos);

  std::string problem;
  const auto header = textures::ReadHeaderFile(text, problem);
  ASSERT_TRUE(header) << problem;
  EXPECT_EQ(header->pieces, made.pieces);
  EXPECT_EQ(header->sizes, made.sizes);
  EXPECT_EQ(header->texturePath, "C:\\Sim\\Assets\\Body.TgPcDx");
  // In turn: no text, a count of three with a single piece, a text cut before its texture path
  // (that last line is 29 characters long), and a count of 17 before the pieces of three levels.
  for (const std::string& bad : {std::string(), std::string(" 3\r\n\"a\"\r\n"), text.substr(0, text.size() - 30),
                                 std::string(" 17\r\n") + text.substr(4)}) {
    // Cleared each time, so that the message of the previous text cannot pass for this one's.
    problem.clear();
    EXPECT_FALSE(textures::ReadHeaderFile(bad, problem)) << bad;
    EXPECT_FALSE(problem.empty());
  }
}

TEST(TextureDds, TheXmlOfADdsFileHasItsLinesAndEachLevelItsBytes) {
  const DdsFromTexture made = textures::TextureToDds(texture_xml::Xml(kFormats[0], 8, 8, Levels({64, 24, 16})), false);
  const textures::DdsHeader header{made.pieces, made.sizes, "C:\\T.TgPcDx"};
  std::string problem;
  const auto xml = textures::TextureXmlFromDds(header, made.dds, problem);
  ASSERT_TRUE(xml) << problem;
  const std::vector<uint8_t> level1 = Levels({64})[0];
  // A line holds 32 bytes as four groups of 16 digits, with blanks only between the groups when
  // the line is full.
  const std::string hex1 = texture_xml::Hex(level1);
  // 64 bytes: two full lines, the LF before the closing tag left out.
  const std::string first = hex1.substr(0, 16) + " " + hex1.substr(16, 16) + " " + hex1.substr(32, 16) + " " +
                            hex1.substr(48, 16) + "\n" + hex1.substr(64, 16) + " " + hex1.substr(80, 16) + " " +
                            hex1.substr(96, 16) + " " + hex1.substr(112, 16) + "</d:blob>";
  EXPECT_NE(xml->find("<d:blob d:size=\"64\">" + first), std::string::npos) << *xml;
  // 24 and 16 bytes: one line of three groups and one of two, each ending in its blank.
  EXPECT_NE(xml->find(" </d:blob>\r\n\t\t<d:blob d:size=\"16\">"), std::string::npos);
  // The tag is 20 characters long, and two groups with the blank between them take 16 + 1 + 16 =
  // 33, so the check starts at the blank after the last group.
  const size_t last = xml->find("<d:blob d:size=\"16\">") + 20;
  EXPECT_EQ(xml->substr(last + 33, 10), " </d:blob>");
  EXPECT_EQ(textures::TextureToDds(*xml, false).dds, made.dds) << "each level got exactly its bytes";

  // Data shorter than the byte counts: both lengths, nothing made.
  problem.clear();
  // The levels need 64 + 24 + 16 = 104 bytes. One byte less leaves 103, counted without the 128 of
  // the header.
  EXPECT_FALSE(textures::TextureXmlFromDds(header, made.dds.substr(0, made.dds.size() - 1), problem));
  EXPECT_NE(problem.find("103 bytes"), std::string::npos) << problem;
  EXPECT_NE(problem.find("104"), std::string::npos) << problem;
}

TEST(TextureDds, EveryFormatAndLevelCountComesBackAsTheSameTexture) {
  for (const char* format : kFormats)
    for (size_t n = 1; n <= 16; ++n) {
      // Levels of 8 to 136 bytes: some end inside a line.
      std::vector<size_t> sizes;
      // The sizes fall by 8 from 136: three levels have 136, 128 and 120 bytes, that is four lines
      // and one group, four full lines, and three lines and three groups.
      for (size_t i = 0; i < n; ++i) sizes.push_back(8 * (17 - i));
      const std::string xml = texture_xml::Xml(format, 16, 16, Levels(sizes));
      const DdsFromTexture main = textures::TextureToDds(xml, false);
      ASSERT_TRUE(main) << format << " " << n << ": " << main.refusal;
      // The viewer's conversion gives the same bytes.
      EXPECT_EQ(textures::TextureToDds(xml, true).dds, main.dds) << format << " " << n;
      std::string problem;
      // The header goes through its text form, so the exchange of quotes and "#" is part of the
      // round trip.
      const auto header = textures::ReadHeaderFile(textures::HeaderFileText({main.pieces, main.sizes, "C:\\x.TgPcDx"}),
                                                   problem);
      ASSERT_TRUE(header) << problem;
      const auto back = textures::TextureXmlFromDds(*header, main.dds, problem);
      ASSERT_TRUE(back) << problem;
      // The encoded forms are compared, not the XML texts, because the way back lays out the hex
      // digits in lines of its own.
      EXPECT_EQ(serz::Encode(*back), serz::Encode(xml)) << format << " " << n;
    }
}
