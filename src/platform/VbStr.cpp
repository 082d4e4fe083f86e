/*
 * Formats a float by letting snprintf round it to seven significant digits, then picks fixed or
 * exponent form from the rounded exponent and strips trailing zeros; NaN, infinities and zero
 * return earlier.
 */
#include "platform/VbStr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vb {
namespace {

// Digits without trailing zeros after the point (and without a bare point).
std::string Trimmed(std::string digits) {
  // Zeros of a whole number count: without this, "1000000" would shrink to "1".
  if (digits.find('.') == std::string::npos) return digits;
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  if (!digits.empty() && digits.back() == '.') digits.pop_back();
  return digits;
}

}  // namespace

std::string Str(float value) {
  const double v = value;
  if (std::isnan(v)) return " NaN";
  if (std::isinf(v)) return v < 0 ? "-1.#INF" : " 1.#INF";
  const std::string sign = std::signbit(v) && v != 0 ? "-" : " ";
  const double a = std::fabs(v);
  if (a == 0) return " 0";
  // Seven significant digits decide the exponent (9999999.5 rounds to 1E+07).
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.6e", a);
  const int exponent = std::atoi(std::strchr(buffer, 'e') + 1);
  if (exponent >= 7 || exponent < -4) {
    std::string mantissa(buffer, std::strchr(buffer, 'e'));
    char e[16];
    std::snprintf(e, sizeof e, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return sign + Trimmed(mantissa) + e;
  }
  // Decimals fill up to seven significant digits: 123.456 has exponent 2, so four decimals give
  // "123.4560", trimmed to "123.456".
  std::snprintf(buffer, sizeof buffer, "%.*f", std::max(0, 6 - exponent), a);
  std::string fixed = Trimmed(buffer);
  // Matches only at the start, so "0.5" becomes ".5" while "10.5" stays.
  if (fixed.rfind("0.", 0) == 0) fixed.erase(0, 1);
  return sign + fixed;
}

}  // namespace vb
