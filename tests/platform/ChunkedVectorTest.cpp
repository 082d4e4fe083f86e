#include <gtest/gtest.h>

#include <string>

#include "platform/ChunkedVector.h"

namespace {

// Filled with texts too long to be kept inside the string itself, over several blocks.
ChunkedVector<std::string, 4> Filled(std::size_t n) {
  ChunkedVector<std::string, 4> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = "a text longer than a short string holds, number " + std::to_string(i);
  return v;
}

}  // namespace

// Made anew at the same size, smaller or larger, every value is in its default state;
// those it held keep their place and their room, as a vector's assign keeps its storage,
// so a table loaded again frees and remakes nothing.
TEST(ChunkedVector, AssignDefaultPutsTheValuesBackWhereTheyLie) {
  for (const std::size_t n : {std::size_t{37}, std::size_t{20}, std::size_t{16}, std::size_t{3}, std::size_t{60}}) {
    SCOPED_TRACE(n);
    ChunkedVector<std::string, 4> v = Filled(37);
    const std::string* first = &v[0];
    const std::size_t room = v[0].capacity();
    v.assign_default(n);
    ASSERT_EQ(v.size(), n);
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(v[i], "") << i;
    EXPECT_EQ(&v[0], first);
    EXPECT_EQ(v[0].capacity(), room);
    v.resize(60);  // values dropped by a smaller size come back empty
    for (std::size_t i = n; i < 60; ++i) EXPECT_EQ(v[i], "") << i;
  }
}
