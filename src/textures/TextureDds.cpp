/*
 * Turns a texture's XML into a DDS file and an edited DDS file back into XML. TextureToDds checks
 * the levels against their tags, cuts the XML into the pieces around the pixel data and builds the
 * DDS bytes. HeaderFileText and ReadHeaderFile carry those pieces, the byte counts and the
 * texture's path through a text file, and TextureXmlFromDds weaves the DDS bytes back between the
 * pieces. Input that cannot be converted comes back as a refusal or problem text; the number
 * functions underneath answer with error texts or, in Hex2Dec, an overflow error.
 */
#include "textures/TextureDds.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/Pictures.h"
#include "platform/RuntimeError.h"
#include "platform/VbHelpers.h"

namespace textures {
namespace {

constexpr const char* kUnsupported = "Sorry, unable to convert files of the following type at this time:-";
constexpr const char* kNothingWritten = "\r\nNo DDS file was written.";
constexpr size_t kMostLevels = 16;
constexpr size_t kDdsHeader = 128;
constexpr char kDigits[] = "0123456789ABCDEF";

// A field of the DDS header written through the number functions: `bytes` bytes of
// `value`, least significant first.
void PutField(std::string& dds, size_t at, long value, int bytes) {
  // Dec2Hex gives no leading zeros and "" for 0, so the text is padded to the full width before
  // pairs are taken from its right end. With 256 in two bytes, "100" becomes "0100", and the bytes
  // written are 00, then 01.
  std::string hex = Dec2Hex(static_cast<double>(value));
  if (hex.size() < static_cast<size_t>(bytes * 2)) hex.insert(0, bytes * 2 - hex.size(), '0');
  for (int i = 0; i < bytes; ++i) {
    const size_t pair = hex.size() - 2 * (i + 1);
    dds[at + i] = static_cast<char>(Hex2Dec(std::string_view(hex).substr(pair, 2)));
  }
}

std::string Header(const pictures::TextureFormat& format, long width, long height, size_t levels, long firstSize) {
  std::string h(kDdsHeader, '\0');
  h.replace(0, 4, "DDS ");
  h[4] = 124;
  // Read least significant byte first, the field is 0x000A1009 with several levels and 0x00081009
  // with one.
  h[8] = 0x09, h[9] = 0x10, h[10] = static_cast<char>(levels > 1 ? 0x0A : 0x08);
  // Only the lower two bytes of the height and width are written; the upper two keep the zeros the
  // header was filled with.
  PutField(h, 12, height, 2);
  PutField(h, 16, width, 2);
  // Nine levels give 8 here, and a single level gives 0.
  h[28] = static_cast<char>(levels - 1);
  h[76] = 32;
  // A format with a DXT digit stores the first level's byte count as its pitch, and the digit,
  // already a character, completes the four-letter code.
  if (format.dxtDigit != 0) {
    PutField(h, 20, firstSize, 4);
    h[80] = 0x04;
    h[84] = 'D', h[85] = 'X', h[86] = 'T', h[87] = format.dxtDigit;
    if (levels > 1) h[108] = 0x08, h[109] = 0x10, h[110] = 0x40;
  } else {
    // The plain formats carry fixed pitches: 4,194,304 for RGB, 4,096 for ARGB.
    if (format.bitsPerPixel == 24) h[22] = 0x40;
    else h[21] = 0x10;
    h[80] = 0x41;
    // From here on the pixel layout: 32 bits, with masks stored least significant byte first. They
    // read 0x00FF0000 for red, 0x0000FF00 for green, 0x000000FF for blue and 0xFF000000 for alpha,
    // which is the byte order B G R A.
    h[88] = 32;
    h[94] = h[97] = h[100] = h[107] = static_cast<char>(0xFF);
    h[109] = 0x10;
  }
  return h;
}

// A byte count as the tag writes it: decimal digits.
std::optional<int32_t> Count(const std::string& text) {
  // Ten digits are the length of the largest 32-bit count, so the 64-bit sum below cannot
  // overflow. "2147483648" gets through the loop and is turned down only by the limit after it.
  if (text.empty() || text.size() > 10) return std::nullopt;
  int64_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(n);
}

}  // namespace

// ---- number functions ------------------------------------------------------------------

std::string Bin2Hex(std::string_view binary) {
  // The whole text is checked before any digit is made, so the loop below can subtract '0'
  // unchecked. The error is returned as text, not thrown.
  for (const char c : binary)
    if (c != '0' && c != '1') return "Error - Argument not a binary string";
  // The outer remainder keeps a length that is already a multiple of four from gaining four zeros.
  // "101" is padded to "0101" and gives "5".
  std::string padded(static_cast<size_t>((4 - binary.size() % 4) % 4), '0');
  padded += binary;
  std::string out;
  out.reserve(padded.size() / 4);
  for (size_t i = 0; i < padded.size(); i += 4) {
    int v = 0;
    for (size_t j = 0; j < 4; ++j) v = v * 2 + (padded[i + j] - '0');
    out += kDigits[v];
  }
  return out;
}

std::string Dec2Bin(double value, int width) {
  double v = std::floor(value);
  std::string out;
  // Whole numbers of 0 and more; a negative one has no digits.
  while (v > 0) {
    // Halving a double is exact, so numbers beyond 64 bits convert too. The remainders come out
    // lowest first and are put in front: 6 gives 0, 1, 1 and so "110".
    const double half = std::floor(v / 2);
    out.insert(out.begin(), v - 2 * half > 0 ? '1' : '0');
    v = half;
  }
  if (width > 0) {
    if (out.size() > static_cast<size_t>(width)) return "Error - Number exceeds specified bit size";
    out.insert(0, static_cast<size_t>(width) - out.size(), '0');
  }
  return out;
}

std::string Dec2Hex(double value) {
  char text[400];
  // The buffer holds the longest double, which prints as 309 digits and a sign. The length is what
  // decides between "-1" and the digits.
  const int length = std::snprintf(text, sizeof text, "%.0f", value);
  if (length < 0 || length >= 29) return "-1";
  return Bin2Hex(Dec2Bin(value));
}

int32_t Hex2Dec(std::string_view hex) {
  int64_t sum = 0;
  const size_t n = hex.size();
  for (size_t i = 0; i < n; ++i) {
    const size_t distance = n - 1 - i;
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(hex[i])));
    // The search covers exactly the 16 digits, so the array's closing zero is never matched.
    const char* at = std::char_traits<char>::find(kDigits, 16, c);
    const int64_t digit = at ? at - kDigits : -1;
    // Zeros are skipped before the distance is tested, so leading zeros of any length are
    // harmless: "000000000F" is 15. Other digits add their place value, "1A" being 16 + 10 = 26.
    if (digit == 0) continue;
    if (distance >= 8) throw RuntimeError(errnum::kOverflow);  // beyond 32 bits
    sum += digit * (int64_t{1} << (4 * distance));
  }
  if (sum > INT32_MAX || sum < INT32_MIN) throw RuntimeError(errnum::kOverflow);
  return static_cast<int32_t>(sum);
}

// ---- texture XML to DDS ---------------------------------------------------------------

DdsFromTexture TextureToDds(std::string_view xml, bool matchCase) {
  DdsFromTexture out;
  // The limit passed is one above the most accepted, so that a texture with too many levels still
  // shows as such in the check of n below.
  pictures::TextureText text = pictures::ReadTextureText(xml, matchCase, kMostLevels + 1);
  if (!text.format) {
    out.refusal = std::string(kUnsupported) + " " + text.formatText + "\r\n";
    return out;
  }
  out.formatName = std::string(text.format->name);
  const size_t n = text.levels.size();
  if (n > kMostLevels) {
    out.refusal = std::string(kUnsupported) + "Multiple-Texture file.\r\n";
    return out;
  }
  if (n == 0) {
    out.refusal = std::string("This texture's XML holds no pixel data (no <d:blob> element).") + kNothingWritten;
    return out;
  }
  if (text.width == 0 || text.height == 0) {
    out.refusal = std::string("This texture's XML gives no width or height from 1 to 32768.") + kNothingWritten;
    return out;
  }
  size_t total = 0;
  for (size_t i = 0; i < n; ++i) {
    const pictures::TextureLevel& level = text.levels[i];
    const std::string number = std::to_string(i + 1);
    // The tag's count must be a number and must equal the bytes found. The way back cuts the DDS
    // data by these counts alone, so one wrong count would shift every level after it.
    const std::optional<int32_t> count = Count(level.sizeText);
    if (!count) {
      out.refusal = "The byte count of level " + number + " (\"" + level.sizeText + "\") is not a number." + kNothingWritten;
      return out;
    }
    if (!level.hexOk) {
      out.refusal = "Level " + number + " of the texture holds characters that are not hex digit pairs." + kNothingWritten;
      return out;
    }
    if (level.bytes.size() != static_cast<size_t>(*count)) {
      out.refusal = "Level " + number + " of the texture holds " + std::to_string(level.bytes.size()) +
                    " bytes, but its tag gives " + std::to_string(*count) + "." + kNothingWritten;
      return out;
    }
    out.sizes.push_back(*count);
    total += level.bytes.size();
  }
  // N levels leave N + 1 pieces. With two levels they run from the start to the first data, from
  // the end of the first data to the second, and from the end of the second to the end of the XML.
  out.pieces.reserve(n + 1);
  out.pieces.emplace_back(xml.substr(0, text.levels[0].dataStart));
  for (size_t i = 0; i < n; ++i) {
    const size_t end = i + 1 < n ? text.levels[i + 1].dataStart : xml.size();
    out.pieces.emplace_back(xml.substr(text.levels[i].dataEnd, end - text.levels[i].dataEnd));
  }
  for (const std::string& piece : out.pieces)
    if (piece.find('#') != std::string::npos) {
      out.refusal = std::string("This texture's XML holds a \"#\" outside its pixel data, which its header file "
                                "cannot keep apart from a double quote.") + kNothingWritten;
      out.pieces.clear();
      out.sizes.clear();
      return out;
    }

  out.dds = Header(*text.format, text.width, text.height, n, out.sizes[0]);
  out.dds.reserve(kDdsHeader + total);
  for (pictures::TextureLevel& level : text.levels) {
    out.dds.append(reinterpret_cast<const char*>(level.bytes.data()), level.bytes.size());
    // The swap gives each level's memory back as soon as it is copied; clear() would keep the
    // capacity, and the whole picture would be held twice.
    std::vector<uint8_t>().swap(level.bytes);
  }
  return out;
}

std::string DdsEditingMessage(const DdsFromTexture& converted) {
  // This is the true number of levels, not the header's mip-map field, which is one less.
  return "If you wish to edit this file, then it must be saved with the following format:-\r\n1. .DDS\r\n2. " +
         converted.formatName + "\r\n3. Number of Mip-Maps - " + std::to_string(converted.sizes.size());
}

// ---- the header file ----------------------------------------------------------------------

std::string HeaderFileText(const DdsHeader& header) {
  std::string out = " " + std::to_string(header.sizes.size()) + "\r\n";
  // Each piece is taken as a copy, so swapping the quotes leaves the caller's pieces as they were.
  for (std::string piece : header.pieces) {
    for (char& c : piece)
      if (c == '"') c = '#';
    out += "\"" + piece + "\"\r\n";
  }
  for (const int32_t size : header.sizes) out += std::to_string(size) + "\r\n";
  out += "\"" + header.texturePath + "\"\r\n";
  return out;
}

std::optional<DdsHeader> ReadHeaderFile(const std::string& text, std::string& problem) {
  vb::InputFields fields(text);
  const auto number = [&](int32_t& value) {
    const auto field = fields.Next();
    // A quoted field is no number here, and on failure `value` keeps what it held.
    const std::optional<int32_t> n = field && !field->quoted ? Count(field->Value()) : std::nullopt;
    if (n) value = *n;
    return n.has_value();
  };
  const auto quoted = [&](std::string& value) {
    const auto field = fields.Next();
    // A record whose closing quote is missing, as in a file cut short, is refused.
    if (!field || !field->quoted || !field->closed) return false;
    value = field->text;
    for (char& c : value)
      if (c == '#') c = '"';
    return true;
  };
  DdsHeader header;
  int32_t n = 0;
  // The range is checked before the lists are sized by it, so a damaged number cannot ask for a
  // huge allocation.
  if (!number(n) || n < 1 || n > static_cast<int32_t>(kMostLevels)) {
    problem = "it does not begin with a number of levels from 1 to 16";
    return std::nullopt;
  }
  // TextureXmlFromDds relies on this: one piece more than there are sizes.
  header.pieces.resize(static_cast<size_t>(n) + 1);
  header.sizes.resize(static_cast<size_t>(n));
  for (std::string& piece : header.pieces)
    if (!quoted(piece)) {
      problem = "it does not hold the texture's XML around its " + std::to_string(n) + " levels";
      return std::nullopt;
    }
  for (int32_t& size : header.sizes)
    if (!number(size)) {
      problem = "it does not hold the byte counts of its " + std::to_string(n) + " levels";
      return std::nullopt;
    }
  if (!quoted(header.texturePath) || header.texturePath.empty()) {
    problem = "it names no texture";
    return std::nullopt;
  }
  return header;
}

// ---- DDS back to texture XML ------------------------------------------------------------

int64_t DataLength(const DdsHeader& header) {
  // Sixteen counts can add up to far more than 32 bits hold, hence the 64-bit total.
  int64_t total = 0;
  for (const int32_t size : header.sizes) total += size;
  return total;
}

std::optional<std::string> TextureXmlFromDds(const DdsHeader& header, std::string_view dds, std::string& problem) {
  const int64_t needed = DataLength(header);
  // The size is compared first because subtracting 128 from a smaller unsigned size would wrap to
  // a huge number. Data beyond the needed length is ignored.
  const int64_t held = dds.size() > kDdsHeader ? static_cast<int64_t>(dds.size() - kDdsHeader) : 0;
  if (held < needed) {
    problem = "The DDS file holds " + std::to_string(held) + " bytes of picture data after its header, but the " +
              "texture needs " + std::to_string(needed) + ".\r\nNothing was converted.";
    return std::nullopt;
  }
  size_t length = 0;
  for (const std::string& piece : header.pieces) length += piece.size();
  std::string xml;
  // Eight bytes become 16 hex digits and one separator, 17 characters, hence the 17 / 8.
  xml.reserve(length + static_cast<size_t>(needed) * 17 / 8 + 16);
  xml += header.pieces[0];
  // The pointer runs on through all levels without being reset, since their data lies back to
  // back.
  const auto* byte = reinterpret_cast<const unsigned char*>(dds.data()) + kDdsHeader;
  for (size_t i = 0; i < header.sizes.size(); ++i) {
    const size_t count = static_cast<size_t>(header.sizes[i]);
    // A level of 64 bytes makes eight groups: a line feed follows the fourth, and nothing follows
    // the eighth because `done` has then reached the count.
    for (size_t done = 0, group = 0; done < count; ++group) {
      const size_t take = std::min<size_t>(8, count - done);
      for (size_t b = 0; b < take; ++b, ++byte) {
        xml += kDigits[*byte >> 4];
        xml += kDigits[*byte & 15];
      }
      done += take;
      // Groups are joined by a blank, four make a line; the level's last line runs
      // straight into its closing tag.
      if (group % 4 != 3) xml += ' ';
      else if (done < count) xml += '\n';
    }
    xml += header.pieces[i + 1];
  }
  return xml;
}

}  // namespace textures
