/*
 * Draws random numbers from one generator shared by the whole process and formats them as decimal
 * identifiers. NewRandomIdentifier scales a fraction from RandomFraction, which alone touches the
 * generator, under a lock.
 */
#include "foundation/RandomId.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <random>

namespace {

std::mt19937_64& Generator() {
  // The static is seeded on first use, and the language makes that initialisation thread-safe;
  // later draws rely on the caller's lock.
  static std::mt19937_64 generator = [] {
    std::random_device device;
    const auto clock = static_cast<uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    std::seed_seq seed{static_cast<uint32_t>(device()), static_cast<uint32_t>(device()),
                       static_cast<uint32_t>(clock), static_cast<uint32_t>(clock >> 32)};
    return std::mt19937_64(seed);
  }();
  return generator;
}

}  // namespace

double RandomFraction() {
  // Edits running at once on the worker pool draw from the one generator in turn.
  static std::mutex drawing;
  const std::lock_guard<std::mutex> lock(drawing);
  return std::uniform_real_distribution<double>(0.0, 1.0)(Generator());
}

std::string NewRandomIdentifier(RandomIdForm form) {
  char text[32];
  if (form == RandomIdForm::EightDigitsSpaced || form == RandomIdForm::EightDigitsLow) {
    // A fraction of 0.5 gives 10000000 + 10000000 = 20000000; the offset keeps the number at eight
    // digits, so the padding in the format never adds a zero.
    const auto number = static_cast<long long>(std::floor(RandomFraction() * 20000000.0)) + 10000000;
    std::snprintf(text, sizeof text, form == RandomIdForm::EightDigitsSpaced ? " %08lld" : "%08lld", number);
  } else if (form == RandomIdForm::EightDigits) {
    const auto number = static_cast<long long>(std::floor(RandomFraction() * 90000000.0)) + 10000000;
    std::snprintf(text, sizeof text, "%08lld", number);
  } else {
    const auto number = static_cast<long long>(std::floor(RandomFraction() * 900000000.0)) + 100000000;
    std::snprintf(text, sizeof text, "%09lld", number);
  }
  return text;
}
