#pragma once
// What a decode keeps of a binary beside its XML text, and how the encode of the same
// text finds it again.
//
// A value is kept with its element's place: a number both sides work out alike from
// what the XML shows. An element with a d:id is placed by its name and id alone (the
// simulator's ids name one object each), any other element by its parent's place, its
// name and how many elements of that name came before it among its parent's children
// (elements with an id left out). Values changed, elements added or removed in other
// parents, or with another name, or with an id, move no place. The encode takes a kept
// value only where the element's text is exactly the text decoded from those bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/codec/SerzRecords.h"

namespace serz {

class KeptValues {
 public:
  // ---- made by the decode
  void Add(std::uint64_t place, std::string_view bytes);
  // The look-up, made once after the last Add.
  void Index();
  bool empty() const { return entries_.empty(); }

  // ---- read by the encode: the first value kept at `place` that has `size` bytes, or
  // an empty view.
  std::string_view At(std::uint64_t place, std::size_t size) const;

  bool operator==(const KeptValues& other) const { return entries_ == other.entries_ && bytes_ == other.bytes_; }

 private:
  struct Entry {
    std::uint64_t place = 0;
    std::uint32_t at = 0, size = 0;
    bool operator==(const Entry&) const = default;
  };
  std::vector<Entry> entries_;
  std::string bytes_;
  std::vector<std::int32_t> first_;  // by place hash: the first entry there, -1 none
  std::vector<std::int32_t> next_;   // by entry: the next one of the same hash bucket
};

// Where the binary's layout is not what its XML alone gives: control records inside an
// element or after the root (the one inside an initial save's root, before its first
// child), child counts other than the number of children (that root's 0), and
// definitions given in full again while cached (a save's pattern classes). Each is
// kept with its element, told by its place (as a value's) and by how many elements of
// that place came before it (a name and d:id given twice share a place).
class KeptLayout {
 public:
  static constexpr std::uint32_t kAtEnd = ~std::uint32_t{0};
  struct Element {
    std::uint64_t place = 0;
    std::uint32_t occurrence = 0;  // elements of its place before it
    // The child count the binary had, when it was not the number of children, and the
    // number of children it had then: an element with as many children now gets it back.
    bool countKept = false;
    std::uint32_t count = 0, children = 0;
    // The control records inside it: how many of its children stood before each (kAtEnd:
    // after the last), and its payload (5 bytes), in the order of the binary.
    std::vector<std::pair<std::uint32_t, std::string>> controls;
    // The records whose definition the binary gives in full again while a cache slot still
    // holds it (as real save games do): its children told by how many children stood
    // before each, kAtEnd its close record; in the order of the binary.
    std::vector<std::uint32_t> again;
    bool operator==(const Element&) const = default;
  };

  // ---- made by the decode
  // A new element's entry.
  std::size_t Add(std::uint64_t place);
  Element& At(std::size_t index) { return elements_[index]; }
  // The payloads of the control records after the root element (5 bytes each).
  std::string afterRoot;
  // The look-up, made once after the last change.
  void Index();
  bool empty() const { return elements_.empty() && afterRoot.empty(); }

  // ---- read by the encode
  std::size_t size() const { return elements_.size(); }
  const Element& At(std::size_t index) const { return elements_[index]; }
  // Whether an element at `place` has an entry.
  bool Holds(std::uint64_t place) const { return Find(place, ~std::uint32_t{0}) != -2; }
  // The entry of the element at `place` with `occurrence` elements of that place before it;
  // -1 when it has none, -2 when no element at `place` has one.
  std::int64_t Find(std::uint64_t place, std::uint32_t occurrence) const;

  bool operator==(const KeptLayout& other) const {
    return elements_ == other.elements_ && afterRoot == other.afterRoot;
  }

 private:
  std::vector<Element> elements_;
  std::vector<std::int32_t> first_;  // by place hash: the first entry there, -1 none
  std::vector<std::int32_t> next_;   // by entry: the next one of the same hash bucket
};

namespace detail {

// Which elements take part: open elements (the places of those inside them) and the
// values a decode may keep.
inline bool MayBeKept(char kind, Type type) {
  if (kind == 'V') return type == Type::kBool || type == Type::kFloat32;
  if (kind == 'A') return type == Type::kBool || type == Type::kFloat32 || type == Type::kFloat64;
  return false;
}

inline std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
  std::uint64_t h = (a ^ (b + 0x9E3779B97F4A7C15ull + (a << 6) + (a >> 2))) * 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 31);
}

// The places of elements as the document is read, open elements on a stack. Inline: a
// decode that keeps asks for a place for most records of the file.
class Places {
 public:
  // An open element: its place, which its children's places start from.
  std::uint64_t Open(std::uint64_t nameHash, std::int64_t id) {
    const std::uint64_t place = id != 0 ? Mix(0x5A17ull ^ nameHash, static_cast<std::uint64_t>(id)) : Next(nameHash);
    if (depth_ == frames_.size()) frames_.emplace_back();
    Frame& f = frames_[depth_++];
    f.place = place;
    f.seen.clear();
    return place;
  }
  void Close() { --depth_; }
  // A value's place.
  std::uint64_t Value(std::uint64_t nameHash) { return Next(nameHash); }

 private:
  std::uint64_t Next(std::uint64_t nameHash) {
    if (depth_ == 0) return Mix(0x7007ull, nameHash);
    Frame& parent = frames_[depth_ - 1];
    // Mostly the name of the child before: looked for from the end.
    for (std::size_t i = parent.seen.size(); i-- > 0;)
      if (parent.seen[i].first == nameHash) return Mix(parent.place ^ nameHash, parent.seen[i].second++);
    parent.seen.emplace_back(nameHash, 1);
    return Mix(parent.place ^ nameHash, 0);
  }
  struct Frame {
    std::uint64_t place = 0;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> seen;  // name hash, elements so far
  };
  std::vector<Frame> frames_;
  std::size_t depth_ = 0;
};

// Each entry of `layout` told by how many elements of its place came before its element
// (`entryOf`: the entry of each element with one, by its number among the open elements
// of `binary`, the binary decoded). The places of a document's elements are not held as
// it is decoded (a large scenario has millions, and holding them cost more than the rest
// of what is kept): where an entry's element is not the first, they are worked out again
// from the binary's records, as far as the last such element. The first has none before.
void TellOccurrences(std::string_view binary, KeptLayout& layout,
                     const std::unordered_map<std::uint64_t, std::size_t>& entryOf);

}  // namespace detail
}  // namespace serz
