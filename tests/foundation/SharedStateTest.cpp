#include <gtest/gtest.h>

#include "foundation/SharedState.h"

TEST(SharedState, StoringArchiveFiveHundredGrowsBothArraysToSixHundred) {
  ResetSharedState();
  FoundArchives.ReDim(0, 500);
  FoundArchiveStates.ReDim(0, 500);
  StoreFoundArchive(499, "a.ap", "Unpacked");
  EXPECT_EQ(FoundArchives.UBound(), 500);
  EXPECT_EQ(FoundArchiveStates.UBound(), 500);
  StoreFoundArchive(500, "b.ap", "Not unpacked");
  EXPECT_EQ(FoundArchives.UBound(), 600);
  EXPECT_EQ(FoundArchiveStates.UBound(), 600);
  StoreFoundArchive(501, "c.ap", "Unpacked");
  EXPECT_EQ(FoundArchives.UBound(), 600);
  EXPECT_EQ(FoundArchives(499), "a.ap");
  EXPECT_EQ(FoundArchives(500), "b.ap");
  EXPECT_EQ(FoundArchiveStates(500), "Not unpacked");
  EXPECT_EQ(FoundArchiveStates(501), "Unpacked");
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

TEST(SharedState, ResetPutsEveryValueBackToItsStartState) {
  ScenarioEditorWidth = 9000;
  ListWindowLeft = 120;
  CurrentProcedureName = "Form_Load";
  DialogCancelled = true;
  StoreFoundArchive(0, "a.ap", "Unpacked");
  ResetSharedState();
  EXPECT_EQ(ScenarioEditorWidth, 0);
  EXPECT_EQ(ListWindowLeft, 0);
  EXPECT_EQ(CurrentProcedureName, "");
  EXPECT_FALSE(DialogCancelled);
  EXPECT_FALSE(FoundArchives.Dimensioned());
}
