#pragma once
// Binaries laid out as the simulator lays out some of its own files and the encoder never
// does from XML alone: control records inside elements, child counts other than the
// number of children.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/codec/SerzCodec.h"
#include "support/SerzBytes.h"

namespace layoutbytes {

using serzbytes::Bytes;
using serzbytes::NewString;
using serzbytes::U32;

// A binary written record by record as the simulator writes one: a string in full the
// first time and by its index after, a definition in full the first time and by its
// cache slot after (slots given round the 255), or in full again where Again says so.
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
  Records& Str(std::string_view name, std::string_view v) {
    Define("V" + std::string(name) + "/s", 0x56, name, "cDeltaString");
    String(v);
    return *this;
  }
  Records& Nil() {
    Define("N", 0x4E, {});
    return *this;
  }
  // A control record: 00, then `v`.
  Records& Control(std::uint32_t v) {
    Define("C", 0x43, {});
    bytes_ += Bytes({0}) + U32(v);
    return *this;
  }
  // The next record's definition in full again, though a slot still holds it (as the
  // simulator writes some in its saves); later records of that key use the new slot.
  Records& Again() {
    again_ = true;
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
    const bool again = std::exchange(again_, false);
    if (found != slots_.end() && !again) {
      bytes_ += static_cast<char>(found->second);
      return;
    }
    bytes_ += Bytes({0xFF, kind});
    if (kind != 0x43 && kind != 0x4E) String(name);
    if (!type.empty()) String(type);
    const int slot = static_cast<int>(defined_++ % 255);
    if (const auto owner = slots_.find(held_[slot]); owner != slots_.end() && owner->second == slot) slots_.erase(owner);
    held_[slot] = key;
    slots_[key] = slot;
  }

  std::string bytes_;
  std::map<std::string, int> strings_, slots_;
  std::string held_[255];
  long defined_ = 0;
  bool again_ = false;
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

// The smallest file that gives a definition again while its slot holds it:
// Root{A{State="x"}, B{State="x"}}, the second State written in full (120 bytes).
inline std::string StateGivenAgain() {
  return Records()
      .Open("Root", 2)
      .Open("A", 1)
      .Str("State", "x")
      .Close("A")
      .Open("B", 1)
      .Again()
      .Str("State", "x")
      .Close("B")
      .Close("Root")
      .Binary();
}

// A pattern class of a save game: its name, then State and FromState, each given in full
// again where `again` says so.
inline void PatternClass(Records& r, std::string_view name, std::string_view state, bool again) {
  r.Open(name, 3).Int("Index", 1);
  if (again) r.Again();
  r.Str("State", state);
  if (again) r.Again();
  r.Str("FromState", "start").Close(name);
}

// A save game's frame: a control record before the root, the root opening with
// `rootCount` and a control record before its first child, then what `children` writes.
inline std::string SaveGameLike(std::uint32_t rootCount, const std::function<void(Records&)>& children) {
  Records r;
  r.Control(56).Open("Scenario_1", rootCount).Control(4);
  children(r);
  return r.Close("Scenario_1").Binary();
}

struct Layout {
  const char* what;
  std::string bin;
};

// Save-game-like files that give definitions again while a slot holds them, each with
// the rest of a save's layout around it.
inline std::vector<Layout> SaveGameLayouts() {
  std::vector<Layout> layouts;
  layouts.push_back({"the smallest: a value given again in a second element", StateGivenAgain()});
  layouts.push_back({"an initial save: three pattern classes, each giving State and FromState again",
                     SaveGameLike(0, [](Records& r) {
                       PatternClass(r, "DoubleSlip", "slippingState", false);
                       PatternClass(r, "DoubleSlip", "slippingState", true);
                       PatternClass(r, "SingleSlip", "left", true);
                       PatternClass(r, "ThreeWay", "middle", true);
                     })});
  layouts.push_back({"a value given again, then used from its slot", Records()
                                                                         .Open("R", 3)
                                                                         .Str("State", "a")
                                                                         .Again()
                                                                         .Str("State", "b")
                                                                         .Str("State", "c")
                                                                         .Close("R")
                                                                         .Binary()});
  layouts.push_back({"an element's open and close records given again, and a nil", Records()
                                                                                      .Open("R", 3)
                                                                                      .Open("X", 1, 7)
                                                                                      .Nil()
                                                                                      .Close("X")
                                                                                      .Again()
                                                                                      .Open("X", 1, 8)
                                                                                      .Again()
                                                                                      .Nil()
                                                                                      .Again()
                                                                                      .Close("X")
                                                                                      .Int("Tail", 2)
                                                                                      .Close("R")
                                                                                      .Binary()});
  layouts.push_back({"definitions given again past 255 definitions, the cache gone round",
                     SaveGameLike(0, [](Records& r) {
                       for (int i = 0; i < 150; ++i) r.Int("Value" + std::to_string(i), i);
                       for (int i = 0; i < 3; ++i) PatternClass(r, "Class" + std::to_string(i), "s", i > 0);
                       for (int i = 150; i < 300; ++i) r.Int("Value" + std::to_string(i), i);
                       PatternClass(r, "Class2", "late", true);
                       r.Int("Value299", 1).Int("Value0", 0);
                     })});
  return layouts;
}

}  // namespace layoutbytes
