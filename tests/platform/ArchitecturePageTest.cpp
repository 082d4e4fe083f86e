// docs/architecture.md is the map a newcomer reads first: its list of which subsystem
// uses which is the one the deps.cmake files declare, so the map cannot drift from the
// build it describes; and it stays a map, short enough to read at one sitting, with what
// one command does in detail in the comment of its own header.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kBegin = "<!-- uses: from src/*/deps.cmake -->";
constexpr const char* kEnd = "<!-- end of uses -->";

// Each subsystem folder of `src` (every folder but the layers and the demo generator)
// with the folders its deps.cmake names, in order of name.
std::map<std::string, std::set<std::string>> DeclaredUses(const fs::path& src) {
  const std::set<std::string> notSubsystems = {"platform", "foundation", "shell", "demo"};
  std::map<std::string, std::set<std::string>> uses;
  for (const auto& entry : fs::directory_iterator(src)) {
    const std::string folder = entry.path().filename().string();
    if (!entry.is_directory() || notSubsystems.count(folder)) continue;
    std::set<std::string>& named = uses[folder];
    std::ifstream in(entry.path() / "deps.cmake");
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    const std::regex call(R"(veldane_uses\(([^)]*)\))");
    for (auto it = std::sregex_iterator(all.begin(), all.end(), call); it != std::sregex_iterator(); ++it) {
      std::istringstream names((*it)[1].str());
      for (std::string name; names >> name;) named.insert(name);
    }
  }
  return uses;
}

// The lines the page holds for those uses: "<folder> uses a, b" for each folder that
// uses others, then one line naming the folders that use none.
std::vector<std::string> UsesLines(const std::map<std::string, std::set<std::string>>& uses) {
  std::vector<std::string> lines;
  std::vector<std::string> none;
  for (const auto& [folder, named] : uses) {
    if (named.empty()) {
      none.push_back(folder);
      continue;
    }
    std::string line = "- " + folder + " uses ";
    bool first = true;
    for (const std::string& n : named) {
      line += (first ? "" : ", ") + n;
      first = false;
    }
    lines.push_back(line);
  }
  if (!none.empty()) {
    std::string line = "- ";
    for (size_t i = 0; i < none.size(); ++i)
      line += (i == 0 ? "" : i + 1 == none.size() ? " and " : ", ") + none[i];
    lines.push_back(line + (none.size() == 1 ? " uses none" : " use none"));
  }
  return lines;
}

// The lines between the page's markers; empty when either marker is missing.
std::vector<std::string> PageLines(const std::string& page) {
  std::istringstream in(page);
  std::vector<std::string> lines;
  bool inside = false, closed = false;
  for (std::string line; std::getline(in, line);) {
    if (line == kBegin) {
      inside = true;
      continue;
    }
    if (line == kEnd && inside) {
      closed = true;
      break;
    }
    if (inside && !line.empty()) lines.push_back(line);
  }
  return closed ? lines : std::vector<std::string>{};
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

TEST(ArchitecturePage, UsesLinesFollowTheDeclarations) {
  struct Case {
    const char* name;
    std::map<std::string, std::set<std::string>> uses;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"uses in order of name, one folder using none",
       {{"routes", {"routetools", "resultgrid"}}, {"assets", {"physics"}}, {"physics", {}}},
       {"- assets uses physics", "- routes uses resultgrid, routetools", "- physics uses none"}},
      {"several using none", {{"a", {}}, {"b", {}}, {"c", {"a"}}, {"d", {}}},
       {"- c uses a", "- a, b and d use none"}},
      {"every folder uses another", {{"a", {"b"}}, {"b", {"c"}}}, {"- a uses b", "- b uses c"}},
  };
  for (const Case& c : cases) EXPECT_EQ(UsesLines(c.uses), c.lines) << c.name;

  const std::string page = std::string("text\n") + kBegin + "\n- a uses b\n\n- c uses none\n" + kEnd + "\nmore\n";
  EXPECT_EQ(PageLines(page), (std::vector<std::string>{"- a uses b", "- c uses none"}));
  EXPECT_TRUE(PageLines(std::string(kBegin) + "\n- a uses b\n").empty()) << "no end marker: nothing read";
  EXPECT_TRUE(PageLines("- a uses b\n").empty());
}

TEST(ArchitecturePage, DirectionIsTheDepsFiles) {
  const fs::path root = VELDANE_SOURCE_DIR;
  const std::map<std::string, std::set<std::string>> uses = DeclaredUses(root / "src");
  ASSERT_TRUE(uses.count("assets") && uses.count("routes")) << "the subsystem folders are read";
  ASSERT_FALSE(uses.at("routes").empty()) << "the deps.cmake files are read";
  std::ifstream in(root / "docs/architecture.md");
  std::stringstream page;
  page << in.rdbuf();
  const std::vector<std::string> expected = UsesLines(uses);
  EXPECT_EQ(PageLines(page.str()), expected)
      << "docs/architecture.md, \"Direction between subsystems\": put these lines between its markers:\n"
      << kBegin << "\n"
      << Joined(expected) << kEnd;
}

// The page's words (runs of characters between blanks) and its table rows of
// `most` characters or more (UTF-8 letters counted once), each as "length: start".
size_t Words(const std::string& page) {
  std::istringstream in(page);
  size_t words = 0;
  for (std::string word; in >> word;) ++words;
  return words;
}
std::vector<std::string> LongRows(const std::string& page, size_t most) {
  std::vector<std::string> rows;
  std::istringstream in(page);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("|", 0) != 0) continue;
    size_t letters = 0;
    for (unsigned char c : line) letters += (c & 0xC0) != 0x80;
    if (letters >= most) rows.push_back(std::to_string(letters) + ": " + line.substr(0, 60));
  }
  return rows;
}

constexpr size_t kMostRowLetters = 200;
constexpr size_t kMostWords = 2500;

TEST(ArchitecturePage, StaysAShortMap) {
  const std::string small = "# Title\n| a | b |\n| " + std::string(196, 'x') + " |\n| " + std::string(195, 'x') +
                            " |\n| \xc3\xa9" + std::string(194, 'x') + " |\ntext | not a row " + std::string(300, 'y') +
                            "\n";
  EXPECT_EQ(Words(small), 22u);
  EXPECT_EQ(LongRows(small, kMostRowLetters), (std::vector<std::string>{"200: | " + std::string(58, 'x')}))
      << "a row of 200 letters is one too many; an accented letter counts once; only table rows count";

  std::ifstream in(fs::path(VELDANE_SOURCE_DIR) / "docs/architecture.md");
  std::stringstream page;
  page << in.rdbuf();
  ASSERT_GT(Words(page.str()), 500u) << "the page is read";
  EXPECT_LE(Words(page.str()), kMostWords) << "docs/architecture.md is a map: move what one command does in detail "
                                              "into the comment of its own header";
  std::string rows;
  for (const std::string& row : LongRows(page.str(), kMostRowLetters)) rows += row + "\n";
  EXPECT_TRUE(rows.empty()) << "table rows of docs/architecture.md under " << kMostRowLetters
                            << " characters: name the helper and its header, the header tells the rest:\n"
                            << rows;
}

}  // namespace
