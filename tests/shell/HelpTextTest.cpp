// The user guide names only what a user can reach: a main-menu entry it names as
// "**Menu > Entry**" is shown in that menu, and a key it gives in brackets after a name
// ("**Files > Open TS 2019 File** (Ctrl+O)") is the key of that shown entry.
#include <gtest/gtest.h>

#include <QKeySequence>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "shell/frmEditorMenuTable.h"
#include "support/BuildDirs.h"

namespace {

using editormenu::EntryRow;

// A caption as a reader sees it: no shortcut marks, single blanks, no blanks at the ends.
std::string Seen(const std::string& caption) {
  std::string out;
  for (size_t i = 0; i < caption.size(); ++i) {
    char c = caption[i];
    if (c == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') ++i;
      else continue;
    }
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out.push_back(c);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The caption of a menu bar menu or a submenu, by its name.
std::string MenuCaption(const std::string& name) {
  for (const editormenu::TopRow& t : editormenu::TopMenus())
    if (name == t.name) return Seen(t.caption);
  for (const EntryRow& r : editormenu::Entries())
    if ((r.flags & editormenu::kSubmenu) && name == r.name) return Seen(r.caption);
  return {};
}

struct Named {
  std::string path;  // "Files > Open TS 2019 File"
  std::string key;   // "Ctrl+O", or empty
};

// Every bold text of the guide with the key in brackets right after it, if any.
std::vector<Named> BoldNames(const std::string& text) {
  std::vector<Named> names;
  const std::regex bold(R"(\*\*([^*]+)\*\*(\s*\((Ctrl\+[A-Za-z0-9]+|F[0-9]+)\b)?)");
  for (std::sregex_iterator it(text.begin(), text.end(), bold), end; it != end; ++it) {
    std::string path = (*it)[1].str();
    for (char& c : path)
      if (c == '\n' || c == '\r') c = ' ';
    names.push_back({Seen(path), (*it)[3].str()});
  }
  return names;
}

// Whether `path` ("Menu > … > Entry") names `row` through the menus it sits in.
bool PathNames(const std::string& path, const EntryRow& row) {
  std::string expected = Seen(row.caption);
  for (std::string menu = row.menu; !menu.empty();) {
    expected = MenuCaption(menu) + " > " + expected;
    std::string parent;
    for (const EntryRow& r : editormenu::Entries())
      if ((r.flags & editormenu::kSubmenu) && menu == r.name) parent = r.menu;
    menu = parent;
  }
  // The guide may leave out the outer menus ("Miscellaneous > Remove terrain textures").
  return path.find(" > ") != std::string::npos && expected.size() >= path.size() &&
         expected.compare(expected.size() - path.size(), path.size(), path) == 0 &&
         (expected.size() == path.size() || expected.compare(expected.size() - path.size() - 3, 3, " > ") == 0);
}

std::string Guide() {
  std::ifstream in(std::string(VELDANE_SOURCE_DIR) + "/docs/help.md", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(HelpText, NamesOnlyMainMenuEntriesAndKeysAUserCanReach) {
  const std::string guide = Guide();
  ASSERT_FALSE(guide.empty());
  const std::vector<Named> names = BoldNames(guide);
  ASSERT_GT(names.size(), 100u);
  int keysChecked = 0;
  for (const Named& n : names) {
    SCOPED_TRACE("**" + n.path + "**" + (n.key.empty() ? "" : " (" + n.key + ")"));
    for (const EntryRow& r : editormenu::Entries()) {
      if (r.flags & (editormenu::kSubmenu | editormenu::kSeparator)) continue;
      if (PathNames(n.path, r)) {
        EXPECT_FALSE(r.flags & editormenu::kHidden) << "the guide describes the hidden entry " << r.name;
      }
      if (n.key.empty() || !*r.shortcut || QKeySequence(r.shortcut) != QKeySequence(QString::fromStdString(n.key)))
        continue;
      // A key of the main window's menus: it works only for its entry, shown.
      ++keysChecked;
      EXPECT_FALSE(r.flags & editormenu::kHidden) << "the key belongs to the hidden entry " << r.name;
      const std::string last = n.path.substr(n.path.rfind(" > ") == std::string::npos ? 0 : n.path.rfind(" > ") + 3);
      EXPECT_EQ(last, Seen(r.caption)) << "the key is " << r.name << "'s";
    }
  }
  EXPECT_GE(keysChecked, 5) << "the guide gives the keys of the file commands";
}

// The checks above see what they must: a hidden entry named by its menus, its key, and
// a shown entry with another's key.
TEST(HelpText, TheCheckFindsHiddenEntriesAndWrongKeys) {
  struct Case {
    const char* text;
    bool hidden;
    std::string key;
  };
  const Case cases[] = {
      {"**Files > Backup Train Simulator 2019** (Ctrl+B)", true, "Ctrl+B"},
      {"**Options > Railworks Backup Path**", true, ""},
      {"**Files > Open TS 2019 File** (Ctrl+O)", false, "Ctrl+O"},
      {"**Search and Replace > Find** (Ctrl+F)", false, "Ctrl+F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<Named> names = BoldNames(c.text);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].key, c.key);
    bool named = false, hidden = false;
    for (const EntryRow& r : editormenu::Entries()) {
      if (r.flags & (editormenu::kSubmenu | editormenu::kSeparator)) continue;
      if (!PathNames(names[0].path, r)) continue;
      named = true;
      hidden = r.flags & editormenu::kHidden;
    }
    EXPECT_TRUE(named);
    EXPECT_EQ(hidden, c.hidden);
  }
}

}  // namespace
