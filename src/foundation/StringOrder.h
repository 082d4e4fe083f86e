#pragma once
// The order QuickSortStrings (foundation/myfile.h) sorts texts in, for callers that
// compare two texts as it does.
#include <string>

// How two texts sort: below 0, 0 (neither sorts first) or above 0.
int CompareStrings(const std::string& a, const std::string& b);
// How many comparisons the string sorting has made since the program started (tests
// count them).
long long StringComparisons();
