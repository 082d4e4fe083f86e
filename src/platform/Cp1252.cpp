#include "platform/Cp1252.h"
#include "platform/Letters.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace cp1252 {
namespace {

// 0x80..0x9F; the undefined bytes map to their own code as a C1 control.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

char16_t ToUnicode(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kHigh[byte - 0x80];
  return byte;
}

unsigned char FromUnicode(char32_t cp, bool* ok) {
  if (ok) *ok = true;
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<unsigned char>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == cp) return static_cast<unsigned char>(0x80 + i);
  if (ok) *ok = false;
  return '?';
}

namespace {

bool InCodePage(char32_t cp) {
  bool ok = false;
  FromUnicode(cp, &ok);
  return ok;
}

constexpr char32_t kKeptByte = 0xDC00;   // plus the byte: a byte of a native name kept
constexpr char32_t kReplacement = 0xFFFD;

bool IsKeptByte(char32_t cp) { return cp >= kKeptByte + 0x80 && cp <= kKeptByte + 0xFF; }
bool IsSurrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

// A code point held as an escape: one the code page lacks, and U+0081, the lead. Of the
// surrogates only the kept bytes of a native name: UTF-8 holds no other, so an escape of
// one could not come back from the UTF-8 it is written as; a QString's lone surrogate is
// taken as U+FFFD.
bool Escaped(char32_t cp) {
  return cp == kEscapeLead || (cp <= 0x10FFFF && !InCodePage(cp) && (!IsSurrogate(cp) || IsKeptByte(cp)));
}

void AppendUtf16(QString& out, char32_t cp) {
  if (cp > 0xFFFF) {
    out.append(QChar(QChar::highSurrogate(cp)));
    out.append(QChar(QChar::lowSurrogate(cp)));
  } else {
    out.append(QChar(static_cast<char16_t>(cp)));
  }
}

}  // namespace

std::optional<char32_t> EscapeAt(std::string_view text, size_t at) {
  if (at + kEscapeSize > text.size() || static_cast<unsigned char>(text[at]) != kEscapeLead) return std::nullopt;
  char32_t cp = 0;
  for (size_t k = at + 1; k < at + kEscapeSize; ++k) {
    const char c = text[k];
    if (c < '0' || c > '9') return std::nullopt;
    cp = cp * 10 + static_cast<char32_t>(c - '0');
  }
  if (!Escaped(cp)) return std::nullopt;
  return cp;
}

void AppendCodePoint(std::string& out, char32_t cp) {
  bool ok = false;
  const unsigned char byte = FromUnicode(cp, &ok);
  if (ok) {
    out.push_back(static_cast<char>(byte));
    return;
  }
  if (!Escaped(cp)) cp = kReplacement;
  char digits[kEscapeSize];
  digits[0] = static_cast<char>(kEscapeLead);
  for (size_t k = kEscapeSize - 1; k > 0; --k) {
    digits[k] = static_cast<char>('0' + cp % 10);
    cp /= 10;
  }
  out.append(digits, kEscapeSize);
}

void Builder::Put(char32_t cp) {
  if (cp == kEscapeLead) bare_.push_back(out_.size());
  AppendCodePoint(out_, cp);
}

std::string Builder::Take() {
  // From the back, so the places found before stay where they were.
  for (auto it = bare_.rbegin(); it != bare_.rend(); ++it)
    if (EscapeAt(out_, *it)) out_.insert(*it + 1, "0000129");
  bare_.clear();
  return std::move(out_);
}

char32_t CodePointAt(std::string_view text, size_t at, size_t* length) {
  if (static_cast<unsigned char>(text[at]) == kEscapeLead)
    if (const std::optional<char32_t> cp = EscapeAt(text, at)) {
      if (length) *length = kEscapeSize;
      return *cp;
    }
  if (length) *length = 1;
  return ToUnicode(static_cast<unsigned char>(text[at]));
}

bool HasEscape(std::string_view text) {
  for (size_t at = text.find(static_cast<char>(kEscapeLead)); at != std::string_view::npos;
       at = text.find(static_cast<char>(kEscapeLead), at + 1))
    if (EscapeAt(text, at)) return true;
  return false;
}

size_t Letters(std::string_view text) {
  size_t letters = 0;
  for (size_t i = 0, length = 1; i < text.size(); i += length, ++letters) CodePointAt(text, i, &length);
  return letters;
}

std::string LeftLetters(std::string_view text, size_t letters) {
  size_t i = 0, length = 1;
  for (; i < text.size() && letters > 0; i += length, --letters) CodePointAt(text, i, &length);
  return std::string(text.substr(0, i));
}

QString ToQString(std::string_view text) {
  QString out;
  if (text.find(static_cast<char>(kEscapeLead)) == std::string_view::npos) {
    out.resize(static_cast<qsizetype>(text.size()));
    QChar* d = out.data();
    for (size_t i = 0; i < text.size(); ++i) d[i] = QChar(ToUnicode(static_cast<unsigned char>(text[i])));
    return out;
  }
  out.reserve(static_cast<qsizetype>(text.size()));
  for (size_t i = 0; i < text.size();) {
    size_t length = 1;
    AppendUtf16(out, CodePointAt(text, i, &length));
    i += length;
  }
  return out;
}

QString ToQStringLineFeeds(std::string_view text) {
  // One pass where every byte is one letter (no escape in the text): a long report is
  // converted as it is shown, and a copy of it with new line ends costs as much again.
  if (text.find(static_cast<char>(kEscapeLead)) == std::string_view::npos) {
    QString out(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    QChar* d = out.data();
    qsizetype n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r') {
        d[n++] = u'\n';
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      } else {
        d[n++] = QChar(ToUnicode(static_cast<unsigned char>(text[i])));
      }
    }
    out.truncate(n);
    return out;
  }
  std::string lf;
  lf.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      lf += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      lf += text[i];
    }
  }
  return ToQString(lf);
}

std::string FromQString(const QString& text) {
  Builder out(static_cast<size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t cp = text[i].unicode();
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      cp = QChar::surrogateToUcs4(text[i], text[i + 1]);
      ++i;
    }
    out.Put(cp);
  }
  return out.Take();
}

// Plain ASCII is the same bytes in 1252 and in UTF-8 (most paths and names): nothing to
// convert.
// Looked at eight bytes at a time: it runs over every name of a long archive listing.
bool IsAscii(std::string_view text) {
  const char* at = text.data();
  const char* const end = at + text.size();
  for (; end - at >= 8; at += 8) {
    uint64_t eight;
    std::memcpy(&eight, at, sizeof eight);
    if (eight & 0x8080808080808080u) return false;
  }
  for (; at < end; ++at)
    if (static_cast<unsigned char>(*at) >= 0x80) return false;
  return true;
}

std::optional<char32_t> Utf8At(std::string_view utf8, size_t at, size_t& length) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(utf8[k]); };
  const unsigned char b = byte(at);
  // The bytes that follow the lead, the lead's bits, and the range of the first of them
  // (narrower after E0, ED, F0 and F4, which would else make overlong forms, surrogates
  // or code points past U+10FFFF).
  size_t n = 0;
  char32_t cp = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 1;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 2;
    cp = b & 0x0F;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 3;
    cp = b & 0x07;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return std::nullopt;
  }
  if (at + n >= utf8.size()) return std::nullopt;
  for (size_t k = 1; k <= n; ++k) {
    const unsigned char c = byte(at + k);
    if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return std::nullopt;
    cp = (cp << 6) | (c & 0x3F);
  }
  length = n + 1;
  return cp;
}

namespace {

std::string ToUtf8(std::string_view text, bool exact) {
  if (IsAscii(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (size_t i = 0; i < text.size();) {
    size_t length = 1;
    const char32_t cp = CodePointAt(text, i, &length);
    i += length;
    if (IsKeptByte(cp) && exact) out.push_back(static_cast<char>(cp - kKeptByte));
    else AppendUtf8(out, IsSurrogate(cp) ? kReplacement : cp);
  }
  return out;
}
}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
  const auto put = [&out](unsigned v) { out.push_back(static_cast<char>(v)); };
  if (cp < 0x80) {
    put(cp);
  } else if (cp < 0x800) {
    put(0xC0 | (cp >> 6));
    put(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    put(0xE0 | (cp >> 12));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  } else {
    put(0xF0 | (cp >> 18));
    put(0x80 | ((cp >> 12) & 0x3F));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  }
}

std::string FromUtf8(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  Builder out(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    size_t length = 1;
    if (b < 0x80) out.Put(b);
    else if (const std::optional<char32_t> cp = Utf8At(utf8, i, length)) out.Put(*cp);
    else out.Put(kKeptByte + b);
    i += length;
  }
  return out.Take();
}

std::string ToUtf8(std::string_view text) { return ToUtf8(text, true); }

std::string ToUtf8Text(std::string_view text) { return ToUtf8(text, false); }

namespace {

constexpr unsigned char LowerOf(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  switch (c) {
    case 0x8A: return 0x9A;  // Š
    case 0x8C: return 0x9C;  // Œ
    case 0x8E: return 0x9E;  // Ž
    case 0x9F: return 0xFF;  // Ÿ
    default: return c;
  }
}

constexpr unsigned char UpperOf(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  switch (c) {
    case 0x9A: return 0x8A;
    case 0x9C: return 0x8C;
    case 0x9E: return 0x8E;
    case 0xFF: return 0x9F;
    default: return c;
  }
}

// Every byte's case, looked up: lists of many thousand texts are folded and compared.
template <unsigned char (*Of)(unsigned char)>
constexpr std::array<unsigned char, 256> CaseTable() {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 256; ++c) table[static_cast<size_t>(c)] = Of(static_cast<unsigned char>(c));
  return table;
}
constexpr std::array<unsigned char, 256> kLower = CaseTable<LowerOf>();
constexpr std::array<unsigned char, 256> kUpper = CaseTable<UpperOf>();

}  // namespace

unsigned char ToLower(unsigned char c) { return kLower[c]; }

unsigned char ToUpper(unsigned char c) { return kUpper[c]; }

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = static_cast<char>(kLower[static_cast<unsigned char>(ch)]);
  return out;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = static_cast<char>(kUpper[static_cast<unsigned char>(ch)]);
  return out;
}

void LowerInto(std::string_view text, char* out) {
  for (const char ch : text) *out++ = static_cast<char>(kLower[static_cast<unsigned char>(ch)]);
}

bool EqualUpper(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a == b) return true;
  for (size_t i = 0; i < a.size(); ++i)
    if (kUpper[static_cast<unsigned char>(a[i])] != kUpper[static_cast<unsigned char>(b[i])]) return false;
  return true;
}

int CompareNoCase(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const int x = kLower[static_cast<unsigned char>(a[i])];
    const int y = kLower[static_cast<unsigned char>(b[i])];
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

}  // namespace cp1252
