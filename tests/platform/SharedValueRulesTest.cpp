// Rules the shared values (foundation/SharedState.h and the folders' <Name>Shared.h
// lists) keep, checked by reading the sources:
// - a value in foundation/SharedState.h serves two subsystems (folders of src/) or more:
//   one that a single subsystem uses belongs to that subsystem's own list;
// - a value is read by two windows or subsystems or more, or outlives its window (the
//   table kOutliveTheirWindow says why): one that one window alone reads is that
//   window's own, and one a window writes for a dialog to read, or a dialog for its
//   opener, is a request or a result;
// - a value carries something from one function to another: one that every function
//   reading it has written first is a local or a return value in disguise;
// - a value is read and written somewhere in the program: one only written is state
//   nothing uses, one never written a constant kept as state.
// A name counts as the value only in code (not in a comment or a text), and not where it
// is called (Name(…) is a function of that name) nor where it is a member (after ".",
// "->" or "Class::").
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/SourceCode.h"
#include "support/TempFolders.h"

namespace {

namespace fs = std::filesystem;

// Whether `p` declares shared values: foundation/SharedState.h or a folder's <Name>Shared.h.
bool DeclaresSharedValues(const fs::path& p) {
  const std::string name = p.filename().string();
  return name == "SharedState.h" || (name.size() > 8 && name.compare(name.size() - 8, 8, "Shared.h") == 0);
}

// A VELDANE_SHARED line: its type (a template's arguments may hold commas) and name.
const std::regex kDeclared(R"(^\s*VELDANE_SHARED\s*\(\s*\w+\s*,\s*([^,<]*(<[^>]*>+)?[^,]*),\s*(\w+))");

// Whether a value of the declared `type` is read by an index or called: a VbArray
// (Name(i)) or a hook. For any other value, Name(…) is a call of a function of its name.
bool ReadThroughParentheses(const std::string& type) {
  return type.find("VbArray<") != std::string::npos || type.find("Hook<") != std::string::npos ||
         type.find("std::function<") != std::string::npos;
}

// The shared values declared under `root`/src (VELDANE_SHARED lines): name -> type.
std::map<std::string, std::string> DeclaredSharedValues(const fs::path& root) {
  std::map<std::string, std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
    if (!entry.is_regular_file() || !DeclaresSharedValues(entry.path())) continue;
    std::ifstream in(entry.path());
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
      if (std::regex_search(line, m, kDeclared)) names.emplace(m[3].str(), m[1].str());
  }
  return names;
}

// Where the code of a line names the shared values: each use of a value (not a call of a
// function of its name, unless the value is an array read by its index or a hook; not a
// member of that name), and whether it writes the value (an assignment, +=, clear() or
// assign()).
struct SharedValueUses {
  struct Use {
    std::string name;
    long position = 0;
    bool write = false;
  };
  explicit SharedValueUses(const std::map<std::string, std::string>& declared) {
    std::string any;
    for (const auto& [n, type] : declared) {
      any += (any.empty() ? "" : "|") + n;
      if (ReadThroughParentheses(type)) indexed.insert(n);
    }
    word = std::regex(R"(\b()" + any + R"()\b)");
    write = std::regex(R"(\b()" + any + R"()\s*(=[^=]|\+=|\.clear\(\)|\.assign\())");
  }
  // The uses in `code`, a line read through sourcecode::Reader.
  std::vector<Use> In(const std::string& code) const {
    static const std::regex member(R"((\.|->|\w\s*::)\s*$)");
    static const std::regex call(R"(^\s*\()");
    std::set<long> writes;
    for (std::sregex_iterator w(code.begin(), code.end(), write), end; w != end; ++w) writes.insert(w->position());
    std::vector<Use> uses;
    for (std::sregex_iterator w(code.begin(), code.end(), word), end; w != end; ++w) {
      const size_t at = static_cast<size_t>(w->position());
      const std::string before = code.substr(0, at), after = code.substr(at + w->length());
      if (std::regex_search(before, member) || (!indexed.count(w->str()) && std::regex_search(after, call))) continue;
      uses.push_back({w->str(), w->position(), writes.count(w->position()) > 0});
    }
    return uses;
  }
  std::regex word, write;
  std::set<std::string> indexed;  // the values Name(…) reads
};

// Hands `visit` the code of every line of the sources under `root`/src but the lists that
// declare the values: (the file, its path relative to `root`, the line's number, its code).
template <typename Visit>
void ForEachCodeLine(const fs::path& root, Visit visit) {
  for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
    if (!entry.is_regular_file() || !sourcecode::IsSource(entry.path()) || DeclaresSharedValues(entry.path())) continue;
    const std::string relative = fs::relative(entry.path(), root).generic_string();
    std::ifstream in(entry.path());
    sourcecode::Reader reader;
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) visit(entry.path(), relative, n, reader.Next(line).code);
  }
}

// A source tree made for one test, in a folder of its own that goes with it whatever the
// test asserted: each file (its path below the root, its text) written, folders made.
class SourceTree {
 public:
  explicit SourceTree(std::initializer_list<std::pair<std::string, std::string>> files) {
    for (const auto& [path, text] : files) TempFolders::WriteFile(folders_.Root() / path, text);
  }
  const fs::path& Root() const { return folders_.Root(); }

 private:
  TempFolders folders_;
};

// The subsystem (folder of src/) of a source file named relative to the repository.
std::string SubsystemOf(const std::string& relative) {
  const size_t from = relative.find('/') + 1;
  return relative.substr(from, relative.find('/', from) - from);
}

// The values foundation/SharedState.h declares (VELDANE_SHARED lines) that the sources
// under src/ use in fewer than two subsystems (the folders of src/), each as
// "name: folders using it". The header and its .cpp do not count as users.
std::vector<std::string> OneSubsystemValues(const fs::path& root) {
  std::vector<std::string> names;
  std::map<std::string, std::string> declared;
  {
    std::ifstream in(root / "src/foundation/SharedState.h");
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
      if (std::regex_search(line, m, kDeclared)) {
        names.push_back(m[3].str());
        declared.emplace(m[3].str(), m[1].str());
      }
  }
  if (names.empty()) return {};
  const SharedValueUses uses(declared);
  std::map<std::string, std::set<std::string>> users;  // name -> folders of src/ using it
  ForEachCodeLine(root, [&](const fs::path&, const std::string& file, int, const std::string& code) {
    if (file == "src/foundation/SharedState.cpp") return;
    const std::string folder = SubsystemOf(file);
    for (const SharedValueUses::Use& u : uses.In(code)) users[u.name].insert(folder);
  });
  std::vector<std::string> found;
  for (const std::string& name : names) {
    const std::set<std::string>& folders = users[name];
    if (folders.size() >= 2) continue;
    std::string text = name + ":";
    for (const std::string& f : folders) text += " " + f;
    found.push_back(text + (folders.empty() ? " (none)" : ""));
  }
  return found;
}

// The check on a small tree: a value two folders use passes, one used by one folder
// (however many of its files) or by none, or named by another folder only in a
// comment, is found.
TEST(SourceRules, OneSubsystemValuesAreFoundInASmallTree) {
  const SourceTree tree({
      {"src/foundation/SharedState.h", "VELDANE_SHARED_LIST(L)\nVELDANE_SHARED(L, std::string, Both);\n"
                                      "VELDANE_SHARED(L, int16_t, OnlyA, 1);\nVELDANE_SHARED(L, std::array<bool, 2>, Nobody);\n"
                                      "VELDANE_SHARED(L, std::string, CommentedInB);\n"},
      {"src/foundation/SharedState.cpp", "void F() { Both = OnlyA ? \"\" : \"\"; }\n"},
      {"src/a/One.cpp", "void G() { Both += \"x\"; OnlyA = 2; CommentedInB = \"\"; }\n"},
      {"src/a/Two.cpp", "int H() { return OnlyA; }\n"},
      {"src/b/Three.cpp", "void K() { Both.clear(); }  // not CommentedInB nor OnlyA\n"},
      {"src/b/Four.cpp", "bool Nobodys();  // Nobody\n"},
  });
  const fs::path& root = tree.Root();
  EXPECT_EQ(OneSubsystemValues(root), (std::vector<std::string>{"OnlyA: a", "Nobody: (none)", "CommentedInB: a"}));
}

// The shared values (VELDANE_SHARED lines of foundation/SharedState.h and the folders'
// <Name>Shared.h) under `root` that no function reads without having written them first
// in its own body: scratch values that carry nothing between functions, each as
// "name: file:line" of its first such read. A read on the line of a write but before it
// (Count = Count + 1) reads what another function left. A namespace's brace opens no
// function: the functions inside it are told apart as at file level.
std::vector<std::string> ScratchSharedValues(const fs::path& root) {
  const std::map<std::string, std::string> names = DeclaredSharedValues(root);
  if (names.empty()) return {};
  const SharedValueUses uses(names);
  const std::regex opensNamespace(R"(\bnamespace\b[^;{]*\{)");
  std::map<std::string, std::string> scratch;  // name -> its first read after a write
  std::set<std::string> carried;               // names some function reads as it finds them
  std::string file;
  int depth = 0;
  std::set<std::string> written;  // in the function being read
  ForEachCodeLine(root, [&](const fs::path&, const std::string& relative, int n, const std::string& code) {
    if (relative != file) {
      file = relative;
      depth = 0;
      written.clear();
    }
    const std::vector<SharedValueUses::Use> found = uses.In(code);
    for (const SharedValueUses::Use& u : found) {
      if (u.write) continue;
      if (written.count(u.name)) scratch.emplace(u.name, relative + ":" + std::to_string(n));
      else carried.insert(u.name);
    }
    if (depth > 0)
      for (const SharedValueUses::Use& u : found)
        if (u.write) written.insert(u.name);
    // The namespace's own brace is passed over; its closing one, met at file level,
    // changes nothing.
    bool namespaceBrace = std::regex_search(code, opensNamespace);
    for (char c : code) {
      if (c == '{' && namespaceBrace) {
        namespaceBrace = false;
        continue;
      }
      if (c == '{') ++depth;
      if (c == '}' && depth > 0 && --depth == 0) written.clear();
    }
  });
  std::vector<std::string> found;
  for (const auto& [name, where] : scratch)
    if (!carried.count(name)) found.push_back(name + ": " + where);
  return found;
}

// The check on a small tree: a value written and then read in one function, and read
// nowhere else, is found; one another function reads as it finds it, one read before the
// write on the write's line, and one named only in a comment or a text are not.
TEST(SourceRules, ScratchSharedValuesAreFoundInASmallTree) {
  const SourceTree tree({
      {"src/foundation/SharedState.h", "VELDANE_SHARED_LIST(L)\nVELDANE_SHARED(L, std::string, Scratch);\nVELDANE_SHARED(L, long, Counter);\n"},
      {"src/a/AShared.h", "VELDANE_SHARED(AValues, std::string, Carried);\n"
                         "VELDANE_SHARED(AValues, std::string, Cleared);\n"},
      {"src/a/One.cpp", "void F() {\n  Scratch = Read();\n  Show(Scratch);\n  Carried = \"x\";\n  Use(Carried);\n}\n"
                       "void G() {\n  Counter = Counter + 1;\n  Show(Carried);  // Cleared\n  Text(\"Cleared\");\n}\n"
                       "void H() {\n  if (x) {\n    Cleared.clear();\n  }\n  Cleared += \"y\";\n  Show(Cleared);\n}\n"},
  });
  const fs::path& root = tree.Root();
  EXPECT_EQ(ScratchSharedValues(root), (std::vector<std::string>{"Cleared: src/a/One.cpp:17", "Scratch: src/a/One.cpp:3"}));
}

// Functions inside a namespace are told apart as at file level: a value one of them
// writes and the next reads as it finds it is carried, not scratch; one written and
// read within one function there still is.
TEST(SourceRules, ScratchSharedValuesAreFoundInsideANamespace) {
  const SourceTree tree({
      {"src/a/AShared.h", "VELDANE_SHARED(AValues, long, Count);\n"
                         "VELDANE_SHARED(AValues, std::string, Scratch);\n"},
      {"src/a/One.cpp", "namespace a {\nnamespace {\nvoid Store(long n) { Count = n; }\n}  // namespace\n"
                       "long Read() {\n  return Count;\n}\nvoid F() {\n  Scratch = Text();\n  Show(Scratch);\n}\n}  // namespace a\n"},
  });
  const fs::path& root = tree.Root();
  EXPECT_EQ(ScratchSharedValues(root), (std::vector<std::string>{"Scratch: src/a/One.cpp:10"}));
}

// The shared values declared under `root` that no source under src/ reads (only written,
// or not named at all outside their declaration), and those none writes (only read: a
// constant kept as state), each as "name: never read" or "name: never written". A test's
// uses do not count: what the program never reads the user never sees, and what it never
// writes only a test changes.
std::vector<std::string> UnusedSharedValues(const fs::path& root) {
  const std::map<std::string, std::string> names = DeclaredSharedValues(root);
  if (names.empty()) return {};
  const SharedValueUses uses(names);
  // A write besides an assignment: an element or field set, a list grown or emptied, the
  // value handed on by its address or bound to a reference that is not const.
  std::string any;
  for (const auto& [n, type] : names) any += (any.empty() ? "" : "|") + n;
  const std::regex changed(R"(\b()" + any + R"()\s*(\[[^\]]*\]\s*)?(\.\s*\w+\s*)?(=[^=]|\+=|-=|\+\+|--|\.(push_back|emplace_back|ReDim|ReDimPreserve|insert|erase|resize|pop_back|swap|Add)\s*\())");
  const std::regex addressTaken(R"((^|[^&\w\)\]\s])\s*&\s*$)");
  const std::regex boundByReference(R"((^|[;{(,])\s*(?!const\b)[\w:<>]+\s*&\s*\w+\s*=\s*$)");
  std::set<std::string> read, written;
  ForEachCodeLine(root, [&](const fs::path&, const std::string&, int, const std::string& code) {
    std::set<long> changes;
    for (std::sregex_iterator w(code.begin(), code.end(), changed), end; w != end; ++w) changes.insert(w->position());
    for (const SharedValueUses::Use& u : uses.In(code)) {
      if (!u.write) read.insert(u.name);
      const std::string before = code.substr(0, static_cast<size_t>(u.position));
      if (u.write || changes.count(u.position) || std::regex_search(before, addressTaken) ||
          std::regex_search(before, boundByReference))
        written.insert(u.name);
    }
  });
  std::vector<std::string> found;
  for (const auto& [name, type] : names) {
    if (!read.count(name)) found.push_back(name + ": never read");
    else if (!written.count(name)) found.push_back(name + ": never written");
  }
  return found;
}

// The check on a small tree: a value read after its write, one read on the right of an
// assignment, one read as an argument pass, one grown by push_back, an array read by its
// index, one read after a text holding "//"; one only assigned,
// one only cleared, one named only in a comment (// or /* */) or a text, one only a
// function of its name reads, one only a member of its name, and one declared and never
// named are found, as is one only read (also through a const reference or as an operand
// of "&"); one handed on by its address or bound to a reference is written.
TEST(SourceRules, UnusedSharedValuesAreFoundInASmallTree) {
  const SourceTree tree({
      {"src/foundation/SharedState.h", "VELDANE_SHARED_LIST(L)\nVELDANE_SHARED(L, std::string, Shown);\nVELDANE_SHARED(L, long, Counted);\n"
                                      "VELDANE_SHARED(L, std::string, Passed);\nVELDANE_SHARED(L, std::string, OnlySet);\n"
                                      "VELDANE_SHARED(L, std::vector<int>, Grown);\nVELDANE_SHARED(L, std::string, OnlyRead);\n"
                                      "VELDANE_SHARED(L, std::string, AfterText);\nVELDANE_SHARED(L, VbArray<std::string>, Indexed);\n"
                                      "VELDANE_SHARED(L, std::string, ByAddress);\nVELDANE_SHARED(L, std::string, ByReference);\n"
                                      "VELDANE_SHARED(L, std::string, ByConstReference);\n"},
      {"src/a/AShared.h", "VELDANE_SHARED(AValues, std::vector<int>, OnlyCleared);\n"
                         "VELDANE_SHARED(AValues, bool, Commented);\n"
                         "VELDANE_SHARED(AValues, std::string, Never);\n"
                         "VELDANE_SHARED(AValues, std::string, Called);\n"
                         "VELDANE_SHARED(AValues, std::string, Member);\n"},
      {"src/a/One.cpp", "void F() {\n  Shown = Read();\n  OnlySet = Shown;\n  Counted = Counted + 1;\n  Use(Passed);\n  Passed = \"\";\n}\n"
                       "void G() {\n  OnlyCleared.clear();\n  Commented = true;  // if (Commented)\n  Text(\"Never\");\n}\n"
                       "void R() {\n  Fill(&ByAddress);\n  Use(ByAddress);\n  Text& t = ByReference;\n  Use(ByReference);\n"
                       "  const Text& c = ByConstReference;\n  Use(a & ByConstReference);\n}\n"
                       "void H() {\n  Indexed.ReDim(0, 1);\n  Use(Indexed(0));\n  Grown.push_back(1);\n  Use(Grown);\n  Use(OnlyRead);\n  /* Use(Commented);\n  Use(OnlyCleared); */\n}\n"
                       "void K() {\n  Called = \"x\";\n  Use(frmA::Called());\n  Use(Called ());\n  Member = \"\";\n"
                       "  Use(a.Member, b->Member, A::Member);\n  AfterText = \"\";\n"
                       "  Text(\"http://x\"); Use(\"\\\"\", AfterText); // Use(OnlyCleared)\n}\n"},
      {"tests/a/OneTest.cpp", "TEST(A, B) { EXPECT_EQ(OnlySet, \"\"); OnlyRead = \"\"; }\n"},
  });
  const fs::path& root = tree.Root();
  EXPECT_EQ(UnusedSharedValues(root),
            (std::vector<std::string>{"ByConstReference: never written", "Called: never read",
                                      "Commented: never read", "Member: never read", "Never: never read",
                                      "OnlyCleared: never read", "OnlyRead: never written", "OnlySet: never read"}));
}

TEST(SourceRules, SharedValuesAreReadAndWrittenByTheProgram) {
  const std::string list = sourcecode::Listed(UnusedSharedValues(VELDANE_SOURCE_DIR));
  EXPECT_TRUE(list.empty()) << "a shared value nothing in the program reads is state for no one, and one it never "
                               "writes a constant: remove it, and let a test assert what the user sees instead:\n"
                            << list;
}

TEST(SourceRules, SharedValuesCarrySomethingBetweenFunctions) {
  const std::string list = sourcecode::Listed(ScratchSharedValues(VELDANE_SOURCE_DIR));
  EXPECT_TRUE(list.empty()) << "a shared value that every function reading it writes first carries nothing: make it "
                               "a local, or hand it on as a return value or a request field:\n"
                            << list;
}

// The shared values that one window or subsystem alone reads and yet stay shared: state
// found again at the window's next opening (which a member of the window would lose), or
// handed from one window to a later one.
struct OutlivesItsWindow {
  const char* name;
  const char* why;
};
constexpr OutlivesItsWindow kOutliveTheirWindow[] = {
    {"AssetsCarriedOver", "the asset window's variables as its last opening left them"},
    {"AssetPackageFolder", "the packager's folder and its batch lines survive closing until the program ends"},
    {"ReskinPackageFolder", "the packager's folder and its batch lines survive closing until the program ends"},
    {"StockPinned", "pinned available stock is listed again at each opening of the scenario editor"},
    {"AvailableStockNames", "the pinned available stock, listed again at each opening of the scenario editor"},
    {"AvailableStockBlueprintIDs", "the pinned available stock, listed again at each opening of the scenario editor"},
    {"AvailableStockFiles", "the pinned available stock, listed again at each opening of the scenario editor"},
    {"TimetableWarningAccepted", "the timetable warning is accepted once for the whole run"},
    {"SelectedArchive", "handed from the result grid's archive commands to the archive manager's next opening, "
                        "which the user makes later, if at all"},
    {"SelectedArchivePending", "set with SelectedArchive until the archive manager's next opening takes it"},
    {"RouteIndexNames", "the route index file as read at start (or rebuilt), kept for the run for every route-name "
                        "lookup"},
    {"RouteIndexFolders", "the route index file as read at start (or rebuilt), kept for the run"},
    {"RouteIndexCount", "the route index file as read at start (or rebuilt), kept for the run"},
};

// Which window each source file under `root`/src belongs to. The windows of a folder are
// its headers frm*.h, dlg*.h and Dlg*.h; a file is a window's when its name begins with
// the window's name (frmAssetsFiles.cpp is frmAssets's), or with the name of a class the
// window alone holds as a member (std::unique_ptr<X> x_; or X x_;) and declares in a
// header X.h of its folder: the route window frmDelRoute holds RouteWindow, so
// RouteWindowLoad.cpp is frmDelRoute's. The longest such name decides.
class WindowFiles {
 public:
  explicit WindowFiles(const fs::path& root) {
    const std::regex held(R"(^\s*(std::unique_ptr<(\w+)>|([A-Z]\w*))\s+\w+_\s*(\{\})?;)");
    std::map<std::pair<std::string, std::string>, std::set<std::string>> holders;  // (folder, class) -> windows
    for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
      const std::string stem = entry.path().stem().string();
      if (!entry.is_regular_file() || entry.path().extension() != ".h" || !IsWindowName(stem)) continue;
      const std::string folder = entry.path().parent_path().string();
      prefixes_[folder][stem] = stem;
      std::ifstream in(entry.path());
      std::string line;
      std::smatch m;
      while (std::getline(in, line))
        if (std::regex_search(line, m, held)) {
          const std::string name = m[2].matched ? m[2].str() : m[3].str();
          if (fs::exists(entry.path().parent_path() / (name + ".h"))) holders[{folder, name}].insert(stem);
        }
    }
    for (const auto& [held, windows] : holders)
      if (windows.size() == 1) prefixes_[held.first].emplace(held.second, *windows.begin());
  }
  // The window `file` belongs to, or empty.
  std::string Of(const fs::path& file) const {
    const auto folder = prefixes_.find(file.parent_path().string());
    if (folder == prefixes_.end()) return "";
    const std::string stem = file.stem().string();
    std::string longest, window;
    for (const auto& [prefix, owner] : folder->second)
      if (stem.rfind(prefix, 0) == 0 && prefix.size() > longest.size()) {
        longest = prefix;
        window = owner;
      }
    return window;
  }

 private:
  static bool IsWindowName(const std::string& stem) {
    return stem.rfind("frm", 0) == 0 || stem.rfind("dlg", 0) == 0 || stem.rfind("Dlg", 0) == 0;
  }
  std::map<std::string, std::map<std::string, std::string>> prefixes_;  // folder -> name begun with -> window
};

// The shared values under `root` that fewer than two readers read, each as "name: reader"
// (or "name: (none)"), unless `outliving` holds it. A reader is the window of the file
// that reads the value, or for a file of no window its subsystem (the folder of src/): a
// value one window alone reads is that window's, and one written by a window for one
// dialog (or by a dialog for its opener) is that dialog's request or result.
std::vector<std::string> SingleReaderValues(const fs::path& root, const std::set<std::string>& outliving) {
  const std::map<std::string, std::string> names = DeclaredSharedValues(root);
  if (names.empty()) return {};
  const SharedValueUses uses(names);
  const WindowFiles windows(root);
  std::map<std::string, std::set<std::string>> readers;  // name -> its readers
  ForEachCodeLine(root, [&](const fs::path& path, const std::string& relative, int, const std::string& code) {
    const std::vector<SharedValueUses::Use> found = uses.In(code);
    if (found.empty()) return;
    std::string reader = windows.Of(path);
    if (reader.empty()) reader = SubsystemOf(relative);
    for (const SharedValueUses::Use& u : found)
      if (!u.write) readers[u.name].insert(reader);
  });
  std::vector<std::string> found;
  for (const auto& [name, type] : names) {
    const std::set<std::string>& in = readers[name];
    if (in.size() < 2 && !outliving.count(name)) found.push_back(name + ": " + (in.empty() ? "(none)" : *in.begin()));
  }
  return found;
}

// The check on a small tree. Found: a value read by one window's files alone (its own
// file and one named after it), one a window writes and only a dialog reads, one a
// window writes and only the files of a class it holds read (the class's files named
// after it), one read elsewhere only in a comment. Not found: one two windows read, one a
// window and a file of no window read, one the table lets outlive its window.
TEST(SourceRules, SingleReaderValuesAreFoundInASmallTree) {
  const SourceTree tree({
      {"src/a/AShared.h", "VELDANE_SHARED(AValues, bool, Mode);\nVELDANE_SHARED(AValues, bool, Both);\n"
                          "VELDANE_SHARED(AValues, bool, WithLogic);\nVELDANE_SHARED(AValues, bool, Carried);\n"
                          "VELDANE_SHARED(AValues, bool, Asked);\nVELDANE_SHARED(AValues, bool, Held);\n"},
      {"src/a/frmA.h", "class frmA {\n  std::unique_ptr<AWindow> logic_;\n  Request request_;\n};\n"},
      {"src/a/AWindow.h", "class AWindow {};\n"},
      {"src/a/frmB.h", "class frmB {};\n"},
      {"src/a/dlgC.h", "class dlgC {};\n"},
      {"src/a/frmA.cpp", "void F() { Mode = true; Both = true; WithLogic = Carried; Asked = true; Held = Both; }\n"},
      {"src/a/frmAFiles.cpp", "bool G() { return Mode || Carried; }\n"},
      {"src/a/AWindowLoad.cpp", "bool L() { return Held; }\n"},
      {"src/a/frmB.cpp", "bool H() { return Both; }  // Mode\n"},
      {"src/a/dlgC.cpp", "bool D() { return Asked; }\n"},
      {"src/a/Logic.cpp", "bool K() { return WithLogic; }\n"},
   });
  const fs::path& root = tree.Root();
  EXPECT_EQ(SingleReaderValues(root, {"Carried"}),
            (std::vector<std::string>{"Asked: dlgC", "Held: frmA", "Mode: frmA", "WithLogic: a"}));
}

TEST(SourceRules, SharedValuesServeMoreThanOneSubsystemOrWindow) {
  const std::vector<std::string> found = OneSubsystemValues(VELDANE_SOURCE_DIR);
  EXPECT_TRUE(found.empty()) << "move each value one subsystem alone uses to that subsystem's list "
                                "(<folder>/<Name>Shared.h), and delete one used by none:\n"
                             << sourcecode::Listed(found);
  std::set<std::string> outliving;
  for (const OutlivesItsWindow& o : kOutliveTheirWindow) outliving.insert(o.name);
  const std::string list = sourcecode::Listed(SingleReaderValues(VELDANE_SOURCE_DIR, outliving));
  EXPECT_TRUE(list.empty()) << "a shared value one window alone reads is that window's: make it a member of the "
                               "window, a request field of the dialog that reads it or a result field of the one "
                               "that answers it; what must outlive the window goes in kOutliveTheirWindow, saying "
                               "why:\n"
                            << list;
}

}  // namespace
