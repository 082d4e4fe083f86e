// A window's Exit is known by what it is: every button or menu entry that only closes its
// window is made with ui::ClosesItsWindow (platform/WindowExit.h), so that pressed while
// the window's work runs it is a close of the window (the work's Stop), never a press the
// busy guard swallows. Checked by reading the sources: a control wired by hand to a
// handler that only closes its window is found and named.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/SourceCode.h"
#include "support/TempFolders.h"

namespace {

namespace fs = std::filesystem;

// The class whose member function holds `at` in `text`: the last definition line
// ("Class::Function(" at the start of a line) before it.
std::string ClassAt(const std::string& text, std::size_t at) {
  static const std::regex definition(R"((?:^|\n)(?:[\w:<>&*]+[ \t]+)*(\w+)::~?\w+\()");
  std::string owner;
  const std::string before = text.substr(0, at);
  for (auto it = std::sregex_iterator(before.begin(), before.end(), definition); it != std::sregex_iterator(); ++it)
    owner = (*it)[1];
  return owner;
}

// Each control under `root`'s src wired by hand (connect to its clicked or triggered
// signal) to a handler that only closes its window: a lambda `{ close(); }`, or one
// calling a member function of the same class whose whole body is `close();`.
std::vector<std::string> HandWiredExits(const fs::path& root) {
  std::vector<std::pair<fs::path, std::string>> files;
  for (const auto& entry : fs::recursive_directory_iterator(root / "src"))
    if (entry.is_regular_file() && entry.path().extension() == ".cpp")
      files.emplace_back(entry.path(), TempFolders::ReadFile(entry.path()));
  // Class -> its handlers that only close the window.
  std::map<std::string, std::set<std::string>> closers;
  static const std::regex closer(R"((?:^|\n)void (\w+)::(\w+)\(\) *\{\s*close\(\);\s*\})");
  for (const auto& [file, text] : files)
    for (auto it = std::sregex_iterator(text.begin(), text.end(), closer); it != std::sregex_iterator(); ++it)
      closers[(*it)[1]].insert((*it)[2]);
  static const std::regex wiring(
      R"(connect\(([^;]*?), &Q\w+::(?:clicked|triggered|pressed|released), [^;]*?\[[^\]]*\]\s*\{\s*(\w+)\(\);\s*\}\);)");
  std::vector<std::string> found;
  for (const auto& [file, text] : files) {
    for (auto it = std::sregex_iterator(text.begin(), text.end(), wiring); it != std::sregex_iterator(); ++it) {
      const std::string handler = (*it)[2];
      const bool closes = handler == "close" ||
                          closers[ClassAt(text, static_cast<std::size_t>(it->position()))].count(handler) > 0;
      if (closes) found.push_back(fs::relative(file, root).generic_string() + ": " + it->str());
    }
  }
  return found;
}

// A small tree: each way of wiring a closing control by hand is found; a handler of the
// same name in another class that does more, and the controls made with the helper, are
// not.
TEST(WindowExits, HandWiredExitsAreFoundInASmallTree) {
  TempFolders folders;
  const fs::path root = folders.Root() / "tree";
  TempFolders::WriteFile(root / "src" / "a" / "frmA.cpp",
                         "frmA::frmA() : QWidget(nullptr) {\n"
                         "  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });\n"
                         "  connect(mnuExit, &QAction::triggered, this, [this] { close(); });\n"
                         "  ui::ClosesItsWindow(Command4);\n"
                         "}\n"
                         "void frmA::Command2_Click() { close(); }\n");
  TempFolders::WriteFile(root / "src" / "b" / "frmB.cpp",
                         "frmB::frmB() : QWidget(nullptr) {\n"
                         "  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });\n"
                         "}\n"
                         "void frmB::Command2_Click() {\n  Save();\n  close();\n}\n");
  const std::vector<std::string> found = HandWiredExits(root);
  ASSERT_EQ(found.size(), 2u) << sourcecode::Listed(found);
  EXPECT_NE(found[0].find("Command2_Click"), std::string::npos) << found[0];
  EXPECT_NE(found[0].find("src/a/frmA.cpp"), std::string::npos) << found[0];
  EXPECT_NE(found[1].find("mnuExit"), std::string::npos) << found[1];
}

TEST(WindowExits, EveryControlThatOnlyClosesItsWindowIsMadeWithTheHelper) {
  const std::vector<std::string> found = HandWiredExits(VELDANE_SOURCE_DIR);
  EXPECT_TRUE(found.empty()) << "make these with ui::ClosesItsWindow:\n" << sourcecode::Listed(found);
}

}  // namespace
