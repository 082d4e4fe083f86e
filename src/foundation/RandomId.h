#pragma once
// Random identifiers for new blueprint entries, consists and records. All of them come
// from one generator that is seeded once per run, so identifiers drawn in the same
// moment differ (a generator re-seeded from the clock on every draw repeats itself
// within the clock's tick). Any thread may draw.
#include <string>

// The next random fraction x with 0 <= x < 1.
double RandomFraction();

// The forms of identifier the simulator's files use:
//  - NineDigits: 100000000 to 999999999, written with nine digits;
//  - EightDigitsSpaced: 10000000 to 29999999, written as a space and eight digits (the
//    form a number takes when the sign position is kept);
//  - EightDigitsLow: 10000000 to 29999999, the eight digits alone;
//  - EightDigits: 10000000 to 99999999, eight digits (Quick Drive entries and routes).
enum class RandomIdForm { NineDigits, EightDigitsSpaced, EightDigitsLow, EightDigits };

// A new identifier in the given form.
std::string NewRandomIdentifier(RandomIdForm form = RandomIdForm::NineDigits);
