// The decoder's half that writes XML: each record of the binary reader as the
// converter lays it out, in pieces handed to a sink.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/codec/SerzBinaryReader.h"
#include "platform/codec/SerzKept.h"
#include "platform/codec/SerzNumberText.h"
#include "platform/codec/SerzRecords.h"

namespace serz {
namespace detail {
namespace {

// ---- text forms of values --------------------------------------------------------------

// Text written into room made ahead for all of it (XmlOut::Room with a bound on a
// record's line): each piece a copy at a pointer held in a register, with no look at
// the room left. Written through XmlOut itself, every piece reloaded and checked the
// output's size and capacity (a byte written may alias them): 7% more instructions.
struct At {
  char* p;
  void append(const char* from, std::size_t n) {
    // Most pieces are short: two overlapping fixed-size copies instead of a call.
    if (n > 16 && n <= 64) {
      std::memcpy(p, from, 16);
      if (n > 32) {
        std::memcpy(p + 16, from + 16, 16);
        if (n > 48) std::memcpy(p + 32, from + 32, 16);
      }
      std::memcpy(p + n - 16, from + n - 16, 16);
    } else if (n >= 8 && n <= 16) {
      std::memcpy(p, from, 8);
      std::memcpy(p + n - 8, from + n - 8, 8);
    } else if (n >= 4 && n < 8) {
      std::memcpy(p, from, 4);
      std::memcpy(p + n - 4, from + n - 4, 4);
    } else {
      std::memcpy(p, from, n);
    }
    p += n;
  }
  void append(const char* first, const char* last) { append(first, static_cast<std::size_t>(last - first)); }
  void append(std::string_view s) { append(s.data(), s.size()); }
  At& operator+=(std::string_view s) {
    append(s.data(), s.size());
    return *this;
  }
  At& operator+=(char c) {
    *p++ = c;
    return *this;
  }
};
inline char* Room(At& out, std::size_t) { return out.p; }
inline void End(At& out, char* end) { out.p = end; }

// The decoder's output: a text written from its start, with room made ahead of the
// writing. Appends are inline copies into that room (the XML is written in pieces of a
// few bytes, and std::string's out-of-line append with its checks was a third of
// decoding).
class XmlOut {
 public:
  // Writes into `text` (its bytes past size() are the room, cut off by Cut); each new
  // block of it is shown to `newBlock` when given.
  explicit XmlOut(std::string& text, NewTextBlock newBlock = nullptr) : text_(text), newBlock_(newBlock) {
    text_.clear();
    Grow(0);
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }
  std::string_view view() const { return {data_, size_}; }
  // The text ends where the writing ended.
  void Cut() { text_.resize(size_); }

  void append(const char* p, std::size_t n) {
    if (n > cap_ - size_) Grow(n);
    At{data_ + size_}.append(p, n);
    size_ += n;
  }
  void append(const char* first, const char* last) { append(first, static_cast<std::size_t>(last - first)); }
  void append(std::string_view s) { append(s.data(), s.size()); }
  void append(std::size_t n, char c) {
    if (n > cap_ - size_) Grow(n);
    std::memset(data_ + size_, c, n);
    size_ += n;
  }
  // Room for up to `most` bytes at the end; End(p) makes `p` the end.
  char* Room(std::size_t most) {
    if (most > cap_ - size_) Grow(most);
    return data_ + size_;
  }
  void End(char* p) { size_ = static_cast<std::size_t>(p - data_); }

  XmlOut& operator+=(std::string_view s) {
    append(s.data(), s.size());
    return *this;
  }
  XmlOut& operator+=(const char* s) { return *this += std::string_view(s); }
  XmlOut& operator+=(char c) {
    if (size_ == cap_) Grow(1);
    data_[size_++] = c;
    return *this;
  }

 private:
  // Out of line: the appends above stay small enough to be inlined where they are used.
  // The room is made a step at a time just ahead of the writing, as the string fills
  // it (with zeros) while the step is still in the cache; the text's own capacity, made
  // ahead by the caller or grown by the string, is not touched beyond it. A new block is
  // shown to newBlock_ before any of it is written: a text of many megabytes is fresh
  // memory, and faulting it in 4 KB at a time was most of the time of its decode.
  // A small file's text stays within the room reserved for it: the step stops at the
  // capacity while the piece fits there.
  [[gnu::noinline]] void Grow(std::size_t n) {
    constexpr std::size_t kStep = std::size_t{1} << 16;
    std::size_t want = text_.size() + kStep;
    if (want > text_.capacity() && size_ + n <= text_.capacity()) want = text_.capacity();
    want = std::max(want, size_ + n);
    if (want > text_.capacity()) text_.reserve(std::max(want, text_.capacity() * 2));
    if (newBlock_ && text_.data() != shown_) {
      shown_ = text_.data();
      newBlock_(text_.data(), text_.capacity());
    }
#ifdef __cpp_lib_string_resize_and_overwrite
    // The new room is left as it is: every byte of it is written before it is read, and
    // Cut ends the text where the writing ended.
    text_.resize_and_overwrite(want, [](char*, std::size_t n) { return n; });
#else
    text_.resize(want);  // fills the new room with zeros first
#endif
    data_ = text_.data();
    cap_ = text_.size();
  }
  std::string& text_;
  NewTextBlock newBlock_;
  const char* shown_ = nullptr;
  char* data_ = nullptr;
  std::size_t size_ = 0, cap_ = 0;
};


// The most text one number takes in room made ahead: the room AppendInt and the number
// writers ask for (a float's is 32 bytes; a vector's float beyond 1e11 is written apart,
// below).
constexpr std::size_t kNumberRoom = 32;
// printf("%.7f") of the largest double: 309 digits, the point and seven decimals.
constexpr std::size_t kWideFloatRoom = 400;
// The most an escape makes of one byte of text ("&amp;", "&#31;").
constexpr std::size_t kEscapedRoom = 5;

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

}  // namespace

std::string XmlNameOf(std::string_view name) {
  if (name.empty()) return "e";
  if (name.find(':') == std::string_view::npos) return std::string(name);  // most names
  std::string xml;
  xml.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
      xml += '-';
      ++i;
    } else {
      xml += name[i];
    }
  }
  return xml;
}

std::string BinaryNameOf(std::string_view xml) {
  std::string name;
  if (xml == "e") return name;
  if (xml.find('-') == std::string_view::npos) return std::string(xml);  // most names
  name.reserve(xml.size() + 8);
  for (char c : xml) {
    if (c == '-') name += "::";
    else name += c;
  }
  return name;
}

bool IsElementName(std::string_view xml) {
  if (xml.empty()) return false;
  auto nameChar = [](unsigned char c) {
    return c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '.' || c == ':' || c == '-';
  };
  const unsigned char first = static_cast<unsigned char>(xml[0]);
  if ((first >= '0' && first <= '9') || first == '.' || first == '-') return false;
  for (char c : xml)
    if (!nameChar(static_cast<unsigned char>(c))) return false;
  return true;
}

namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
constexpr std::string_view kRootAttributes =
    " xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\"";

class XmlWriter {
 public:
  // The XML written into `text`: the whole of it, or with a `sink` pieces handed to it
  // as they fill. With `keep`, what the XML cannot say is gathered for TakeKept.
  XmlWriter(std::string& text, Sink* sink, bool keep, NewTextBlock newBlock = nullptr)
      : sink_(sink), out_(text, newBlock), flushAt_(sink ? kFlush : ~std::size_t{0}) {
    out_ += kDeclaration;
    if (keep) {
      values_ = std::make_shared<KeptValues>();
      layout_ = std::make_shared<KeptLayout>();
    }
  }

  void Put(const Record& r, std::uint64_t offset) {
    using namespace std::string_view_literals;
    // Most records name a cached definition: told here, without the call.
    if (layout_ && r.definition == defined_ && DefinedAgain(r)) KeepAgain(r);
    if (r.kind == 'C') {  // no line: kept where it stands
      if (layout_) KeepControl(r);
      return;
    }
    if (values_) Keep(r, offset);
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
        At a{LineRoom(f.text.size())};
        Indent(a);
        a += f.close();
        out_.End(a.p);
        break;
      }
      case 'V': {
        const Forms& f = FormsOf(r.kind, r.name, r.type, r.definition, offset);
        const bool text = r.type == Type::kString;
        At a{LineRoom(f.text.size() + (text ? kEscapedRoom * r.strings[0].size() : 16 + kNumberRoom))};
        Indent(a);
        a += f.open();
        if (IsFloat(r.type)) {
          const double v = FloatAt(r.type, r.bytes.data());
          unsigned char bytes[8];
          std::memcpy(bytes, &v, sizeof bytes);
#pragma GCC unroll 8
          for (int i = 0; i < 8; ++i) std::memcpy(a.p + 2 * i, kHexPairs.data() + 2 * bytes[i], 2);
          a.p += 16;
          a += f.middle();
        }
        if (text) AppendEscaped(a, r.strings[0]);
        else AppendNumber(a, r.type, r.bytes.data(), false);
        a += f.close();
        out_.End(a.p);
        break;
      }
      case 'A': {
        const Forms& f = FormsOf(r.kind, r.name, r.type, r.definition, offset);
        std::size_t items = r.count * (kNumberRoom + 1);
        if (r.type == Type::kString) {
          items = 0;
          for (std::uint32_t i = 0; i < r.count; ++i) items += kEscapedRoom * r.strings[i].size() + 1;
        }
        At a{LineRoom(f.text.size() + kNumberRoom + items)};
        Indent(a);
        a += f.open();
        AppendInt(a, r.count);
        a += f.middle();
        if (IsFloat(r.type)) {  // most vectors: rows of matrices
          const std::size_t size = Info(r.type).size;
          bool readsBack = true;
          for (std::uint32_t i = 0; i < r.count; ++i) {
            if (i) a += ' ';
            const char* const p = r.bytes.data() + i * size;
            const double v = FloatAt(r.type, p);
            // Beyond 1e11 (and NaN) the text is longer than a number's room: made
            // room for here, with the rest of the line.
            if (!(std::fabs(v) < 1e11))
              a.p = MoreRoom(a.p, kWideFloatRoom + (r.count - i) * (kNumberRoom + 1) + f.text.size());
            const double back = AppendFixedFloat(a, v);
            if (values_) readsBack = ReadsAs(r.type, back, p) && readsBack;
          }
          if (!readsBack) values_->Add(place_, r.bytes);
          a += f.close();
          out_.End(a.p);
          break;
        }
        for (std::uint32_t i = 0; i < r.count; ++i) {
          if (i) a += ' ';
          if (r.type == Type::kString) {
            const std::string_view s = r.strings[i];
            bool splittable = s.empty();
            for (char c : s) splittable |= (c == ' ' || c == '\t' || c == '\r' || c == '\n');
            if (splittable)
              throw FormatError("a string vector item that is empty or holds a blank", offset);
            AppendEscaped(a, s);
          } else {
            AppendNumber(a, r.type, r.bytes.data() + i * Info(r.type).size, true);
          }
        }
        a += f.close();
        out_.End(a.p);
        break;
      }
      case 'N': {
        At a{LineRoom(16)};
        Indent(a);
        a += "<d:nil/>\r\n"sv;
        out_.End(a.p);
        break;
      }
      case 'R': {
        const Forms& f = FormsOf(r.kind, r.name, r.type, r.definition, offset);
        At a{LineRoom(f.text.size() + kNumberRoom)};
        Indent(a);
        a += f.open();
        AppendInt(a, r.id);
        a += f.close();
        out_.End(a.p);
        break;
      }
      case 'B': {
        // Two hex digits a byte, a blank or a line end before every eighth.
        At a{LineRoom(3 * r.bytes.size() + kNumberRoom + 32)};
        Indent(a);
        a += "<d:blob d:size=\""sv;
        AppendInt(a, r.bytes.size());
        a += "\">"sv;
        for (std::size_t i = 0; i < r.bytes.size(); ++i) {
          if (i && i % 8 == 0) a += (i % 32 == 0) ? "\r\n"sv : " "sv;
          AppendHexByte(a, static_cast<unsigned char>(r.bytes[i]));
        }
        a += "</d:blob>\r\n"sv;
        out_.End(a.p);
        break;
      }
      default:
        break;
    }
    if (out_.size() >= flushAt_) Flush();
  }

  // A control record before the root (kept by the decode, no line): its definition is
  // followed like any other's.
  void BeforeRoot(const Record& r) {
    if (layout_ && r.definition == defined_) DefinedAgain(r);
  }

  void Finish() {
    if (sink_) Flush();
    else out_.Cut();
  }

  // The names, values and layout gathered (with `keep`) from `binary`, the one written.
  void TakeKept(Kept& kept, std::string_view binary) {
    kept.names = std::move(renamed_);
    kept.values = nullptr;
    kept.layout = nullptr;
    if (values_ && !values_->empty()) {
      values_->Index();
      kept.values = std::move(values_);
    }
    if (layout_ && !layout_->empty()) {
      TellOccurrences(binary, *layout_, entryOf_);
      layout_->Index();
      kept.layout = std::move(layout_);
    }
  }

 private:
  static constexpr std::size_t kFlush = 1 << 16;

  // The open elements (with `keep`): each one's place, number among the document's open
  // elements, child count in the binary, children so far and layout entry (-1: none).
  struct Open {
    std::uint64_t place = 0, number = 0;
    std::uint32_t count = 0, children = 0;
    std::int64_t entry = -1;
  };

  // The room for a line of up to `text` bytes after its indent; the indent's 32 bytes
  // of tabs are written whole (below).
  char* LineRoom(std::size_t text) { return out_.Room(static_cast<std::size_t>(depth_) + 32 + text); }
  // Room for `most` more bytes from `at`, the line so far kept (it may move).
  [[gnu::noinline]] char* MoreRoom(char* at, std::size_t most) {
    out_.End(at);
    return out_.Room(most);
  }

  void Indent(At& a) {
    // Up to 32 tabs: a fixed copy of 32, the end put after the first `depth_`.
    static constexpr char kTabs[32] = {'\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t',
                                       '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t',
                                       '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t'};
    const auto n = static_cast<std::size_t>(depth_);
    if (n > sizeof kTabs) {
      std::memset(a.p, '\t', n);
    } else {
      std::memcpy(a.p, kTabs, sizeof kTabs);
    }
    a.p += n;
  }

  // The fixed text of the records of one definition, made (and its name checked) once:
  // `open` up to the first value ("<Name d:type=\"sInt32\">"; a float's up to its alt
  // encoding, a vector's up to its count; an element's "<Name"), `middle` after a
  // float's alt encoding or a vector's count, `close` after the values ("</Name>\r\n").
  // A name that cannot be kept is never stored and throws at each use, with the offset
  // of the record that uses it.
  // The three are kept one after another in one string.
  struct Forms {
    std::uint64_t definition = ~std::uint64_t{0};
    std::string text;
    std::size_t openEnd = 0, middleEnd = 0;
    std::uint64_t nameHash = 0;  // of the binary name, for the places of kept values
    std::string_view open() const { return {text.data(), openEnd}; }
    std::string_view middle() const { return {text.data() + openEnd, middleEnd - openEnd}; }
    std::string_view close() const { return {text.data() + middleEnd, text.size() - middleEnd}; }
  };

  // The XML form of a binary name, refused (with the offset of the record using it) where
  // it is no element name, would read back as nil or blob, or would not be written the
  // same again once read from the text alone (":-" reads as ":::", written "-:"), or where
  // another name of the file has the same form. A form that reads back as another name
  // is kept. The form lives as long as the writer.
  std::string_view CheckedXmlName(std::string_view name, std::uint64_t offset) {
    // A name without ':' and '-' (but "e", the form of the empty name) is its own form,
    // reads back as itself, and is the form of no other name (only "::" becomes "-"):
    // nothing to remember of it.
    if (IsElementName(name) && name != "e" && std::none_of(name.begin(), name.end(), [](char c) { return c == ':' || c == '-'; }))
      return name;
    std::string xml = XmlNameOf(name);
    if (!name.empty() &&
        (!IsElementName(xml) || xml == "d:nil" || xml == "d:blob" || XmlNameOf(BinaryNameOf(xml)) != xml))
      throw FormatError("element name \"" + std::string(name) + "\" cannot be kept in XML", offset);
    const auto [seen, added] = xmlNames_.try_emplace(xml, name);
    if (!added && seen->second != name)
      throw FormatError("element names \"" + seen->second + "\" and \"" + std::string(name) + "\" both read as \"" +
                            xml + "\" in XML",
                        offset);
    if (added && BinaryNameOf(xml) != name) renamed_.emplace_back(xml, name);
    return seen->first;
  }

  // A record's part in what is kept: open elements placed and their children counted (a
  // child count other than that kept with its element), values whose text does not give
  // their bytes back kept at their place.
  void Keep(const Record& r, std::uint64_t offset) {
    if (r.kind != 'p' && !opens_.empty()) ++opens_.back().children;
    switch (r.kind) {
      case 'P': {
        const std::uint64_t place = places_.Open(FormsOf(r.kind, r.name, r.type, r.definition, offset).nameHash, r.id);
        opens_.push_back({place, opened_++, r.count});
        return;
      }
      case 'p': {
        places_.Close();
        Open& o = opens_.back();
        if (o.count != o.children) {
          KeptLayout::Element& e = LayoutOf(o);
          e.countKept = true;
          e.count = o.count;
          e.children = o.children;
        }
        // Records after the last child stay at the end, whatever children are added.
        if (o.entry >= 0)
          for (auto& [before, payload] : layout_->At(static_cast<std::size_t>(o.entry)).controls)
            if (before == o.children) before = KeptLayout::kAtEnd;
        opens_.pop_back();
        return;
      }
      case 'V':
      case 'A': {
        if (!MayBeKept(r.kind, r.type)) break;
        place_ = places_.Value(FormsOf(r.kind, r.name, r.type, r.definition, offset).nameHash);
        if (r.kind == 'A' && IsFloat(r.type)) break;  // told as its items are written
        const std::size_t size = Info(r.type).size;
        for (std::size_t at = 0; at < r.bytes.size(); at += size) {
          const char* const p = r.bytes.data() + at;
          if (!ReadsAs(r.type, r.type == Type::kBool ? 0.0 : FloatAt(r.type, p), p)) {
            values_->Add(place_, r.bytes);
            break;
          }
        }
        break;
      }
      default:
        break;
    }
  }

  // A control record inside an element, kept with it before the child it stands before;
  // one after the root, kept as such. (Those before the root are the decode's.)
  void KeepControl(const Record& r) {
    if (opens_.empty()) {
      layout_->afterRoot.append(r.bytes);
      return;
    }
    const std::uint32_t before = opens_.back().children;
    LayoutOf(opens_.back()).controls.emplace_back(before, std::string(r.bytes));
  }

  // Whether `r` is a full definition that a cache slot still held: the slots followed as
  // the binary fills them (a definition takes the next slot round the 255; its key's
  // later records use the newest slot that holds it).
  bool DefinedAgain(const Record& r) {
    if (r.definition != defined_) return false;  // a cached record
    ++defined_;
    std::string key(1, r.kind);
    if (r.kind == 'V' || r.kind == 'A') key += static_cast<char>('a' + static_cast<int>(r.type));
    if (r.kind != 'N' && r.kind != 'B' && r.kind != 'C') key += r.name;
    const bool held = slotOf_.contains(key);  // also by the slot it now takes
    const auto slot = static_cast<std::int16_t>(r.definition % 255);
    std::string& old = slotKeys_[static_cast<std::size_t>(slot)];
    if (!old.empty()) {
      const auto owner = slotOf_.find(old);
      if (owner != slotOf_.end() && owner->second == slot) slotOf_.erase(owner);
    }
    slotOf_.insert_or_assign(key, slot);
    old = std::move(key);
    return held;
  }

  // A definition given again, kept with its element: a child by how many children came
  // before it, a close record at the end. (One of a control record is not kept: the
  // encode gives it by its slot.)
  void KeepAgain(const Record& r) {
    if (r.kind == 'C' || opens_.empty()) return;
    Open& o = opens_.back();
    LayoutOf(o).again.push_back(r.kind == 'p' ? KeptLayout::kAtEnd : o.children);
  }

  // The layout entry of an open element, made when it first needs one.
  KeptLayout::Element& LayoutOf(Open& o) {
    if (o.entry < 0) {
      o.entry = static_cast<std::int64_t>(layout_->Add(o.place));
      entryOf_.emplace(o.number, static_cast<std::size_t>(o.entry));
    }
    return layout_->At(static_cast<std::size_t>(o.entry));
  }

  const Forms& FormsOf(char kind, std::string_view name, Type type, std::uint64_t definition,
                       std::uint64_t offset) {
    const std::size_t slot = definition % kFormSlots;
    // Made as the file's definitions come (a small file has few); the room for all was
    // reserved, so no form moves while one is in use.
    if (slot >= forms_.size()) forms_.resize(slot + 1);
    Forms& f = forms_[slot];
    if (f.definition == definition) return f;
    return MakeForms(f, kind, name, type, definition, offset);
  }

  const Forms& MakeForms(Forms& f, char kind, std::string_view name, Type type, std::uint64_t definition,
                         std::uint64_t offset) {
    using namespace std::string_view_literals;
    f.definition = ~std::uint64_t{0};
    const std::string_view xmlName = CheckedXmlName(name, offset);
    f.nameHash = HashBytes(name);
    const std::string_view typeName = type == Type::kNone ? std::string_view() : Info(type).name;
    std::string& t = f.text;
    t.clear();
    t.reserve(2 * xmlName.size() + typeName.size() + 64);  // the fixed parts: at most 62 bytes
    t += '<';
    t += xmlName;
    if (kind == 'V') {
      t += " d:type=\""sv;
      t += typeName;
      t += IsFloat(type) ? "\" d:alt_encoding=\""sv : "\">"sv;
    } else if (kind == 'A') {
      t += " d:numElements=\""sv;
    } else if (kind == 'R') {
      t += " d:type=\"ref\">"sv;
    }
    f.openEnd = t.size();
    if (kind == 'V' && IsFloat(type)) {
      t += "\" d:precision=\"string\">"sv;
    } else if (kind == 'A') {
      t += "\" d:elementType=\""sv;
      t += typeName;
      t += "\" d:precision=\"string\">"sv;
    }
    f.middleEnd = t.size();
    t += "</"sv;
    t += xmlName;
    t += ">\r\n"sv;
    f.definition = definition;
    return f;
  }

  void FlushPending(std::uint64_t) {
    if (pending_) WriteOpen(false, pendingOffset_);
  }

  void WriteOpen(bool empty, std::uint64_t offset) {
    using namespace std::string_view_literals;
    pending_ = false;
    const std::string_view open = FormsOf('P', pendingName_, Type::kNone, pendingDefinition_, offset).open();
    At a{LineRoom(open.size() + kRootAttributes.size() + kNumberRoom + 16)};
    Indent(a);
    a += open;
    if (!rootWritten_) {
      a += kRootAttributes;
      rootWritten_ = true;
    }
    if (pendingId_ != 0) {
      a += " d:id=\""sv;
      AppendInt(a, pendingId_);
      a += '"';
    }
    if (empty) {
      a += "/>\r\n"sv;
    } else {
      a += ">\r\n"sv;
      ++depth_;
    }
    out_.End(a.p);
  }

  void Flush() {
    if (!out_.empty()) sink_->Write(out_.view());
    out_.clear();
  }

  Sink* sink_;  // null when the whole text is written
  XmlOut out_;
  std::size_t flushAt_;
  int depth_ = 0;
  bool pending_ = false;
  bool rootWritten_ = false;
  std::string_view pendingName_;
  std::uint64_t pendingDefinition_ = 0;
  static constexpr std::size_t kFormSlots = 255;
  std::vector<Forms> forms_ = [] {
    std::vector<Forms> forms;
    forms.reserve(kFormSlots);
    return forms;
  }();  // by definition slot
  std::unordered_map<std::string, std::string> xmlNames_;        // XML form → binary name
  std::vector<std::pair<std::string, std::string>> renamed_;     // the forms that read back as another name
  std::shared_ptr<KeptValues> values_;                           // null when nothing is kept
  std::shared_ptr<KeptLayout> layout_;                           // likewise
  std::vector<Open> opens_;
  std::uint64_t opened_ = 0;                                   // elements opened so far
  std::unordered_map<std::uint64_t, std::size_t> entryOf_;     // layout entry by element number
  Places places_;
  std::uint64_t place_ = 0;  // the place of the value being written
  // The definition cache as the binary fills it (with `keep`): the definitions read, the
  // key each slot holds (kind, type, name; empty: none) and the newest slot of each key.
  std::uint64_t defined_ = 0;
  std::array<std::string, 255> slotKeys_{};
  std::unordered_map<std::string, std::int16_t> slotOf_;
  std::int64_t pendingId_ = 0;
  std::uint64_t pendingOffset_ = 0;
};

}  // namespace
}  // namespace detail

using namespace detail;

namespace {

// The decode into `text`, handed to `sink` as it fills where there is one.
void DecodeWith(std::string_view binary, std::string& text, Sink* sink, Kept* kept,
                NewTextBlock newBlock = nullptr) {
  BinaryReader reader(binary);
  XmlWriter writer(text, sink, kept != nullptr, newBlock);
  Record r;
  // The control records before the root are kept aside: the XML has no place for them.
  std::string control;
  while (reader.Next(r)) {
    if (r.kind != 'C') {
      writer.Put(r, reader.offset());
      break;
    }
    writer.BeforeRoot(r);
    control.append(r.bytes);
  }
  while (reader.Next(r)) writer.Put(r, reader.offset());
  writer.Finish();
  if (kept) {
    kept->control = std::move(control);
    writer.TakeKept(*kept, binary);
  }
}

}  // namespace

void DecodeTo(std::string_view binary, Sink& xml, Kept* kept) {
  std::string pieces;
  DecodeWith(binary, pieces, &xml, kept);
}

void DecodeInto(std::string_view binary, std::string& xml, Kept* kept, NewTextBlock newBlock) {
  xml.clear();
  // Room for the usual XML (8 to 12 times the binary), touched only as it is written; a
  // larger text grows as a string grows. Room the text already has is used as it is.
  const std::size_t usual = binary.size() * 10 + 4096;
  if (xml.capacity() < usual) xml.reserve(usual);
  DecodeWith(binary, xml, nullptr, kept, newBlock);
}

std::string Decode(std::string_view binary, Kept* kept, NewTextBlock newBlock) {
  std::string out;
  DecodeInto(binary, out, kept, newBlock);
  return out;
}

}  // namespace serz
