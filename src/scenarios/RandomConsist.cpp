/*
 * Turns random fractions into stock row numbers, one per wagon, leaving out heading row 0 and
 * clamping whatever was picked.
 */
#include "scenarios/RandomConsist.h"

#include <algorithm>
#include <cmath>

namespace randomconsist {

std::vector<long> PickRows(long rows, int wagons, int randomness, const std::function<double()>& random) {
  std::vector<long> picked;
  if (wagons <= 0 || rows < 2) return picked;
  const double n = static_cast<double>(rows);
  auto pick = [&](double span, double first) { return static_cast<long>(std::floor(span * random() + first)); };
  if (randomness == 0) {
    // A single draw fills every place, so the random source advances once.
    picked.assign(static_cast<size_t>(wagons), pick(n - 1, 1));
  } else if (randomness >= 1 && randomness <= 9) {
    // With 5 wagons and 11 rows, three draw floor(4.5r + 1), rows 1 to 5, and two draw floor(5.5r
    // + 5.5), rows 5 to 10.
    const int firstHalf = wagons / 2 + 1;
    for (int w = 0; w < wagons; ++w)
      picked.push_back(w < firstHalf ? pick(n / 2 - 1, 1) : pick(n - n / 2, n / 2));
  } else if (randomness == 10) {
    // Draws are independent, so a row can repeat.
    for (int w = 0; w < wagons; ++w) picked.push_back(pick(n - 1, 1));
  }
  // A fraction just below 1 cannot carry a pick past the last row, nor below the first.
  for (long& row : picked) row = std::clamp(row, 1L, rows - 1);
  return picked;
}

}  // namespace randomconsist
