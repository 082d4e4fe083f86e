#pragma once
// The SERZ binary read record by record: the header, the string table, the 255-slot
// cache of definitions and every check of the format's safety (a fault throws
// FormatError with its offset).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codec/SerzRecords.h"

namespace serz::detail {


// Strings, names and open elements are kept as places in the data, not as views, so the
// reader can also follow a binary that is still being written (Follow): each record's
// views point into the data as it stands when the record is read.
class BinaryReader {
 public:
  explicit BinaryReader(std::string_view data) : data_(data) {
    if (data.size() < 4 || data.substr(0, 4) != kMagic.substr(0, 4))
      throw FormatError("not a SERZ binary file (wrong magic)", 0);
    if (data.size() < 8) throw FormatError("file ends inside the header", data.size());
    if (data.substr(4, 4) != kMagic.substr(4, 4))
      throw FormatError("unknown header version bytes", 4);
    pos_ = 8;
  }

  std::uint64_t offset() const { return recordStart_; }
  // Where the last record read ends.
  std::size_t end() const { return pos_; }

  // The same binary after more was appended to it (and counts patched before `end()`).
  void Follow(std::string_view data) { data_ = data; }

  // The next record; false at a correct end of file. Forced inline: in the decode's loop
  // a call for each record took about 6% more instructions and 4% more time, and the
  // compiler leaves a function of this size out of line on its own.
  [[gnu::always_inline]] bool Next(Record& r) {
    recordStart_ = pos_;
    if (pos_ == data_.size()) {
      if (!open_.empty())
        throw FormatError("file ends with element <" + std::string(Text(open_.back())) + "> still open",
                          pos_);
      if (!rootSeen_) throw FormatError("file holds no root element", pos_);
      return false;
    }
    const unsigned char lead = U8();
    const Definition* def;
    if (lead == 0xFF) {
      Definition& slot = slots_[defined_ % 255];
      ++defined_;
      slot = Definition{};
      slot.number = defined_ - 1;
      slot.kind = static_cast<char>(U8());
      switch (slot.kind) {
        case 'P': case 'p': case 'R':
          slot.name = String();
          break;
        case 'V': case 'A': {
          slot.name = String();
          const std::uint64_t at = pos_;
          const std::string_view typeName = Text(String());
          slot.type = TypeNamed(typeName);
          if (slot.type == Type::kNone)
            throw FormatError("unknown value type \"" + std::string(typeName) + "\"", at);
          break;
        }
        case 'N': case 'B': case 'C':
          break;
        default:
          slot.kind = 0;
          throw FormatError("unknown record kind", pos_ - 1);
      }
      def = &slot;
    } else {
      def = &slots_[lead];
      if (def->kind == 0) throw FormatError("record names an empty cache slot", recordStart_);
    }

    r.kind = def->kind;
    r.name = Text(def->name);
    r.definition = def->number;
    r.type = def->type;
    r.id = 0;
    r.count = 0;
    r.bytes = {};
    r.strings.clear();
    if (r.kind != 'C' && r.kind != 'P' && r.kind != 'p' && open_.empty())
      throw FormatError(rootSeen_ ? "record after the root element" : "value before the root element",
                        recordStart_);
    switch (r.kind) {
      case 'P':
        if (open_.empty() && rootSeen_)
          throw FormatError("a second root element", recordStart_);
        if (open_.size() == kMaxDepth)
          throw FormatError("elements nested more than " + std::to_string(kMaxDepth) + " deep", recordStart_);
        r.id = Load<std::int32_t>(Take(4));
        r.count = Load<std::uint32_t>(Take(4));
        open_.push_back(def->name);
        rootSeen_ = true;
        break;
      case 'p':
        if (open_.empty()) throw FormatError("close record with no open element", recordStart_);
        if ((open_.back().at != def->name.at || open_.back().size != def->name.size) &&
            Text(open_.back()) != r.name)
          throw FormatError("close record </" + std::string(r.name) + "> does not match <" +
                                std::string(Text(open_.back())) + ">",
                            recordStart_);
        open_.pop_back();
        break;
      case 'V':
        if (r.type == Type::kString) r.strings.push_back(Text(String()));
        else r.bytes = std::string_view(Take(Info(r.type).size), Info(r.type).size);
        break;
      case 'A': {
        r.count = U8();
        if (r.type == Type::kString) {
          for (std::uint32_t i = 0; i < r.count; ++i) r.strings.push_back(Text(String()));
        } else {
          const std::size_t n = r.count * Info(r.type).size;
          r.bytes = std::string_view(Take(n), n);
        }
        break;
      }
      case 'R':
        r.id = Load<std::int32_t>(Take(4));
        break;
      case 'B': {
        const std::uint32_t n = Load<std::uint32_t>(Take(4));
        r.bytes = std::string_view(Take(n), n);
        break;
      }
      case 'C':
        r.bytes = std::string_view(Take(kControlSize), kControlSize);
        break;
      default:
        break;
    }
    return true;
  }

 private:
  // A string of the data: where it starts and how many bytes it has.
  struct Place {
    std::size_t at = 0, size = 0;
  };
  struct Definition {
    std::uint64_t number = 0;  // definitions in the order they appear, from 0
    char kind = 0;
    Place name;
    Type type = Type::kNone;
  };

  std::string_view Text(Place p) const { return {data_.data() + p.at, p.size}; }

  const char* Take(std::size_t n) {
    if (data_.size() - pos_ < n) throw FormatError("file ends inside a record", data_.size());
    const char* p = data_.data() + pos_;
    pos_ += n;
    return p;
  }
  unsigned char U8() { return static_cast<unsigned char>(*Take(1)); }

  Place String() {
    const std::uint64_t at = pos_;
    const std::uint16_t index = Load<std::uint16_t>(Take(2));
    if (index != 0xFFFF) {
      if (index >= strings_.size()) throw FormatError("string index not yet defined", at);
      return strings_[index];
    }
    const std::uint32_t chars = Load<std::uint32_t>(Take(4));
    const std::size_t start = pos_;
    for (std::uint32_t i = 0; i < chars; ++i) {
      if (pos_ >= data_.size()) throw FormatError("file ends inside a string", data_.size());
      const int len = SequenceLength(static_cast<unsigned char>(data_[pos_]));
      if (len == 0) throw FormatError("string is not valid UTF-8", pos_);
      Take(static_cast<std::size_t>(len));
    }
    const Place s{start, pos_ - start};
    if (CountUtf8(Text(s)) < 0) throw FormatError("string is not valid UTF-8", start);
    if (strings_.size() >= 0xFFFF) throw FormatError("more than 65,535 strings", at);
    strings_.push_back(s);
    return s;
  }

  std::string_view data_;
  std::size_t pos_ = 0;
  std::uint64_t recordStart_ = 0;
  std::vector<Place> strings_;
  std::array<Definition, 255> slots_{};
  std::uint64_t defined_ = 0;
  std::vector<Place> open_;
  bool rootSeen_ = false;
};

}  // namespace serz::detail
