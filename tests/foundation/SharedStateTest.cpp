#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "assets/AssetsShared.h"
#include "foundation/SharedState.h"
#include "resultgrid/ResultGridShared.h"
#include "routes/RoutesShared.h"
#include "routetools/RouteToolsShared.h"
#include "shell/ShellShared.h"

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
  FoundArchiveCount = 12;
  StoreFoundArchive(0, "a.ap", "Unpacked");
  ResetSharedState();
  EXPECT_EQ(ScenarioEditorWidth, 0);
  EXPECT_EQ(ListWindowLeft, 0);
  EXPECT_EQ(CurrentProcedureName, "");
  EXPECT_EQ(FoundArchiveCount, 0);
  EXPECT_FALSE(FoundArchives.Dimensioned());
}

// Every value of every list: moved away from its start value, then the reset brings each
// one back. A value declared in a list cannot be missed by the reset.
TEST(SharedState, TheResetBringsEveryListedValueBackToItsStartValue) {
  ResetSharedState();
  size_t values = 0;
  for (const shared::List* list : shared::List::All()) {
    for (const shared::List::Entry& e : list->Entries()) {
      ASSERT_TRUE(e.atStart()) << list->Name() << "." << e.name << " does not start at its start value";
      e.change();
      EXPECT_FALSE(e.atStart()) << list->Name() << "." << e.name << " could not be changed";
      ++values;
    }
  }
  EXPECT_GE(values, 70u);
  ResetSharedState();
  for (const shared::List* list : shared::List::All())
    for (const shared::List::Entry& e : list->Entries())
      EXPECT_TRUE(e.atStart()) << list->Name() << "." << e.name << " was not reset";
}

// The lists are found by the names the program knows the values by.
TEST(SharedState, EachGroupIsOneList) {
  std::vector<std::string> names;
  for (const shared::List* list : shared::List::All()) names.emplace_back(list->Name());
  for (const char* expected : {"LanguageValues", "SettingsValues", "ListValues", "AssetsValues"})
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
  bool found = false;
  for (const shared::List::Entry& e : SettingsValues().Entries()) found |= std::string(e.name) == "SimulatorPath";
  EXPECT_TRUE(found);
}

// A value with a start value other than empty goes back to that value.
namespace {
VELDANE_SHARED_LIST(TestValues)
VELDANE_SHARED(TestValues, int32_t, TestCount, 5);
VELDANE_SHARED(TestValues, std::string, TestLabel, "start");
}  // namespace

TEST(SharedState, AListedValueReturnsToAStartValueOtherThanEmpty) {
  TestCount = 9;
  TestLabel = "other";
  TestValues().Reset();
  EXPECT_EQ(TestCount, 5);
  EXPECT_EQ(TestLabel, "start");
}

// Every list a subsystem declares in its folder's <Name>Shared.h is one of the lists the
// one reset walks, and each comes back to its start values through that reset: the
// asset window's state object, the route window's hooks, the result grid's fields …
TEST(SharedState, EverySubsystemListReturnsToItsStartThroughTheOneReset) {
  std::set<std::string> declared;
  const std::regex listLine(R"(^VELDANE_SHARED_LIST\((\w+)\))");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(VELDANE_SOURCE_DIR) / "src")) {
    const std::string name = entry.path().filename().string();
    if (name.size() < 9 || name.substr(name.size() - 8) != "Shared.h") continue;
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      std::smatch m;
      if (std::regex_search(line, m, listLine)) declared.insert(m[1]);
    }
  }
  for (const char* list : {"AssetsValues", "RollingStockValues", "ResultGridValues", "RouteBuildValues",
                           "RouteWindowValues", "RouteToolsValues", "ScenariosValues", "ScenarioEditorValues", "ShellValues"})
    EXPECT_TRUE(declared.count(list)) << list << " is not declared in a subsystem's <Name>Shared.h";

  ResetSharedState();
  for (const std::string& name : declared) {
    const shared::List* list = nullptr;
    for (const shared::List* l : shared::List::All())
      if (name == l->Name()) list = l;
    ASSERT_NE(list, nullptr) << name << " is declared but not in the lists the reset walks";
    EXPECT_FALSE(list->Entries().empty()) << name;
    for (const shared::List::Entry& e : list->Entries()) e.change();
    for (const shared::List::Entry& e : list->Entries()) EXPECT_FALSE(e.atStart()) << name << "." << e.name;
  }
  ResetSharedState();
  for (const std::string& name : declared) {
    for (const shared::List* l : shared::List::All()) {
      if (name != l->Name()) continue;
      for (const shared::List::Entry& e : l->Entries()) EXPECT_TRUE(e.atStart()) << name << "." << e.name;
    }
  }
  // One value between the cases of one test body: its list's reset, for it alone.
  AssetsCarriedOver.strAssetFile = "x";
  RoutePath = "kept";
  EXPECT_TRUE(shared::ResetToStart(AssetsCarriedOver));
  EXPECT_EQ(AssetsCarriedOver.strAssetFile, "");
  EXPECT_EQ(RoutePath, "kept");
  int notListed = 1;
  EXPECT_FALSE(shared::ResetToStart(notListed));
  ResetSharedState();
}
