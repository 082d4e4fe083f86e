#include "foundation/TimeText.h"

#include <cmath>
#include <limits>

#include "platform/VbHelpers.h"

namespace {

// A number with at least two digits; a negative one keeps its "-" before the digits.
std::string TwoDigits(int64_t value) {
  return value < 0 ? "-" + vb::ZeroPad(-value, 2) : vb::ZeroPad(value, 2);
}

}  // namespace

std::string HoursMinutesText(int64_t totalMinutes) {
  // Floor division keeps the minutes in 0..59 for negative totals too.
  int64_t hours = totalMinutes / 60;
  int64_t minutes = totalMinutes % 60;
  if (minutes < 0) {
    minutes += 60;
    hours -= 1;
  }
  return TwoDigits(hours) + TwoDigits(minutes);
}

std::optional<std::string> ConvertSimulatorTime(const std::string& secondsText) {
  const double value = vb::Val(secondsText);
  if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) return std::nullopt;
  const float seconds = static_cast<float>(value);
  const float hoursFloat = std::floor(seconds / 3600.0f);
  // The hours times 3600 must stay a 32-bit number of seconds.
  const double hourSeconds = static_cast<double>(hoursFloat) * 3600.0;
  if (hourSeconds > std::numeric_limits<int32_t>::max() ||
      hourSeconds < std::numeric_limits<int32_t>::min())
    return std::nullopt;
  const auto hours = static_cast<int64_t>(hoursFloat);
  const float rest = seconds - static_cast<float>(hours * 3600);
  const double restSeconds = vb::BankersRound(rest);
  const auto minutes = static_cast<int64_t>(vb::BankersRound(restSeconds / 60.0));
  int64_t total = hours * 60 + minutes;
  // A negative time gives a negative hour text: one whose minutes round up to the full
  // hour at zero (-30 to -1 seconds) stays in the hour before it, at 59 minutes, and is
  // not shown as the midnight it is not.
  if (seconds < 0 && total >= 0) total = -1;
  return HoursMinutesText(total);
}
