#pragma once
// The rows a random consist takes from a stock list, as a function of the random source
// (the program passes RandomFraction, tests pass fixed fractions).
#include <functional>
#include <vector>

namespace randomconsist {

// The stock rows for `wagons` wagons from a list of `rows` rows, its heading row included
// (data rows 1 to rows - 1), each fraction drawn from `random` (0 <= r < 1):
//   - randomness 0: one row, drawn once, for every wagon;
//   - 1 to 9: the first half of the wagons (wagons / 2, rounded down, plus one) each from
//     the first half of the list, the others from the second half;
//   - 10: every wagon from the whole list;
// anything else, no wagons, or no data row: none.
std::vector<long> PickRows(long rows, int wagons, int randomness, const std::function<double()>& random);

}  // namespace randomconsist
