#pragma once
// Binaries laid out as the simulator lays out some of its own files and the encoder never
// does from XML alone: control records inside elements, child counts other than the
// number of children.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/codec/SerzCodec.h"
#include "support/SerzBytes.h"

namespace layoutbytes {

using serzbytes::Bytes;
using serzbytes::NewString;
using serzbytes::U32;

// A binary written record by record as the simulator writes one: a string in full the
// first time and by its index after, a definition in full the first time and by its
// cache slot after (fewer than 255 definitions).
class Records {
 public:
  Records& Open(std::string_view name, std::uint32_t count, std::int32_t id = 0) {
    Define("P" + std::string(name), 0x50, name);
    bytes_ += U32(static_cast<std::uint32_t>(id)) + U32(count);
    return *this;
  }
  Records& Close(std::string_view name) {
    Define("p" + std::string(name), 0x70, name);
    return *this;
  }
  Records& Int(std::string_view name, std::int32_t v) {
    Define("V" + std::string(name), 0x56, name, "sInt32");
    bytes_ += U32(static_cast<std::uint32_t>(v));
    return *this;
  }
  // A control record: 00, then `v`.
  Records& Control(std::uint32_t v) {
    Define("C", 0x43, {});
    bytes_ += Bytes({0}) + U32(v);
    return *this;
  }
  std::string Binary() const { return std::string(serz::kMagic) + bytes_; }

 private:
  void String(std::string_view s) {
    const auto found = strings_.find(std::string(s));
    if (found != strings_.end()) {
      bytes_ += Bytes({found->second & 0xFF, found->second >> 8});
      return;
    }
    bytes_ += NewString(s);
    strings_.emplace(std::string(s), static_cast<int>(strings_.size()));
  }
  void Define(const std::string& key, int kind, std::string_view name, std::string_view type = {}) {
    const auto found = slots_.find(key);
    if (found != slots_.end()) {
      bytes_ += static_cast<char>(found->second);
      return;
    }
    bytes_ += Bytes({0xFF, kind});
    if (kind != 0x43) String(name);
    if (!type.empty()) String(type);
    slots_.emplace(key, static_cast<int>(slots_.size()));
  }

  std::string bytes_;
  std::map<std::string, int> strings_, slots_;
};

// The layout of every initial save: the root opens with child count 0 and a control
// record stands inside it, before its first child. Made as a user would make it: the
// document encoded, the root's count set to 0, the record put in after the root's open
// record (95 bytes).
inline std::string InitialSaveLike() {
  std::string bin = serz::Encode("<Scenario_1><Child><V d:type=\"sInt32\">5</V></Child></Scenario_1>");
  const std::size_t rootEnd = serz::kMagic.size() + 2 + 6 + 10 + 8;  // FF 50, the name, id, count
  bin.replace(rootEnd - 4, 4, U32(0));
  bin.insert(rootEnd, Bytes({0xFF, 0x43, 0x00, 0x04, 0x00, 0x00, 0x00}));
  return bin;
}

}  // namespace layoutbytes
