// The XML reader: the text of a document read as a window over its bytes, its markup
// checked and handed out in order, and the check of a well-formed document.
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <deque>
#include <new>
#include <string>
#include <vector>

#include "platform/codec/SerzRecords.h"
#include "platform/codec/SerzXmlBytes.h"
#include "platform/codec/SerzXmlReader.h"

namespace serz {
namespace detail {
namespace {

void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The XML as a window over its bytes: the whole text when it is in memory, else a
// buffer the source refills. Every token (a tag, a run of text, a comment) is read whole
// from the window; one that runs past its end keeps its bytes, the rest is read after
// them (the buffer grows for a token longer than itself), and the token is read again.
// Pointers into the window move with a refill; offsets from `p` stay.
class Input {
 public:
  explicit Input(Source& source) : source_(&source), buffer_(1 << 16) { p = end = start_ = buffer_.data(); }
  explicit Input(std::string_view whole) : p(whole.data()), end(whole.data() + whole.size()), start_(whole.data()) {}

  // The whole XML is in memory: views of the window last as long as it does.
  bool Whole() const { return source_ == nullptr; }

  const char* p;    // the next byte
  const char* end;  // the window's end

  std::uint64_t Offset(const char* at) const { return base_ + static_cast<std::uint64_t>(at - start_); }

  // More bytes after the window, those from `p` on kept; false at the end of the XML.
  // The buffer is filled as far as the source gives, so a long token is moved to its
  // start once per buffer, however small the source's pieces.
  bool Refill() {
    if (!source_ || ended_) return false;
    const auto kept = static_cast<std::size_t>(end - p);
    base_ += static_cast<std::uint64_t>(p - start_);
    if (kept > 0 && p != buffer_.data()) std::memmove(buffer_.data(), p, kept);
    if (buffer_.size() - kept < (1 << 15)) buffer_.resize(buffer_.size() * 2);
    std::size_t filled = kept;
    while (filled < buffer_.size()) {
      const std::size_t n = source_->Read(buffer_.data() + filled, buffer_.size() - filled);
      if (n == 0) {
        ended_ = true;
        break;
      }
      filled += n;
    }
    p = start_ = buffer_.data();
    end = p + filled;
    return filled > kept;
  }

 private:
  Source* source_ = nullptr;
  bool ended_ = false;      // the source has given all it has
  std::vector<char> buffer_;
  const char* start_;       // the byte at offset base_
  std::uint64_t base_ = 0;
};


// Bytes a run of text or an attribute value cannot pass as they are: a reference, a
// carriage return (and, in a value, the other blanks, which become spaces).
constexpr std::array<bool, 256> kTextSpecial = [] {
  std::array<bool, 256> special{};
  special['&'] = special['\r'] = true;
  return special;
}();
constexpr std::array<bool, 256> kValueSpecial = [] {
  std::array<bool, 256> special{};
  special['&'] = special['\r'] = special['\n'] = special['\t'] = special['<'] = true;
  return special;
}();

// The first '&' or carriage return at or after `q` (before `end`).
inline const char* TextSpecialAt(const char* q, const char* end) {
  for (;;) {
    while (end - q >= 8) {
      const std::uint64_t w = Word(q);
      if (HasByte(w, '&') || HasByte(w, '\r')) break;
      q += 8;
    }
    for (const char* const stop = end - q > 8 ? q + 8 : end; q < stop; ++q)
      if (kTextSpecial[static_cast<unsigned char>(*q)]) return q;
    if (q == end) return q;
  }
}

// A small, strict XML reader: elements, attributes, text with the predefined entities
// and character references (also those of control characters, which the decoder
// writes), CDATA, comments and processing instructions. Document type declarations are
// refused (no entity expansion at all). It scans the window with memchr and lookup
// tables and hands out views of it; only text that holds a reference or a carriage
// return is copied.
class XmlReader {
 public:
  XmlReader(Source& source, XmlHandler& handler) : in_(source), handler_(handler) {}
  XmlReader(std::string_view whole, XmlHandler& handler) : in_(whole), handler_(handler) {}

  void Run() {
    if (Have(1) && static_cast<unsigned char>(*in_.p) == 0xEF) {  // byte-order mark
      if (!Have(3)) Fail("file ends inside markup", in_.Offset(in_.end));
      if (in_.p[1] != '\xBB' || in_.p[2] != '\xBF') Fail("unexpected character in markup", in_.Offset(in_.p + 1));
      in_.p += 3;
    }
    for (;;) {
      if (in_.p == in_.end && !in_.Refill()) break;
      if (*in_.p == '<') Markup();
      else TextRun();
    }
    if (depth_ > 0) Fail("file ends inside <" + std::string(Open(depth_ - 1)) + ">", in_.Offset(in_.end));
    if (!rootSeen_) Fail("no root element", in_.Offset(in_.end));
  }

 private:
  static constexpr std::size_t npos = std::string_view::npos;

  [[noreturn]] void Fail(const std::string& what, std::uint64_t at) { throw FormatError(what, at); }
  std::uint64_t Offset(const char* at) const { return in_.Offset(at); }

  // At least `n` bytes in the window from p; false at the end of the XML.
  bool Have(std::size_t n) {
    return static_cast<std::size_t>(in_.end - in_.p) >= n || More(n);
  }
  // The refill, out of line: Have stays small enough to be inlined where it is used.
  [[gnu::noinline]] bool More(std::size_t n) {
    while (static_cast<std::size_t>(in_.end - in_.p) < n)
      if (!in_.Refill()) return false;
    return true;
  }
  // The offset from p of the first `c` at or after p + from; npos at the end of the XML.
  std::size_t Find(char c, std::size_t from) {
    // Most runs are short: their first 32 bytes looked at eight at a time before memchr.
    {
      const char* at = in_.p + from;
      for (int words = 0; words < 4 && in_.end - at >= 8; ++words, at += 8) {
        const std::uint64_t x = Word(at) ^ (kOnes * static_cast<unsigned char>(c));
        // The lowest flagged byte is the first `c` (a flag above it may be false).
        if (const std::uint64_t m = (x - kOnes) & ~x & kHighs)
          return static_cast<std::size_t>(at - in_.p) + static_cast<std::size_t>(std::countr_zero(m) / 8);
      }
      from = static_cast<std::size_t>(at - in_.p);
    }
    for (;;) {
      const char* at = in_.p + from;
      if (at < in_.end)
        if (const void* found = std::memchr(at, c, static_cast<std::size_t>(in_.end - at)))
          return static_cast<std::size_t>(static_cast<const char*>(found) - in_.p);
      from = static_cast<std::size_t>(in_.end - in_.p);
      if (!in_.Refill()) return npos;
    }
  }
  // The same for a text of two or three bytes.
  std::size_t Find(std::string_view text, std::size_t from) {
    for (;;) {
      const std::string_view window(in_.p, static_cast<std::size_t>(in_.end - in_.p));
      const std::size_t found = window.find(text, from);
      if (found != npos) return found;
      from = std::max(from, window.size() >= text.size() ? window.size() - text.size() + 1 : 0);
      if (!in_.Refill()) return npos;
    }
  }

  void Markup() {
    const std::uint64_t at = Offset(in_.p);
    if (!Have(2)) Fail("a name is missing", Offset(in_.end));
    const char next = in_.p[1];
    if (next == '?') {
      const std::size_t close = Find("?>", 1);  // "<?>" is a whole one
      if (close == npos) Fail("file ends inside markup", Offset(in_.end));
      in_.p += close + 2;
    } else if (next == '!') {
      if (!Have(3)) Fail("file ends inside markup", Offset(in_.end));
      if (in_.p[2] == '-') {
        if (!Have(4)) Fail("file ends inside markup", Offset(in_.end));
        if (in_.p[3] != '-') Fail("unexpected character in markup", Offset(in_.p + 3));
        const std::size_t close = Find("-->", 4);
        if (close == npos) Fail("file ends inside markup", Offset(in_.end));
        in_.p += close + 3;
      } else if (in_.p[2] == '[') {
        if (depth_ == 0) Fail("CDATA outside the root element", at);
        constexpr std::string_view kOpen = "<![CDATA[";
        for (std::size_t i = 3; i < kOpen.size(); ++i) {
          if (!Have(i + 1)) Fail("file ends inside markup", Offset(in_.end));
          if (in_.p[i] != kOpen[i]) Fail("unexpected character in markup", Offset(in_.p + i));
        }
        const std::size_t close = Find("]]>", kOpen.size());
        if (close == npos) Fail("file ends inside CDATA", Offset(in_.end));
        const std::string_view raw(in_.p + kOpen.size(), close - kOpen.size());
        text_.clear();
        for (std::size_t i = 0; i < raw.size(); ++i) {
          if (raw[i] == '\r') {
            if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
            text_ += '\n';
          } else {
            text_ += raw[i];
          }
        }
        const std::uint64_t textAt = Offset(in_.p + kOpen.size());
        in_.p += close + 3;
        handler_.Text(text_, false, textAt);
      } else {
        Fail("document type declarations are not supported", at);
      }
    } else if (next == '/') {
      EndTag(at);
    } else {
      if (rootDone_ || (depth_ == 0 && rootSeen_)) Fail("a second root element", at);
      while (!StartTag(at))
        if (!in_.Refill()) Fail("file ends inside a start tag", Offset(in_.end));
    }
  }

  void EndTag(std::uint64_t at) {
    if (depth_ == 0) Fail("end tag with no open element", at);
    // Mostly the tag is the open element's name and '>' at once: compared where it lies.
    {
      const std::string_view open = Open(depth_ - 1);
      const std::size_t whole = 2 + open.size() + 1;
      if (Have(whole) && in_.p[whole - 1] == '>' && SameBytes(in_.p + 2, open.data(), open.size())) {
        in_.p += whole;
        Closed(at);
        return;
      }
    }
    const std::size_t close = Find('>', 2);
    const char* const end = close == npos ? in_.end : in_.p + close;
    const char* const first = in_.p + 2;
    const char* q = first;
    q = NameEnd(q, end);
    if (q == first) Fail("a name is missing", Offset(first));
    const std::string_view name(first, static_cast<std::size_t>(q - first));
    while (q < end && IsSpace(static_cast<unsigned char>(*q))) ++q;
    if (q == in_.end) Fail("file ends inside markup", Offset(q));
    if (q != end) Fail("unexpected character in markup", Offset(q));
    const std::string_view open = Open(depth_ - 1);
    if (name != open)
      Fail("end tag </" + std::string(name) + "> does not match <" + std::string(open) + ">", at);
    in_.p = end + 1;
    Closed(at);
  }

  // The innermost open element has been closed by the tag at `at`.
  void Closed(std::uint64_t at) {
    --depth_;
    handler_.End(at);
    if (depth_ == 0) rootDone_ = true;
  }

  // One start tag read from the window; false when it runs past the window's end (the
  // caller reads more and calls again).
  bool StartTag(std::uint64_t at) {
    const char* const end = in_.end;
    const char* q = in_.p + 1;
    const char* const nameStart = q;
    q = NameEnd(q, end);
    if (q == end) return false;
    if (q == nameStart) Fail("a name is missing", Offset(q));
    const std::string_view name(nameStart, static_cast<std::size_t>(q - nameStart));
    std::size_t count = 0;
    for (;;) {
      const char* const before = q;
      while (q < end && IsSpace(static_cast<unsigned char>(*q))) ++q;
      if (q == end) return false;
      if (*q == '>' || *q == '/') break;
      if (q == before) Fail("attributes must be separated by blanks", Offset(q));
      const char* const attributeStart = q;
      q = NameEnd(q, end);
      if (q == end) return false;
      if (q == attributeStart) Fail("a name is missing", Offset(q));
      const std::string_view attribute(attributeStart, static_cast<std::size_t>(q - attributeStart));
      for (std::size_t i = 0; i < count; ++i)
        if (attributes_[i].name == attribute)
          Fail("attribute " + std::string(attribute) + " given twice", Offset(attributeStart));
      while (q < end && IsSpace(static_cast<unsigned char>(*q))) ++q;
      if (q == end) return false;
      if (*q != '=') Fail("unexpected character in markup", Offset(q));
      ++q;
      while (q < end && IsSpace(static_cast<unsigned char>(*q))) ++q;
      if (q == end) return false;
      const char quote = *q++;
      if (quote != '"' && quote != '\'') Fail("attribute value without quotes", Offset(q));
      const char* const valueStart = q;
      const void* const closing = std::memchr(q, quote, static_cast<std::size_t>(end - q));
      if (!closing) return false;
      const char* const valueEnd = static_cast<const char*>(closing);
      if (attributes_.size() <= count) {
        attributes_.emplace_back();
        values_.emplace_back();
      }
      Attribute& a = attributes_[count];
      a.name = attribute;
      a.value = Value(valueStart, valueEnd, values_[count]);
      q = valueEnd + 1;
      ++count;
    }
    const bool empty = *q == '/';
    if (empty && ++q == end) return false;
    if (*q != '>') Fail("unexpected character in markup", Offset(q));
    in_.p = q + 1;
    rootSeen_ = true;
    const bool takesText = handler_.Start(name, attributes_.data(), count, at);
    if (empty) {
      handler_.End(at);
    } else {
      if (depth_ == open_.size()) {
        open_.emplace_back();
        copies_.emplace_back();
        takesText_.emplace_back();
        // The copies may have moved: the names of those open are looked up again.
        if (!in_.Whole())
          for (std::size_t d = 0; d < depth_; ++d) open_[d] = copies_[d];
      }
      takesText_[depth_] = takesText;
      if (in_.Whole()) {
        open_[depth_] = name;
      } else {
        copies_[depth_].assign(name);
        open_[depth_] = copies_[depth_];
      }
      ++depth_;
    }
    return true;
  }

  // An attribute value: as it stands, or with its references decoded and its blanks
  // made spaces (a CR LF one space) in `scratch`.
  std::string_view Value(const char* first, const char* last, std::string& scratch) {
    const char* q = first;
    // Eight bytes at a time while none is below '\'' (a blank, '&' and a few more) or '<'.
    while (last - q >= 8) {
      const std::uint64_t w = Word(q);
      const std::uint64_t low = ~(((w & ~kHighs) + kOnes * (0x80 - '\'')) | w) & kHighs;
      if (low || HasByte(w, '<')) break;
      q += 8;
    }
    while (q < last && !kValueSpecial[static_cast<unsigned char>(*q)]) ++q;
    if (q == last) return {first, static_cast<std::size_t>(last - first)};
    scratch.assign(first, q);
    while (q < last) {
      const char c = *q;
      if (c == '<') Fail("'<' inside an attribute value", Offset(q));
      if (c == '&') {
        q = Reference(q, last, scratch);
        continue;
      }
      ++q;
      if (c == '\r' && q < last && *q == '\n') ++q;
      scratch += IsSpace(static_cast<unsigned char>(c)) ? ' ' : c;
    }
    return scratch;
  }

  // Text up to the next '<', references decoded, line ends made LF.
  void TextRun() {
    if (depth_ == 0 || !takesText_[depth_ - 1]) {
      // Mostly the blanks between elements: passed over up to the next '<' where they
      // lie, with no search for it first.
      const char* q = in_.p;
      while (q < in_.end && kBlank[static_cast<unsigned char>(*q)]) ++q;
      if (q < in_.end ? *q == '<' : in_.Whole()) {
        in_.p = q;
        return;
      }
    }
    const std::uint64_t at = Offset(in_.p);
    std::size_t length = Find('<', 0);
    if (length == npos) length = static_cast<std::size_t>(in_.end - in_.p);
    const char* const first = in_.p;
    const char* const last = first + length;
    const char* q = first;
    if (depth_ == 0 || !takesText_[depth_ - 1]) {
      // Blanks where no text is kept (between elements, outside the root) are passed over.
      while (q < last && kBlank[static_cast<unsigned char>(*q)]) ++q;
      if (q == last) {
        in_.p = last;
        return;
      }
      q = first;
    }
    q = TextSpecialAt(q, last);
    std::string_view text(first, length);
    const bool lasting = q == last && in_.Whole();
    if (q != last) {
      text_.assign(first, q);
      while (q < last) {
        if (*q == '&') {
          q = Reference(q, last, text_);
        } else if (*q == '\r') {
          ++q;
          if (q < last && *q == '\n') ++q;
          text_ += '\n';
        }
        const char* const plain = q;
        q = TextSpecialAt(q, last);
        text_.append(plain, q);
      }
      text = text_;
    }
    in_.p = last;
    if (depth_ == 0) {
      for (char t : text)
        if (!IsSpace(static_cast<unsigned char>(t))) Fail("text outside the root element", at);
    } else {
      handler_.Text(text, lasting, at);
    }
  }

  // The reference starting at `amp` (before `last`) appended to `out`; the byte after it.
  const char* Reference(const char* amp, const char* last, std::string& out) {
    const char* semi = amp + 1;
    while (semi < last && *semi != ';' && semi - amp <= 12) ++semi;
    if (semi == last || *semi != ';') Fail("bad entity reference", Offset(amp));
    const std::string_view ref(amp + 1, static_cast<std::size_t>(semi - amp - 1));
    if (ref == "amp") out += '&';
    else if (ref == "lt") out += '<';
    else if (ref == "gt") out += '>';
    else if (ref == "quot") out += '"';
    else if (ref == "apos") out += '\'';
    else if (ref.size() >= 2 && ref[0] == '#') {
      const bool hex = ref[1] == 'x';
      const char* from = ref.data() + (hex ? 2 : 1);
      const char* const to = ref.data() + ref.size();
      std::uint32_t cp = 0;
      const auto r = std::from_chars(from, to, cp, hex ? 16 : 10);
      if (from == to || r.ec != std::errc() || r.ptr != to || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        Fail("bad character reference", Offset(amp));
      AppendUtf8(out, cp);
    } else {
      Fail("unknown entity &" + std::string(ref) + ";", Offset(amp));
    }
    return semi + 1;
  }

  // The name of the open element at `depth`.
  std::string_view Open(std::size_t depth) const { return open_[depth]; }

  Input in_;
  XmlHandler& handler_;
  // The open elements' names (the first depth_): where they lie in the XML when it is
  // all in memory, else in a copy kept per depth.
  std::vector<std::string_view> open_;
  std::vector<std::string> copies_;
  std::vector<char> takesText_;  // whether each takes its text
  std::size_t depth_ = 0;
  std::vector<Attribute> attributes_;
  // Attribute values that needed decoding, each in a place of its own that a later one
  // never moves: the values of a tag taken so far point into them.
  std::deque<std::string> values_;
  std::string text_;
  bool rootSeen_ = false;
  bool rootDone_ = false;
};

}  // namespace

void ReadXml(Source& xml, XmlHandler& handler) {
  XmlReader reader(xml, handler);
  reader.Run();
}

void ReadXml(std::string_view xml, XmlHandler& handler) {
  XmlReader reader(xml, handler);
  reader.Run();
}

}  // namespace detail

}  // namespace serz
