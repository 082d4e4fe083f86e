#include <gtest/gtest.h>

#include "foundation/SharedState.h"

TEST(SharedState, StoringArchiveFiveHundredGrowsBothArraysToSixHundred) {
  ResetSharedState();
  FoundArchives.ReDim(0, 500);
  FoundArchiveStates.ReDim(0, 500);
  StoreFoundArchive(499, "a.ap", "Unpacked");
  EXPECT_EQ(FoundArchives.UBound(), 500);
  StoreFoundArchive(501, "b.ap", "Not unpacked");
  EXPECT_EQ(FoundArchives.UBound(), 600);
  EXPECT_EQ(FoundArchiveStates.UBound(), 600);
  EXPECT_EQ(FoundArchives(499), "a.ap");
  EXPECT_EQ(FoundArchiveStates(501), "Not unpacked");
}

TEST(SharedState, ArraysRefuseIndexesOutsideTheirBounds) {
  ResetSharedState();
  EXPECT_FALSE(LanguageText.Dimensioned());
  try {
    (void)LanguageText(1);
    FAIL() << "reading an undimensioned array must fail";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), 9);
    EXPECT_EQ(e.Description(), "Subscript out of range");
  }
  LanguageText.ReDim(1, 3);
  LanguageText(3) = "x";
  EXPECT_THROW(LanguageText(0), RuntimeError);
  EXPECT_THROW(LanguageText(4), RuntimeError);
  EXPECT_THROW(LanguageText.ReDim(1, 0), RuntimeError);
  EXPECT_EQ(LanguageText.UBound(), 3) << "a refused ReDim keeps the array";
  ResetSharedState();
  EXPECT_FALSE(LanguageText.Dimensioned());
}
