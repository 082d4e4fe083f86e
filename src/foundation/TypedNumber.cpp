/*
 * Checks a typed number in two steps and words the refusal when it cannot be used. IsDecimalNumber
 * decides whether the text has the right form, std::from_chars supplies the value, and Read then
 * tests the range. An empty refusal in the returned Reading marks success, and the value is filled
 * in only then.
 */
#include "foundation/TypedNumber.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/VbHelpers.h"

namespace typednumber {
namespace {

// Ten significant digits: the single-precision limit reads 3.402823466e+38.
std::string Shown(double value) {
  char text[48];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

}  // namespace

// One decimal number and nothing else: no hexadecimal, no "inf" or "nan", no thousands
// separator or decimal comma.
bool IsDecimalNumber(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  // Digits on both sides of the point count together, so "5." and ".5" pass while "." does not.
  size_t digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (std::isdigit(c)) ++digits;
    else if (c == '.' && !point) point = true;
    else break;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const size_t first = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    // An exponent needs a digit of its own: "1e" and "1e+" are refused.
    if (i == first) return false;
  }
  return i == text.size();
}

Reading Read(std::string_view text, std::string_view box, double low, double high) {
  Reading reading;
  const std::string_view number = vb::TrimBlanks(text);
  const std::string named = "The box \"" + std::string(box) + "\" ";
  if (number.empty()) {
    reading.refusal = named + "is empty: type a number from " + Shown(low) + " to " + Shown(high) + ".";
    return reading;
  }
  // from_chars takes no leading "+"; the sign is checked above it.
  const std::string_view digits = number.front() == '+' ? number.substr(1) : number;
  double value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Both tests are needed: from_chars alone would accept "inf", and "+-5" once its plus is cut
  // off.
  const bool whole = IsDecimalNumber(number) && end == digits.data() + digits.size();
  if (!whole) {
    reading.refusal = named + "holds \"" + std::string(number) + "\", which is not a number.";
    return reading;
  }
  // On overflow from_chars leaves `value` at 0, so 1e999 would pass a range that includes 0 if
  // `error` were not tested.
  if (error == std::errc::result_out_of_range || !std::isfinite(value) || value < low || value > high) {
    reading.refusal = named + "holds " + std::string(number) + ": it takes a number from " + Shown(low) + " to " +
                      Shown(high) + ".";
    return reading;
  }
  reading.value = value;
  return reading;
}

}  // namespace typednumber
