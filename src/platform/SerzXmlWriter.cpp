// The decoder's half that writes XML: each record of the binary reader as the
// converter lays it out, in pieces handed to a sink.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "platform/SerzBinaryReader.h"
#include "platform/SerzNumberText.h"
#include "platform/SerzRecords.h"

namespace serz {
namespace detail {
namespace {

// ---- text forms of values --------------------------------------------------------------

// The decoder's output buffer: appends are inline copies into room made ahead (the XML
// is written in pieces of a few bytes, and std::string's out-of-line append with its
// checks was a third of decoding).
class XmlOut {
 public:
  explicit XmlOut(std::size_t room) { Grow(room); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }
  std::string_view view() const { return {data_.get(), size_}; }

  [[gnu::always_inline]] void append(const char* p, std::size_t n) {
    if (n > cap_ - size_) Grow(n);
    char* to = data_.get() + size_;
    // Most pieces are short: two overlapping fixed-size copies instead of a call.
    if (n > 16 && n <= 64) {
      std::memcpy(to, p, 16);
      if (n > 32) {
        std::memcpy(to + 16, p + 16, 16);
        if (n > 48) std::memcpy(to + 32, p + 32, 16);
      }
      std::memcpy(to + n - 16, p + n - 16, 16);
    } else if (n >= 8 && n <= 16) {
      std::memcpy(to, p, 8);
      std::memcpy(to + n - 8, p + n - 8, 8);
    } else if (n >= 4 && n < 8) {
      std::memcpy(to, p, 4);
      std::memcpy(to + n - 4, p + n - 4, 4);
    } else {
      std::memcpy(to, p, n);
    }
    size_ += n;
  }
  [[gnu::always_inline]] void append(const char* first, const char* last) { append(first, static_cast<std::size_t>(last - first)); }
  [[gnu::always_inline]] void append(std::string_view s) { append(s.data(), s.size()); }
  void append(std::size_t n, char c) {
    if (n > cap_ - size_) Grow(n);
    std::memset(data_.get() + size_, c, n);
    size_ += n;
  }
  // Room for up to `most` bytes at the end; End(p) makes `p` the end.
  [[gnu::always_inline]] char* Room(std::size_t most) {
    if (most > cap_ - size_) Grow(most);
    return data_.get() + size_;
  }
  [[gnu::always_inline]] void End(char* p) { size_ = static_cast<std::size_t>(p - data_.get()); }

  [[gnu::always_inline]] XmlOut& operator+=(std::string_view s) {
    append(s.data(), s.size());
    return *this;
  }
  [[gnu::always_inline]] XmlOut& operator+=(const char* s) { return *this += std::string_view(s); }
  [[gnu::always_inline]] XmlOut& operator+=(char c) {
    if (size_ == cap_) Grow(1);
    data_[size_++] = c;
    return *this;
  }

 private:
  void Grow(std::size_t n) {
    const std::size_t cap = std::max(cap_ * 2, size_ + n);
    std::unique_ptr<char[]> bigger(new char[cap]);
    if (size_) std::memcpy(bigger.get(), data_.get(), size_);
    data_ = std::move(bigger);
    cap_ = cap;
  }
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0, cap_ = 0;
};

// Text made in place at the end of the output: Room gives up to `most` bytes, End ends
// the output where the text ends.
[[gnu::always_inline]] inline char* Room(XmlOut& out, std::size_t most) { return out.Room(most); }
[[gnu::always_inline]] inline void End(XmlOut& out, char* end) { out.End(end); }

constexpr char kHex[] = "0123456789ABCDEF";

// Every byte's two upper-case hex digits, side by side.
constexpr std::array<char, 512> kHexPairs = [] {
  std::array<char, 512> pairs{};
  for (std::size_t b = 0; b < 256; ++b) {
    pairs[2 * b] = kHex[b >> 4];
    pairs[2 * b + 1] = kHex[b & 15];
  }
  return pairs;
}();

void AppendHexByte(auto& out, unsigned char b) {
  out += kHex[b >> 4];
  out += kHex[b & 15];
}

// Element text: the converter's three escapes, plus character references for what an
// XML reader would drop or normalise (CR) or refuse (other control characters).
constexpr std::array<bool, 256> kEscaped = [] {
  std::array<bool, 256> escaped{};
  for (int c = 0; c < 0x20; ++c) escaped[static_cast<std::size_t>(c)] = c != '\t' && c != '\n';
  escaped['&'] = escaped['<'] = escaped['>'] = true;
  return escaped;
}();

void AppendEscaped(auto& out, std::string_view s) {
  using namespace std::string_view_literals;
  // Plain stretches go in one piece, each escape as a text of known length.
  const char* plain = s.data();
  const char* const end = s.data() + s.size();
  for (const char* p = plain; p != end; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (!kEscaped[c]) continue;
    out.append(plain, static_cast<std::size_t>(p - plain));
    plain = p + 1;
    if (c == '&') {
      out.append("&amp;"sv);
    } else if (c == '<') {
      out.append("&lt;"sv);
    } else if (c == '>') {
      out.append("&gt;"sv);
    } else {
      char reference[5] = {'&', '#'};  // "&#1;" … "&#31;"
      std::size_t n = 2;
      if (c >= 10) reference[n++] = static_cast<char>('0' + c / 10);
      reference[n++] = static_cast<char>('0' + c % 10);
      reference[n++] = ';';
      out.append(reference, n);
    }
  }
  out.append(plain, static_cast<std::size_t>(end - plain));
}

// A binary name in XML: "::" becomes "-", the empty name "e". Names that would not come
// back the same way ("e", "d:nil", "d:blob", a '-'), or are no XML name, are refused
// both ways: a name holds letters, digits, '_', '.', ':' and non-ASCII characters and

}  // namespace

// A binary name in XML: "::" becomes "-", the empty name "e". Names that would not come
// back the same way ("e", "d:nil", "d:blob", a '-'), or are no XML name, are refused
// both ways: a name holds letters, digits, '_', '.', ':' and non-ASCII characters and
// does not start with a digit, '.' or "::".
bool KeepsInXml(std::string_view name) {
  if (name.empty()) return true;
  auto nameChar = [](unsigned char c) {
    return c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '.' || c == ':';
  };
  const unsigned char first = static_cast<unsigned char>(name[0]);
  if (name == "e" || name == "d:nil" || name == "d:blob" || (first >= '0' && first <= '9') || first == '.' ||
      name.substr(0, 2) == "::")
    return false;
  for (char c : name)
    if (!nameChar(static_cast<unsigned char>(c))) return false;
  return true;
}

namespace {

void AppendName(std::string& out, std::string_view name, std::uint64_t offset) {
  if (name.empty()) {
    out += 'e';
    return;
  }
  if (!KeepsInXml(name))
    throw FormatError("element name \"" + std::string(name) + "\" cannot be kept in XML", offset);
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
      out += '-';
      ++i;
    } else {
      out += name[i];
    }
  }
}

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
constexpr std::string_view kRootAttributes =
    " xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\"";

class XmlWriter {
 public:
  explicit XmlWriter(Sink& sink) : sink_(sink), out_(kFlush + 4096) {
    out_ += kDeclaration;
  }

  void Put(const Record& r, std::uint64_t offset) {
    using namespace std::string_view_literals;
    if (r.kind == 'C') return;
    if (r.kind == 'p' && pending_) {  // an element with no children: one line
      WriteOpen(true, pendingOffset_);
      return;
    }
    FlushPending(offset);
    switch (r.kind) {
      case 'P':
        pending_ = true;
        pendingName_ = r.name;
        pendingDefinition_ = r.definition;
        pendingId_ = r.id;
        pendingOffset_ = offset;
        return;  // written when the next record shows whether it has children
      case 'p': {
        const Forms& f = FormsOf(r.kind, r.name, r.type, r.definition, offset);
        --depth_;
        Indent();
        out_ += f.close;
        break;
      }
      case 'V': {
        const Forms& f = FormsOf(r.kind, r.name, r.type, r.definition, offset);
        Indent();
        out_ += f.open;
        if (IsFloat(r.type)) {
          const double v = FloatAt(r.type, r.bytes.data());
          unsigned char bytes[8];
          std::memcpy(bytes, &v, sizeof bytes);
          char* const hex = out_.Room(16);
#pragma GCC unroll 8
          for (int i = 0; i < 8; ++i) std::memcpy(hex + 2 * i, kHexPairs.data() + 2 * bytes[i], 2);
          out_.End(hex + 16);
          out_ += f.middle;
        }
        if (r.type == Type::kString) AppendEscaped(out_, r.strings[0]);
        else AppendNumber(out_, r.type, r.bytes.data(), false);
        out_ += f.close;
        break;
      }
      case 'A': {
        const Forms& f = FormsOf(r.kind, r.name, r.type, r.definition, offset);
        Indent();
        out_ += f.open;
        AppendInt(out_, r.count);
        out_ += f.middle;
        if (IsFloat(r.type)) {  // most vectors: rows of matrices
          const std::size_t size = Info(r.type).size;
          for (std::uint32_t i = 0; i < r.count; ++i) {
            if (i) out_ += ' ';
            AppendFixedFloat(out_, FloatAt(r.type, r.bytes.data() + i * size));
          }
          out_ += f.close;
          break;
        }
        for (std::uint32_t i = 0; i < r.count; ++i) {
          if (i) out_ += ' ';
          if (r.type == Type::kString) {
            const std::string_view s = r.strings[i];
            bool splittable = s.empty();
            for (char c : s) splittable |= (c == ' ' || c == '\t' || c == '\r' || c == '\n');
            if (splittable)
              throw FormatError("a string vector item that is empty or holds a blank", offset);
            AppendEscaped(out_, s);
          } else {
            AppendNumber(out_, r.type, r.bytes.data() + i * Info(r.type).size, true);
          }
        }
        out_ += f.close;
        break;
      }
      case 'N':
        Indent();
        out_ += "<d:nil/>\r\n"sv;
        break;
      case 'R': {
        const Forms& f = FormsOf(r.kind, r.name, r.type, r.definition, offset);
        Indent();
        out_ += f.open;
        AppendInt(out_, r.id);
        out_ += f.close;
        break;
      }
      case 'B': {
        Indent();
        out_ += "<d:blob d:size=\""sv;
        AppendInt(out_, r.bytes.size());
        out_ += "\">"sv;
        for (std::size_t i = 0; i < r.bytes.size(); ++i) {
          if (i && i % 8 == 0) out_ += (i % 32 == 0) ? "\r\n"sv : " "sv;
          AppendHexByte(out_, static_cast<unsigned char>(r.bytes[i]));
        }
        out_ += "</d:blob>\r\n"sv;
        break;
      }
      default:
        break;
    }
    if (out_.size() >= kFlush) Flush();
  }

  void Finish() { Flush(); }

 private:
  static constexpr std::size_t kFlush = 1 << 16;

  [[gnu::always_inline]] void Indent() {
    // Up to 32 tabs: a fixed copy of 32, the end put after the first `depth_`.
    static constexpr char kTabs[32] = {'\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t',
                                       '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t',
                                       '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t'};
    const auto n = static_cast<std::size_t>(depth_);
    if (n > sizeof kTabs) {
      out_.append(n, '\t');
      return;
    }
    char* const at = out_.Room(sizeof kTabs);
    std::memcpy(at, kTabs, sizeof kTabs);
    out_.End(at + n);
  }

  // The fixed text of the records of one definition, made (and its name checked) once:
  // `open` up to the first value ("<Name d:type=\"sInt32\">"; a float's up to its alt
  // encoding, a vector's up to its count; an element's "<Name"), `middle` after a
  // float's alt encoding or a vector's count, `close` after the values ("</Name>\r\n").
  // A name that cannot be kept is never stored and throws at each use, with the offset
  // of the record that uses it.
  struct Forms {
    std::uint64_t definition = ~std::uint64_t{0};
    std::string open, middle, close;
  };

  [[gnu::always_inline]] const Forms& FormsOf(char kind, std::string_view name, Type type,
                                              std::uint64_t definition, std::uint64_t offset) {
    Forms& f = forms_[definition % forms_.size()];
    if (f.definition == definition) return f;
    return MakeForms(f, kind, name, type, definition, offset);
  }

  const Forms& MakeForms(Forms& f, char kind, std::string_view name, Type type, std::uint64_t definition,
                         std::uint64_t offset) {
    f.definition = ~std::uint64_t{0};
    std::string xmlName;
    AppendName(xmlName, name, offset);
    f.open = "<" + xmlName;
    f.middle.clear();
    f.close = "</" + xmlName + ">\r\n";
    const std::string_view typeName = type == Type::kNone ? std::string_view() : Info(type).name;
    if (kind == 'V') {
      f.open += " d:type=\"";
      f.open += typeName;
      if (IsFloat(type)) {
        f.open += "\" d:alt_encoding=\"";
        f.middle = "\" d:precision=\"string\">";
      } else {
        f.open += "\">";
      }
    } else if (kind == 'A') {
      f.open += " d:numElements=\"";
      f.middle = "\" d:elementType=\"";
      f.middle += typeName;
      f.middle += "\" d:precision=\"string\">";
    } else if (kind == 'R') {
      f.open += " d:type=\"ref\">";
    }
    f.definition = definition;
    return f;
  }

  void FlushPending(std::uint64_t) {
    if (pending_) WriteOpen(false, pendingOffset_);
  }

  void WriteOpen(bool empty, std::uint64_t offset) {
    using namespace std::string_view_literals;
    pending_ = false;
    Indent();
    out_ += FormsOf('P', pendingName_, Type::kNone, pendingDefinition_, offset).open;
    if (!rootWritten_) {
      out_ += kRootAttributes;
      rootWritten_ = true;
    }
    if (pendingId_ != 0) {
      out_ += " d:id=\""sv;
      AppendInt(out_, pendingId_);
      out_ += '"';
    }
    if (empty) {
      out_ += "/>\r\n"sv;
    } else {
      out_ += ">\r\n"sv;
      ++depth_;
    }
  }

  void Flush() {
    if (!out_.empty()) sink_.Write(out_.view());
    out_.clear();
  }

  Sink& sink_;
  XmlOut out_;
  int depth_ = 0;
  bool pending_ = false;
  bool rootWritten_ = false;
  std::string_view pendingName_;
  std::uint64_t pendingDefinition_ = 0;
  std::array<Forms, 255> forms_;  // by definition slot
  std::int64_t pendingId_ = 0;
  std::uint64_t pendingOffset_ = 0;
};

class StringSink : public Sink {
 public:
  explicit StringSink(std::string& s) : s_(s) {}
  void Write(std::string_view bytes) override { s_.append(bytes); }

 private:
  std::string& s_;
};

}  // namespace
}  // namespace detail

using namespace detail;

void DecodeTo(std::string_view binary, Sink& xml, Kept* kept) {
  BinaryReader reader(binary);
  XmlWriter writer(xml);
  Record r;
  // The control records before the root are kept aside: the XML has no place for them.
  std::string control;
  while (reader.Next(r)) {
    if (r.kind != 'C') {
      writer.Put(r, reader.offset());
      break;
    }
    control.append(r.bytes);
  }
  while (reader.Next(r)) writer.Put(r, reader.offset());
  writer.Finish();
  if (kept) kept->control = std::move(control);
}

std::string Decode(std::string_view binary, Kept* kept) {
  std::string out;
  // Room for the whole XML at once (mostly 8 to 12 times the binary, up to about 18 for a
  // file of plain values): a text that grows is copied each time and touches its pages
  // twice over, while room never written to takes no memory.
  try {
    out.reserve(binary.size() * 20 + 4096);
  } catch (const std::bad_alloc&) {
    out.reserve(binary.size() * 4);
  }
  StringSink sink(out);
  DecodeTo(binary, sink, kept);
  return out;
}

}  // namespace serz
