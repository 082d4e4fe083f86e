#pragma once
// A program folder with the converter, the language and the text templates, and a
// simulator folder holding the demo's saved consists and their stock: the start of the
// saved-consist tests and the consist builder's.
#include <filesystem>
#include <string>

#include "scenarios/SavedConsists.h"
#include "scenarios/SavedConsistsDemo.h"
#include "shell/EditorFixture.h"

class SavedConsistsFolders : public EditorTest {
 protected:
  void SetUp() override {
    StandardProgram();
    std::filesystem::copy(std::filesystem::path(VELDANE_PROGRAM_DIR) / "Templates", Program() / "Templates",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    demo::WriteSavedConsistCases(Sim());
  }
  // The saved file as the builder reads it.
  savedconsists::Contents Saved() {
    savedconsists::Contents c;
    EXPECT_TRUE(savedconsists::Parse(XmlOf(Sim() / "Content" / "ConsistTemplates.bin"), Internal(Sim()), c));
    return c;
  }
};
