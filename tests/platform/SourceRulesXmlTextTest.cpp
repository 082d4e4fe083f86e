// The rule for values crossing a simulator file's XML, checked by reading the sources.
// A simulator file's XML holds UTF-8 with entities; the program's own text is 1252 with
// an escape for any other letter. A value crosses between them only at one seam
// (foundation/ElementText.h with foundation/TypedText.h): out of the file through
// XmlTextShown, into it through TypedTextForXml. Two shapes pass by that seam and are
// refused everywhere else:
// - a slice of XML text taken by hand: a substr of two arguments (not a head from 0) or
//   a Mid of three, within fifteen lines after a search for a tag ("<Tag", "</Tag",
//   "<" + tag) in the same function. The value is cut through elementtext::ShownSlice
//   (kept or shown) or elementtext::StoredSlice (written back, compared with a stored
//   value, read as a number, or a block copied whole), so each cut says its form.
// - a value put into XML unconverted: one of the raw writers (PutDetail,
//   PutDetailOffThread, PutDetailWith, PutDetail3, ReplaceValue) handed a value that
//   joins a name the program holds (a "+" of anything but literals and kConstants) or
//   names one (an identifier holding "name", unless it says it is already in the file's
//   form: encoded…, stored…), directly or through a variable so made just before. Such a
//   value goes through TypedTextForXml, or through the writers that do it
//   (assets::PutName, assets::PutNameOffThread).
// The rule reads code only: a comment that names the seam makes nothing pass, and a
// slice or write in a comment is no finding.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/SourceCode.h"

namespace {

namespace fs = std::filesystem;

// The lines of `source` with their comments removed (string and character literals kept
// whole, so a "//" inside one is no comment).
std::vector<std::string> CodeLines(const std::string& source) {
  std::vector<std::string> lines;
  std::istringstream in(source);
  std::string line;
  bool inBlock = false;
  while (std::getline(in, line)) {
    std::string code;
    for (size_t i = 0; i < line.size();) {
      if (inBlock) {
        const size_t end = line.find("*/", i);
        if (end == std::string::npos) break;
        inBlock = false;
        i = end + 2;
        continue;
      }
      if (line.compare(i, 2, "//") == 0) break;
      if (line.compare(i, 2, "/*") == 0) {
        inBlock = true;
        i += 2;
        continue;
      }
      const char c = line[i];
      if (c == '"' || c == '\'') {
        size_t j = i + 1;
        while (j < line.size() && line[j] != c) j += line[j] == '\\' ? 2 : 1;
        code.append(line, i, std::min(j + 1, line.size()) - i);
        i = j + 1;
        continue;
      }
      code.push_back(c);
      ++i;
    }
    lines.push_back(code);
  }
  return lines;
}

// The text from the "(" at `open` to its ")" (not included), or to the end of `text`.
std::string Inside(const std::string& text, size_t open) {
  int depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    if (text[i] == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
      continue;
    }
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && --depth == 0) return text.substr(open + 1, i - open - 1);
  }
  return text.substr(open + 1);
}

std::vector<std::string> Arguments(const std::string& list) {
  std::vector<std::string> args(1);
  int depth = 0;
  bool quoted = false;
  for (const char c : list) {
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == '(' || c == '[' || c == '{')) ++depth;
    if (!quoted && (c == ')' || c == ']' || c == '}')) --depth;
    if (!quoted && depth == 0 && c == ',') {
      args.emplace_back();
      continue;
    }
    args.back().push_back(c);
  }
  for (std::string& a : args) a = std::regex_replace(a, std::regex(R"(^\s+|\s+$)"), "");
  return args;
}

// The statement from line `at` on: lines joined until its brackets close.
std::string Statement(const std::vector<std::string>& code, size_t at) {
  std::string s = code[at];
  auto open = [&] { return std::count(s.begin(), s.end(), '(') > std::count(s.begin(), s.end(), ')'); };
  for (size_t k = at + 1; open() && k < code.size() && k < at + 8; ++k) s += " " + code[k];
  return s;
}

// Line numbers (1-based) of the slices of XML text taken by hand.
std::vector<int> HandSlices(const std::string& source) {
  static const std::regex tagSearch(R"re("</?[A-Za-z]|"</?"\s*\+)re");
  static const std::regex cut(R"(\.substr\(|\bMid\()");
  const std::vector<std::string> code = CodeLines(source);
  std::vector<int> found;
  long lastSearch = -100;
  for (size_t i = 0; i < code.size(); ++i) {
    if (!code[i].empty() && code[i][0] == '}') lastSearch = -100;  // a function ends
    if (std::regex_search(code[i], tagSearch)) lastSearch = static_cast<long>(i);
    if (static_cast<long>(i) - lastSearch > 15) continue;
    const std::string statement = Statement(code, i);
    for (auto m = std::sregex_iterator(code[i].begin(), code[i].end(), cut); m != std::sregex_iterator(); ++m) {
      const size_t open = static_cast<size_t>(m->position()) + m->length() - 1;
      const std::vector<std::string> args = Arguments(Inside(statement, open));
      const bool substr = m->str()[0] == '.';
      if ((substr && args.size() == 2 && args[0] != "0") || (!substr && args.size() == 3)) {
        found.push_back(static_cast<int>(i + 1));
        break;
      }
    }
  }
  return found;
}

// Whether `expression` (a value written) carries a name of the program's own text.
bool CarriesAName(const std::string& expression) {
  if (expression.find("TypedTextForXml(") != std::string::npos) return false;
  const std::string bare = std::regex_replace(expression, std::regex(R"("([^"\\]|\\.)*")"), "\"\"");
  static const std::regex plus(R"(\+(?!\+))");
  static const std::regex literal(R"(^\s*(""|k[A-Z]\w*)\s*$)");
  std::vector<std::string> parts;
  for (std::sregex_token_iterator t(bare.begin(), bare.end(), plus, -1), end; t != end; ++t) parts.push_back(*t);
  if (parts.size() > 1)
    for (const std::string& p : parts)
      if (!std::regex_match(p, literal)) return true;
  static const std::regex word(R"([A-Za-z_]\w*)");
  static const std::regex fileForm(R"(^(encoded|stored|k[A-Z]))");
  for (auto m = std::sregex_iterator(bare.begin(), bare.end(), word); m != std::sregex_iterator(); ++m) {
    const std::string w = m->str();
    if ((w.find("name") != std::string::npos || w.find("Name") != std::string::npos) &&
        !std::regex_search(w, fileForm))
      return true;
  }
  return false;
}

// Line numbers (1-based) of the raw writers handed a name unconverted.
std::vector<int> UnconvertedWrites(const std::string& source) {
  static const std::regex writer(R"(\b(PutDetail|PutDetailOffThread|PutDetailWith|PutDetail3|ReplaceValue)\()");
  static const std::regex declaration(R"(^\s*(static\s+)?(void|bool|WriteBack)\b|::PutDetail\(std)");
  const std::vector<std::string> code = CodeLines(source);
  std::vector<int> found;
  for (size_t i = 0; i < code.size(); ++i) {
    std::smatch m;
    if (!std::regex_search(code[i], m, writer) || std::regex_search(code[i], declaration)) continue;
    const std::string statement = Statement(code, i);
    const std::vector<std::string> args =
        Arguments(Inside(statement, static_cast<size_t>(m.position()) + m.length() - 1));
    if (args.size() < 4) continue;
    const std::string& value = args[3];
    bool unconverted = CarriesAName(value);
    if (!unconverted && std::regex_match(value, std::regex(R"([A-Za-z_]\w*)"))) {
      // A variable: what it was made from just before.
      const std::regex made("\\b" + value + R"(\s*=\s*(.*);)");
      for (size_t k = i; k-- > 0 && k + 20 > i;) {
        std::smatch d;
        if (std::regex_search(code[k], d, made)) {
          unconverted = CarriesAName(d[1]);
          break;
        }
      }
    }
    if (unconverted) found.push_back(static_cast<int>(i + 1));
  }
  return found;
}

bool InTheSeamOrBelow(const std::string& relative) {
  for (const char* seam : {"src/foundation/ElementText.", "src/foundation/TypedText.", "src/foundation/XmlTextEncoding.",
                           "src/platform/", "src/demo/"})
    if (relative.rfind(seam, 0) == 0) return true;
  return relative.ends_with("Demo.cpp") || relative.ends_with("Demo.h");
}

TEST(SourceRules, XmlValuesCrossOnlyThroughTheSeam) {
  const fs::path root = VELDANE_SOURCE_DIR;
  std::ostringstream slices, writes;
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
    if (!entry.is_regular_file() || !sourcecode::IsSource(entry.path())) continue;
    const std::string relative = fs::relative(entry.path(), root).generic_string();
    if (InTheSeamOrBelow(relative)) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ++files;
    for (const int line : HandSlices(source)) slices << relative << ":" << line << "\n";
    for (const int line : UnconvertedWrites(source)) writes << relative << ":" << line << "\n";
  }
  EXPECT_GT(files, 100);  // the sources were read
  EXPECT_EQ(slices.str(), "")
      << "cut the value through elementtext::ShownSlice (kept or shown) or StoredSlice (the file's form):\n"
      << slices.str();
  EXPECT_EQ(writes.str(), "") << "write a name of the program's text through TypedTextForXml or "
                                 "assets::PutName:\n"
                              << writes.str();
}

// The rule on small sources: each case, the lines it takes for a hand slice and for an
// unconverted write.
TEST(SourceRules, XmlSeamRuleOnSmallSources) {
  struct Case {
    const char* what;
    const char* source;
    std::vector<int> slices, writes;
  };
  const Case cases[] = {
      {"a value cut after a tag search",
       "std::string V(const std::string& xml) {\n"
       "  const size_t at = xml.find(\"<GeometryID\");\n"
       "  const size_t gt = xml.find('>', at);\n"
       "  return xml.substr(gt + 1, xml.find('<', gt) - gt - 1);\n"
       "}\n",
       {4}, {}},
      {"a Mid of three after a closing-tag search built from a tag",
       "void G(const std::string& t, const std::string& tag, std::string& v) {\n"
       "  const long close = vb::InStr(1, t, \"</\" + tag);\n"
       "  v = vb::Mid(t, 3, close - 4);\n"
       "}\n",
       {3}, {}},
      {"a comment naming the seam lets nothing pass",
       "std::string V(const std::string& xml) {\n"
       "  const size_t at = xml.find(\"<Name\");  // XmlTextShown later; ShownSlice\n"
       "  return xml.substr(at + 6, 4);  /* elementtext::StoredSlice */\n"
       "}\n",
       {3}, {}},
      {"a cut through the seam, a head and a tail pass",
       "std::string V(const std::string& xml) {\n"
       "  const size_t at = xml.find(\"<Name\");\n"
       "  std::string head = xml.substr(0, at), tail = xml.substr(at);\n"
       "  return elementtext::ShownSlice(xml, at + 6, 4) + vb::Mid(xml, at);\n"
       "}\n",
       {}, {}},
      {"a slice far from any tag search, or in a later function, passes",
       "void A(const std::string& x) { x.find(\"<Name\"); }\n"
       "}\n"
       "std::string B(const std::string& s) { return s.substr(2, 3); }\n",
       {}, {}},
      {"a slice in a comment is no finding",
       "void A(const std::string& x) {\n"
       "  x.find(\"<Name\");\n"
       "  // was: x.substr(2, 3)\n"
       "}\n",
       {}, {}},
      {"a grid's name joined and written raw",
       "void D(std::string& xml, const Row& row) {\n"
       "  int32_t at = 1;\n"
       "  PutDetailOffThread(xml, at, \"Name\", row.name + \"_Dead\", sink);\n"
       "}\n",
       {}, {3}},
      {"a name made just before and written raw",
       "void D(std::string& xml, const Row& row) {\n"
       "  const std::string deadName = row.name + \"_Dead\";\n"
       "  int32_t at = 1;\n"
       "  elementtext::ReplaceValue(xml, at, \"Name\",\n"
       "                            deadName, sink);\n"
       "}\n",
       {}, {4}},
      {"a name parameter written raw, a comment saying it is converted",
       "void W(std::string& xml, const std::string& name) {\n"
       "  PutDetail(xml, at, \"Name\", name);  // TypedTextForXml(name)\n"
       "}\n",
       {}, {2}},
      {"converted names, literals, constants and numbers pass",
       "void W(std::string& xml, const std::string& name, const std::string& massText) {\n"
       "  PutDetail(xml, at, \"Name\", TypedTextForXml(name + \"_MT\"));\n"
       "  const std::string encodedName = TypedTextForXml(name);\n"
       "  PutDetail(xml, at, \"English\", encodedName);\n"
       "  PutDetail(xml, at, \"Mass\", massText);\n"
       "  PutDetail(xml, at, \"Bogie\", kBogies + \"AP\\\\Joints\");\n"
       "  PutName(xml, at, \"French\", name + \"_Dead\");\n"
       "}\n",
       {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HandSlices(c.source), c.slices) << c.what;
    EXPECT_EQ(UnconvertedWrites(c.source), c.writes) << c.what;
  }
}

}  // namespace
