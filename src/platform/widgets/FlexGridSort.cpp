// The grid's sort (the current cell's columns as its keys, the fixed rows staying on
// top) and its regular-expression search.
#include "platform/widgets/FlexGrid.h"

#include <QRegularExpression>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Cp1252.h"
#include "platform/VbHelpers.h"
#include "platform/Worker.h"

namespace {

// True when the whole text (blanks around it allowed) reads as a number.
bool ParseNumber(const std::string& s, double& value) {
  size_t i = 0, n = s.size();
  while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
  while (n > i && (s[n - 1] == ' ' || s[n - 1] == '\t')) --n;
  if (i == n) return false;
  size_t p = i;
  if (s[p] == '+' || s[p] == '-') ++p;
  bool digits = false;
  while (p < n && std::isdigit(static_cast<unsigned char>(s[p]))) { ++p; digits = true; }
  if (p < n && s[p] == '.') {
    ++p;
    while (p < n && std::isdigit(static_cast<unsigned char>(s[p]))) { ++p; digits = true; }
  }
  if (!digits) return false;
  if (p < n && (s[p] == 'e' || s[p] == 'E')) {
    size_t q = p + 1;
    if (q < n && (s[q] == '+' || s[q] == '-')) ++q;
    const size_t start = q;
    while (q < n && std::isdigit(static_cast<unsigned char>(s[q]))) ++q;
    if (q == start) return false;
    p = q;
  }
  if (p != n) return false;
  value = std::strtod(s.substr(i, n - i).c_str(), nullptr);
  return true;
}

// How a sort kind compares its keys.
struct SortRule {
  bool descending = false;
  bool noCase = false;   // texts folded to lower case
  bool numeric = false;  // every key read as a number (Val)
  bool generic = false;  // a key that reads as a number is one, other keys are texts
};

SortRule RuleOf(FlexGrid::SortKind kind) {
  using G = FlexGrid;
  SortRule r;
  r.descending = kind == G::SortGenericDescending || kind == G::SortNumericDescending ||
                 kind == G::SortStringNoCaseDescending || kind == G::SortStringDescending;
  r.noCase = kind == G::SortGenericAscending || kind == G::SortGenericDescending ||
             kind == G::SortStringNoCaseAscending || kind == G::SortStringNoCaseDescending;
  r.numeric = kind == G::SortNumericAscending || kind == G::SortNumericDescending;
  r.generic = kind == G::SortGenericAscending || kind == G::SortGenericDescending;
  return r;
}

// One cell's key: its number, or its text in the keys' buffer.
struct Key {
  size_t at = 0;  // the text in the buffer
  size_t size = 0;
  double number = 0;
  bool isNumber = false;
};

// The keys of the rows to sort, `keyCols` a row in the order the rows are shown, and the
// one buffer holding their texts.
struct Keys {
  std::vector<Key> keys;
  std::unique_ptr<char[]> buffer;
};

// Keys are worked out once per row, not once per comparison: numbers parsed, and the
// texts (folded to lower case for the order without regard to case, compared as bytes)
// copied into one buffer, in the order the rows are shown. The cells are read in the
// order they are stored, in a few ranges at once (after an earlier sort the rows shown
// jump about in memory, and reading them in that order waits on memory for each cell);
// the cells are only read here. `cell(slot, k)` is column k of the key columns of a slot.
template <class Cell>
Keys MakeKeys(const Cell& cell, size_t slotCount, const std::vector<uint32_t>& rows, size_t keyCols, const SortRule& rule) {
  const size_t n = rows.size();
  const bool numeric = rule.numeric, generic = rule.generic, noCase = rule.noCase;
  constexpr uint32_t kNotSorted = static_cast<uint32_t>(-1);
  Keys made;
  std::vector<Key>& keys = made.keys;
  std::unique_ptr<char[]>& buffer = made.buffer;
  std::vector<uint32_t> placeOfSlot(slotCount, kNotSorted);
  for (size_t i = 0; i < n; ++i) placeOfSlot[rows[i]] = static_cast<uint32_t>(i);
  keys.resize(n * keyCols);
  work::InPieces(placeOfSlot.size(), [&](size_t begin, size_t end) {
    for (size_t slot = begin; slot < end; ++slot) {
      const size_t i = placeOfSlot[slot];
      if (i == kNotSorted) continue;
      for (size_t k = 0; k < keyCols; ++k) {
        const std::string& s = cell(slot, k);
        Key& key = keys[i * keyCols + k];
        if (numeric) {
          key.number = vb::Val(s);
          key.isNumber = true;
        } else if (generic) {
          key.isNumber = ParseNumber(s, key.number);
        }
        if (!key.isNumber) key.size = s.size();
      }
    }
    return true;
  });
  size_t total = 0;
  for (Key& key : keys) {
    key.at = total;
    total += key.size;
  }
  buffer.reset(new char[total + 1]);
  work::InPieces(placeOfSlot.size(), [&](size_t begin, size_t end) {
    for (size_t slot = begin; slot < end; ++slot) {
      const size_t i = placeOfSlot[slot];
      if (i == kNotSorted) continue;
      for (size_t k = 0; k < keyCols; ++k) {
        const Key& key = keys[i * keyCols + k];
        if (key.size == 0) continue;
        if (noCase) cp1252::LowerInto(cell(slot, k), buffer.get() + key.at);
        else std::memcpy(buffer.get() + key.at, cell(slot, k).data(), key.size);
      }
    }
    return true;
  });
  return made;
}

// The order of the rows (their places in the keys), sorted on their keys: equal keys
// keep the order of their rows.
std::vector<uint32_t> SortedOrder(const Keys& made, size_t n, size_t keyCols, const SortRule& rule) {
  const std::vector<Key>& keys = made.keys;
  const char* const texts = made.buffer.get();
  const bool numeric = rule.numeric, descending = rule.descending;
  auto text = [&](const Key& key) { return std::string_view(texts + key.at, key.size); };
  auto compare = [&](const Key& a, const Key& b) -> int {
    if (numeric || (a.isNumber && b.isNumber)) return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
    if (a.isNumber != b.isNumber) return a.isNumber ? -1 : 1;
    return text(a).compare(text(b));  // bytes: capitals before small letters unless folded
  };

  // The first column is sorted eight bytes of text at a time, after what all its texts
  // begin with: what is sorted holds those bytes as a number (a number's bits in an
  // order that compares as the numbers do), so comparisons read nothing else; rows
  // whose texts are the same so far are sorted again on their next eight bytes.
  size_t common = static_cast<size_t>(-1);
  const Key* firstText = nullptr;
  for (size_t i = 0; i < n && common > 0; ++i) {
    const Key& key = keys[i * keyCols];
    if (key.isNumber) continue;
    if (!firstText) {
      firstText = &key;
      common = key.size;
      continue;
    }
    const char* const a = texts + firstText->at;
    const char* const b = texts + key.at;
    const size_t limit = std::min(common, key.size);
    size_t same = 0;
    while (same < limit && a[same] == b[same]) ++same;
    common = same;
  }
  struct Item {
    uint64_t head;  // big-endian, zeros past the text's end
    uint32_t row;   // the place in `rows`
    uint8_t isText;
    uint8_t left;   // a text's bytes from the eight held on, 9 for more than eight
  };
  auto headAt = [&](Item& item, size_t depth) {
    const std::string_view t = text(keys[item.row * keyCols]);
    const size_t from = common + depth * 8;
    const size_t left = t.size() > from ? t.size() - from : 0;
    uint64_t head = 0;
    for (size_t b = 0; b < 8; ++b) head = (head << 8) | (b < left ? static_cast<unsigned char>(t[from + b]) : 0u);
    item.head = head;
    item.left = static_cast<uint8_t>(std::min<size_t>(left, 9));
  };
  std::vector<Item> items(n);
  for (size_t i = 0; i < n; ++i) {
    const Key& key = keys[i * keyCols];
    Item& item = items[i];
    item.row = static_cast<uint32_t>(i);
    item.isText = !key.isNumber;
    if (item.isText) {
      headAt(item, 0);
    } else {
      const double number = key.number == 0 ? 0.0 : key.number;  // -0 and 0 are equal
      std::memcpy(&item.head, &number, sizeof item.head);
      item.head = (item.head >> 63) ? ~item.head : item.head | (uint64_t{1} << 63);
      item.left = 0;
    }
  }
  auto sameKey = [](const Item& x, const Item& y) {
    return x.isText == y.isText && x.head == y.head && x.left == y.left;
  };
  // Rows with equal keys keep their order: the row's place decides last.
  auto before = [&](const Item& x, const Item& y) {
    int c = 0;
    if (x.isText != y.isText) c = x.isText ? 1 : -1;  // numbers before texts
    else if (x.head != y.head) c = x.head < y.head ? -1 : 1;
    else if (x.left != y.left) c = x.left < y.left ? -1 : 1;  // a text that ends is before its longer twin
    else if (x.left == 9) return x.row < y.row;                // decided on the next eight bytes
    for (size_t k = 1; c == 0 && k < keyCols; ++k) c = compare(keys[x.row * keyCols + k], keys[y.row * keyCols + k]);
    if (c != 0) return descending ? c > 0 : c < 0;
    return x.row < y.row;
  };
  // A long run is put in order on (number or text, head, bytes left) a byte at a time,
  // from the last byte to the first, each pass keeping the order of equal bytes: equal
  // keys keep the order of their rows, in which they come to it. The other columns
  // then order the rows whose first column is the same.
  std::vector<Item> spare;
  auto radix = [&](size_t begin, size_t end) {
    const size_t count = end - begin;
    spare.resize(count);
    Item* from = items.data() + begin;
    Item* to = spare.data();
    for (int pass = 0; pass < 10; ++pass) {
      auto byteOf = [pass, descending](const Item& item) -> size_t {
        const unsigned b = pass == 0   ? item.left
                           : pass <= 8 ? static_cast<unsigned>((item.head >> (8 * (pass - 1))) & 0xFF)
                                       : item.isText;
        return descending ? 255 - b : b;
      };
      size_t start[257] = {};
      for (size_t i = 0; i < count; ++i) ++start[byteOf(from[i]) + 1];
      if (std::find(std::begin(start), std::end(start), count) != std::end(start)) continue;  // one byte for all
      for (size_t b = 1; b < 257; ++b) start[b] += start[b - 1];
      for (size_t i = 0; i < count; ++i) to[start[byteOf(from[i])]++] = from[i];
      std::swap(from, to);
    }
    if (from != items.data() + begin) std::copy(from, from + count, items.data() + begin);
    if (keyCols == 1) return;
    for (size_t first = begin; first < end;) {
      size_t last = first + 1;
      while (last < end && sameKey(items[first], items[last])) ++last;
      if (last - first > 1 && items[first].left != 9)
        std::sort(items.begin() + static_cast<std::ptrdiff_t>(first), items.begin() + static_cast<std::ptrdiff_t>(last),
                  before);
      first = last;
    }
  };
  constexpr size_t kRadixFrom = 1024;
  struct Run {
    size_t begin, end, depth;
  };
  std::vector<Run> runs{{0, n, 0}};
  while (!runs.empty()) {
    const Run run = runs.back();
    runs.pop_back();
    if (run.end - run.begin >= kRadixFrom)
      radix(run.begin, run.end);
    else
      std::sort(items.begin() + static_cast<std::ptrdiff_t>(run.begin), items.begin() + static_cast<std::ptrdiff_t>(run.end),
                before);
    for (size_t first = run.begin; first < run.end;) {
      size_t last = first + 1;
      while (last < run.end && items[first].isText && items[first].left == 9 && sameKey(items[first], items[last]))
        ++last;
      if (last - first > 1) {
        for (size_t i = first; i < last; ++i) headAt(items[i], run.depth + 1);
        runs.push_back({first, last, run.depth + 1});
      }
      first = last;
    }
  }
  std::vector<uint32_t> p(n);
  for (size_t i = 0; i < n; ++i) p[i] = items[i].row;
  return p;
}

}  // namespace

void FlexGrid::Sort(SortKind kind) {
  if (kind == SortNone || col_ < 0 || cols_ == 0 || Rows() - fixedRows_ < 2) return;
  const long c0 = std::clamp(std::min(col_, colSel_), 0L, cols_ - 1);
  const long c1 = std::clamp(std::max(col_, colSel_), 0L, cols_ - 1);
  const size_t keyCols = static_cast<size_t>(c1 - c0 + 1);
  const size_t n = static_cast<size_t>(Rows() - fixedRows_);
  const SortRule rule = RuleOf(kind);
  const std::vector<uint32_t> rows(order_.begin() + fixedRows_, order_.end());
  auto cell = [&](size_t slot, size_t k) -> const std::string& {
    return cells_[slot * static_cast<size_t>(cols_) + static_cast<size_t>(c0) + k];
  };
  // A long list is sorted off the window's thread under an open busy guard, the window
  // repainting meanwhile, its keys worked out there too (reading and folding every cell
  // of 100,000+ rows holds the window as long as the sort itself would); a short one in
  // place, at once (on a busy machine the worker may wait longer for its turn than the
  // sort takes).
  auto keysThenSort = [&](const work::StopFlag&) {
    const Keys keys = MakeKeys(cell, cells_.size() / static_cast<size_t>(cols_), rows, keyCols, rule);
    return SortedOrder(keys, n, keyCols, rule);
  };
  const work::StopFlag never{false};
  const std::vector<uint32_t> perm = n < work::kPerPiece ? keysThenSort(never) : work::OffThread(keysThenSort);
  for (size_t i = 0; i < n; ++i) order_[static_cast<size_t>(fixedRows_) + i] = rows[perm[i]];
  markedValid_ = false;
  CellsChanged();
  emit AfterSort(col_, kind);
}

bool FlexGrid::PatternValid(const std::string& pattern) {
  return QRegularExpression(cp1252::ToQString(pattern)).isValid();
}

long FlexGrid::FindRowRegex(const std::string& pattern, long startRow, long col) const {
  if (col < 0 || col >= cols_) return -1;
  // Repeated searches (find next, mark every match) compile the pattern once.
  if (!searchRe_ || pattern != searchPattern_) {
    searchRe_ = std::make_unique<QRegularExpression>(cp1252::ToQString(pattern));
    searchPattern_ = pattern;
  }
  const QRegularExpression& re = *searchRe_;
  if (!re.isValid()) return -1;
  for (long r = std::max(0L, startRow); r < Rows(); ++r)
    if (re.match(cp1252::ToQString(cells_[CellIndex(r, col)])).hasMatch()) return r;
  return -1;
}
