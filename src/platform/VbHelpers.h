#pragma once
// The few classic string and number helpers whose quirks the program's algorithms rely
// on. Positions are 1-based; 0 means "not found". Text is 1252 (see Cp1252.h).
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vb {

enum class Compare { Binary, Text };

// Position of `find` in `text` at or after `start` (1-based), 0 when absent.
// An empty `find` answers `start` when start <= len+1, as the classic InStr does.
long InStr(long start, std::string_view text, std::string_view find,
           Compare mode = Compare::Binary);
inline long InStr(std::string_view text, std::string_view find,
                  Compare mode = Compare::Binary) {
  return InStr(1, text, find, mode);
}
// Last position of `find` at or before `start` (-1 = from the end), 0 when absent.
// Where each of `openings` (each beginning with "<") first stands in `text`: what InStr
// of each from the start gives (1-based, 0 when absent), found in one pass over the
// text's "<"s instead of a search of the whole text for every one.
std::vector<long> FirstOpenings(std::string_view text, const std::vector<std::string_view>& openings,
                                Compare mode = Compare::Binary);

long InStrRev(std::string_view text, std::string_view find, long start = -1,
              Compare mode = Compare::Binary);

// Mid$(text, start[, length]); start is 1-based, a negative length means "to the end".
std::string Mid(std::string_view text, long start, long length = -1);
std::string Left(std::string_view text, long length);
std::string Right(std::string_view text, long length);
std::string Trim(std::string_view text);  // spaces only, as Trim$
std::string LTrim(std::string_view text);
std::string RTrim(std::string_view text);
// `text` without the spaces and tabs at either end, as a view into it (a field of a line
// a person typed).
inline std::string_view TrimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}
std::string Replace(std::string_view text, std::string_view find, std::string_view with,
                    Compare mode = Compare::Binary);

// Val: the leading number of a text (blanks, tabs and line feeds skipped anywhere in
// the number, &H/&O prefixes, an exponent), 0 when there is none.
double Val(std::string_view text);

// `value` as a T, clamped to T's range first (NaN gives 0): a number read from text can
// be anything, and the cast of a value outside the target's range is undefined.
template <class T>
T Clamped(double value) {
  if (value != value) return T{};
  constexpr T lowest = std::numeric_limits<T>::lowest(), highest = std::numeric_limits<T>::max();
  if (value <= static_cast<double>(lowest)) return lowest;
  if (value >= static_cast<double>(highest)) return highest;
  return static_cast<T>(value);
}

// Round half to even, as CInt/CLng/Round do.
double BankersRound(double value);
// CInt / CLng: banker's rounding with the overflow check (error 6).
int16_t CInt(double value);
int32_t CLng(double value);

// Format an integer with at least `digits` digits ("0000").
std::string ZeroPad(long long value, int digits);

// Reads the fields of a text as sequential input (Input #) does: blanks before a field
// are passed over; a field in double quotes runs to the next quote and what follows it
// up to the separator is dropped; any other field runs to a comma or a line end and is
// given as written (callers trim it as they need). The separator (a comma, CR LF, CR
// or LF) is consumed.
class InputFields {
 public:
  struct Field {
    std::string text;
    bool quoted = false;
    bool closed = true;  // false when the end of the text cut a quoted field off
    // The text as it goes into a string variable: a plain field without its trailing
    // blanks and tabs.
    std::string Value() const;
  };

  explicit InputFields(std::string text) : s_(std::move(text)) {}
  bool AtEnd() const { return p_ >= s_.size(); }
  // The next field; nothing at the end of the text.
  std::optional<Field> Next();

 private:
  std::string s_;
  size_t p_ = 0;
};

}  // namespace vb
