/*
 * Matches a text against a wildcard pattern in one left-to-right walk without recursion. Any
 * bracket lists are checked before the walk, so a malformed one raises its error whatever the text
 * holds. The walk then tests one character at a time, remembering the latest "*" to fall back to.
 */
#include "platform/Like.h"

#include "platform/Cp1252.h"
#include "platform/RuntimeError.h"

namespace vb {
namespace {

unsigned char Fold(char c, Compare mode) {
  const auto u = static_cast<unsigned char>(c);
  return mode == Compare::Text ? cp1252::ToLower(u) : u;
}

// Tests one text character against the bracket list that starts at pattern[pos] ("[").
// Sets `end` to the position after the closing "]".
bool MatchList(char c, std::string_view pattern, size_t pos, Compare mode, size_t& end) {
  size_t i = pos + 1;
  bool negate = false;
  if (i < pattern.size() && pattern[i] == '!') {
    negate = true;
    ++i;
  }
  const unsigned char ch = Fold(c, mode);
  bool found = false;
  while (true) {
    if (i >= pattern.size()) throw RuntimeError(errnum::kInvalidPatternString, "Invalid pattern string");
    if (pattern[i] == ']') break;
    const unsigned char lo = Fold(pattern[i], mode);
    // A "-" makes a range only with a character other than "]" after it, so "[a-]" lists "a" and
    // "-". Ends are folded before they are compared: "[a-Z]" is valid under Compare::Text but
    // reversed in binary order (97 to 90).
    if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
      const unsigned char hi = Fold(pattern[i + 2], mode);
      if (hi < lo) throw RuntimeError(errnum::kInvalidPatternString, "Invalid pattern string");
      if (ch >= lo && ch <= hi) found = true;
      i += 3;
    } else {
      if (ch == lo) found = true;
      ++i;
    }
  }
  end = i + 1;
  // "[!]" lists nothing, so it matches any one character.
  return found != negate;
}

// Every bracket list must be closed and its ranges ascending, wherever it stands.
void CheckPattern(std::string_view pattern, Compare mode) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '[') continue;
    size_t end = 0;
    // Only the throw and `end` matter here; the blank is a dummy character.
    MatchList(' ', pattern, i, mode, end);
    i = end - 1;
  }
}

}  // namespace

bool Like(std::string_view text, std::string_view pattern, Compare mode) {
  if (pattern.find('[') != std::string_view::npos) CheckPattern(pattern, mode);
  size_t t = 0, p = 0;
  size_t starP = std::string_view::npos, starT = 0;
  while (true) {
    // "[]" matches the empty string: step over it wherever it stands.
    while (p + 1 < pattern.size() && pattern[p] == '[' && pattern[p + 1] == ']') p += 2;
    if (t >= text.size()) break;
    bool matched = false;
    size_t next = p + 1;
    if (p < pattern.size()) {
      const char pc = pattern[p];
      if (pc == '*') {
        starP = ++p;
        starT = t;
        continue;
      }
      if (pc == '?') {
        matched = true;
      } else if (pc == '#') {
        matched = text[t] >= '0' && text[t] <= '9';
      } else if (pc == '[') {
        matched = MatchList(text[t], pattern, p, mode, next);
      } else {
        matched = Fold(pc, mode) == Fold(text[t], mode);
      }
    }
    if (matched) {
      ++t;
      p = next;
    } else if (starP != std::string_view::npos) {
      // The latest "*" takes one more character and the rest is retried: "aab" against "*ab" fails
      // at the second "a", then matches from there.
      p = starP;
      t = ++starT;
    } else {
      return false;
    }
  }
  // With the text used up, only "*" and "[]" can still match.
  while (p < pattern.size()) {
    if (pattern[p] == '*') ++p;
    else if (p + 1 < pattern.size() && pattern[p] == '[' && pattern[p + 1] == ']') p += 2;
    else break;
  }
  return p == pattern.size();
}

}  // namespace vb
