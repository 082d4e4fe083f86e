#include "platform/codec/SerzKept.h"

#include <algorithm>

#include "platform/codec/SerzBinaryReader.h"

namespace serz {

namespace {

// The look-up of entries by a hash of their place: `first` by bucket, the first entry
// there (-1 none), `next` by entry, the next one of its bucket. Filled from the last entry
// back, so each bucket lists its entries in document order.
template <typename Entries>
void IndexByPlace(const Entries& entries, std::vector<std::int32_t>& first, std::vector<std::int32_t>& next) {
  std::size_t buckets = 16;
  while (buckets < entries.size() * 2) buckets *= 2;
  first.assign(buckets, -1);
  next.assign(entries.size(), -1);
  for (std::size_t i = entries.size(); i-- > 0;) {
    std::int32_t& head = first[entries[i].place & (buckets - 1)];
    next[i] = head;
    head = static_cast<std::int32_t>(i);
  }
}

}  // namespace

bool Kept::operator==(const Kept& other) const {
  if (control != other.control || names != other.names) return false;
  if (values != other.values && !(values && other.values && *values == *other.values)) return false;
  return layout == other.layout || (layout && other.layout && *layout == *other.layout);
}

void KeptValues::Add(std::uint64_t place, std::string_view bytes) {
  entries_.push_back({place, static_cast<std::uint32_t>(bytes_.size()), static_cast<std::uint32_t>(bytes.size())});
  bytes_.append(bytes);
}

void KeptValues::Index() { IndexByPlace(entries_, first_, next_); }

std::string_view KeptValues::At(std::uint64_t place, std::size_t size) const {
  if (first_.empty()) return {};
  for (std::int32_t i = first_[place & (first_.size() - 1)]; i >= 0; i = next_[static_cast<std::size_t>(i)]) {
    const Entry& e = entries_[static_cast<std::size_t>(i)];
    if (e.place == place && e.size == size) return std::string_view(bytes_).substr(e.at, e.size);
  }
  return {};
}

std::size_t KeptLayout::Add(std::uint64_t place) {
  elements_.push_back({});
  elements_.back().place = place;
  return elements_.size() - 1;
}

void KeptLayout::Index() { IndexByPlace(elements_, first_, next_); }

// -2 when no element at `place` has an entry (Holds), else its entry or -1.
std::int64_t KeptLayout::Find(std::uint64_t place, std::uint32_t occurrence) const {
  if (first_.empty()) return -2;
  std::int64_t found = -2;
  for (std::int32_t i = first_[place & (first_.size() - 1)]; i >= 0; i = next_[static_cast<std::size_t>(i)]) {
    const Element& e = elements_[static_cast<std::size_t>(i)];
    if (e.place != place) continue;
    if (e.occurrence == occurrence) return i;
    found = -1;
  }
  return found;
}

namespace detail {

void TellOccurrences(std::string_view binary, KeptLayout& layout,
                     const std::unordered_map<std::uint64_t, std::size_t>& entryOf) {
  std::uint64_t last = 0;
  for (const auto& [number, entry] : entryOf) last = std::max(last, number);
  if (last == 0) return;
  std::unordered_map<std::uint64_t, std::uint32_t> seen;  // of the places with an entry
  for (std::size_t i = 0; i < layout.size(); ++i) seen.emplace(layout.At(i).place, 0);
  // Each definition's name hashed once, as the decode does for the places it gives.
  constexpr std::size_t kSlots = 255;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> hashes(kSlots, {~std::uint64_t{0}, 0});
  const auto nameHash = [&](const Record& r) {
    auto& [definition, hash] = hashes[r.definition % kSlots];
    if (definition != r.definition) {
      definition = r.definition;
      hash = HashBytes(r.name);
    }
    return hash;
  };
  BinaryReader reader(binary);
  Places places;
  Record r;
  std::uint64_t number = 0;
  while (number <= last && reader.Next(r)) {
    if (r.kind == 'P') {
      const auto s = seen.find(places.Open(nameHash(r), r.id));
      if (s != seen.end()) {
        const std::uint32_t before = s->second++;
        if (const auto e = entryOf.find(number); e != entryOf.end()) layout.At(e->second).occurrence = before;
      }
      ++number;
    } else if (r.kind == 'p') {
      places.Close();
    } else if (MayBeKept(r.kind, r.type)) {
      places.Value(nameHash(r));
    }
  }
}

}  // namespace detail
}  // namespace serz
