// XML elements to SERZ records: names, typed values, vectors, references and blobs read
// from the XML reader's events, every value checked against its type.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/codec/SerzKept.h"
#include "platform/codec/SerzNumberText.h"
#include "platform/codec/SerzRecords.h"
#include "platform/codec/SerzXmlReader.h"
#include "platform/codec/SerzXmlToRecords.h"

namespace serz::detail {
namespace {

// An element name of the XML, read once: its binary form, whether the format keeps it,
// and its number, under which the writer keeps its definitions.
struct ElementName {
  std::string xml, binary;
  std::uint32_t id = 0;
  std::uint32_t hash = 0;
  std::uint64_t nameHash = 0;  // of the binary name, for the places of kept values
  bool nil = false, blob = false, keeps = false;
};

class ElementNames {
 public:
  // Names whose XML form reads back as another name, as a decode kept them.
  void Renamed(const std::vector<std::pair<std::string, std::string>>& renamed) { renamed_ = &renamed; }

  const ElementName& Of(std::string_view xml) {
    const auto hash = static_cast<std::uint32_t>(HashBytes(xml));
    for (std::size_t at = hash & (table_.size() - 1);; at = (at + 1) & (table_.size() - 1)) {
      const ElementName* const e = table_[at];
      if (!e) break;
      if (e->hash == hash && Same(e->xml, xml)) return *e;
    }
    return Add(xml, hash);
  }

 private:
  // A name met for the first time.
  [[gnu::noinline]] const ElementName& Add(std::string_view xml, std::uint32_t hash) {
    std::size_t mask = table_.size() - 1;
    std::size_t at = hash & mask;
    for (; table_[at]; at = (at + 1) & mask)
      if (table_[at]->hash == hash && Same(table_[at]->xml, xml)) return *table_[at];
    ElementName& n = names_.emplace_back();
    n.hash = hash;
    n.xml.assign(xml);
    n.id = static_cast<std::uint32_t>(names_.size());
    n.nil = xml == "d:nil";
    n.blob = xml == "d:blob";
    bool kept = false;
    if (renamed_)
      for (const auto& [form, binary] : *renamed_)
        if (form == xml) {
          n.binary = binary;
          kept = true;
        }
    if (!kept && !n.nil && !n.blob) n.binary = BinaryNameOf(xml);
    n.nameHash = HashBytes(n.binary);
    // Only names that come back from the binary as written are accepted.
    n.keeps = n.nil || n.blob || kept || IsElementName(xml);
    table_[at] = &n;
    if (names_.size() * 2 > table_.size()) {  // kept at most half full
      std::vector<ElementName*> bigger(table_.size() * 2);
      mask = bigger.size() - 1;
      for (ElementName* e : table_) {
        if (!e) continue;
        std::size_t i = e->hash & mask;
        while (bigger[i]) i = (i + 1) & mask;
        bigger[i] = e;
      }
      table_.swap(bigger);
    }
    return n;
  }

  // An open-addressed table of the names met, by a hash of their bytes.
  std::deque<ElementName> names_;  // never moved: the table points at them
  std::vector<ElementName*> table_ = std::vector<ElementName*>(256);
  const std::vector<std::pair<std::string, std::string>>* renamed_ = nullptr;
};

class XmlToRecords : public XmlHandler {
 public:
  // `kept`: what a decode of the same file kept (names read back as they were, values
  // whose text is unchanged written with their original bytes).
  XmlToRecords(RecordSink& sink, const Kept& kept)
      : sink_(sink), values_(kept.values.get()), layout_(kept.layout.get()) {
    if (!kept.names.empty()) names_.Renamed(kept.names);
    if (values_ && values_->empty()) values_ = nullptr;
    if (layout_ && layout_->empty()) layout_ = nullptr;
  }

  bool Start(std::string_view xmlName, const Attribute* attributes, std::size_t count, std::uint64_t at) override {
    if (depth_ > 0) {
      Frame& parent = frames_[depth_ - 1];
      if (parent.kind != 'P') Fail("an element inside a value element", at);
      if (parent.layout >= 0) PutControls(parent, parent.children, at);
      ++parent.children;
    }
    if (depth_ == frames_.size()) frames_.emplace_back();
    Frame& f = frames_[depth_++];
    f.at = at;
    f.children = 0;
    f.text.clear();
    f.textView = {};
    f.hasText = f.ownsText = false;
    f.type = Type::kNone;
    f.hasAlt = f.altGood = false;
    f.declaredSize = 0;
    f.hasDeclaredSize = false;
    f.layout = -1;
    f.controlsPut = f.againPut = 0;
    const ElementName& name = names_.Of(xmlName);
    f.name = &name;
    if (!name.keeps)
      Fail("element name \"" + std::string(xmlName) + "\" cannot be kept in the binary format", at);
    // The format keeps the converter's own attributes (d:...) and namespace declarations
    // only: any other attribute would be lost without a word. The ones it reads are
    // picked out in the same pass.
    const std::string_view *type = nullptr, *elements = nullptr, *elementType = nullptr, *alt = nullptr,
                           *size = nullptr, *idText = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
      const std::string_view n = attributes[i].name;
      if (n.starts_with("d:")) {
        const std::string_view own = n.substr(2);
        const std::string_view* value = &attributes[i].value;
        if (own == "type") type = value;
        else if (own == "id") idText = value;
        else if (own == "alt_encoding") alt = value;
        else if (own == "numElements") elements = value;
        else if (own == "elementType") elementType = value;
        else if (own == "size") size = value;
        continue;
      }
      if (n == "xmlns" || n.starts_with("xmlns:")) continue;
      Fail("the attribute \"" + std::string(n) + "\" of element <" + std::string(xmlName) +
               "> cannot be kept in the binary format",
           at);
    }
    if (name.nil) {
      f.kind = 'N';
    } else if (name.blob) {
      f.kind = 'B';
      if (size) {
        if (!ParseInteger(*size, f.declaredSize)) Fail("bad d:size", at);
        f.hasDeclaredSize = true;
      }
    } else if (elements) {
      f.kind = 'A';
      f.type = elementType ? TypeNamed(*elementType) : Type::kNone;
      if (f.type == Type::kNone) Fail("a vector with a missing or unknown d:elementType", at);
      if (!ParseInteger(*elements, f.declaredSize)) Fail("bad d:numElements", at);
    } else if (type && *type == "ref") {
      f.kind = 'R';
    } else if (type) {
      f.kind = 'V';
      f.type = TypeNamed(*type);
      if (f.type == Type::kNone) Fail("unknown d:type \"" + std::string(*type) + "\"", at);
      if (alt) {
        // Read now, while the attribute is at hand; a bad one is refused at the value.
        f.hasAlt = true;
        f.altGood = ReadAlt(*alt, f.altBits);
      }
    } else {
      f.kind = 'P';
    }
    if (depth_ == 1 && f.kind != 'P') Fail("the root element cannot be a value", at);
    if (f.kind == 'P' && depth_ > kMaxDepth)
      Fail("elements nested more than " + std::to_string(kMaxDepth) + " deep", at);
    if (f.kind == 'P') {
      std::int32_t id = 0;
      if (idText && !ParseInteger(*idText, id)) Fail("bad d:id", at);
      Record& r = record_;
      Reset(r);
      r.kind = 'P';
      r.name = name.binary;
      r.nameId = name.id;
      r.id = id;
      if (depth_ > 1) r.defineAgain = DefinesAgain(frames_[depth_ - 2], frames_[depth_ - 2].children - 1);
      sink_.Put(r, at);
      if (values_ || layout_) f.place = places_.Open(name.nameHash, id);
      if (layout_ && layout_->Holds(f.place)) f.layout = std::max<std::int64_t>(layout_->Find(f.place, seen_[f.place]++), -1);
    } else if (values_ && MayBeKept(f.kind, f.type)) {
      f.place = places_.Value(name.nameHash);
    }
    return f.kind != 'P' && f.kind != 'N';
  }

  void Text(std::string_view text, bool lasting, std::uint64_t at) override {
    Frame& f = frames_[depth_ - 1];
    if (f.kind == 'P' || f.kind == 'N') {
      for (char c : text)
        if (!IsSpace(static_cast<unsigned char>(c)))
          Fail(f.kind == 'N' ? "text inside d:nil" : "text in an element that has no d:type", at);
      return;
    }
    // A value's one piece of text is taken where it lies when it lasts; pieces are
    // joined in the frame's own text.
    if (!f.hasText && lasting) {
      f.textView = text;
      f.hasText = true;
      return;
    }
    if (f.hasText && !f.ownsText) f.text.assign(f.textView);
    f.text.append(text);
    f.hasText = f.ownsText = true;
  }

  void End(std::uint64_t end) override {
    Frame& f = frames_[depth_ - 1];
    if (f.layout >= 0) PutControls(f, KeptLayout::kAtEnd, f.at);
    const std::string_view text = f.ownsText ? std::string_view(f.text) : f.textView;
    Record& r = record_;
    Reset(r);
    r.kind = f.kind == 'P' ? 'p' : f.kind;
    if (f.kind != 'N' && f.kind != 'B') {
      r.name = f.name->binary;
      r.nameId = f.name->id;
    }
    r.type = f.type;
    if (f.kind == 'P') r.defineAgain = DefinesAgain(f, KeptLayout::kAtEnd);
    else if (depth_ > 1) r.defineAgain = DefinesAgain(frames_[depth_ - 2], frames_[depth_ - 2].children - 1);
    const std::uint64_t at = f.at;
    switch (f.kind) {
      case 'P':
        r.count = f.children;
        if (f.layout >= 0) {
          // The count the file had, while the element has the children it had then.
          const KeptLayout::Element& e = layout_->At(static_cast<std::size_t>(f.layout));
          if (e.countKept && e.children == f.children) r.count = e.count;
        }
        if (values_ || layout_) places_.Close();
        break;
      case 'V':
        if (r.type == Type::kString) {
          r.strings.push_back(text);
        } else {
          bytes_.clear();
          const std::string_view kept = KeptAt(f, 1);
          if (!kept.empty() && KeptTextIs(f, kept.data(), text, false)) bytes_.append(kept);
          else ValueBytes(f, text, false, at);
          r.bytes = bytes_.View();
        }
        break;
      case 'A': {
        bytes_.clear();
        items_.clear();
        for (const char *q = text.data(), *const last = q + text.size();;) {
          while (q < last && kBlank[static_cast<unsigned char>(*q)]) ++q;
          if (q == last) break;
          const char* const item = q;
          while (q < last && !kBlank[static_cast<unsigned char>(*q)]) ++q;
          items_.emplace_back(item, static_cast<std::size_t>(q - item));
        }
        if (items_.size() > 255) Fail("a vector of more than 255 elements", at);
        if (items_.size() != f.declaredSize) Fail("d:numElements does not match the items", at);
        r.count = static_cast<std::uint32_t>(items_.size());
        if (r.type == Type::kString) {
          r.strings = items_;
        } else {
          const std::string_view kept = KeptAt(f, items_.size());
          const std::size_t size = Info(r.type).size;
          for (std::size_t i = 0; i < items_.size(); ++i) {
            // Item by item: an edited item leaves the others their bytes.
            if (!kept.empty() && KeptTextIs(f, kept.data() + i * size, items_[i], true)) bytes_.append(kept.substr(i * size, size));
            else ValueBytes(f, items_[i], true, at);
          }
          r.bytes = bytes_.View();
        }
        break;
      }
      case 'R': {
        std::int32_t id = 0;
        if (!ParseInteger(text, id)) Fail("bad reference value", at);
        r.id = id;
        break;
      }
      case 'B': {
        bytes_.clear();
        int high = -1;
        for (char c : text) {
          if (IsSpace(static_cast<unsigned char>(c))) continue;
          int v;
          if (c >= '0' && c <= '9') v = c - '0';
          else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
          else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
          else Fail("a blob holds a character that is not a hex digit", at);
          if (high < 0) {
            high = v;
          } else {
            bytes_ += static_cast<char>(high * 16 + v);
            high = -1;
          }
        }
        if (high >= 0) Fail("a blob with an odd number of hex digits", at);
        if (f.hasDeclaredSize && f.declaredSize != bytes_.size())
          Fail("d:size does not match the blob", at);
        r.bytes = bytes_.View();
        break;
      }
      default:
        break;
    }
    sink_.Put(r, at);
    --depth_;
    if (depth_ == 0 && layout_) PutControls(layout_->afterRoot, end);
  }

 private:
  struct Frame {
    char kind = 'P';
    const ElementName* name = nullptr;
    Type type = Type::kNone;
    std::uint32_t children = 0;
    std::string text;           // the text, when it was copied (ownsText)
    std::string_view textView;  // else where it lies
    bool hasText = false, ownsText = false;
    std::uint64_t altBits = 0;  // d:alt_encoding read
    bool hasAlt = false, altGood = false;
    std::uint64_t declaredSize = 0;
    bool hasDeclaredSize = false;
    std::uint64_t at = 0;
    std::uint64_t place = 0;  // where an element, or a value a decode may have kept, stands
    std::int64_t layout = -1;       // an open element's entry in the kept layout, -1 none
    std::size_t controlsPut = 0;    // how many of that entry's control records are written
    std::size_t againPut = 0;       // how many of its definitions given again are passed
  };

  // Whether the kept layout gives the definition of an open element's child number
  // `child` (kAtEnd: its close record) in full again, as the file read did.
  bool DefinesAgain(Frame& f, std::uint32_t child) {
    if (f.layout < 0) return false;
    const std::vector<std::uint32_t>& again = layout_->At(static_cast<std::size_t>(f.layout)).again;
    while (f.againPut < again.size() && again[f.againPut] < child) ++f.againPut;
    return f.againPut < again.size() && again[f.againPut] == child;
  }

  // The kept control records of an open element that stood before its child number
  // `before` or earlier (all that are left at its end), each written once.
  void PutControls(Frame& f, std::uint32_t before, std::uint64_t at) {
    const auto& controls = layout_->At(static_cast<std::size_t>(f.layout)).controls;
    for (; f.controlsPut < controls.size() && controls[f.controlsPut].first <= before; ++f.controlsPut)
      PutControls(controls[f.controlsPut].second, at);
  }
  // Control records of `payloads` (5 bytes each).
  void PutControls(std::string_view payloads, std::uint64_t at) {
    if (payloads.size() % kControlSize != 0)
      Fail("a kept control record is not " + std::to_string(kControlSize) + " bytes", at);
    Record& r = control_;
    r.kind = 'C';
    for (std::size_t i = 0; i < payloads.size(); i += kControlSize) {
      r.bytes = payloads.substr(i, kControlSize);
      sink_.Put(r, at);
    }
  }

  [[noreturn]] static void Fail(const std::string& what, std::uint64_t at) {
    throw FormatError(what, at);
  }

  static void Reset(Record& r) {
    r.kind = 0;
    r.name = {};
    r.nameId = 0;
    r.type = Type::kNone;
    r.id = 0;
    r.count = 0;
    r.bytes = {};
    r.strings.clear();
    r.defineAgain = false;
  }

  template <typename T>
  void Integer(std::string_view text, std::uint64_t at) {
    T v;
    if (!ParseInteger(text, v)) Fail("\"" + std::string(Trim(text)) + "\" is not a valid " +
                                     std::string(Info(frames_[depth_ - 1].type).name), at);
    Store(bytes_, v);
  }

  // The original bytes of `items` values kept at the frame's place; empty when none.
  std::string_view KeptAt(const Frame& f, std::size_t items) const {
    if (!values_ || !MayBeKept(f.kind, f.type)) return {};
    return values_->At(f.place, items * Info(f.type).size);
  }

  // Whether `text` is exactly what a decode writes for the kept value at `kept` (a
  // value's float also with its d:alt_encoding).
  bool KeptTextIs(const Frame& f, const char* kept, std::string_view text, bool inVector) {
    if (!inVector && IsFloat(f.type)) {
      const double v = FloatAt(f.type, kept);
      std::uint64_t bits;
      std::memcpy(&bits, &v, sizeof bits);
      if (!f.hasAlt || !f.altGood || f.altBits != bits) return false;
    }
    shown_.clear();
    AppendNumber(shown_, f.type, kept, inVector);
    return text == shown_;
  }

  // Appends the payload of one value of the frame's type written as `text`.
  void ValueBytes(const Frame& f, std::string_view text, bool inVector, std::uint64_t at) {
    switch (f.type) {
      case Type::kBool: {
        const std::string_view t = Trim(text);
        if (t == "0" || t == "false") bytes_ += '\0';
        else if (t == "1" || t == "true") bytes_ += '\1';
        else Fail("\"" + std::string(t) + "\" is not a valid bool", at);
        break;
      }
      case Type::kInt8: Integer<std::int8_t>(text, at); break;
      case Type::kUInt8: Integer<std::uint8_t>(text, at); break;
      case Type::kInt16: Integer<std::int16_t>(text, at); break;
      case Type::kUInt16: Integer<std::uint16_t>(text, at); break;
      case Type::kInt32: Integer<std::int32_t>(text, at); break;
      case Type::kUInt32: Integer<std::uint32_t>(text, at); break;
      case Type::kInt64: Integer<std::int64_t>(text, at); break;
      case Type::kUInt64: Integer<std::uint64_t>(text, at); break;
      case Type::kFloat32:
      case Type::kFloat64: {
        double fromText = 0;
        bool textOk = false, textRead = false;
        bool useAlt = false;
        double fromAlt = 0;
        if (!inVector && f.hasAlt) {
          if (!f.altGood) Fail("d:alt_encoding must be 16 hex digits", at);
          std::memcpy(&fromAlt, &f.altBits, sizeof fromAlt);
          // The exact value is in d:alt_encoding, the text is rounded to six digits. When
          // the text no longer says what the encoding says, the text was edited: it wins.
          // Most texts are the encoding's own six digits, told by comparing the text.
          shown_.clear();
          AppendShortFloat(shown_, fromAlt);
          const std::string_view trimmed = Trim(text);
          if (trimmed == shown_) {
            useAlt = true;
          } else {
            textOk = ParseDouble(text, fromText);
            textRead = true;
            if (!textOk) {
              useAlt = trimmed.empty();
            } else {
              double shownValue = 0;
              ParseDouble(shown_, shownValue);
              useAlt = (std::isnan(shownValue) && std::isnan(fromText)) || shownValue == fromText;
            }
          }
        }
        if (!useAlt && !textRead) textOk = ParseDouble(text, fromText);
        double v = fromText;
        if (useAlt) v = fromAlt;
        else if (!textOk) Fail("\"" + std::string(Trim(text)) + "\" is not a valid number", at);
        if (f.type == Type::kFloat32) {
          // A finite number that single precision cannot hold (it would round to an
          // infinity: half a step past the largest float) has no float to become.
          constexpr double kPastLargestFloat = 0x1p128 - 0x1p103;
          if (std::isfinite(v) && std::fabs(v) >= kPastLargestFloat)
            Fail("\"" + std::string(Trim(text)) + "\" is too large for sFloat32", at);
          Store(bytes_, static_cast<float>(v));
        } else {
          Store(bytes_, v);
        }
        break;
      }
      default:
        break;
    }
  }

  static int HexDigit(char c) {
    static constexpr std::array<signed char, 256> kDigit = [] {
      std::array<signed char, 256> digit{};
      digit.fill(-1);
      for (int i = 0; i < 10; ++i) digit['0' + i] = static_cast<signed char>(i);
      for (int i = 0; i < 6; ++i) digit['A' + i] = digit['a' + i] = static_cast<signed char>(10 + i);
      return digit;
    }();
    return kDigit[static_cast<unsigned char>(c)];
  }

  // The 16 hex digits of a double's bytes, least significant byte first.
  static bool ReadAlt(std::string_view text, std::uint64_t& bits) {
    const std::string_view alt = Trim(text);
    if (alt.size() != 16) return false;
    bits = 0;
    int bad = 0;
    for (std::size_t i = 0; i < 16; i += 2) {
      const int high = HexDigit(alt[i]), low = HexDigit(alt[i + 1]);
      bad |= high | low;
      bits |= static_cast<std::uint64_t>((high << 4 | low) & 0xFF) << (4 * i);
    }
    return bad >= 0;
  }

  RecordSink& sink_;
  const KeptValues* values_;  // null when none were kept
  const KeptLayout* layout_;  // likewise
  std::unordered_map<std::uint64_t, std::uint32_t> seen_;  // elements so far by place, of the layout's places
  Record control_;
  Places places_;
  ElementNames names_;
  std::vector<Frame> frames_;  // the open elements: the first depth_
  std::size_t depth_ = 0;
  Record record_;
  ByteOut bytes_;
  std::string shown_;
  std::vector<std::string_view> items_;
};

}  // namespace

void ReadRecords(Source& xml, RecordSink& sink, const Kept& kept) {
  XmlToRecords handler(sink, kept);
  ReadXml(xml, handler);
}

void ReadRecords(std::string_view xml, RecordSink& sink, const Kept& kept) {
  XmlToRecords handler(sink, kept);
  ReadXml(xml, handler);  // read where it lies
}

}  // namespace serz::detail
