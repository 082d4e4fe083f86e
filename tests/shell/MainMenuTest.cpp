#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "foundation/Language.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/SingleWindow.h"
#include "shell/EditorFixture.h"
#include "shell/frmEditorMenuTable.h"

namespace {

using editormenu::EntryRow;
using editormenu::TopRow;

std::string S(const QString& text) { return cp1252::FromQString(text); }

// The language text a control shows: the last row of the caption table naming it (0:
// none, its design caption stays).
int TextNumber(const std::string& control) {
  int number = 0;
  for (const MainCaptionRow& row : MainWindowCaptions())
    if (control == row.control) number = row.number;
  return number;
}

class MainMenu : public EditorTest {
 protected:
  // A language file whose text N reads "Text N", so every caption shows its number.
  void NumberedLanguage() {
    std::filesystem::create_directories(Program() / "Language");
    std::ofstream out(Program() / "Language" / "Lang_Numbered.txt", std::ios::binary);
    for (int n = 1; n <= 634; ++n) out << n << ",\"Text " << n << "\"\r\n";
  }
};

// The window shows the menu table: each menu in its place with its caption, each entry
// in design order with its caption, shortcut and start state. An entry can be chosen
// only when its command exists; start-up hides Run Kelvash when no Kelvash folder is
// beside the program.
TEST_F(MainMenu, EveryEntryHasItsPlaceCaptionShortcutAndStartState) {
  StandardProgram();
  frmEditor& e = StartEditor();

  // The menu bar.
  std::vector<std::string> bar, expectedBar;
  for (QAction* a : e.menuBar()->actions()) bar.push_back(a->menu() ? S(a->menu()->objectName()) : "?");
  for (const TopRow& t : editormenu::TopMenus()) {
    expectedBar.push_back(t.name);
    ASSERT_NE(e.MenuNamed(t.name), nullptr) << t.name;
    EXPECT_EQ(S(e.MenuNamed(t.name)->title()), t.caption) << t.name;
  }
  EXPECT_EQ(bar, expectedBar);
  EXPECT_EQ(expectedBar.size(), 10u);

  // Each menu's entries (and submenus) in design order.
  std::map<std::string, std::vector<std::string>> expectedOrder, order;
  for (const EntryRow& r : editormenu::Entries()) expectedOrder[r.menu].push_back(r.name);
  EXPECT_EQ(expectedOrder.count("mnuPop1"), 1u);
  for (const auto& [menu, names] : expectedOrder) {
    QMenu* m = e.MenuNamed(menu);
    ASSERT_NE(m, nullptr) << menu;
    for (QAction* a : m->actions())
      order[menu].push_back(a->menu() ? S(a->menu()->objectName()) : S(a->objectName()));
    EXPECT_EQ(order[menu], names) << menu;
  }

  std::map<QKeySequence, std::string> shortcuts;
  for (const EntryRow& r : editormenu::Entries()) {
    SCOPED_TRACE(r.name);
    if (r.flags & editormenu::kSubmenu) {
      ASSERT_NE(e.MenuNamed(r.name), nullptr);
      EXPECT_EQ(S(e.MenuNamed(r.name)->title()), r.caption);
      continue;
    }
    QAction* a = e.Entry(r.name);
    ASSERT_NE(a, nullptr);
    if (r.flags & editormenu::kSeparator) {
      EXPECT_TRUE(a->isSeparator());
      continue;
    }
    EXPECT_EQ(S(a->text()), r.caption);
    EXPECT_EQ(a->shortcut(), QKeySequence(r.shortcut));
    if (*r.shortcut) { EXPECT_TRUE(shortcuts.emplace(a->shortcut(), r.name).second) << "the key is taken"; }
    const bool hidden = (r.flags & editormenu::kHidden) || std::string(r.name) == "mnuKelvash";
    const bool built = r.handler || frmEditor::LauncherBuilt(r.name);
    EXPECT_EQ(a->isVisible(), !hidden);
    EXPECT_EQ(a->isEnabled(), !(r.flags & editormenu::kDisabled) && !hidden && built)
        << "an entry can be chosen only when it is shown, not disabled, and its command exists";
    EXPECT_EQ(a->isChecked(), bool(r.flags & editormenu::kTicked));
  }
}

TEST_F(MainMenu, LanguageTextsReplaceTheCaptions) {
  StandardProgram();
  NumberedLanguage();
  LanguageName = "Numbered";
  StorePreferences();
  frmEditor& e = StartEditor();
  for (const TopRow& t : editormenu::TopMenus()) {
    ASSERT_NE(TextNumber(t.name), 0) << t.name;
    EXPECT_EQ(S(e.MenuNamed(t.name)->title()), "Text " + std::to_string(TextNumber(t.name))) << t.name;
  }
  int replaced = 0;
  for (const EntryRow& r : editormenu::Entries()) {
    if (r.flags & editormenu::kSeparator) continue;
    const int number = TextNumber(r.name);
    const std::string expected = number ? "Text " + std::to_string(number) : r.caption;
    const QString shown = (r.flags & editormenu::kSubmenu) ? e.MenuNamed(r.name)->title() : e.Entry(r.name)->text();
    EXPECT_EQ(S(shown), expected) << r.name;
    replaced += number != 0;
  }
  EXPECT_GT(replaced, 60);
}

}  // namespace
