#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <utility>
#include <vector>

#include "platform/Paths.h"
#include "platform/batch/Process.h"
#include "platform/codec/SerzCodec.h"
#include "support/SerzBytes.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {

const std::string kDecl = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
const std::string kRootAttrs = " xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\"";

using serzbytes::Bytes;
using serzbytes::NewString;
using serzbytes::U32;

// A one-value document: <Root><NAME d:type=TYPE ...>TEXT</NAME></Root>.
std::string ValueDoc(std::string_view type, std::string_view text, std::string_view extra = "") {
  return "<Root><V d:type=\"" + std::string(type) + "\"" + std::string(extra) + ">" +
         std::string(text) + "</V></Root>";
}

// The value line the codec writes for that document.
std::string ValueLine(const std::string& xml) {
  const std::string out = serz::Decode(serz::Encode(xml));
  const auto start = out.find("\t<V");
  return out.substr(start + 1, out.find("\r\n", start) - start - 1);
}

class TextSource : public serz::Source {
 public:
  explicit TextSource(std::string_view s) : s_(s) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t n = std::min<std::size_t>(std::min<std::size_t>(size, 7), s_.size());  // small pieces
    std::memcpy(buffer, s_.data(), n);
    s_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view s_;
};

}  // namespace

// The byte examples of the format note: a blueprint header, new and cached records.
TEST(SerzCodec, DecodesTheFormatsByteExamples) {
  const std::string bin = std::string(serz::kMagic) +
                          Bytes({0xFF, 0x50}) + NewString("cBlueprintLoader") + U32(0) + U32(4) +
                          Bytes({0xFF, 0x56}) + NewString("Flipped") + NewString("bool") + Bytes({1}) +
                          Bytes({0xFF, 0x56}) + NewString("English") + NewString("cDeltaString") +
                          NewString("") +
                          Bytes({0x02, 0x05, 0x00}) +  // cached English, the empty string by index
                          Bytes({0xFF, 0x4E}) +        // nil
                          Bytes({0xFF, 0x70, 0x00, 0x00});
  const std::string xml = kDecl + "<cBlueprintLoader" + kRootAttrs + ">\r\n"
                          "\t<Flipped d:type=\"bool\">1</Flipped>\r\n"
                          "\t<English d:type=\"cDeltaString\"></English>\r\n"
                          "\t<English d:type=\"cDeltaString\"></English>\r\n"
                          "\t<d:nil/>\r\n"
                          "</cBlueprintLoader>\r\n";
  EXPECT_EQ(serz::Decode(bin), xml);
  EXPECT_EQ(serz::Encode(xml), bin);  // the encoder hands out slots and strings the same way
}

TEST(SerzCodec, LaysOutElementsAsTheConverterDoes) {
  const std::string in =
      "<?xml version=\"1.0\"?><!-- c --><cRecordSet xmlns:d=\"x\" d:version=\"1.0\" d:id=\"-1\">"
      "<Network-cTrackFollower d:id=\"12\"><e d:type=\"sInt32\">5</e></Network-cTrackFollower>"
      "<Other/><Empty></Empty><Name d:type=\"cDeltaString\"/>"
      "<Ref d:type=\"ref\">-7</Ref><d:blob d:size=\"4\">00ff0180</d:blob>"
      "<Vec d:numElements=\"2\" d:elementType=\"sUInt32\" d:precision=\"string\">4294967295 0</Vec>"
      "</cRecordSet>";
  const std::string want = kDecl + "<cRecordSet" + kRootAttrs + " d:id=\"-1\">\r\n"
                           "\t<Network-cTrackFollower d:id=\"12\">\r\n"
                           "\t\t<e d:type=\"sInt32\">5</e>\r\n"
                           "\t</Network-cTrackFollower>\r\n"
                           "\t<Other/>\r\n"
                           "\t<Empty/>\r\n"
                           "\t<Name d:type=\"cDeltaString\"></Name>\r\n"
                           "\t<Ref d:type=\"ref\">-7</Ref>\r\n"
                           "\t<d:blob d:size=\"4\">00FF0180</d:blob>\r\n"
                           "\t<Vec d:numElements=\"2\" d:elementType=\"sUInt32\" d:precision=\"string\">"
                           "4294967295 0</Vec>\r\n"
                           "</cRecordSet>\r\n";
  const std::string bin = serz::Encode(in);
  EXPECT_EQ(serz::Decode(bin), want);
  // "::" in the binary name, an empty name for "e".
  EXPECT_NE(bin.find(NewString("Network::cTrackFollower")), std::string::npos);
  EXPECT_NE(bin.find(NewString("")), std::string::npos);
}

TEST(SerzCodec, ValueTextForms) {
  struct Case {
    std::string type, text, extra, line;
  };
  const std::string f32 = " d:precision=\"string\"";
  const Case cases[] = {
      {"bool", "0", "", "<V d:type=\"bool\">0</V>"},
      {"bool", "1", "", "<V d:type=\"bool\">1</V>"},
      {"sInt8", "-128", "", "<V d:type=\"sInt8\">-128</V>"},
      {"sInt8", "127", "", "<V d:type=\"sInt8\">127</V>"},
      {"sUInt8", "255", "", "<V d:type=\"sUInt8\">255</V>"},
      {"sInt16", "-32768", "", "<V d:type=\"sInt16\">-32768</V>"},
      {"sUInt16", "65535", "", "<V d:type=\"sUInt16\">65535</V>"},
      {"sInt32", "-2147483648", "", "<V d:type=\"sInt32\">-2147483648</V>"},
      {"sUInt32", "4294967295", "", "<V d:type=\"sUInt32\">4294967295</V>"},
      {"sInt64", "-9223372036854775808", "", "<V d:type=\"sInt64\">-9223372036854775808</V>"},
      {"sUInt64", "18446744073709551615", "", "<V d:type=\"sUInt64\">18446744073709551615</V>"},
      {"sUInt64", " 007 ", "", "<V d:type=\"sUInt64\">7</V>"},
      // Floats: the text has six digits, the exact value is in d:alt_encoding.
      {"sFloat32", "1", "", "<V d:type=\"sFloat32\" d:alt_encoding=\"000000000000F03F\"" + f32 + ">1</V>"},
      {"sFloat32", "170.722", " d:alt_encoding=\"000000A01A576540\"",
       "<V d:type=\"sFloat32\" d:alt_encoding=\"000000A01A576540\"" + f32 + ">170.722</V>"},
      {"sFloat32", "170.722", "", "<V d:type=\"sFloat32\" d:alt_encoding=\"000000A01A576540\"" + f32 + ">170.722</V>"},
      {"sFloat32", "0", " d:alt_encoding=\"0000000000000080\"",
       "<V d:type=\"sFloat32\" d:alt_encoding=\"0000000000000080\"" + f32 + ">-0</V>"},
      {"sFloat32", "-0", "", "<V d:type=\"sFloat32\" d:alt_encoding=\"0000000000000080\"" + f32 + ">-0</V>"},
      {"sFloat32", "inf", "", "<V d:type=\"sFloat32\" d:alt_encoding=\"000000000000F07F\"" + f32 + ">inf</V>"},
      {"sFloat32", "-inf", "", "<V d:type=\"sFloat32\" d:alt_encoding=\"000000000000F0FF\"" + f32 + ">-inf</V>"},
      {"sFloat32", "nan", " d:alt_encoding=\"000000E0FFFFFF7F\"",
       "<V d:type=\"sFloat32\" d:alt_encoding=\"000000E0FFFFFF7F\"" + f32 + ">nan</V>"},
      {"sFloat32", "3.4028235e38", "",
       "<V d:type=\"sFloat32\" d:alt_encoding=\"000000E0FFFFEF47\"" + f32 + ">3.40282e+38</V>"},
      {"sFloat32", "1e-7", "", "<V d:type=\"sFloat32\" d:alt_encoding=\"000000A0F2D77A3E\"" + f32 + ">1e-07</V>"},
      {"sFloat64", "1e100", "", "<V d:type=\"sFloat64\" d:alt_encoding=\"7DC39425AD49B254\"" + f32 + ">1e+100</V>"},
      {"sFloat64", "1.2345679", "",
       "<V d:type=\"sFloat64\" d:alt_encoding=\"F80F3345CAC0F33F\"" + f32 + ">1.23457</V>"},
      // An edited text wins over a stale encoding; an untouched one keeps the exact bits.
      {"sFloat32", "2.5", " d:alt_encoding=\"000000000000F03F\"",
       "<V d:type=\"sFloat32\" d:alt_encoding=\"0000000000000440\"" + f32 + ">2.5</V>"},
      // Strings: escapes, control characters as references, empty.
      {"cDeltaString", "", "", "<V d:type=\"cDeltaString\"></V>"},
      {"cDeltaString", "a &amp; &lt;b&gt; \"q\" 'x'", "", "<V d:type=\"cDeltaString\">a &amp; &lt;b&gt; \"q\" 'x'</V>"},
      {"cDeltaString", "tab\there&#13;&#1;&#0;", "", "<V d:type=\"cDeltaString\">tab\there&#13;&#1;&#0;</V>"},
      {"cDeltaString", "  caf\xC3\xA9 \xE6\x97\xA5 ", "", "<V d:type=\"cDeltaString\">  caf\xC3\xA9 \xE6\x97\xA5 </V>"},
      {"ref", "-1", "", "<V d:type=\"ref\">-1</V>"},
  };
  for (const Case& c : cases) EXPECT_EQ(ValueLine(ValueDoc(c.type, c.text, c.extra)), c.line) << c.type << " " << c.text;

  // A string of n characters is stored with n, not its byte count.
  const std::string bin = serz::Encode(ValueDoc("cDeltaString", "\xC3\xA9\xE6\x97\xA5"));
  EXPECT_NE(bin.find(Bytes({0xFF, 0xFF, 2, 0, 0, 0, 0xC3, 0xA9, 0xE6, 0x97, 0xA5})), std::string::npos);
  // A line break inside a string is kept (written raw), a CR LF becomes LF as in any XML.
  EXPECT_EQ(ValueLine(ValueDoc("cDeltaString", "a\r\nb")), "<V d:type=\"cDeltaString\">a\nb</V>");
}

TEST(SerzCodec, VectorAndBlobTextForms) {
  const std::string vec =
      "<Root><M d:numElements=\"4\" d:elementType=\"sFloat32\" d:precision=\"string\">"
      "0.9657443 1 -0 123456789</M><D d:numElements=\"2\" d:elementType=\"sFloat64\" d:precision=\"string\">"
      "-1e-9 2.5</D><I d:numElements=\"3\" d:elementType=\"sInt8\" d:precision=\"string\">-128 0 127</I>"
      "<S d:numElements=\"2\" d:elementType=\"cDeltaString\" d:precision=\"string\">a&amp;b c</S></Root>";
  const std::string out = serz::Decode(serz::Encode(vec));
  EXPECT_NE(out.find(">0.9657443 1.0000000 -0.0000000 123456792.0000000</M>"), std::string::npos) << out;
  EXPECT_NE(out.find(">-0.0000000 2.5000000</D>"), std::string::npos) << out;
  EXPECT_NE(out.find(">-128 0 127</I>"), std::string::npos) << out;
  EXPECT_NE(out.find(">a&amp;b c</S>"), std::string::npos) << out;

  std::string hex;
  for (int i = 0; i < 80; ++i) {
    char b[3];
    std::snprintf(b, sizeof b, "%02X", i);
    hex += b;
  }
  const std::string blob = serz::Decode(serz::Encode("<R><d:blob>" + hex + "</d:blob><d:blob/></R>"));
  EXPECT_NE(blob.find("<d:blob d:size=\"80\">0001020304050607 08090A0B0C0D0E0F 1011121314151617 "
                      "18191A1B1C1D1E1F\r\n2021222324252627 28292A2B2C2D2E2F 3031323334353637 "
                      "38393A3B3C3D3E3F\r\n4041424344454647 48494A4B4C4D4E4F</d:blob>\r\n"),
            std::string::npos)
      << blob;
  EXPECT_NE(blob.find("\t<d:blob d:size=\"0\"></d:blob>\r\n"), std::string::npos) << blob;
}

// Floats are written as printf writes them ("%g" for a value, "%.7f" in a vector), with
// its rounding of the exact value: at the edges of the plain notation, at halfway values
// (which round to even) and over values of every size.
TEST(SerzCodec, FloatTextIsPrintfs) {
  std::vector<double> values = {0.0001,     0.00010000049, 0.000099999949, 0.000099999951, 999999.0, 999999.49,
                                999999.5,   999999.51,     99999.95,       99999.949,      12345.25, 12345.75,
                                0.00390625, 1.0,           0.5,            2.5,            1e-5,     123456.5,
                                1e11,       99999999999.9, 0.00000005,     0.00000015,     5e-324,   1.7976931348623157e308};
  std::mt19937_64 rng(38);
  for (int i = 0; i < 3000; ++i) {
    const std::uint64_t r = rng();
    double d;
    if (i % 3 == 0) {
      std::memcpy(&d, &r, sizeof d);
      if (!std::isfinite(d)) continue;
    } else if (i % 3 == 1) {
      d = std::ldexp(static_cast<double>(r >> 11), static_cast<int>(rng() % 90) - 110);
    } else {
      d = std::ldexp(static_cast<double>(r % 100000000), -static_cast<int>(rng() % 30));  // halfway cases
    }
    values.push_back(rng() & 1 ? -d : d);
  }
  for (const double d : values) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    char hex[17];
    for (int i = 0; i < 8; ++i) std::snprintf(hex + 2 * i, 3, "%02X", static_cast<unsigned>((bits >> (8 * i)) & 0xFF));
    char shown[400];
    std::snprintf(shown, sizeof shown, "%g", d);
    const std::string extra = std::string(" d:alt_encoding=\"") + hex + "\"";
    EXPECT_EQ(ValueLine(ValueDoc("sFloat64", shown, extra)),
              "<V d:type=\"sFloat64\"" + extra + " d:precision=\"string\">" + shown + "</V>")
        << d;
  }
  // A vector holds at most 255 numbers: the exact values go in as 17-digit text.
  std::size_t at = 0;
  for (std::size_t first = 0; first < values.size(); first += 200) {
    const std::size_t n = std::min<std::size_t>(200, values.size() - first);
    std::string text, expected;
    for (std::size_t i = first; i < first + n; ++i) {
      char exact[40], shown[400];
      std::snprintf(exact, sizeof exact, "%.17g", values[i]);
      std::snprintf(shown, sizeof shown, "%.7f", values[i]);
      text += (i > first ? " " : "") + std::string(exact);
      expected += (i > first ? " " : "") + std::string(shown);
    }
    const std::string out = serz::Decode(serz::Encode(
        "<Root><D d:numElements=\"" + std::to_string(n) + "\" d:elementType=\"sFloat64\" d:precision=\"string\">" +
        text + "</D></Root>"));
    EXPECT_NE(out.find(">" + expected + "</D>"), std::string::npos) << "values from " << first;
    at += n;
  }
  EXPECT_EQ(at, values.size());
}

// 600 different names used forwards and backwards: definitions wrap round the 255
// slots, and names past 255 strings are written as two-byte indexes.
TEST(SerzCodec, CacheRollsOverRoundRobin) {
  std::string xml = "<Root>";
  for (int i = 0; i < 600; ++i) xml += "<N" + std::to_string(i) + " d:type=\"sInt32\">" + std::to_string(i) + "</N" + std::to_string(i) + ">";
  for (int i = 599; i >= 0; --i) xml += "<N" + std::to_string(i) + " d:type=\"sInt32\">" + std::to_string(-i) + "</N" + std::to_string(i) + ">";
  xml += "</Root>";
  const std::string bin = serz::Encode(xml);
  const std::string out = serz::Decode(bin);
  EXPECT_NE(out.find("\t<N0 d:type=\"sInt32\">0</N0>\r\n"), std::string::npos);
  EXPECT_NE(out.find("\t<N599 d:type=\"sInt32\">-599</N599>\r\n\t<N598"), std::string::npos);
  EXPECT_NE(out.find("\t<N0 d:type=\"sInt32\">0</N0>\r\n</Root>"), std::string::npos);
  EXPECT_EQ(serz::Encode(out), bin);
  // N599 .. N345 are still cached when the backward run starts: N599 is slot (1+599) % 255.
  const std::string firstBackward = Bytes({static_cast<int>((1 + 599) % 255)}) + U32(static_cast<std::uint32_t>(-599));
  EXPECT_NE(bin.find(firstBackward), std::string::npos);
}

namespace {

// A random document using every record kind and value type.
class DocumentGenerator {
 public:
  explicit DocumentGenerator(unsigned seed) : rng_(seed) {}

  std::string Make() {
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    Open(out, 0);
    return out;
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  std::string Name() {
    static const char* kNames[] = {"e", "Name", "Network-cTrackFollower", "a:b", "Route-x-y", "Matrix", "X"};
    if (Pick(3) == 0) return "Name" + std::to_string(Pick(400));  // many names: the cache wraps
    return kNames[Pick(7)];
  }

  std::string Text() {
    static const char* kPieces[] = {"a", " ", "&amp;", "&lt;", "&gt;", "\"", "'", "&#13;", "&#10;",
                                    "\t", "&#0;", "&#1;", "&#31;", "\xC3\xA9", "\xE6\x97\xA5",
                                    "\xF0\x9F\x98\x80", "word", "::", "-"};
    std::string s;
    const int n = Pick(6);
    for (int i = 0; i < n; ++i) s += kPieces[Pick(19)];
    return s;
  }

  std::string Number(int type) {
    switch (type) {
      case 0: return std::to_string(Pick(2));
      case 1: return std::to_string(Pick(256) - 128);
      case 2: return std::to_string(Pick(256));
      case 3: return std::to_string(Pick(65536) - 32768);
      case 4: return std::to_string(Pick(65536));
      case 5: return std::to_string(static_cast<std::int32_t>(rng_()));
      case 6: return std::to_string(static_cast<std::uint32_t>(rng_()));
      case 7: return std::to_string(static_cast<std::int64_t>((std::uint64_t{rng_()} << 32) | rng_()));
      case 8: return std::to_string((std::uint64_t{rng_()} << 32) | rng_());
      default: {
        static const char* kFloats[] = {"0", "-0", "1", "-1.5", "170.722", "1e-07", "3.40282e+38",
                                        "inf", "-inf", "nan", "0.2594957", "-123456.7", "1e+10"};
        return kFloats[Pick(13)];
      }
    }
  }

  void Leaf(std::string& out) {
    static const char* kTypes[] = {"bool", "sInt8", "sUInt8", "sInt16", "sUInt16", "sInt32", "sUInt32",
                                   "sInt64", "sUInt64", "sFloat32", "sFloat64", "cDeltaString"};
    const std::string name = Name();
    switch (Pick(6)) {
      case 0: {  // value
        const int t = Pick(12);
        out += "<" + name + " d:type=\"" + kTypes[t] + "\"";
        std::string text = t == 11 ? Text() : Number(t);
        if (t >= 9 && Pick(2)) {  // exact bits, as the converter writes them
          std::uint64_t bits = (std::uint64_t{rng_()} << 32) | rng_();
          double d;
          std::memcpy(&d, &bits, 8);
          if (t == 9) {
            const float f = static_cast<float>(d);
            d = f;
            std::memcpy(&bits, &d, 8);
          }
          char hex[17];
          for (int i = 0; i < 8; ++i) std::snprintf(hex + 2 * i, 3, "%02X", static_cast<unsigned>((bits >> (8 * i)) & 0xFF));
          out += std::string(" d:alt_encoding=\"") + hex + "\" d:precision=\"string\"";
          char shown[40];
          std::snprintf(shown, sizeof shown, "%g", d);
          text = shown;
        }
        out += ">" + text + "</" + name + ">";
        break;
      }
      case 1: {  // vector
        const int t = Pick(12);
        const int m = Pick(5);
        out += "<" + name + " d:numElements=\"" + std::to_string(m) + "\" d:elementType=\"" + kTypes[t] +
               "\" d:precision=\"string\">";
        for (int i = 0; i < m; ++i) {
          if (i) out += ' ';
          if (t == 11) out += "s" + std::to_string(Pick(50)) + "&amp;";
          else if (t >= 9) out += std::to_string(Pick(20000) - 10000) + "." + std::to_string(Pick(10000000));
          else out += Number(t);
        }
        out += "</" + name + ">";
        break;
      }
      case 2: out += "<d:nil/>"; break;
      case 3: out += "<" + name + " d:type=\"ref\">" + std::to_string(static_cast<std::int32_t>(rng_())) + "</" + name + ">"; break;
      case 4: {
        out += "<d:blob>";
        const int n = Pick(70);
        for (int i = 0; i < n; ++i) {
          char b[3];
          std::snprintf(b, sizeof b, "%02x", Pick(256));
          out += b;
          if (Pick(8) == 0) out += "\n";
        }
        out += "</d:blob>";
        break;
      }
      default: out += "<" + name + "/>"; break;
    }
  }

  void Open(std::string& out, int depth) {
    const std::string name = Name();
    out += "<" + name;
    if (Pick(2)) out += " d:id=\"" + std::to_string(static_cast<std::int32_t>(rng_())) + "\"";
    out += ">\n";
    const int children = depth > 3 ? 0 : Pick(12);
    for (int i = 0; i < children; ++i) {
      if (Pick(4) == 0) Open(out, depth + 1);
      else Leaf(out);
      if (Pick(2)) out += "\n  ";
    }
    out += "</" + name + ">";
  }

  std::mt19937 rng_;
};

}  // namespace

// Whatever XML the codec writes reads back to the same XML, and whatever binary it writes
// reads back to the same binary.
TEST(SerzCodec, RoundTripsGeneratedDocuments) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    const std::string doc = DocumentGenerator(seed).Make();
    std::string bin;
    try {
      bin = serz::Encode(doc);
    } catch (const serz::FormatError& e) {
      FAIL() << "seed " << seed << ": " << e.what() << "\n" << doc;
    }
    const std::string xml = serz::Decode(bin);
    EXPECT_EQ(serz::Encode(xml), bin) << "seed " << seed;
    EXPECT_EQ(serz::Decode(serz::Encode(xml)), xml) << "seed " << seed;
    TextSource source(doc);
    EXPECT_NO_THROW(serz::VerifyAgainst(source, bin)) << "seed " << seed;
    // The save's one pass, writing and reading back together, gives the same bytes.
    TextSource again(doc);
    std::string checked;
    EXPECT_NO_THROW(checked = serz::EncodeCheckedFrom(again)) << "seed " << seed;
    EXPECT_EQ(checked, bin) << "seed " << seed;
  }
}

// The reader takes a text in memory where it lies and a streamed one in pieces: both
// give the same binary, also for a value in several pieces (around a comment, CDATA,
// references) and for tokens longer than the reader's buffer.
TEST(SerzCodec, TextInMemoryAndStreamedInPiecesEncodeAlike) {
  const std::string longText(200000, 'x');
  const std::string longName = "N" + std::string(70000, 'n');
  const struct {
    const char* what;
    std::string doc;
    std::string value;  // the string value of <V>, when there is one
  } cases[] = {
      {"pieces", "<R><V d:type=\"cDeltaString\">ab<!-- c -->cd<![CDATA[<e>\r\nf]]>&amp;g&#13;</V></R>", "abcd<e>\nf&g\r"},
      {"line ends", "<R><V d:type=\"cDeltaString\">a\r\nb\rc</V></R>", "a\nb\nc"},
      {"long text", "<R><V d:type=\"cDeltaString\">" + longText + "</V></R>", longText},
      {"long name", "<R><" + longName + " d:type=\"bool\">1</" + longName + "></R>", ""},
      {"long attribute", "<R d:id=\"" + std::string(70000, ' ') + "5\"><V d:type=\"cDeltaString\">v</V></R>", "v"},
      {"references in attributes", "<R d:id=\"&#52;&#50;\"><V d:type\t=\r\n'cDeltaString'>v</V></R>", "v"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string inMemory;
    ASSERT_NO_THROW(inMemory = serz::Encode(c.doc));
    TextSource pieces(c.doc);
    EXPECT_EQ(serz::EncodeFrom(pieces), inMemory);
    TextSource checked(c.doc);
    EXPECT_EQ(serz::EncodeCheckedFrom(checked), inMemory);
    EXPECT_EQ(serz::EncodeChecked(c.doc), inMemory);
    if (!c.value.empty()) {
      std::string escaped;
      for (char ch : c.value) {
        if (ch == '&') escaped += "&amp;";
        else if (ch == '<') escaped += "&lt;";
        else if (ch == '>') escaped += "&gt;";
        else if (ch == '\r') escaped += "&#13;";
        else escaped += ch;
      }
      EXPECT_NE(serz::Decode(inMemory).find(">" + escaped + "</V>"), std::string::npos);
    }
  }
  EXPECT_NE(serz::Decode(serz::Encode(cases[5].doc)).find("d:id=\"42\""), std::string::npos);
}

// Text as people and other tools write it, read in memory and in pieces: each document
// gives the bytes it stands for, written out here record by record. Entities and
// carriage returns before and after the first eight bytes of a text, blanks and quotes
// around attributes, blanks and references between elements, names long, short, with
// '-', '.', ':' and letters beyond ASCII, empty elements and empty values.
TEST(SerzCodec, TrickyXmlGivesTheBytesItStandsFor) {
  // <R> (string 0, no id) holding `inner`, `children` records, then its close.
  auto root = [](const std::string& inner, std::uint32_t children) {
    return std::string(serz::kMagic) + Bytes({0xFF, 0x50}) + NewString("R") + U32(0) + U32(children) + inner +
           Bytes({0xFF, 0x70, 0x00, 0x00});
  };
  auto value = [](std::string_view name, std::string_view type, const std::string& payload) {
    return Bytes({0xFF, 0x56}) + NewString(name) + NewString(type) + payload;
  };
  auto i32 = [](std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  const std::string longName = "Abc_d.e-f:g0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_long_name";
  std::string longBinary = longName;
  longBinary.replace(longBinary.find('-'), 1, "::");
  // "Näme" is five bytes of UTF-8 and four characters.
  const std::string umlaut = "N\xC3\xA4me";
  const std::string umlautString = Bytes({0xFF, 0xFF}) + U32(4) + umlaut;
  const struct {
    const char* what;
    std::string xml;
    std::string binary;
  } cases[] = {
      {"entities and a carriage return",
       "<R>\r\n\t<V d:type=\"cDeltaString\">a&amp;b&lt;c&gt;d&#13;&#x41;&quot;&apos;</V>\r\n</R>\r\n",
       root(value("V", "cDeltaString", NewString("a&b<c>d\rA\"'")), 1)},
      {"entities and line ends past eight bytes",
       "<R><V d:type=\"cDeltaString\">0123456789abcdef&amp;xyz\r\nline\r\n</V></R>",
       root(value("V", "cDeltaString", NewString("0123456789abcdef&xyz\nline\n")), 1)},
      {"'<' written as an entity", "<R><V d:type=\"cDeltaString\">&lt;NotATag/&gt;</V></R>",
       root(value("V", "cDeltaString", NewString("<NotATag/>")), 1)},
      {"blanks and quotes around attributes", "<R ><V  d:type = 'sInt32'\t>-7</V ></R\r\n>",
       root(value("V", "sInt32", i32(-7)), 1)},
      // (The first tag with two attributes: the decoded first value must outlast the
      // second's.)
      {"a short attribute value with a reference, then another attribute",
       "<R><V d:type=\"sInt&#51;2\" xmlns:a=\"b\">-7</V></R>", root(value("V", "sInt32", i32(-7)), 1)},
      {"blanks as references between elements", "<R>&#32;&#10;<V d:type=\"bool\">1</V>\t \r\n</R>",
       root(value("V", "bool", Bytes({1})), 1)},
      {"a long name", "<R><" + longName + " d:type=\"bool\">0</" + longName + "></R>",
       root(value(longBinary, "bool", Bytes({0})), 1)},
      {"names beyond ASCII", "<R><" + umlaut + " d:type=\"bool\">1</" + umlaut + "></R>",
       root(Bytes({0xFF, 0x56}) + umlautString + NewString("bool") + Bytes({1}), 1)},
      {"a one-letter name, an empty element and an empty value",
       "<R><e d:type=\"cDeltaString\"></e><E/><E></E></R>",
       root(value("", "cDeltaString", Bytes({0x01, 0x00})) +  // the empty name, then its index
                Bytes({0xFF, 0x50}) + NewString("E") + U32(0) + U32(0) + Bytes({0xFF, 0x70, 0x03, 0x00}) +
                Bytes({0x02}) + U32(0) + U32(0) + Bytes({0x03}),  // both cached
            3)},
      {"an element and a value named as a prefix of each other",
       "<R><Ab><Abc d:type=\"bool\">1</Abc></Ab></R>",
       root(Bytes({0xFF, 0x50}) + NewString("Ab") + U32(0) + U32(1) + value("Abc", "bool", Bytes({1})) +
                Bytes({0xFF, 0x70, 0x01, 0x00}),
            1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(serz::Encode(c.xml), c.binary);
    TextSource pieces(c.xml);
    EXPECT_EQ(serz::EncodeFrom(pieces), c.binary);
    EXPECT_EQ(serz::EncodeChecked(c.xml), c.binary);
  }
  // An end tag that differs from its start tag only past the shorter name's end.
  for (const char* bad : {"<R><Ab d:type=\"bool\">1</Abc></R>", "<R><Abc d:type=\"bool\">1</Ab></R>",
                          "<R><Ab d:type=\"bool\">1</Ab</R>", "<R>&#65;<V d:type=\"bool\">1</V></R>"}) {
    EXPECT_THROW(serz::Encode(bad), serz::FormatError) << bad;
    TextSource pieces(bad);
    EXPECT_THROW(serz::EncodeFrom(pieces), serz::FormatError) << bad;
  }
}

// Decimal numbers become the double the C library reads from them (singles: that double
// rounded), however many digits, with or without a point or an exponent.
TEST(SerzCodec, DecimalTextGivesTheNearestFloat) {
  const char* texts[] = {"0.9657443", "-0.0000000", "123456792.0000000", "1.", ".5", "007.25", "-2.5",
                         " 3.25 ", "9007199254740993", "9007199254740992.5", "12345678901234567890.5",
                         "0.1234567890123456789012345", "0.30000000000000004", "1e-7", "-1.5E+3",
                         "4294967295", "0.0000000000000000000001", "179769313486231570000000000000000000000"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const double want = std::strtod(text, nullptr);
    const std::string doubles = serz::Encode(ValueDoc("sFloat64", text));
    ASSERT_GE(doubles.size(), 12u);
    double got = 0;
    std::memcpy(&got, doubles.data() + doubles.size() - 4 - 8, 8);  // before the root's close
    EXPECT_EQ(std::memcmp(&got, &want, 8), 0) << got << " " << want;
    if (std::fabs(want) < 3e38) {
      const std::string singles = serz::Encode(ValueDoc("sFloat32", text));
      float single = 0;
      std::memcpy(&single, singles.data() + singles.size() - 4 - 4, 4);
      const float wantSingle = static_cast<float>(want);
      EXPECT_EQ(std::memcmp(&single, &wantSingle, 4), 0) << single << " " << wantSingle;
    }
  }
}

// Many strings: each written in full once and by its index ever after.
TEST(SerzCodec, ThousandsOfStringsKeepTheirIndexes) {
  std::string xml = "<R>";
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 3000; ++i) xml += "<V d:type=\"cDeltaString\">s" + std::to_string(i * 7919 % 100000) + "</V>";
  xml += "</R>";
  const std::string bin = serz::Encode(xml);
  // "R", "V", the type and 3000 values, each once; 6000 values in all.
  std::size_t full = 0;
  for (std::size_t at = bin.find("\xFF\xFF"); at != std::string::npos; at = bin.find("\xFF\xFF", at + 2)) ++full;
  EXPECT_EQ(full, 3003u);
  const std::string decoded = serz::Decode(bin);
  for (int i : {0, 1, 511, 512, 1023, 2999}) {
    const std::string line = ">s" + std::to_string(i * 7919 % 100000) + "</V>";
    const auto first = decoded.find(line);
    ASSERT_NE(first, std::string::npos) << i;
    EXPECT_NE(decoded.find(line, first + 1), std::string::npos) << i;
  }
  EXPECT_EQ(serz::Encode(decoded), bin);
}

// The control record a scenario or a tile starts with has no XML form: a decode keeps it
// aside and the encode of the same text writes it back first, where it takes slot 0
// again, so every later slot number is the one the file had.
TEST(SerzCodec, TheControlRecordKeptFromADecodeIsWrittenBackFirst) {
  const std::string payload = Bytes({0x00, 0x84, 0x06, 0x00, 0x00});
  // As the simulator writes such a file: the record first, every definition one slot on.
  const std::string bin = std::string(serz::kMagic) + Bytes({0xFF, 0x43}) + payload +
                          Bytes({0xFF, 0x50}) + NewString("cRecordSet") + U32(1) + U32(2) +
                          Bytes({0xFF, 0x56}) + NewString("Count") + NewString("sInt32") + U32(0x12345678) +
                          Bytes({0x02}) + U32(7) +                  // Count again, from slot 2
                          Bytes({0xFF, 0x70, 0x00, 0x00});          // </cRecordSet>
  const std::string xml = kDecl + "<cRecordSet" + kRootAttrs + " d:id=\"1\">\r\n"
                          "\t<Count d:type=\"sInt32\">305419896</Count>\r\n"
                          "\t<Count d:type=\"sInt32\">7</Count>\r\n"
                          "</cRecordSet>\r\n";
  serz::Kept kept;
  EXPECT_EQ(serz::Decode(bin, &kept), xml);
  EXPECT_EQ(kept.control, payload);
  EXPECT_EQ(serz::Encode(xml, kept), bin);
  EXPECT_EQ(serz::EncodeChecked(xml, kept), bin);
  // Without it the text gives the file of XML alone: 7 bytes shorter, slots one lower.
  const std::string alone = serz::Encode(xml);
  EXPECT_EQ(alone.size(), bin.size() - 7);
  EXPECT_NE(alone.find(Bytes({0x01}) + U32(7)), std::string::npos);
  serz::Kept none{"left from before"};
  serz::Decode(alone, &none);
  EXPECT_TRUE(none.empty());
}

TEST(SerzCodec, AGeneratedFileWithItsControlRecordRoundTripsByteForByte) {
  // Past the cache's 255 slots, so the shift by one decides which definitions are
  // still cached when a name comes back.
  std::string doc = "<cRecordSet d:id=\"1\">";
  for (int i = 0; i < 400; ++i) doc += "<N" + std::to_string(i) + " d:type=\"sInt32\">" + std::to_string(i) + "</N" + std::to_string(i) + ">";
  for (int i = 399; i >= 0; i -= 3) doc += "<N" + std::to_string(i) + " d:type=\"sInt32\">" + std::to_string(-i) + "</N" + std::to_string(i) + ">";
  doc += "</cRecordSet>";
  const struct {
    const char* what;
    std::string control;
  } cases[] = {
      {"none", ""},
      {"one", Bytes({0x00, 0x38, 0x00, 0x00, 0x00})},
      {"two", Bytes({0x00, 0x14, 0x04, 0x00, 0x00, 0x00, 0x84, 0x06, 0x00, 0x00})},
  };
  for (const auto& c : cases) {
    const std::string bin = serz::Encode(doc, serz::Kept{c.control});
    EXPECT_EQ(bin.substr(8, c.control.empty() ? 0 : 7),
              c.control.empty() ? "" : Bytes({0xFF, 0x43}) + c.control.substr(0, 5)) << c.what;
    serz::Kept kept;
    const std::string xml = serz::Decode(bin, &kept);
    EXPECT_EQ(kept.control, c.control) << c.what;
    EXPECT_EQ(serz::Encode(xml, kept), bin) << c.what;
    EXPECT_EQ(serz::EncodeChecked(xml, kept), bin) << c.what;
    EXPECT_EQ(xml, serz::Decode(serz::Encode(doc))) << c.what;  // the XML never shows it
  }
  // A kept record that is no whole record is refused, never written cut.
  EXPECT_THROW(serz::Encode(doc, serz::Kept{"abc"}), serz::FormatError);
}

// The file forms keep it too: the save of a work file decoded from a binary.
TEST(SerzCodec, FileFormsKeepTheControlRecord) {
  TempFolders t;
  const fs::path root = t.SimulatorNative();
  const std::string payload = Bytes({0x00, 0x14, 0x04, 0x00, 0x00});
  const std::string bin = serz::Encode("<cRecordSet><A d:type=\"bool\">1</A></cRecordSet>", serz::Kept{payload});
  TempFolders::WriteFile(root / "in.bin", bin);
  serz::Kept kept;
  std::string error;
  ASSERT_TRUE(serz::DecodeFile(root / "in.bin", root / "in.xml", &error, &kept)) << error;
  EXPECT_EQ(kept.control, payload);
  ASSERT_TRUE(serz::EncodeCheckedFile(root / "in.xml", root / "out.bin", &error, kept)) << error;
  EXPECT_EQ(TempFolders::ReadFile(root / "out.bin"), bin);
  ASSERT_TRUE(serz::EncodeFile(root / "in.xml", root / "plain.bin", &error)) << error;
  EXPECT_EQ(TempFolders::ReadFile(root / "plain.bin").size(), bin.size() - 7);
}

// A text many times its binary, nested deeper than the indents copied in one piece: the
// text decoded in memory grows past the room made for it ahead, the streamed XML passes
// through many pieces, and both are the layout written out here.
TEST(SerzCodec, TextFarLargerThanItsBinaryIsLaidOutWholeInMemoryAndStreamed) {
  const int depth = 40, nils = 50000;
  std::string doc = "<R>", want = kDecl + "<R" + kRootAttrs + ">\r\n";
  for (int d = 1; d <= depth; ++d) {
    doc += "<E>";
    want += std::string(static_cast<std::size_t>(d), '\t') + "<E>\r\n";
  }
  for (int i = 0; i < nils; ++i) {
    doc += "<d:nil/>";
    want += std::string(depth + 1, '\t') + "<d:nil/>\r\n";
  }
  for (int d = depth; d >= 1; --d) {
    doc += "</E>";
    want += std::string(static_cast<std::size_t>(d), '\t') + "</E>\r\n";
  }
  doc += "</R>";
  want += "</R>\r\n";
  const std::string bin = serz::Encode(doc);
  ASSERT_GT(want.size(), 20 * bin.size());

  EXPECT_EQ(serz::Decode(bin), want);
  serz::Kept kept;
  EXPECT_EQ(serz::Decode(bin, &kept), want);

  // Every block the text is written into is shown before the writing: past the first
  // reservation the text grew into a new one, and the text returned lies in the last.
  static std::vector<std::pair<const char*, std::size_t>> blocks;
  blocks.clear();
  const std::string shown =
      serz::Decode(bin, nullptr, [](void* block, std::size_t bytes) { blocks.emplace_back(static_cast<char*>(block), bytes); });
  EXPECT_EQ(shown, want);
  ASSERT_GE(blocks.size(), 2u);
  EXPECT_EQ(blocks.back().first, shown.data());
  EXPECT_GE(blocks.back().second, shown.size());

  struct Pieces : serz::Sink {
    void Write(std::string_view bytes) override {
      text.append(bytes);
      ++count;
    }
    std::string text;
    int count = 0;
  } pieces;
  serz::DecodeTo(bin, pieces);
  EXPECT_EQ(pieces.text, want);
  EXPECT_GT(pieces.count, 10);
}

// The check of a save finds any record that differs from the XML saved.
TEST(SerzCodec, VerifyFindsAnyDifference) {
  const std::string doc = "<R d:id=\"3\"><A d:type=\"sInt32\">5</A><B><d:nil/></B><C d:type=\"cDeltaString\">x</C></R>";
  const std::string bin = serz::Encode(doc);
  const std::string others[] = {
      "<R d:id=\"3\"><A d:type=\"sInt32\">6</A><B><d:nil/></B><C d:type=\"cDeltaString\">x</C></R>",
      "<R d:id=\"4\"><A d:type=\"sInt32\">5</A><B><d:nil/></B><C d:type=\"cDeltaString\">x</C></R>",
      "<R d:id=\"3\"><A d:type=\"sInt32\">5</A><B><d:nil/><d:nil/></B><C d:type=\"cDeltaString\">x</C></R>",
      "<R d:id=\"3\"><A d:type=\"sInt32\">5</A><B><d:nil/></B><C d:type=\"cDeltaString\">y</C></R>",
      "<R d:id=\"3\"><A d:type=\"sInt32\">5</A><B><d:nil/></B></R>",
      "<R d:id=\"3\"><A d:type=\"sUInt32\">5</A><B><d:nil/></B><C d:type=\"cDeltaString\">x</C></R>",
  };
  {
    TextSource same(doc);
    EXPECT_NO_THROW(serz::VerifyAgainst(same, bin));
  }
  for (const std::string& other : others) {
    TextSource source(other);
    EXPECT_THROW(serz::VerifyAgainst(source, bin), serz::FormatError) << other;
  }
}

TEST(SerzCodec, MalformedBinaryIsAnErrorWithItsOffset) {
  const std::string good = serz::Encode(DocumentGenerator(7).Make());
  // Every cut of a file is an error, never a partial result.
  for (std::size_t n = 0; n < good.size(); ++n)
    EXPECT_THROW(serz::Decode(good.substr(0, n)), serz::FormatError) << n;

  struct Case {
    std::string bytes, reason;
    std::uint64_t offset;
  };
  const std::string head(serz::kMagic);
  const std::string open = Bytes({0xFF, 0x50}) + NewString("R") + U32(0) + U32(0);
  const Case cases[] = {
      {"XERZ" + head.substr(4) + open, "wrong magic", 0},
      {"SERZ" + Bytes({0, 0, 2, 0}) + open, "version", 4},
      {head + open + Bytes({0xFF, 0x51}), "unknown record kind", 26},
      {head + open + Bytes({0x07}), "empty cache slot", 25},
      {head + open + Bytes({0xFF, 0x70, 0x05, 0x00}), "not yet defined", 27},
      {head + open + Bytes({0xFF, 0x70}) + NewString("Q"), "does not match", 25},
      {head + open + Bytes({0xFF, 0x70, 0, 0, 0x01}), "close record with no open element", 29},
      {head + open + Bytes({0xFF, 0x56}) + NewString("V") + NewString("sFloat16") + U32(0), "unknown value type", 34},
      {head + open, "still open", 25},
      {head, "no root element", 8},
      {head + Bytes({0xFF, 0x4E}), "before the root", 8},
      {head + open + Bytes({0xFF, 0x70, 0, 0, 0xFF, 0x50, 0, 0}) + U32(0) + U32(0), "second root", 29},
      {head + Bytes({0xFF, 0x50}) + NewString("\xC3"), "file ends inside", 17},
      {head + Bytes({0xFF, 0x50}) + NewString("\xFF"), "UTF-8", 16},
      {head + Bytes({0xFF, 0x50}) + NewString("a<b") + U32(0) + U32(0) + Bytes({0xFF, 0x70, 0, 0}), "cannot be kept", 8},
      // Names that would come back as something else.
      {head + Bytes({0xFF, 0x50}) + NewString("d:nil") + U32(0) + U32(0) + Bytes({0xFF, 0x70, 0, 0}), "cannot be kept", 8},
      {head + Bytes({0xFF, 0x50}) + NewString("?x") + U32(0) + U32(0) + Bytes({0xFF, 0x70, 0, 0}), "cannot be kept", 8},
      // "::a" would be "-a", no XML name. ("a-b" opens: its name is kept beside the text.)
      {head + Bytes({0xFF, 0x50}) + NewString("::a") + U32(0) + U32(0) + Bytes({0xFF, 0x70, 0, 0}), "cannot be kept", 8},
      // "a:-b" is written so, but read from the text alone as "a:::b", which is written "a-:b".
      {head + Bytes({0xFF, 0x50}) + NewString("a:-b") + U32(0) + U32(0) + Bytes({0xFF, 0x70, 0, 0}), "cannot be kept", 8},
  };
  for (const Case& c : cases) {
    try {
      serz::Decode(c.bytes);
      ADD_FAILURE() << "no error for " << c.reason;
    } catch (const serz::FormatError& e) {
      EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.what();
      EXPECT_EQ(e.offset(), c.offset) << e.what();
    }
  }
}

TEST(SerzCodec, MalformedOrUnrepresentableXmlIsAnError) {
  const char* bad[] = {
      "", "text", "<a><b></a>", "<a>", "<a/><b/>", "<a>&nope;</a>", "<a x=1/>", "<!DOCTYPE a><a/>",
      "<a>loose text</a>", "<a><v d:type=\"sInt8\">128</v></a>", "<a><v d:type=\"bool\">2</v></a>",
      "<a><v d:type=\"nope\">1</v></a>", "<a><v d:type=\"sInt32\"><x/></v></a>",
      "<a><d:blob>0g</d:blob></a>", "<a><d:blob d:size=\"2\">00</d:blob></a>",
      "<a><v d:numElements=\"2\" d:elementType=\"sInt32\">1</v></a>",
      "<a><v d:type=\"sFloat32\" d:alt_encoding=\"00\">1</v></a>", "<a><v d:type=\"sFloat32\">x</v></a>",
      "<a><v d:type=\"sFloat32\">1e300</v></a>",
      "<a><d:nil>x</d:nil></a>", "<a d:id=\"x\"/>", "<v d:type=\"sInt32\">1</v>", "<d:nil/>",
      "<a><N\x1Ex/></a>", "<a><-x/></a>", "<a><x d:type=\"bool\">1</x><1x/></a>", "<a>&#xD800;</a>", "<a x=\"1\" x=\"2\"/>",
  };
  for (const char* xml : bad) EXPECT_THROW(serz::Encode(xml), serz::FormatError) << xml;
  try {
    serz::Encode("<a>\n  <b d:type=\"sInt8\">300</b></a>");
    ADD_FAILURE();
  } catch (const serz::FormatError& e) {
    EXPECT_EQ(e.offset(), 6u);
  }
  // An attribute the format cannot carry is refused with its element named, never
  // dropped; the converter's own attributes and namespace declarations pass.
  const std::pair<const char*, const char*> lost[] = {
      {"<a x=\"1\"/>", "<a>"},
      {"<r><a><v y=\"2\" d:type=\"sInt32\">1</v></a></r>", "<v>"},
      {"<r><d:nil z=\"\"/></r>", "<d:nil>"},
  };
  for (const auto& [xml, element] : lost) {
    try {
      serz::Encode(xml);
      ADD_FAILURE() << xml;
    } catch (const serz::FormatError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("cannot be kept in the binary format"), std::string::npos) << what;
      EXPECT_NE(what.find(element), std::string::npos) << what;
    }
  }
  EXPECT_NO_THROW(serz::Encode("<a xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" xmlns=\"u\" d:version=\"1.0\" d:id=\"3\"/>"));
  // Type names a letter away from the format's own, a stray digit in an exact encoding
  // and markup deep inside an attribute value are each refused for what they are.
  const std::pair<const char*, const char*> named[] = {
      {"<a><v d:type=\"sInt17\">1</v></a>", "unknown d:type"},
      {"<a><v d:type=\"sUInt33\">1</v></a>", "unknown d:type"},
      {"<a><v d:type=\"sFloat33\">1</v></a>", "unknown d:type"},
      {"<a><v d:type=\"Bool\">1</v></a>", "unknown d:type"},
      {"<a><v d:type=\"cDeltaStrinG\">x</v></a>", "unknown d:type"},
      {"<a><v d:numElements=\"1\" d:elementType=\"sInt33\">1</v></a>", "missing or unknown d:elementType"},
      {"<a><v d:type=\"sFloat64\" d:alt_encoding=\"000000000000F03G\">1</v></a>", "16 hex digits"},
      {"<a><v d:type=\"sFloat64\" d:alt_encoding=\"G00000000000F03F\">1</v></a>", "16 hex digits"},
      {"<a d:id=\"123456789<\"/>", "'<' inside an attribute value"},
  };
  for (const auto& [xml, why] : named) {
    try {
      serz::Encode(xml);
      ADD_FAILURE() << xml;
    } catch (const serz::FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << xml << ": " << e.what();
    }
  }
  // The same with every digit a hex letter in either case: the exact value is taken.
  EXPECT_EQ(ValueLine(ValueDoc("sFloat64", "1", " d:alt_encoding=\"000000000000f03F\"")),
            "<V d:type=\"sFloat64\" d:alt_encoding=\"000000000000F03F\" d:precision=\"string\">1</V>");
}
