#pragma once
// Times of day as the simulator's files hold them (seconds) turned into the compact
// "hhmm" text the windows show.
#include <cstdint>
#include <optional>
#include <string>

// Hours and minutes of a whole number of minutes, each written with at least two digits
// and joined without a separator ("0530"; 6000 minutes give "10000"; a negative count
// keeps its sign on the hours: -2 gives "-0158"). The minutes are always 00 to 59: the
// total is rounded before it is split, so a remainder never shows as 60 minutes.
std::string HoursMinutesText(int64_t totalMinutes);

// The time window's conversion of a typed number of seconds: the leading number of the
// text (blanks anywhere ignored, no number gives 0) in single precision, the whole hours
// below it, the rest rounded to whole seconds and then to whole minutes (halves to the
// even neighbour), a full 60 minutes carried into the hours. No value when the hours lie
// beyond what the conversion can hold (32-bit seconds).
std::optional<std::string> ConvertSimulatorTime(const std::string& secondsText);
