// Simulator XML text encoding. The simulator's XML holds accented letters as UTF-8,
// which the program reads one byte per character as 1252 text, so an é stands as the
// two characters Ã©, some letters as a three-character form (EF BF xx / EF BE xx), the
// ampersand and apostrophe as entities, and any character as a numeric reference
// ("&#233;", "&#xE9;"). The decoders turn a single value back into
// plain text; the encoders turn a typed value into the simulator's form. Values of any
// length are handled.
#include <optional>
#include <string>
#include <string_view>

#include "foundation/ErrorModule.h"
#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"

namespace {

struct DecodeRow {
  const char* sequence;
  char becomes;
};

// In this order: each row sees what the earlier rows produced.
const DecodeRow kDecodeRows[] = {
    {"&amp;apos;", '\x27'},          //  1
    {"&apos;", '\x27'},              //  2
    {"&amp;", '\x26'},               //  3
    {"&quot;", '\x27'},              //  4 (an apostrophe, not a double quote)
    {"\xC3\x9F", '\xDF'},            //  5 ß
    {"\xC3\xBC", '\xFC'},            //  6 ü
    {"\xC3\xA4", '\xE4'},            //  7 ä
    {"\xC3\x84", '\xC4'},            //  8 Ä
    {"\xC3\x96", '\xD6'},            //  9 Ö
    {"\xC3\x9C", '\xDC'},            // 10 Ü
    {"\xC3\xB6", '\xF6'},            // 11 ö
    {"\xC3\xA6", '\xE6'},            // 12 æ
    {"\xC3\xB1", '\xF1'},            // 13 ñ
    {"\xC3\xA7", '\xE7'},            // 14 ç
    {"\xC3\xA8", '\xE8'},            // 15 è
    {"\xC3\xA9", '\xE9'},            // 16 é
    {"\xC3\xA0", '\xE0'},            // 17 à
    {"\xC3\xB9", '\xF9'},            // 18 ù
    {"\xEF\xBF\x9F", '\xDF'},        // 19 ß
    {"\xEF\xBF\xBC", '\xFC'},        // 20 ü
    {"\xEF\xBF\xA4", '\xE4'},        // 21 ä
    {"\xEF\xBF\x84", '\xC4'},        // 22 Ä
    {"\xEF\xBF\x96", '\xD6'},        // 23 Ö
    {"\xEF\xBF\x9C", '\xDC'},        // 24 Ü
    {"\xEF\xBF\xB6", '\xF6'},        // 25 ö
    {"\xEF\xBF\xA6", '\xE6'},        // 26 æ
    {"\xEF\xBF\xB1", '\xF1'},        // 27 ñ
    {"\xEF\xBF\xA7", '\xE7'},        // 28 ç
    {"\xEF\xBF\xA8", '\xE8'},        // 29 è
    {"\xEF\xBF\xA9", '\xE9'},        // 30 é
    {"\xEF\xBF\xA0", '\xE0'},        // 31 à
    {"\xEF\xBF\xB9", '\xF9'},        // 32 ù
    {"\xEF\xBF\xA1", '\xE1'},        // 33 á
    {"\xEF\xBE\xBD", '\xBD'},        // 34 ½
    {"\xC3\xAA", '\xEA'},            // 35 ê
    {"\xC3\xA5", '\xE5'},            // 36 å
    {"\xC3\xBD", '\xFD'},            // 37 ý (also a ½ that row 34 made after an Ã)
    {"\xC3\xAD", '\xED'},            // 38 í
    {"\xC3\xA1", '\xE1'},            // 39 á
};

using cp1252::EndsWithNoCase;

// Replaces every occurrence, searching again from the start of the text after each
// replacement, so an occurrence that a replacement forms with its neighbours is
// replaced too ("&amp;amp;" becomes "&"). Done in one left-to-right pass: the leftmost
// occurrence is always the one that ends first, and a replacement can only complete an
// occurrence that ends at it.
std::string ReplaceRescanning(const std::string& text, std::string_view sequence, char becomes) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out.push_back(c);
    while (EndsWithNoCase(out, sequence)) {
      out.resize(out.size() - sequence.size());
      out.push_back(becomes);
    }
  }
  return out;
}

bool NeedsDecoding(const std::string& text) {
  for (char c : text) {
    const unsigned char l = cp1252::ToLower(static_cast<unsigned char>(c));
    if (c == '&' || l == 0xE3 || l == 0xEF) return true;  // &, Ã/ã, ï/Ï
  }
  return false;
}

// Numeric character references, "&#233;" and "&#xE9;" (x in either case), become the
// character they name where the code page holds it (with `anyLetter`, any letter: one
// the code page lacks as its escape); a reference to a character it does not hold (or to
// NUL) stays as written. One pass from the start.
std::string DecodeNumericReferences(const std::string& text, bool anyLetter = false) {
  if (text.find("&#") == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '&' || i + 2 >= text.size() || text[i + 1] != '#') {
      out.push_back(text[i++]);
      continue;
    }
    const bool hex = text[i + 2] == 'x' || text[i + 2] == 'X';
    size_t j = i + (hex ? 3 : 2);
    const size_t digitsFrom = j;
    char32_t codePoint = 0;
    bool tooLarge = false;
    for (; j < text.size(); ++j) {
      const char c = text[j];
      int digit = -1;
      if (c >= '0' && c <= '9') digit = c - '0';
      else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      if (digit < 0) break;
      if (!tooLarge) codePoint = codePoint * (hex ? 16 : 10) + static_cast<char32_t>(digit);
      if (codePoint > 0x10FFFF) tooLarge = true;
    }
    bool known = false;
    unsigned char byte = 0;
    const bool complete = j > digitsFrom && j < text.size() && text[j] == ';' && !tooLarge && codePoint != 0;
    if (complete) byte = cp1252::FromUnicode(codePoint, &known);
    if (complete && !known && anyLetter) {
      cp1252::AppendCodePoint(out, codePoint);
      i = j + 1;
      continue;
    }
    if (!known) {
      out.push_back(text[i++]);
      continue;
    }
    out.push_back(static_cast<char>(byte));
    i = j + 1;
  }
  return out;
}

// The entity rows (1 to 4) with "&lt;", "&gt;" and the numeric references, as DecodeRows
// runs them.
void DecodeEntityRows(std::string& text, bool anyLetter) {
  text = vb::Replace(text, kDecodeRows[0].sequence, "'", vb::Compare::Text);
  text = vb::Replace(text, kDecodeRows[1].sequence, "'", vb::Compare::Text);
  text = vb::Replace(text, "&lt;", "<", vb::Compare::Text);
  text = vb::Replace(text, "&gt;", ">", vb::Compare::Text);
  text = ReplaceRescanning(text, kDecodeRows[2].sequence, kDecodeRows[2].becomes);
  text = ReplaceRescanning(text, kDecodeRows[3].sequence, kDecodeRows[3].becomes);
  text = DecodeNumericReferences(text, anyLetter);
}

// The letter a three-character form of the decoding table (rows 19 to 34) stands for,
// by its code point; nothing for any other.
std::optional<char> ThreeCharacterForm(char32_t codePoint) {
  for (const DecodeRow& r : kDecodeRows) {
    const std::string_view sequence = r.sequence;
    if (sequence.size() != 3 || static_cast<unsigned char>(sequence[0]) != 0xEF) continue;
    const char32_t form = 0xF000 | ((static_cast<unsigned char>(sequence[1]) & 0x3F) << 6) |
                          (static_cast<unsigned char>(sequence[2]) & 0x3F);
    if (form == codePoint) return r.becomes;
  }
  return std::nullopt;
}

// Runs the rows over `text`, changing it row by row; the numeric references are decoded
// after the named entities, before the UTF-8 forms.
void DecodeRows(std::string& text) {
  int row = 0;
  for (const DecodeRow& r : kDecodeRows) {
    ++row;
    const std::string with(1, r.becomes);
    if (row == 3) {
      // A name holding "<" or ">" stands in the file as an entity: decoded once, before
      // the ampersand, so a typed "&lt;" ("&amp;lt;" in the file) stays as typed.
      text = vb::Replace(text, "&lt;", "<", vb::Compare::Text);
      text = vb::Replace(text, "&gt;", ">", vb::Compare::Text);
    }
    if (row <= 2)
      text = vb::Replace(text, r.sequence, with, vb::Compare::Text);  // one pass
    else
      text = ReplaceRescanning(text, r.sequence, r.becomes);
    if (row == 4) text = DecodeNumericReferences(text);
  }
}

// Encoding table: the character and its form for ReplaceApos and for ReplaceApos2
// (nullptr: stays unchanged).
struct EncodeRow {
  unsigned char character;
  const char* forReplaceApos;
  const char* forReplaceApos2;
};

const EncodeRow kEncodeRows[] = {
    {0xDF, "\xEF\xBF\x9F", "\xC3\x9F"},  // ß
    {0xFC, "\xEF\xBF\xBC", "\xC3\xBC"},  // ü
    {0xE4, "\xEF\xBF\xA4", "\xC3\xA4"},  // ä
    {0xE1, "\xEF\xBF\xA1", "\xC3\xA1"},  // á
    {0xE6, "\xEF\xBF\xA6", "\xC3\xA6"},  // æ
    {0xC4, "\xC3\x84", "\xC3\x84"},      // Ä
    {0xD6, "\xC3\x96", "\xC3\x96"},      // Ö
    {0xDC, "\xC3\x9C", "\xC3\x9C"},      // Ü
    {0xF6, "\xC3\xB6", "\xC3\xB6"},      // ö
    {0xFD, "\xC3\xBD", "\xC3\xBD"},      // ý
    {0xED, "\xC3\xAD", "\xC3\xAD"},      // í
    {0xF1, "\xC3\xB1", "\xC3\xB1"},      // ñ
    {0xE7, "\xC3\xA7", "\xC3\xA7"},      // ç
    {0xE8, "\xC3\xA8", "\xC3\xA8"},      // è
    {0xE9, "\xC3\xA9", "\xC3\xA9"},      // é
    {0xE0, "\xC3\xA0", "\xC3\xA0"},      // à
    {0xF9, "\xC3\xB9", "\xC3\xB9"},      // ù
    {0xEA, "\xC3\xAA", "\xC3\xAA"},      // ê
    {0xE5, "\xC3\xA5", "\xC3\xA5"},      // å
    {0xBD, "\xC2\xBD", nullptr},         // ½
};

// Every "&" becomes "&amp;" unless the three letters after it (any case) start an
// entity that is kept; the search goes on five characters after each "&" handled.
std::string EscapeAmpersands(const std::string& text, bool keepQuot) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '&') {
      out.push_back(text[i++]);
      continue;
    }
    const std::string next = cp1252::Lower(std::string_view(text).substr(i + 1, 3));
    if (next == "apo" || (keepQuot && next == "quo")) {
      out.append(text, i, 5);  // the "&" and the four letters after it stay as they are
      i += 5;
    } else {
      out += "&amp;";
      i += 1;
    }
  }
  return out;
}

std::string ReplaceApostrophes(const std::string& text, std::string_view entity) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\'') out.append(entity);
    else out.push_back(c);
  }
  return out;
}

// Converts each listed character once; inserted sequences are not looked at again.
// A letter the code page lacks (held as its escape) goes in as its UTF-8 bytes, as the
// simulator's XML holds it.
std::string EncodeCharacters(const std::string& text, bool second) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (static_cast<unsigned char>(c) == cp1252::kEscapeLead && cp1252::EscapeAt(text, i)) {
      out += cp1252::ToUtf8Text(std::string_view(text).substr(i, cp1252::kEscapeSize));
      i += cp1252::kEscapeSize - 1;
      continue;
    }
    const char* form = nullptr;
    for (const EncodeRow& r : kEncodeRows) {
      if (r.character == static_cast<unsigned char>(c)) {
        form = second ? r.forReplaceApos2 : r.forReplaceApos;
        break;
      }
    }
    if (form) out += form;
    else out.push_back(c);
  }
  return out;
}

}  // namespace

void DecodeXmlTextInPlace(std::string& text) {
  if (!NeedsDecoding(text)) return;
  DecodeRows(text);
}

void DecodeXmlText(std::string& text) {
  if (!NeedsDecoding(text)) return;
  std::string copy = text;
  DecodeRows(copy);
  text = std::move(copy);
}

std::string XmlTextShown(std::string_view value) {
  // The value's UTF-8 letters first, each to its character (one the code page lacks to
  // its escape), the simulator's three-character forms to the letters the decoding table
  // gives them; a byte that is no part of a UTF-8 letter stays the 1252 character it is.
  // Then the entities, as the decoding table has them, on text that holds no UTF-8 any
  // more: what an entity gives is never read as part of a letter.
  size_t i = 0;
  while (i < value.size() && static_cast<unsigned char>(value[i]) < 0x80) ++i;
  std::string text(value.substr(0, i));
  if (i < value.size()) {
    cp1252::Builder letters(value.size());
    for (const char c : text) letters.Put(static_cast<unsigned char>(c));
    while (i < value.size()) {
      const unsigned char b = static_cast<unsigned char>(value[i]);
      size_t length = 1;
      if (b < 0x80) {
        letters.Put(b);
      } else if (const std::optional<char32_t> letter = cp1252::Utf8At(value, i, length)) {
        const std::optional<char> form = ThreeCharacterForm(*letter);
        letters.Put(form ? cp1252::ToUnicode(static_cast<unsigned char>(*form)) : *letter);
      } else {
        letters.Put(cp1252::ToUnicode(b));
      }
      i += length;
    }
    text = letters.Take();
  }
  if (text.find('&') != std::string::npos) DecodeEntityRows(text, true);
  return text;
}

void ReplaceApos(std::string& text) {
  const ProcedureScope procedure("ReplaceApos");
  std::string s = EscapeAmpersands(text, true);
  s = ReplaceApostrophes(s, "&quot;");
  text = EncodeCharacters(s, false);
}

void ReplaceApos2(std::string& text) {
  const ProcedureScope procedure("ReplaceApos2");
  std::string s = ReplaceApostrophes(text, "&apos;");
  s = EscapeAmpersands(s, false);
  text = EncodeCharacters(s, true);
}
