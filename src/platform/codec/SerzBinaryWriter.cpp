// The encoder's half that writes the binary: records to bytes with the string table and
// the definition cache as the simulator fills them, and the read-back check of a save.
#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/codec/SerzBinaryReader.h"
#include "platform/codec/SerzRecords.h"
#include "platform/codec/SerzXmlToRecords.h"

namespace serz {
namespace detail {
namespace {

class BinaryWriter {
 public:
  BinaryWriter() {
    out_.assign(kMagic);
    slotOwner_.fill(Owner{});
    slots_.emplace_back();
    slots_.back().fill(-1);
  }

  // `offset` is the XML position the record came from, for errors. A named record (open,
  // close, value, vector, reference) carries the number of its name (Record::nameId),
  // under which its definitions are kept: no key is made or hashed per record.
  void Put(const Record& r, std::uint64_t offset) {
    const bool named = r.kind == 'p' || r.kind == 'P' || r.kind == 'R' || r.kind == 'V' || r.kind == 'A';
    const std::uint32_t nameId = named ? r.nameId : 0;
    if (nameId >= slots_.size()) {
      const std::size_t from = slots_.size();
      slots_.resize(std::max<std::size_t>(nameId + 1, from * 2));
      for (std::size_t i = from; i < slots_.size(); ++i) slots_[i].fill(-1);
    }
    const int key = KeyOf(r.kind, r.type);
    std::int16_t& slot = slots_[nameId][static_cast<std::size_t>(key)];
    if (slot >= 0 && !r.defineAgain) {
      out_ += static_cast<char>(slot);
    } else {
      // A definition given again while another slot holds it takes the next slot like any
      // other; the later records of its key use the newer slot, and the older one holds
      // it until it is given to another definition.
      const auto free = static_cast<std::size_t>(defined_ % 255);
      ++defined_;
      Owner& owner = slotOwner_[free];
      if (owner.key >= 0) {
        std::int16_t& mapped = slots_[owner.nameId][static_cast<std::size_t>(owner.key)];
        if (mapped == static_cast<std::int16_t>(free)) mapped = -1;
      }
      owner = Owner{nameId, key};
      slots_[nameId][static_cast<std::size_t>(key)] = static_cast<std::int16_t>(free);
      char head[2] = {'\xFF', r.kind};
      out_.append(head, 2);
      if (named) {
        NameString(r, offset);
        if (r.kind == 'V' || r.kind == 'A') TypeString(r.type, offset);
      }
    }
    switch (r.kind) {
      case 'P':
        Store(out_, static_cast<std::int32_t>(r.id));
        countAt_.push_back(out_.size());
        Store(out_, std::uint32_t{0});  // patched at the close
        break;
      case 'p': {
        const std::uint32_t n = r.count;
        std::memcpy(out_.data() + countAt_.back(), &n, sizeof n);
        countAt_.pop_back();
        break;
      }
      case 'V':
        if (r.type == Type::kString) String(r.strings[0], offset);
        else out_.append(r.bytes);
        break;
      case 'A':
        out_ += static_cast<char>(r.count);
        if (r.type == Type::kString)
          for (std::string_view s : r.strings) String(s, offset);
        else out_.append(r.bytes);
        break;
      case 'R':
        Store(out_, static_cast<std::int32_t>(r.id));
        break;
      case 'B':
        Store(out_, static_cast<std::uint32_t>(r.bytes.size()));
        out_.append(r.bytes);
        break;
      case 'C':
        out_.append(r.bytes);
        break;
      default:
        break;
    }
  }

  // The control records a decode kept, written first as they were read.
  void PutKept(const Kept& kept) {
    if (kept.control.size() % kControlSize != 0)
      throw FormatError("a kept control record is not " + std::to_string(kControlSize) + " bytes", 0);
    Record r;
    r.kind = 'C';
    for (std::size_t at = 0; at < kept.control.size(); at += kControlSize) {
      r.bytes = std::string_view(kept.control).substr(at, kControlSize);
      Put(r, 0);
    }
  }

  // Room for a binary of about `bytes` (taken up only as it is written).
  void Reserve(std::size_t bytes) { out_.reserve(bytes); }
  std::string Take() { return out_.Take(); }
  std::string_view View() const { return out_.View(); }

 private:
  // A definition's place among its name's: open, close, reference, a value or a vector
  // of each type, and the unnamed nil, blob and control.
  static constexpr int kKeys = 3 + 2 * 12 + 3;
  static int KeyOf(char kind, Type type) {
    const int t = type == Type::kNone ? 0 : static_cast<int>(type);
    switch (kind) {
      case 'P': return 0;
      case 'p': return 1;
      case 'R': return 2;
      case 'V': return 3 + t;
      case 'A': return 15 + t;
      case 'N': return 27;
      case 'B': return 28;
      default: return 29;
    }
  }
  // Which definition a cache slot holds.
  struct Owner {
    std::uint32_t nameId = 0;
    int key = -1;
  };

  // The string's index in the table (written in full the first time).
  std::uint16_t String(std::string_view s, std::uint64_t offset) {
    // An open-addressed table of the strings written, kept at most half full.
    const std::uint64_t hash = HashBytes(s);
    std::size_t mask = table_.size() - 1;
    std::size_t at = hash & mask;
    for (; table_[at].index >= 0; at = (at + 1) & mask) {
      const Entry& e = table_[at];
      if (e.hash == hash && Same(strings_[static_cast<std::size_t>(e.index)], s)) {
        Store(out_, static_cast<std::uint16_t>(e.index));
        return static_cast<std::uint16_t>(e.index);
      }
    }
    const std::int64_t chars = CountUtf8(s);
    if (chars < 0) throw FormatError("text is not valid UTF-8", offset);
    if (strings_.size() >= 0xFFFF) throw FormatError("more than 65,535 different strings", offset);
    const auto index = static_cast<std::uint16_t>(strings_.size());
    strings_.push_back(stored_.emplace_back(s));
    table_[at] = Entry{hash, index};
    if (strings_.size() * 2 > table_.size()) {
      std::vector<Entry> bigger(table_.size() * 2);
      mask = bigger.size() - 1;
      for (const Entry& e : table_) {
        if (e.index < 0) continue;
        std::size_t i = e.hash & mask;
        while (bigger[i].index >= 0) i = (i + 1) & mask;
        bigger[i] = e;
      }
      table_.swap(bigger);
    }
    Store(out_, std::uint16_t{0xFFFF});
    Store(out_, static_cast<std::uint32_t>(chars));
    out_.append(s);
    return index;
  }
  // A name's or a type's string, its index remembered after its first use.
  void NameString(const Record& r, std::uint64_t offset) {
    if (r.nameId >= nameString_.size()) nameString_.resize(std::max<std::size_t>(r.nameId + 1, nameString_.size() * 2), -1);
    std::int32_t& index = nameString_[r.nameId];
    if (r.nameId != 0 && index >= 0) {
      Store(out_, static_cast<std::uint16_t>(index));
      return;
    }
    index = String(r.name, offset);
  }
  void TypeString(Type type, std::uint64_t offset) {
    std::int32_t& index = typeString_[static_cast<std::size_t>(type)];
    if (index >= 0) {
      Store(out_, static_cast<std::uint16_t>(index));
      return;
    }
    index = String(Info(type).name, offset);
  }

  ByteOut out_;
  std::vector<std::array<std::int16_t, kKeys>> slots_;  // by name number, then key: the slot or -1
  std::array<Owner, 255> slotOwner_;
  std::uint64_t defined_ = 0;
  std::deque<std::string> stored_;         // the strings written, in table order
  std::vector<std::string_view> strings_;  // views of them, by index
  struct Entry {
    std::uint64_t hash = 0;
    std::int32_t index = -1;  // -1: a free place
  };
  std::vector<Entry> table_ = std::vector<Entry>(1024);
  std::vector<std::int32_t> nameString_;
  std::array<std::int32_t, 12> typeString_ = [] {
    std::array<std::int32_t, 12> none;
    none.fill(-1);
    return none;
  }();
  std::vector<std::size_t> countAt_;
};

class WriterSink : public RecordSink {
 public:
  void Put(const Record& r, std::uint64_t offset) override { writer.Put(r, offset); }
  BinaryWriter writer;
};

// Compares each record of the XML with the next record read from the binary. The binary
// may be complete (a file written earlier) or still growing, one record behind its
// writer (Follow before each Put): an element's child count is read where the close
// finds it, after its writer has filled it in.
class CompareSink : public RecordSink {
 public:
  explicit CompareSink(std::string_view binary) : reader_(binary), binary_(binary) {}

  void Follow(std::string_view binary) {
    binary_ = binary;
    reader_.Follow(binary);
  }

  void Put(const Record& want, std::uint64_t) override {
    Record& got = got_;
    if (want.kind == 'C') {  // a kept control record: the next record, as it was kept
      if (!reader_.Next(got) || got.kind != 'C' || got.bytes != want.bytes)
        throw FormatError("control record differs from the one kept", reader_.offset());
      return;
    }
    do {
      if (!reader_.Next(got)) throw FormatError("binary ends before the XML does", reader_.offset());
    } while (got.kind == 'C');
    if (want.kind == 'p') {
      if (open_.empty() || Load<std::uint32_t>(binary_.data() + open_.back().count) != want.count)
        throw FormatError("child count differs from the XML", open_.empty() ? reader_.offset() : open_.back().record);
      open_.pop_back();
    }
    const bool same = got.kind == want.kind && got.name == want.name && got.type == want.type &&
                      got.id == want.id && got.bytes == want.bytes &&
                      got.strings == want.strings && (want.kind != 'A' || got.count == want.count);
    if (!same) throw FormatError("record differs from the XML", reader_.offset());
    if (got.kind == 'P') open_.push_back({reader_.offset(), reader_.end() - 4});
  }

  void Finish() {
    Record& got = got_;
    while (reader_.Next(got))
      if (got.kind != 'C') throw FormatError("binary holds more than the XML", reader_.offset());
  }

  // The binary starts with the control records kept for it.
  void ExpectKept(const Kept& kept) {
    Record& got = got_;
    for (std::size_t at = 0; at < kept.control.size(); at += kControlSize)
      if (!reader_.Next(got) || got.kind != 'C' || got.bytes != std::string_view(kept.control).substr(at, kControlSize))
        throw FormatError("control record differs from the one kept", reader_.offset());
  }

 private:
  BinaryReader reader_;
  std::string_view binary_;
  Record got_;
  // The open elements: where each starts and where its child count is.
  struct Open {
    std::uint64_t record;
    std::size_t count;
  };
  std::vector<Open> open_;
};


class WriteAndReadBackSink : public RecordSink {
 public:
  WriteAndReadBackSink() : check_(writer.View()) {}

  void PutKept(const Kept& kept) {
    writer.PutKept(kept);
    check_.Follow(writer.View());
    try {
      check_.ExpectKept(kept);
    } catch (const FormatError& e) {
      throw ReadBackError(e.reason(), e.offset());
    }
  }

  void Put(const Record& r, std::uint64_t offset) override {
    writer.Put(r, offset);
    check_.Follow(writer.View());
    try {
      check_.Put(r, offset);
    } catch (const FormatError& e) {
      throw ReadBackError(e.reason(), e.offset());
    }
  }

  void Finish() {
    check_.Follow(writer.View());
    try {
      check_.Finish();
    } catch (const FormatError& e) {
      throw ReadBackError(e.reason(), e.offset());
    }
  }

  BinaryWriter writer;

 private:
  CompareSink check_;
};
}  // namespace
}  // namespace detail

using namespace detail;

std::string EncodeFrom(Source& xml, const Kept& kept) {
  WriterSink sink;
  sink.writer.PutKept(kept);
  ReadRecords(xml, sink, kept);
  return sink.writer.Take();
}

std::string Encode(std::string_view xml, const Kept& kept) {
  WriterSink sink;
  sink.writer.Reserve(xml.size() / 6 + 64);  // a binary is mostly an eighth of its XML
  sink.writer.PutKept(kept);
  ReadRecords(xml, sink, kept);  // read where it lies
  return sink.writer.Take();
}

std::string EncodeCheckedFrom(Source& xml, const Kept& kept) {
  WriteAndReadBackSink sink;
  sink.PutKept(kept);
  ReadRecords(xml, sink, kept);
  sink.Finish();
  return sink.writer.Take();
}

std::string EncodeChecked(std::string_view xml, const Kept& kept) {
  WriteAndReadBackSink sink;
  sink.PutKept(kept);
  ReadRecords(xml, sink, kept);  // read where it lies
  sink.Finish();
  return sink.writer.Take();
}

void VerifyAgainst(Source& xml, std::string_view binary) {
  CompareSink sink(binary);
  ReadRecords(xml, sink, Kept{});
  sink.Finish();
}

}  // namespace serz
