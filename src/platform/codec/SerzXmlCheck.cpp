// The check of a well-formed document: the text read once, markup by markup, each step
// a scan of its bytes. Where a piece ends inside a markup, that markup alone is kept and
// read again whole when the next piece comes.
#include "platform/codec/SerzXmlCheck.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/codec/SerzCodec.h"
#include "platform/codec/SerzRecords.h"
#include "platform/codec/SerzXmlBytes.h"

namespace serz {

using detail::BytesOf;
using detail::kBlank;
using detail::Word;

namespace {

inline bool Blank(char c) { return kBlank[static_cast<unsigned char>(c)]; }

inline const char* PastBlanks(const char* q, const char* end) {
  while (q < end && Blank(*q)) ++q;
  return q;
}

// The first `a` or `b` at or after `q` (before `end`), else `end`.
inline const char* FirstOf(const char* q, const char* end, char a, char b) {
  for (; end - q >= 8; q += 8) {
    const std::uint64_t w = Word(q);
    // The lowest flag of each is a true one, so the lowest of both is the first.
    if (const std::uint64_t m = BytesOf(w, a) | BytesOf(w, b)) return q + std::countr_zero(m) / 8;
  }
  while (q < end && *q != a && *q != b) ++q;
  return q;
}

// The same for three bytes.
inline const char* FirstOf(const char* q, const char* end, char a, char b, char c) {
  for (; end - q >= 8; q += 8) {
    const std::uint64_t w = Word(q);
    if (const std::uint64_t m = BytesOf(w, a) | BytesOf(w, b) | BytesOf(w, c)) return q + std::countr_zero(m) / 8;
  }
  while (q < end && *q != a && *q != b && *q != c) ++q;
  return q;
}

// Whether `a` and `b`, `n` bytes each, are the same: eight bytes at a time.
inline bool Same(const char* a, const char* b, std::size_t n) {
  for (; n >= 8; n -= 8, a += 8, b += 8)
    if (Word(a) != Word(b)) return false;
  for (; n > 0; --n)
    if (*a++ != *b++) return false;
  return true;
}

// The same where eight bytes may be read from each word's start at `a` and at `b` (up to
// seven past the `n` compared): a word at a time, the last one masked.
inline bool SameInWords(const char* a, const char* b, std::size_t n) {
  for (;; a += 8, b += 8, n -= 8) {
    const std::uint64_t x = Word(a) ^ Word(b);
    if (n < 8) return (x & ((std::uint64_t{1} << (8 * n)) - 1)) == 0;
    if (x) return false;
    if (n == 8) return true;
  }
}

// The byte after the first `tail` '>' (`n` bytes and '>') at or after `from`; nullptr
// when the window holds none.
const char* Closing(const char* from, const char* end, const char* tail, std::size_t n) {
  for (const char* q = from + n; q < end; ++q) {
    q = static_cast<const char*>(std::memchr(q, '>', static_cast<std::size_t>(end - q)));
    if (!q) return nullptr;
    if (std::memcmp(q - n, tail, n) == 0) return q + 1;
  }
  return nullptr;
}

}  // namespace

const char* XmlFormCheck::Reference(const char* amp, const char* end, char stop, bool& blank) {
  const char* semi = amp + 1;
  for (;; ++semi) {
    if (semi == end) return More(amp);
    if (*semi == ';') break;
    if (*semi == stop || semi - amp == 13) return nullptr;
  }
  const std::string_view ref(amp + 1, static_cast<std::size_t>(semi - amp - 1));
  blank = false;
  if (ref == "amp" || ref == "lt" || ref == "gt" || ref == "quot" || ref == "apos") return semi + 1;
  if (ref.size() < 2 || ref[0] != '#') return nullptr;
  const bool hex = ref[1] == 'x';
  const char* const from = ref.data() + (hex ? 2 : 1);
  const char* const to = ref.data() + ref.size();
  std::uint32_t cp = 0;
  const auto r = std::from_chars(from, to, cp, hex ? 16 : 10);
  if (from == to || r.ec != std::errc() || r.ptr != to || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    return nullptr;
  blank = cp < 0x80 && Blank(static_cast<char>(cp));
  return semi + 1;
}

// Text up to the next '<': inside the root anything but a broken reference; outside it
// only blanks and references to them.
const char* XmlFormCheck::Text(const char* p, const char* end) {
  const bool outside = open_.empty();
  for (const char* q = p;;) {
    q = outside ? PastBlanks(q, end) : FirstOf(q, end, '<', '&');
    if (q == end || *q == '<') return q;
    if (*q != '&') return nullptr;  // text outside the root element
    bool blank = false;
    const char* const after = Reference(q, end, '<', blank);
    if (!after || more_) return after;
    if (outside && !blank) return nullptr;
    q = after;
  }
}

const char* XmlFormCheck::Markup(const char* p, const char* end) {
  if (end - p < 2) return More(p);
  switch (p[1]) {
    case '?': {  // "<?>" is a whole one
      const char* const after = Closing(p + 1, end, "?", 1);
      return after ? after : More(p);
    }
    case '!': {
      if (end - p < 3) return More(p);
      if (p[2] == '-') {
        if (end - p < 4) return More(p);
        if (p[3] != '-') return nullptr;
        const char* const after = Closing(p + 4, end, "--", 2);
        return after ? after : More(p);
      }
      if (p[2] != '[' || open_.empty()) return nullptr;  // no document type; CDATA inside the root
      constexpr std::string_view kOpen = "<![CDATA[";
      for (std::size_t i = 3; i < kOpen.size(); ++i) {
        if (p + i == end) return More(p);
        if (p[i] != kOpen[i]) return nullptr;
      }
      const char* const after = Closing(p + kOpen.size(), end, "]]", 2);
      return after ? after : More(p);
    }
    case '/': return EndTag(p, end);
    default: return StartTag(p, end);
  }
}

// "</", the innermost open element's name, blanks and '>'.
const char* XmlFormCheck::EndTag(const char* p, const char* end) {
  if (open_.empty()) return nullptr;
  const std::string_view open = open_.back();
  const char* q = p + 2;
  const std::size_t have = static_cast<std::size_t>(end - q);
  // The open name lies earlier in this text, or in a copy with eight bytes to spare.
  if (have >= open.size() + 8 ? !SameInWords(q, open.data(), open.size())
                              : !Same(q, open.data(), std::min(have, open.size())))
    return nullptr;
  if (have <= open.size()) return More(p);
  q += open.size();
  if (*q != '>') {
    if (!Blank(*q)) return nullptr;  // another name, or a markup character
    q = PastBlanks(q, end);
    if (q == end) return More(p);
    if (*q != '>') return nullptr;
  }
  open_.pop_back();
  return q + 1;
}

// '<', a name, attributes each after blanks (a name given once, '=', a quoted value with
// no '<' and whole references), blanks, then '>' or "/>".
const char* XmlFormCheck::StartTag(const char* p, const char* end) {
  if (open_.empty() && rootSeen_) return nullptr;  // a second root element
  const char* q = detail::NameEnd(p + 1, end);
  if (q == end) return More(p);
  if (q == p + 1) return nullptr;
  const std::string_view name(p + 1, static_cast<std::size_t>(q - p - 1));
  attributes_.clear();
  for (;;) {
    const char* const before = q;
    q = PastBlanks(q, end);
    if (q == end) return More(p);
    if (*q == '>' || *q == '/') break;
    if (q == before) return nullptr;
    const char* const first = q;
    q = detail::NameEnd(q, end);
    if (q == end) return More(p);
    if (q == first) return nullptr;
    const std::string_view attribute(first, static_cast<std::size_t>(q - first));
    for (const std::string_view seen : attributes_)
      if (seen.size() == attribute.size() && Same(seen.data(), attribute.data(), seen.size())) return nullptr;
    attributes_.push_back(attribute);
    q = PastBlanks(q, end);
    if (q == end) return More(p);
    if (*q != '=') return nullptr;
    q = PastBlanks(q + 1, end);
    if (q == end) return More(p);
    const char quote = *q++;
    if (quote != '"' && quote != '\'') return nullptr;
    for (;;) {
      q = FirstOf(q, end, quote, '<', '&');
      if (q == end) return More(p);
      if (*q == quote) break;
      if (*q == '<') return nullptr;
      bool blank = false;
      const char* const after = Reference(q, end, quote, blank);
      if (!after) return nullptr;
      if (more_) return p;
      q = after;
    }
    ++q;
  }
  const bool empty = *q == '/';
  if (empty && ++q == end) return More(p);
  if (*q != '>') return nullptr;
  rootSeen_ = true;
  if (!empty) {
    open_.push_back(name);
  }
  return q + 1;
}

const char* XmlFormCheck::Run(const char* p, const char* end, bool last) {
  more_ = false;
  if (!started_ && p < end) {
    if (static_cast<unsigned char>(*p) == 0xEF) {  // a byte-order mark
      if (end - p < 3) {
        if (!last) return p;
        refused_ = true;
        return nullptr;
      }
      if (p[1] != '\xBB' || p[2] != '\xBF') {
        refused_ = true;
        return nullptr;
      }
      p += 3;
    }
    started_ = true;
  }
  while (p < end) {
    if (*p != '<' && end - p >= 8 && !open_.empty()) {
      // Text inside the root that ends at a '<' within eight bytes, with no reference
      // before it (a line's end and indent, a short value): passed at once.
      const std::uint64_t w = Word(p);
      const std::uint64_t m = BytesOf(w, '<') | BytesOf(w, '&');
      const char* const stop = p + std::countr_zero(m) / 8;
      if (m && *stop == '<') p = stop;
    }
    const char* next;
    if (*p != '<') next = Text(p, end);
    else if (end - p >= 2 && p[1] == '/') next = EndTag(p, end);
    else next = Markup(p, end);
    if (!next || (more_ && last)) {
      refused_ = true;
      return nullptr;
    }
    if (more_) return next;
    p = next;
  }
  return p;
}

void XmlFormCheck::KeepNames() {
  std::vector<char>& kept = names_[kept_ ^ 1];
  std::size_t size = 8;  // eight bytes to spare after the last, for a word read there
  for (const std::string_view name : open_) size += name.size();
  kept.resize(size);
  char* at = kept.data();
  for (std::string_view& name : open_) {
    std::memcpy(at, name.data(), name.size());
    name = std::string_view(at, name.size());
    at += name.size();
  }
  kept_ ^= 1;
}

bool XmlFormCheck::Add(std::string_view piece) {
  if (refused_) return false;
  try {
    const char* const end = piece.data() + piece.size();
    std::size_t used = 0;
    // A markup the last piece ended in: bytes added to it, twice as many each time,
    // until it can be told; the rest of the piece is read where it lies.
    while (!carry_.empty() && used < piece.size()) {
      const std::size_t take = std::min(piece.size() - used, std::max<std::size_t>(carry_.size(), 256));
      const std::size_t old = carry_.size();
      carry_.append(piece.data() + used, take);
      used += take;
      const char* const at = Run(carry_.data(), carry_.data() + carry_.size(), false);
      if (!at) return false;
      KeepNames();  // the carry changes next
      const auto done = static_cast<std::size_t>(at - carry_.data());
      if (done >= old) {
        used -= carry_.size() - done;
        carry_.clear();
      } else {
        carry_.erase(0, done);
      }
    }
    if (used < piece.size()) {
      const char* const at = Run(piece.data() + used, end, false);
      if (!at) return false;
      carry_.assign(at, end);
      KeepNames();  // the piece is the caller's again
    }
    return true;
  } catch (const std::bad_alloc&) {
    refused_ = true;  // nested deeper than the memory left holds: not vouched for
    return false;
  }
}

bool XmlFormCheck::End() {
  if (refused_ || !Run(carry_.data(), carry_.data() + carry_.size(), true)) return false;
  carry_.clear();
  return open_.empty() && rootSeen_;
}

bool XmlFormCheck::Whole(std::string_view text) {
  try {
    XmlFormCheck check;
    return check.Run(text.data(), text.data() + text.size(), true) && check.open_.empty() && check.rootSeen_;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool IsWellFormed(Source& xml) {
  XmlFormCheck check;
  std::vector<char> piece(std::size_t{1} << 16);
  for (;;) {
    const std::size_t n = xml.Read(piece.data(), piece.size());
    if (n == 0) return check.End();
    if (!check.Add(std::string_view(piece.data(), n))) return false;
  }
}

bool IsWellFormedXml(std::string_view xml) { return XmlFormCheck::Whole(xml); }

}  // namespace serz
