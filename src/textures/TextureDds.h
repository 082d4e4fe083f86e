#pragma once
// The two formats of the texture tools, with no window: a texture's XML turned into a
// DDS file that image editors open plus the header file "<stem>dat" that keeps the rest
// of the XML, and the way back from the header file and an edited DDS file to the
// texture's XML. The DDS header carries fixed values (the flags, the pitch of the plain
// formats, a mip-map count one less than the levels), as every DDS file these tools
// ever wrote does; readers size a DDS file from its width, height, code and bit count.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace textures {

// ---- number functions ------------------------------------------------------------------
// Hex digits (upper case) of a text of binary digits, padded on the left to whole groups
// of four; "Error - Argument not a binary string" for any other character; "" for "".
std::string Bin2Hex(std::string_view binary);
// The binary digits of a whole number of 0 or more (cut towards minus infinity first),
// "" for 0; with a width (above 0) padded on the left to it, or "Error - Number exceeds
// specified bit size" when it needs more digits.
std::string Dec2Bin(double value, int width = 0);
// The hex digits of a number, no leading zeros ("" for 0); "-1" for a number whose
// decimal text has 29 characters or more.
std::string Dec2Hex(double value);
// The value of hex digits (either case; a character that is no hex digit counts as -1
// in its place); 0 for "". Throws RuntimeError 6 (overflow) past 32 bits.
int32_t Hex2Dec(std::string_view hex);

// ---- texture XML to DDS ---------------------------------------------------------------
// The DDS file of a texture's XML and the XML cut around its pixel data.
struct DdsFromTexture {
  std::string refusal;              // why it cannot be converted (the message); empty: done
  std::string formatName;           // "DXT1 ARGB", "RGB 8.8.8" …
  std::string dds;                  // the DDS file: 128 header bytes, then every level's bytes
  std::vector<std::string> pieces;  // the N + 1 pieces of the XML around the N levels' data
  std::vector<int32_t> sizes;       // the byte count of each level
  explicit operator bool() const { return refusal.empty(); }
};
// `matchCase`: the tags and the format text are found only as the converter writes them
// (the picture viewer's conversion), else in any letter case. Refused, nothing made: an
// unknown format; more than 16 levels; no level; a level whose byte count is no number,
// whose data is not hex digit pairs or does not give exactly its byte count; a "#" in the
// XML outside the pixel data (the header file stores double quotes as "#"); a width or
// height missing or above 65535.
DdsFromTexture TextureToDds(std::string_view xml, bool matchCase);

// The closing message of a conversion: the format and the number of levels the edited
// file must keep.
std::string DdsEditingMessage(const DdsFromTexture& converted);

// ---- the header file <stem>dat ------------------------------------------------------------
struct DdsHeader {
  std::vector<std::string> pieces;  // N + 1, with their double quotes
  std::vector<int32_t> sizes;       // N
  std::string texturePath;          // the texture the DDS file came from
};
// The header file's text: " N", the pieces as quoted records (each double quote written
// as "#"), the byte counts, the texture's path quoted; records end in CR LF.
std::string HeaderFileText(const DdsHeader& header);
// The header file read back ("#" becomes a double quote again). Nothing, and `problem`
// says why, when the text is no header file.
std::optional<DdsHeader> ReadHeaderFile(const std::string& text, std::string& problem);

// ---- DDS back to texture XML ------------------------------------------------------------
// The total of the byte counts.
int64_t DataLength(const DdsHeader& header);
// The texture's XML from the header file and a DDS file (its data from byte 128 on, the
// header skipped unread): piece 0, then for each level its bytes in lines of four groups
// of eight bytes (two upper-case hex digits each, groups joined by a blank, lines ended
// by LF, the LF before "</d:blob" left out) and the next piece. Each level gets exactly
// its byte count. Nothing, and `problem` says so with both lengths, when the DDS data is
// shorter than the byte counts.
std::optional<std::string> TextureXmlFromDds(const DdsHeader& header, std::string_view dds, std::string& problem);

}  // namespace textures
