#pragma once
// A number a person typed into a box, read before it goes into a simulator file: the box
// holds one decimal number (blanks around it aside: an optional sign, digits with at most
// one full stop, an optional exponent) whose value lies within the range the file can
// use. Anything else is refused in plain words that name the box, so nothing absurd
// (1e+23 as a longitude, "abc" read as 0, a value a single-precision field cannot hold)
// reaches the file.
#include <string>
#include <string_view>

namespace typednumber {

// The largest magnitude a single-precision value of a simulator file holds.
inline constexpr double kSinglePrecisionMax = 3.4028234663852886e38;

struct Reading {
  double value = 0;
  std::string refusal;  // empty when the number can be used
  bool Usable() const { return refusal.empty(); }
};

// One decimal number and nothing else, as the simulator writes one: an optional sign,
// digits with at most one full stop, an optional exponent (no blanks, no hexadecimal, no
// "inf" or "nan", no thousands separator or decimal comma).
bool IsDecimalNumber(std::string_view text);

// Reads `text` from the box named `box`; the value must lie from `low` to `high`.
Reading Read(std::string_view text, std::string_view box, double low, double high);

// A number for a single-precision field: any finite value it can hold.
inline Reading ReadSingle(std::string_view text, std::string_view box) {
  return Read(text, box, -kSinglePrecisionMax, kSinglePrecisionMax);
}

}  // namespace typednumber
