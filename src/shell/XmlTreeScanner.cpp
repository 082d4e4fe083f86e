#include "shell/XmlTreeScanner.h"

#include <QStringDecoder>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/Cp1252.h"
#include "shell/clsXMLParse.h"

namespace {

// ---- bytes -------------------------------------------------------------------------------

enum : uint8_t {
  kNameStart = 1,  // a letter or "_"
  kNameChar = 2,   // a letter, digit, "_", "-" or "."
  kSpace = 4,      // space, tab, line feed, carriage return
  kTextStop = 8,   // what a run of text cannot pass plainly: & CR ] and bytes from 0x80
  kValueStop = 16  // the same in an attribute value: & < tab LF CR and bytes from 0x80
};

struct ByteClasses {
  uint8_t of[256] = {};
  constexpr ByteClasses() {
    for (int c = 'a'; c <= 'z'; ++c) of[c] = of[c - 32] = kNameStart | kNameChar;
    of[static_cast<int>('_')] = kNameStart | kNameChar;
    for (int c = '0'; c <= '9'; ++c) of[c] = kNameChar;
    of[static_cast<int>('-')] = of[static_cast<int>('.')] = kNameChar;
    for (const char c : {' ', '\t', '\n', '\r'}) of[static_cast<uint8_t>(c)] = kSpace;
    for (const char c : {'&', '\r', ']'}) of[static_cast<uint8_t>(c)] |= kTextStop;
    for (const char c : {'&', '<', '\t', '\n', '\r'}) of[static_cast<uint8_t>(c)] |= kValueStop;
    for (int c = 0x80; c < 256; ++c) of[c] = kTextStop | kValueStop;
  }
};
constexpr ByteClasses kBytes;

inline uint8_t Class(char c) { return kBytes.of[static_cast<uint8_t>(c)]; }

// Decoded UTF-8 text as 1252 text. A byte order mark at its start is a character of the
// text here (U+FEFF, as the general reader keeps it), not a mark to drop.
std::string TextFromUtf8(std::string_view utf8) {
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
  return cp1252::FromQString(decoder(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size()))));
}

// True when the whole text is well-formed UTF-8 of characters an XML document may hold:
// no control character but tab, line feed and carriage return, no surrogate, no
// U+FFFE or U+FFFF. Whatever fails goes to the reader, which names the fault.
bool ValidCharacters(std::string_view text) {
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* p = begin;
  const auto* end = p + text.size();
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  constexpr uint64_t kBelowSpace = 0x2020202020202020ULL;
  while (p < end) {
    // Eight plain printable ASCII bytes at a time: no high bit and none below a space.
    if (end - p >= 8) {
      uint64_t word;
      std::memcpy(&word, p, 8);
      if (((word | ((word - kBelowSpace) & ~word)) & kHigh) == 0) {
        p += 8;
        continue;
      }
    }
    const unsigned char c = *p;
    if (c < 0x80) {
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
      ++p;
      continue;
    }
    size_t length = 0;
    const std::optional<char32_t> cp = cp1252::Utf8At(text, static_cast<size_t>(p - begin), length);
    if (!cp || *cp == 0xFFFE || *cp == 0xFFFF) return false;
    p += length;
  }
  return true;
}

bool IsXmlCharacter(char32_t cp) {
  return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
         (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

// The length of the reference at the start of `text` ("&amp;", "&#233;", "&#xE9;") and
// its character in `cp`; 0 for anything else.
size_t Reference(std::string_view text, char32_t& cp) {
  const size_t semicolon = text.find(';');
  if (semicolon == std::string_view::npos || semicolon < 2) return 0;
  const std::string_view body = text.substr(1, semicolon - 1);
  if (body[0] == '#') {
    const bool hex = body.size() > 1 && body[1] == 'x';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 8) return 0;
    uint32_t value = 0;
    for (const char d : digits) {
      uint32_t digit = 0;
      if (d >= '0' && d <= '9') digit = static_cast<uint32_t>(d - '0');
      else if (hex && d >= 'a' && d <= 'f') digit = static_cast<uint32_t>(d - 'a' + 10);
      else if (hex && d >= 'A' && d <= 'F') digit = static_cast<uint32_t>(d - 'A' + 10);
      else return 0;
      value = value * (hex ? 16 : 10) + digit;
    }
    if (!IsXmlCharacter(value)) return 0;
    cp = value;
  } else if (body == "amp") {
    cp = '&';
  } else if (body == "lt") {
    cp = '<';
  } else if (body == "gt") {
    cp = '>';
  } else if (body == "quot") {
    cp = '"';
  } else if (body == "apos") {
    cp = '\'';
  } else {
    return 0;
  }
  return semicolon + 1;
}

// Text as the reader reports it, in `out`: references resolved, line ends (CR LF or a
// CR alone) as LF, in an attribute value tab and line ends as a space each; then in
// 1252 like all simulator text. False for what the reader would refuse ("]]>" in
// text, an unknown or broken reference).
bool Decode(std::string_view raw, bool attribute, std::string& out) {
  out.clear();
  bool wide = false;
  for (size_t i = 0; i < raw.size();) {
    const char c = raw[i];
    if (c == '&') {
      char32_t cp = 0;
      const size_t length = Reference(raw.substr(i), cp);
      if (length == 0) return false;
      cp1252::AppendUtf8(out, cp);
      wide = wide || cp >= 0x80;
      i += length;
    } else if (c == '\r') {
      out.push_back(attribute ? ' ' : '\n');
      i += i + 1 < raw.size() && raw[i + 1] == '\n' ? 2 : 1;
    } else {
      if (attribute && (c == '\n' || c == '\t')) {
        out.push_back(' ');
      } else {
        if (c == ']' && !attribute && raw.substr(i, 3) == "]]>") return false;
        wide = wide || static_cast<unsigned char>(c) >= 0x80;
        out.push_back(c);
      }
      ++i;
    }
  }
  if (wide) out = TextFromUtf8(out);
  return true;
}

// ---- the scanner ------------------------------------------------------------------------

class Scanner {
 public:
  Scanner(std::string_view text, clsXMLParse& handler, const std::function<void()>& pump)
      : p_(text.data()), end_(text.data() + text.size()), handler_(handler), pump_(pump) {}

  bool Run() {
    if (Ahead("\xEF\xBB\xBF")) p_ += 3;
    if (Ahead("<?xml") && p_ + 5 < end_ && (Class(p_[5]) & kSpace)) {
      if (!Declaration()) return false;
    }
    handler_.documentLocator();
    handler_.startDocument();
    // Before the root element: only white space, comments and processing instructions.
    for (;;) {
      SkipSpace();
      if (p_ >= end_ || *p_ != '<' || p_ + 1 >= end_) return false;
      if (p_[1] == '?') {
        if (!Instruction()) return false;
      } else if (p_[1] == '!') {
        if (!Ahead("<!--") || !Comment()) return false;
      } else {
        break;
      }
    }
    if (!StartTag()) return false;
    if (!Content()) return false;
    // After it, the same, up to the end.
    for (;;) {
      SkipSpace();
      if (p_ >= end_) break;
      if (*p_ != '<' || p_ + 1 >= end_) return false;
      if (p_[1] == '?') {
        if (!Instruction()) return false;
      } else if (!Ahead("<!--") || !Comment()) {
        return false;
      }
    }
    handler_.endDocument();
    return true;
  }

 private:
  struct Open {
    std::string_view qName;
    size_t prefixMark;  // prefixes_ declared before the element
  };
  struct RawAttribute {
    std::string_view qName;
    std::string_view raw;
    size_t colon;       // position of the prefix's colon, npos when unprefixed
    bool plain;         // the raw value is its own value
    bool declaration;   // xmlns or xmlns:prefix
    size_t valueAt;     // where a value that is not plain sits in values_, once decoded
    size_t valueLength;
  };

  bool Ahead(std::string_view s) const {
    return static_cast<size_t>(end_ - p_) >= s.size() && std::memcmp(p_, s.data(), s.size()) == 0;
  }

  bool SkipSpace() {
    const char* from = p_;
    while (p_ < end_ && (Class(*p_) & kSpace)) ++p_;
    return p_ != from;
  }

  // The length of the ASCII name at `at` (letters, digits, "_", "-", ".", at most one
  // colon between two parts that each start with a letter or "_"); 0 when there is none
  // or when it goes on with a byte outside ASCII (left to the reader).
  size_t NameLength(const char* at, size_t& colon) const {
    colon = std::string_view::npos;
    if (at >= end_ || !(Class(*at) & kNameStart)) return 0;
    const char* q = at + 1;
    for (;;) {
      while (q < end_ && (Class(*q) & kNameChar)) ++q;
      if (q < end_ && *q == ':' && colon == std::string_view::npos && q + 1 < end_ &&
          (Class(q[1]) & kNameStart)) {
        colon = static_cast<size_t>(q - at);
        ++q;
        continue;
      }
      break;
    }
    if (q < end_ && (*q == ':' || static_cast<unsigned char>(*q) >= 0x80)) return 0;
    return static_cast<size_t>(q - at);
  }

  // A quoted value after "name", with the white space around "=".
  bool QuotedValue(std::string_view& raw, bool& plain) {
    SkipSpace();
    if (p_ >= end_ || *p_ != '=') return false;
    ++p_;
    SkipSpace();
    if (p_ >= end_ || (*p_ != '"' && *p_ != '\'')) return false;
    const char quote = *p_++;
    const char* from = p_;
    plain = true;
    while (p_ < end_ && *p_ != quote) {
      if (Class(*p_) & kValueStop) {
        if (*p_ == '<') return false;
        plain = false;
      }
      ++p_;
    }
    if (p_ >= end_) return false;
    raw = std::string_view(from, static_cast<size_t>(p_ - from));
    ++p_;
    return true;
  }

  // <?xml version="1.0" encoding="utf-8" standalone="yes"?>, the encoding and the
  // standalone part optional; any other version or encoding goes to the reader.
  bool Declaration() {
    p_ += 5;
    auto pseudo = [this](std::string_view name, std::string_view& value) {
      if (!Ahead(name)) return false;
      p_ += name.size();
      bool plain = true;
      return QuotedValue(value, plain) && plain;
    };
    SkipSpace();
    std::string_view value;
    if (!pseudo("version", value) || value != "1.0") return false;
    bool spaced = SkipSpace();
    if (Ahead("encoding")) {
      if (!spaced || !pseudo("encoding", value) || !cp1252::EqualsNoCase(value, "utf-8")) return false;
      spaced = SkipSpace();
    }
    if (Ahead("standalone")) {
      if (!spaced || !pseudo("standalone", value) || (value != "yes" && value != "no")) return false;
      SkipSpace();
    }
    if (!Ahead("?>")) return false;
    p_ += 2;
    return true;
  }

  // <!-- ... -->, with no "--" inside.
  bool Comment() {
    const std::string_view rest(p_ + 4, static_cast<size_t>(end_ - p_ - 4));
    const size_t dashes = rest.find("--");
    if (dashes == std::string_view::npos || dashes + 2 >= rest.size() || rest[dashes + 2] != '>') {
      return false;
    }
    p_ += 4 + dashes + 3;
    return true;
  }

  // <?target data?>; a target "xml" in any case is a declaration out of place.
  bool Instruction() {
    size_t colon = 0;
    const size_t length = NameLength(p_ + 2, colon);
    if (length == 0 || colon != std::string_view::npos) return false;
    const std::string_view target(p_ + 2, length);
    if (cp1252::EqualsNoCase(target, "xml")) return false;
    p_ += 2 + length;
    const bool spaced = SkipSpace();
    const std::string_view rest(p_, static_cast<size_t>(end_ - p_));
    const size_t close = rest.find("?>");
    if (close == std::string_view::npos || (close > 0 && !spaced)) return false;
    handler_.processingInstruction(target, rest.substr(0, close));
    p_ += close + 2;
    return true;
  }

  bool PrefixDeclared(std::string_view prefix) const {
    for (size_t i = prefixes_.size(); i-- > 0;) {
      if (prefixes_[i] == prefix) return true;
    }
    return false;
  }

  // "<name attributes>" or "<name attributes/>", at "<".
  bool StartTag() {
    size_t colon = 0;
    const size_t length = NameLength(p_ + 1, colon);
    if (length == 0) return false;
    const std::string_view qName(p_ + 1, length);
    p_ += 1 + length;
    raw_.clear();
    bool empty = false;
    for (;;) {
      const bool spaced = SkipSpace();
      if (p_ >= end_) return false;
      if (*p_ == '>') {
        ++p_;
        break;
      }
      if (*p_ == '/') {
        if (p_ + 1 >= end_ || p_[1] != '>') return false;
        p_ += 2;
        empty = true;
        break;
      }
      if (!spaced) return false;
      RawAttribute attribute{};
      const size_t nameLength = NameLength(p_, attribute.colon);
      if (nameLength == 0) return false;
      attribute.qName = std::string_view(p_, nameLength);
      p_ += nameLength;
      if (!QuotedValue(attribute.raw, attribute.plain)) return false;
      raw_.push_back(attribute);
    }

    // Namespace declarations first: they hold for the element's own names too.
    const size_t prefixMark = prefixes_.size();
    for (RawAttribute& attribute : raw_) {
      const std::string_view prefix = attribute.colon == std::string_view::npos
                                          ? attribute.qName
                                          : attribute.qName.substr(0, attribute.colon);
      if (prefix != "xmlns") continue;
      attribute.declaration = true;
      // An empty, reserved or unusual declaration is left to the reader.
      if (attribute.raw.empty() || !attribute.plain) return false;
      if (attribute.colon != std::string_view::npos) {
        const std::string_view declared = attribute.qName.substr(attribute.colon + 1);
        if (declared == "xml" || declared == "xmlns") return false;
        prefixes_.push_back(declared);
      }
    }
    for (size_t i = 0; i < raw_.size(); ++i) {
      const RawAttribute& attribute = raw_[i];
      if (!attribute.declaration && attribute.colon != std::string_view::npos) {
        const std::string_view prefix = attribute.qName.substr(0, attribute.colon);
        if (prefix != "xml" && !PrefixDeclared(prefix)) return false;
      }
      for (size_t j = 0; j < i; ++j) {
        const RawAttribute& earlier = raw_[j];
        if (earlier.qName == attribute.qName) return false;
        // Two prefixes may name one namespace: the same local name twice is left to
        // the reader.
        if (!attribute.declaration && !earlier.declaration && attribute.colon != std::string_view::npos &&
            earlier.colon != std::string_view::npos &&
            attribute.qName.substr(attribute.colon) == earlier.qName.substr(earlier.colon)) {
          return false;
        }
      }
    }
    std::string_view localName = qName;
    if (colon != std::string_view::npos) {
      const std::string_view prefix = qName.substr(0, colon);
      if (prefix == "xml" || prefix == "xmlns" || !PrefixDeclared(prefix)) return false;
      localName = qName.substr(colon + 1);
    }

    // The values, decoded where they need it, one after the other in values_ (which
    // holds them until the next element); views into it are taken once it is complete.
    values_.clear();
    for (RawAttribute& attribute : raw_) {
      if (attribute.declaration || attribute.plain) continue;
      if (!Decode(attribute.raw, true, decoded_)) return false;
      attribute.valueAt = values_.size();
      values_ += decoded_;
      attribute.valueLength = decoded_.size();
    }
    attributes_.clear();
    for (const RawAttribute& attribute : raw_) {
      if (attribute.declaration) continue;
      attributes_.push_back({attribute.qName, attribute.plain ? attribute.raw
                                                              : std::string_view(values_).substr(
                                                                    attribute.valueAt, attribute.valueLength)});
    }

    handler_.startElement({}, localName, qName, attributes_);
    if (empty) {
      handler_.endElement({}, localName, qName);
      prefixes_.resize(prefixMark);
    } else {
      open_.push_back({qName, prefixMark});
    }
    if (pump_ && (++elements_ & 1023) == 0) Pump();
    return true;
  }

  void Pump() {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPump_ >= std::chrono::milliseconds(50)) {
      pump_();
      lastPump_ = now;
    }
  }

  // "</name>", at "</".
  bool EndTag() {
    const Open& open = open_.back();
    p_ += 2;
    if (!Ahead(open.qName)) return false;
    p_ += open.qName.size();
    SkipSpace();
    if (p_ >= end_ || *p_ != '>') return false;
    ++p_;
    const size_t colon = open.qName.find(':');
    handler_.endElement({}, colon == std::string_view::npos ? open.qName : open.qName.substr(colon + 1),
                        open.qName);
    prefixes_.resize(open.prefixMark);
    open_.pop_back();
    return true;
  }

  void Characters(std::string_view text) {
    if (!text.empty()) handler_.characters(text);
  }

  // <![CDATA[ ... ]]>: the text as written, line ends as LF.
  bool CData() {
    const std::string_view rest(p_ + 9, static_cast<size_t>(end_ - p_ - 9));
    const size_t close = rest.find("]]>");
    if (close == std::string_view::npos) return false;
    const std::string_view raw = rest.substr(0, close);
    p_ += 9 + close + 3;
    bool plain = true;
    for (const char c : raw) {
      if (c == '\r' || static_cast<unsigned char>(c) >= 0x80) plain = false;
    }
    if (plain) {
      Characters(raw);
      return true;
    }
    decoded_.clear();
    bool wide = false;
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\r') {
        decoded_.push_back('\n');
        if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
      } else {
        wide = wide || static_cast<unsigned char>(raw[i]) >= 0x80;
        decoded_.push_back(raw[i]);
      }
    }
    if (wide) decoded_ = TextFromUtf8(decoded_);
    Characters(decoded_);
    return true;
  }

  // The root element's content, up to its end tag.
  bool Content() {
    while (!open_.empty()) {
      const char* from = p_;
      bool plain = true;
      while (p_ < end_ && *p_ != '<') {
        if (Class(*p_) & kTextStop) plain = false;
        ++p_;
      }
      if (p_ + 1 >= end_) return false;
      if (p_ != from) {
        const std::string_view raw(from, static_cast<size_t>(p_ - from));
        if (plain) {
          Characters(raw);
        } else {
          if (!Decode(raw, false, decoded_)) return false;
          Characters(decoded_);
        }
      }
      switch (p_[1]) {
        case '/':
          if (!EndTag()) return false;
          break;
        case '?':
          if (!Instruction()) return false;
          break;
        case '!':
          if (Ahead("<!--")) {
            if (!Comment()) return false;
          } else if (Ahead("<![CDATA[")) {
            if (!CData()) return false;
          } else {
            return false;
          }
          break;
        default:
          if (!StartTag()) return false;
      }
    }
    return true;
  }

  const char* p_;
  const char* end_;
  clsXMLParse& handler_;
  const std::function<void()>& pump_;
  std::chrono::steady_clock::time_point lastPump_ = std::chrono::steady_clock::now();
  unsigned elements_ = 0;

  std::vector<Open> open_;
  std::vector<std::string_view> prefixes_;  // declared namespace prefixes in scope
  std::vector<RawAttribute> raw_;
  std::vector<SaxAttribute> attributes_;
  std::string values_;
  std::string decoded_;
};

}  // namespace

bool ScanXmlText(std::string_view text, clsXMLParse& handler, const std::function<void()>& pump) {
  if (!ValidCharacters(text)) return false;
  Scanner scanner(text, handler, pump);
  return scanner.Run();
}
