// Rules every source file keeps, checked by reading the sources:
// - window events run only through the busy guard and the worker (src/platform): a
//   bare event run elsewhere lets the user start a second command inside the first;
// - includes name a file from an include root, never by climbing out of the folder, and
//   every quoted include starts from a root name (a name found beside the file is not);
// - a procedure names itself through ProcedureScope (foundation/ErrorModule), never by
//   assigning the name the error log records: an assigned name outlives its procedure
//   and the next failure is logged under it.
// - the file system is reached through the path value and the file layer (src/platform),
//   never through std::filesystem itself: a name the value resolves without regard to
//   case, its cached listings and its errors are lost to a direct call; nor through the
//   system's own headers (unistd.h, fcntl.h, dirent.h, sys/…);
// - an error number that has a name (platform/RuntimeError.h, errnum::) is thrown,
//   compared and passed over by that name, never as a literal;
// - a window's work folder is named through the work-folder helper (platform/WorkFolder.h),
//   never as a "TempFiles…" text: the helper keeps each owner to its own folder and
//   removes nothing through a TempFiles that is a link elsewhere;
// - window events run outside src/platform only in a loop marked "// events:" (one that
//   fills widgets from rows already made, at a bounded rate), or in a marked callback
//   that fills a row too; the marked body is read, not trusted: one that only lets
//   events run and asks whether to stop, or that makes a file or conversion step itself,
//   is refused; comments (// and /* */) and texts are not code to this rule;
// - the shared values keep their own rules (SharedValueRulesTest.cpp);
// - a text file for people or other programs (a list, an index, a report, a grid saved
//   as text) is written through the people writers (foundation/PeopleFiles.h,
//   FlexGrid::SaveGrid, peopletext::FileBytes), which write each letter as itself and
//   each path as the system shows it; every other text write is a known file the
//   simulator, a batch run or the program itself reads in its own form;
// - the program's text reaches a widget through the 1252 table (cp1252::ToQString) and
//   a path through paths::Display, never through Qt's own byte conversions nor as the
//   internal path itself.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/SourceCode.h"

namespace {

namespace fs = std::filesystem;

struct Finding {
  std::string file;
  int line = 0;
  std::string text;
};

// Every line of the sources under `folders` (relative to the repository) that matches
// `pattern`, except in files under `except`.
std::vector<Finding> Scan(const std::vector<std::string>& folders, const std::regex& pattern,
                          const std::string& except = "") {
  const fs::path root = VELDANE_SOURCE_DIR;
  std::vector<Finding> found;
  for (const std::string& folder : folders) {
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      if (!entry.is_regular_file() || !sourcecode::IsSource(entry.path())) continue;
      const std::string relative = fs::relative(entry.path(), root).generic_string();
      if (!except.empty() && relative.rfind(except, 0) == 0) continue;
      std::ifstream in(entry.path());
      std::string line;
      for (int n = 1; std::getline(in, line); ++n)
        if (std::regex_search(line, pattern)) found.push_back({relative, n, line});
    }
  }
  return found;
}

std::string Describe(const std::vector<Finding>& found) {
  std::ostringstream s;
  for (const Finding& f : found) s << f.file << ":" << f.line << ": " << f.text << "\n";
  return s.str();
}

// The scan itself: the one line holding a marker is found (the marker's text is put
// together here, so only the comment below holds it whole), and none in a folder passed
// over. Marker: source-rules-marker-line
TEST(SourceRules, ScanFindsWhatItLooksFor) {
  const std::regex marker(std::string("source-rules-") + "marker-line");
  const std::vector<Finding> self = Scan({"tests/platform"}, marker);
  ASSERT_EQ(self.size(), 1u) << Describe(self);
  EXPECT_EQ(self[0].file, "tests/platform/SourceRulesTest.cpp");
  EXPECT_TRUE(Scan({"tests/platform"}, marker, "tests/platform").empty());
}

TEST(SourceRules, EventsRunOnlyThroughThePlatformLayer) {
  const std::vector<Finding> found = Scan({"src", "tools"}, std::regex(R"(processEvents|DoEvents)"), "src/platform/");
  EXPECT_TRUE(found.empty()) << "let events run through ui::BusyScope or work::Run instead:\n" << Describe(found);
}

TEST(SourceRules, IncludesNeverClimbOutOfTheirFolder) {
  const std::vector<Finding> found =
      Scan({"src", "tests", "bench", "tools"}, std::regex(R"(#\s*include\s*"\.\./)"));
  EXPECT_TRUE(found.empty()) << "include from an include root instead:\n" << Describe(found);
}

// The quoted includes under `root`'s `folders` that do not start from a root name: a
// folder of src/ (platform, foundation, shell, a subsystem, demo) or, outside src/, also a
// folder of tests/ (support, fuzz). A name the compiler finds only beside the including
// file steps around the include roots: "batch/Process.h" written in a file of the
// platform core builds though the core's root holds no batch folder.
std::vector<Finding> RootlessIncludes(const fs::path& root, const std::vector<std::string>& folders) {
  std::set<std::string> sourceRoots, testRoots;
  for (const auto& entry : fs::directory_iterator(root / "src"))
    if (entry.is_directory()) sourceRoots.insert(entry.path().filename().string());
  testRoots = sourceRoots;
  if (fs::is_directory(root / "tests"))
    for (const auto& entry : fs::directory_iterator(root / "tests"))
      if (entry.is_directory()) testRoots.insert(entry.path().filename().string());
  const std::regex quoted(R"re(^\s*#\s*include\s*"([^"]*)")re");
  std::vector<Finding> found;
  for (const std::string& folder : folders) {
    const std::set<std::string>& roots = folder == "src" ? sourceRoots : testRoots;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      if (!entry.is_regular_file() || !sourcecode::IsSource(entry.path())) continue;
      std::ifstream in(entry.path());
      std::string line;
      std::smatch m;
      for (int n = 1; std::getline(in, line); ++n) {
        if (!std::regex_search(line, m, quoted)) continue;
        const std::string name = m[1].str();
        const size_t slash = name.find('/');
        if (slash == std::string::npos || !roots.count(name.substr(0, slash)))
          found.push_back({fs::relative(entry.path(), root).generic_string(), n, line});
      }
    }
  }
  return found;
}

// The check on a small tree: an include of a platform part from the core spelt from its
// own folder, a name beside the file, a name of a folder that is no root, and a test's
// include of a source folder's file spelt without its folder are found; includes from a
// root are not.
TEST(SourceRules, RootlessIncludesAreFoundInASmallTree) {
  const fs::path root = fs::temp_directory_path() / ("include-rules-" + std::to_string(::getpid()));
  fs::remove_all(root);
  for (const char* folder : {"src/platform/batch", "src/a", "tests/support", "tests/a"})
    fs::create_directories(root / folder);
  std::ofstream(root / "src/platform/Core.cpp") << "#include \"batch/Process.h\"\n#include \"platform/Paths.h\"\n";
  std::ofstream(root / "src/a/One.cpp") << "#include \"a/One.h\"\n#include \"One.h\"\n#include <vector>\n"
                                          "#include \"tests/support/X.h\"\n";
  std::ofstream(root / "tests/a/OneTest.cpp") << "#include \"support/X.h\"\n#include \"a/One.h\"\n"
                                                "#include \"X.h\"\n";
  std::vector<std::string> found;
  for (const Finding& f : RootlessIncludes(root, {"src", "tests"})) found.push_back(f.file + ":" + std::to_string(f.line));
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"src/a/One.cpp:2", "src/a/One.cpp:4", "src/platform/Core.cpp:1",
                                             "tests/a/OneTest.cpp:3"}));
  fs::remove_all(root);
}

TEST(SourceRules, IncludesStartFromARootName) {
  const std::vector<Finding> found = RootlessIncludes(VELDANE_SOURCE_DIR, {"src", "tests", "tools"});
  EXPECT_TRUE(found.empty()) << "name the included file from an include root (\"platform/batch/Process.h\", "
                                "\"support/…\"): a name found beside the including file steps around the roots:\n"
                             << Describe(found);
}

TEST(SourceRules, ProcedureNamesAreSetOnlyByTheirScope) {
  const std::vector<Finding> found =
      Scan({"src"}, std::regex(R"(\bCurrentProcedureName\s*=[^=])"), "src/foundation/ErrorModule.");
  EXPECT_TRUE(found.empty()) << "name the procedure with const ProcedureScope procedure(\"…\") instead:\n"
                             << Describe(found);
}

TEST(SourceRules, OnlyThePlatformLayerCallsTheFileSystemItself) {
  // The demo generator is no part of the program.
  auto passedOver = [](const std::string& file) {
    return file.rfind("src/demo/", 0) == 0 || file.ends_with("Demo.cpp") || file.ends_with("Demo.h");
  };
  std::vector<Finding> found;
  for (Finding& f : Scan({"src"}, std::regex(R"(std::filesystem|\bfs::)"), "src/platform/"))
    if (!passedOver(f.file)) found.push_back(std::move(f));
  EXPECT_TRUE(found.empty()) << "use paths::InternalPath (platform/InternalPath.h) instead:\n" << Describe(found);
}

// The system's own headers (file descriptors, folders, the system's calls) are included
// only in the platform layer: a call made elsewhere passes by the file layer's rules
// (never through a link, a file made whole beside the one it replaces).
TEST(SourceRules, OnlyThePlatformLayerIncludesTheSystemsHeaders) {
  const std::regex systemHeader(R"(#\s*include\s*<(unistd\.h|fcntl\.h|dirent\.h|sys/[^>]*)>)");
  std::vector<Finding> found;
  for (Finding& f : Scan({"src"}, systemHeader, "src/platform/")) found.push_back(std::move(f));
  EXPECT_TRUE(found.empty()) << "move the system's calls behind a platform interface instead:\n" << Describe(found);
  EXPECT_EQ(Scan({"src/platform"}, systemHeader).empty(), false) << "the pattern finds the platform layer's own";
}

// The numbers errnum:: names, read from its header.
std::vector<std::string> NamedErrorNumbers() {
  std::ifstream in(fs::path(VELDANE_SOURCE_DIR) / "src/platform/RuntimeError.h");
  const std::regex named(R"(constexpr\s+int\s+k\w+\s*=\s*(\d+)\s*;)");
  std::vector<std::string> numbers;
  std::string line;
  std::smatch m;
  while (std::getline(in, line))
    if (std::regex_search(line, m, named)) numbers.push_back(m[1].str());
  return numbers;
}

TEST(SourceRules, NamedErrorNumbersAreNeverWrittenAsLiterals) {
  const std::vector<std::string> numbers = NamedErrorNumbers();
  // The table is read: file not found and past the end of a file are among its names.
  ASSERT_NE(std::find(numbers.begin(), numbers.end(), "53"), numbers.end());
  ASSERT_NE(std::find(numbers.begin(), numbers.end(), "62"), numbers.end());
  std::string any;
  for (const std::string& n : numbers) any += (any.empty() ? "" : "|") + n;
  // Thrown, compared, or in a list of numbers a step passes over.
  const std::regex literal(R"(RuntimeError\(\s*()" + any + R"()\s*[,)]|Number\(\)\s*[!=]=\s*()" + any +
                           R"()\b|(RunStep|Try)\(.*\{\s*(\d+\s*,\s*)*()" + any + R"()\s*[,}])");
  for (const char* written : {"throw RuntimeError(53);", "if (e.Number() != 75) throw;",
                              "RunStep(kModule, [&] { Read(); }, {5, 62});"})
    EXPECT_TRUE(std::regex_search(written, literal)) << written;
  for (const char* named : {"throw RuntimeError(errnum::kFileNotFound);", "throw RuntimeError(457, text);",
                            "RunStep(kModule, [&] { Read(); }, {errnum::kInputPastEnd});"})
    EXPECT_FALSE(std::regex_search(named, literal)) << named;
  const std::vector<Finding> found = Scan({"src"}, literal, "src/platform/RuntimeError.");
  EXPECT_TRUE(found.empty()) << "use the number's errnum:: name instead:\n" << Describe(found);
}

TEST(SourceRules, WorkFoldersAreNamedThroughTheirHelper) {
  const std::vector<Finding> found = Scan({"src"}, std::regex(R"("TempFiles)"), "src/platform/");
  EXPECT_TRUE(found.empty()) << "name the folder with workfolder::Path/Ensure/Fresh(owner) instead:\n"
                             << Describe(found);
}

// Where window events may run outside src/platform: only inside a loop on the window's
// thread marked with "// events:" on its header line (the loop fills widgets from rows
// already made and lets events run at a bounded rate), or inside a function handed to
// such a loop as its per-row callback, marked so on the line that hands it (a lambda
// assigned, passed or returned there: its body is marked). A marker on a line that is
// neither (a bare event run between two steps of a handler) marks nothing. Anywhere else
// an event run between two steps of a handler lets a click re-enter the handler half
// way; the long step belongs in the job. Each finding is the file, line and text of an
// unmarked event run.
// The marker is not taken on trust; the marked body is read:
// - one that makes a long step itself (the file layer, a conversion, a program run)
//   lets a click in between that step and the next: it is reported with the unmarked
//   runs, as the file, line and text of its marked line;
// - a marked callback or loop whose body does nothing but let events run and ask whether
//   to stop (break, continue, a return of a constant, a flag or a stop question) fills
//   nothing: handed to a step that does long work between its calls, or waiting on
//   another thread, it is a bare event run. Such bodies go to `eventsOnly`, when given,
//   each as the file, line and text of its marked line.
std::vector<Finding> UnmarkedEventRuns(const fs::path& root, const std::vector<std::string>& folders,
                                       std::vector<Finding>* eventsOnly = nullptr) {
  const std::regex call(R"(\bLetEventsRun(Every|WhileBusy)?\s*\()");
  const std::regex loop(R"(^\s*(\}\s*)?(for|while|do)\b)");
  // A lambda handed on: assigned, passed as an argument or returned (or, first on its
  // line, an argument of the call the line before left open); its body's brace.
  const std::string lambda = R"(\s*\[[^\[\]]*\]\s*(\([^()]*\))?\s*(mutable\s*)?(->\s*[\w:<>]+\s*)?\{)";
  const std::regex handed("([=(,]|\\breturn)" + lambda);
  const std::regex argumentLine("^" + lambda);
  // The statements that do nothing but let events run or ask whether to stop: what is
  // left of a body once they are taken out is what it does.
  const std::regex eventRun(R"((\w+\s*(\.|->|::)\s*)*LetEventsRun(Every|WhileBusy)?\s*\([^()]*\)\s*;)");
  const std::string stopQuestion = R"(!?\s*((\w+\s*(\.|->|::)\s*)*\w+Requested\s*\(\s*\)|\w+))";
  const std::regex stopStatement("(if\\s*\\(\\s*" + stopQuestion + "\\s*\\)\\s*)?(break|continue|return(\\s*" +
                                 stopQuestion + ")?)\\s*;");
  // A long step made in place: the file layer, a conversion, a program run.
  const std::regex longStep(R"(\b(fileops::\w+|converter::(To|From|Decode|Encode|Write)\w*|process::\w+|)"
                            R"(ReadTextFile|WriteTextFile|ReadFileBytes)\s*\()");
  struct Brace {
    bool marked = false;  // inside a marked loop or callback
    int markedLine = 0;   // the brace of a marked loop or callback: the marked line's number
    int line = 0;         // the brace's line
    size_t column = 0;    // and its column
  };
  std::vector<Finding> found;
  for (const std::string& folder : folders) {
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      if (!entry.is_regular_file() || !sourcecode::IsSource(entry.path())) continue;
      const std::string relative = fs::relative(entry.path(), root).generic_string();
      if (relative.rfind("src/platform/", 0) == 0) continue;
      std::ifstream in(entry.path());
      std::vector<Brace> marked;  // one per open brace
      std::vector<std::string> lines, codes;  // the file's lines so far, and their code
      bool pendingLoop = false;  // a marked loop header whose brace is still to come
      int loopLine = 0;          // that header's line
      bool openCall = false;     // the code line before ended inside a call's arguments
      sourcecode::Reader reader;  // comments and texts are not code
      std::string line;
      for (int n = 1; std::getline(in, line); ++n) {
        const sourcecode::Reader::Line read = reader.Next(line);
        const size_t comment = read.lineComment;
        const std::string& code = read.code;
        lines.push_back(line);
        codes.push_back(code);
        const bool continuesCall = openCall;
        const size_t last = code.find_last_not_of(" \t");
        if (last != std::string::npos) openCall = code[last] == '(' || code[last] == ',';
        const bool markedLine = comment != std::string::npos && line.find("// events:", comment) == comment;
        if (markedLine && std::regex_search(code, loop)) {
          pendingLoop = true;
          loopLine = n;
        }
        std::set<size_t> callbackBraces;  // braces of lambdas this marked line hands on
        if (markedLine) {
          for (std::sregex_iterator h(code.begin(), code.end(), handed), end; h != end; ++h)
            callbackBraces.insert(static_cast<size_t>(h->position() + h->length() - 1));
          std::smatch first;
          if (continuesCall && std::regex_search(code, first, argumentLine))
            callbackBraces.insert(static_cast<size_t>(first.position() + first.length() - 1));
        }
        std::set<size_t> calls;
        for (std::sregex_iterator c(code.begin(), code.end(), call), end; c != end; ++c)
          calls.insert(static_cast<size_t>(c->position()));
        bool reported = false;
        for (size_t i = 0; i < code.size(); ++i) {
          if (calls.count(i) && !(!marked.empty() && marked.back().marked) && !reported) {
            found.push_back({relative, n, line});
            reported = true;
          }
          if (code[i] == '{') {
            const bool callback = callbackBraces.count(i) > 0;
            const int markedAt = callback ? n : pendingLoop ? loopLine : 0;
            marked.push_back({(!marked.empty() && marked.back().marked) || markedAt != 0, markedAt, n, i});
            pendingLoop = false;
          } else if (code[i] == '}' && !marked.empty()) {
            const Brace open = marked.back();
            marked.pop_back();
            if (open.markedLine == 0) continue;
            std::string body;  // the marked code between its braces
            for (int k = open.line; k <= n; ++k) {
              const std::string& c = codes[static_cast<size_t>(k - 1)];
              const size_t from = k == open.line ? open.column + 1 : 0;
              body += c.substr(from, k == n ? i - from : std::string::npos) + " ";
            }
            const Finding marker{relative, open.markedLine, lines[static_cast<size_t>(open.markedLine - 1)]};
            if (std::regex_search(body, longStep)) found.push_back(marker);
            const std::string does = std::regex_replace(std::regex_replace(body, eventRun, ""), stopStatement, "");
            if (eventsOnly && does.find_first_not_of(" \t") == std::string::npos) eventsOnly->push_back(marker);
          }
        }
        if (pendingLoop && code.find(';') != std::string::npos) pendingLoop = false;  // a one-line loop body
      }
    }
  }
  return found;
}

// The check on small files: which event runs it takes for unmarked.
TEST(SourceRules, UnmarkedEventRunsAreFoundInSmallFiles) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<int> lines;  // the unmarked event runs found
    std::vector<int> eventsOnly{};  // the marked callbacks that only let events run
  };
  const Case cases[] = {
      {"between two steps", "void F() {\n  Step1();\n  busy.LetEventsRun();\n  Step2();\n}\n", {3}},
      {"in a marked loop", "void F() {\n  for (long r : rows) {  // events: rows shown\n    Add(r);\n"
                           "    busy.LetEventsRunEvery();\n  }\n}\n",
       {}},
      {"nested inside a marked loop", "while (more) {  // events: rows shown\n  if (x) {\n"
                                      "    ui::LetEventsRunWhileBusy();\n  }\n}\n",
       {}},
      {"after the marked loop ends", "for (;;) {  // events: rows\n  Add();\n}\nbusy.LetEventsRun();\n", {4}},
      {"in an unmarked loop", "for (long r : rows) {\n  Convert(r);\n  busy.LetEventsRun();\n}\n", {3}},
      {"a marker elsewhere than a loop", "if (x) {  // events: not a loop\n  busy.LetEventsRun();\n}\n", {2}},
      {"a marked callback line", "options.step = [&] { busy.LetEventsRunEvery(); };  // events: per line\n", {}, {1}},
      {"a marked callback passed on", "Walk(rows, [&](long r) {  // events: per row\n  Add(r);\n"
                                      "  ui::LetEventsRunWhileBusy();\n});\nbusy.LetEventsRun();\n",
       {5}},
      {"a marked callback returned", "ahead.Add([&] {\n  return [&, r]() mutable {  // events: per row\n"
                                     "    busy.LetEventsRun();\n    return true;\n  };\n});\n",
       {}, {2}},
      {"a bare run on a marked line", "void F() {\n  Step1();\n  ui::LetEventsRunWhileBusy();  // events: anything\n"
                                      "  Step2();\n}\n",
       {3}},
      {"a marked line that hands no lambda", "if (x) Step([&] { Go(); });  busy.LetEventsRun();  // events: x\n",
       {1}},
      {"a lambda not handed on", "void F() {\n  Step1();\n  [&] { busy.LetEventsRun(); }();  // events: anything\n}\n",
       {3}},
      {"a comment naming the call", "// busy.LetEventsRun() is not called here\n", {}},
      {"a marked callback that only lets events run, over lines",
       "options.step = [&] {  // events: per step\n  busy.LetEventsRunEvery();\n};\n", {}, {1}},
      {"a marked callback passed on that only lets events run",
       "Save(route, [&] { ui::LetEventsRunWhileBusy(); });  // events: steps\n", {}, {1}},
      {"one first on its line in an open call", "list = List(consist,\n    [&] { busy->LetEventsRun(); });  // events: x\n",
       {}, {2}},
      {"one that names a row first", "out.Ask([&] {  // events: each line named\n  label->setText(line);\n"
                                     "  busy.LetEventsRun();\n  return 0;\n});\n",
       {}, {}},
      {"one that tests a stop after the run", "x = [&] { busy.LetEventsRun(); return busy.AbortRequested(); };  // events: x\n",
       {}, {1}},
      {"a marked loop that only waits", "while (!done) {  // events: the other thread's step\n  busy.LetEventsRun();\n}\n",
       {}, {1}},
      {"a marked loop that only asks whether to stop",
       "for (;;) {  // events: x\n  busy.LetEventsRun();\n  if (busy.AbortRequested()) break;\n  if (!more) return;\n}\n",
       {}, {1}},
      {"a marked loop that fills rows and asks whether to stop",
       "for (long r : rows) {  // events: rows\n  Add(r);\n  busy.LetEventsRun();\n  if (busy->StopRequested()) break;\n}\n",
       {}, {}},
      {"a marked loop that converts each file", "for (const auto& f : files)  // events: rows\n{\n"
                                                "  converter::ToXml(f, work);\n  busy.LetEventsRun();\n}\n",
       {1}, {}},
      {"a marked callback that reads a file", "Walk(rows, [&](long r) {  // events: per row\n"
                                              "  Add(fileops::ReadFileBytes(Path(r)));\n  busy.LetEventsRun();\n});\n",
       {1}, {}},
      {"two marked callbacks on one line", "F([&] { Add(); busy.LetEventsRun(); }, [&] { busy.LetEventsRun(); });  // events: x\n",
       {}, {1}},
      {"an unmarked one", "options.step = [&] { busy.LetEventsRunEvery(); };\n", {1}, {}},
      {"runs inside a block comment", "void F() {\n  /* busy.LetEventsRun();\n  busy.LetEventsRun(); */\n}\n", {}},
      {"a run after a text holding //", "Show(\"http://host\"); busy.LetEventsRun();\n", {1}},
      {"a marker inside a text", "for (long r : rows) {  Log(\"// events: rows\");\n  busy.LetEventsRun();\n}\n", {2}},
      {"a marker inside a block comment", "for (long r : rows) {  /* // events: rows */\n  busy.LetEventsRun();\n}\n",
       {2}},
  };
  const fs::path root = fs::temp_directory_path() / ("event-rules-" + std::to_string(::getpid()));
  for (const Case& c : cases) {
    fs::remove_all(root);
    fs::create_directories(root / "src/x");
    std::ofstream(root / "src/x/F.cpp") << c.text;
    std::vector<int> lines, eventsOnly;
    std::vector<Finding> onlyEvents;
    for (const Finding& f : UnmarkedEventRuns(root, {"src"}, &onlyEvents)) lines.push_back(f.line);
    for (const Finding& f : onlyEvents) eventsOnly.push_back(f.line);
    EXPECT_EQ(lines, c.lines) << c.name;
    EXPECT_EQ(eventsOnly, c.eventsOnly) << c.name;
  }
  fs::remove_all(root);
}

TEST(SourceRules, EventsRunOnlyInMarkedLoops) {
  const std::vector<Finding> found = UnmarkedEventRuns(VELDANE_SOURCE_DIR, {"src", "tools"});
  EXPECT_TRUE(found.empty()) << "an event run between two steps lets a click re-enter the handler: move the step "
                                "into the window's job, or mark the loop that fills widgets with \"// events:\":\n"
                             << Describe(found);
}

// Marked callbacks that still do nothing but let events run, each with the reason it
// stays: no file may join them, and one whose callback goes leaves the list.
const std::set<std::string> kEventsOnlyStillMarked = {
    // A walk of a few files (at most scanjob::kShortWalk) runs in place on the window's
    // thread, for handing it to a job thread takes longer than the walk; each step it
    // takes fills the window's rows, and events run after it so that "&Abort" lands
    // between the steps. The walks are functions of their own windows, not loops here.
    "src/routetools/ScanJob.cpp",
};

TEST(SourceRules, MarkedCallbacksDoMoreThanLetEventsRun) {
  std::vector<Finding> eventsOnly;
  UnmarkedEventRuns(VELDANE_SOURCE_DIR, {"src", "tools"}, &eventsOnly);
  std::vector<Finding> found;
  std::set<std::string> waiting = kEventsOnlyStillMarked;
  for (Finding& f : eventsOnly) {
    waiting.erase(f.file);
    if (!kEventsOnlyStillMarked.count(f.file)) found.push_back(std::move(f));
  }
  std::string left;
  for (const std::string& file : waiting) left += file + ": no such callback now, take it off kEventsOnlyStillMarked\n";
  EXPECT_TRUE(found.empty()) << "a callback that only lets events run sits between the long steps of whatever calls "
                                "it: move those steps into a job (work::Run, work::RunJob):\n"
                             << Describe(found);
  EXPECT_TRUE(left.empty()) << left;
}

// Every text write outside the platform layer that does not go through a people writer,
// by file: how many such writes the file holds and what they write. A write that is not
// in this table (or one more in a listed file) is refused until it is known to write a
// file the simulator, a batch run or the program itself reads in its own form; a list,
// report or index for people goes through WritePeopleFile (foundation/PeopleFiles.h),
// FlexGrid::SaveGrid or peopletext::FileBytes instead.
struct OwnFormWrites {
  const char* file;
  int count;
  const char* what;
};
constexpr OwnFormWrites kOwnFormWrites[] = {
    {"src/archives/ArchiveListCommands.cpp", 2, "the 7-Zip batch files"},
    {"src/archives/frmAPConsists.cpp", 1, "the extraction batch file"},
    {"src/assets/frmAssetsChildren.cpp", 1, "a blueprint's XML work file"},
    {"src/assets/frmAssetsReskin.cpp", 1, "the reskin batch file"},
    {"src/assets/frmAssetsReskinBlueprint.cpp", 1, "the reskin batch file"},
    {"src/assets/frmAssetsSnow.cpp", 1, "the snow copy batch file"},
    {"src/assets/frmAssetsSounds.cpp", 3, "the sound reader's batch files"},
    {"src/assets/frmAssetsStock2.cpp", 2, "a blueprint's XML work file and a new engine script"},
    {"src/foundation/ErrorModule.cpp", 1, "the error log, a line added at a time"},
    {"src/foundation/FolderCopy.cpp", 1, "the folder copy batch file"},
    {"src/packaging/PackageBatch.cpp", 1, "the package copy batch file"},
    {"src/packaging/frmFolder3.cpp", 1, "the installer's data line"},
    {"src/packaging/frmFolder4.cpp", 1, "the installer batch file and the fixed read-me text"},
    {"src/physics/frmGraphs.cpp", 1, "a curve blueprint's XML"},
    {"src/physics/frmPhysics.cpp", 1, "a physics blueprint's XML work file"},
    {"src/resultgrid/frmListRSCommands.cpp", 1, "the deletion batch file"},
    {"src/routes/MarkerFiles.cpp", 3, "marker lists for the simulator and a blueprint's XML"},
    {"src/routes/TileEdits.cpp", 1, "a tile's XML work file"},
    {"src/routes/frmListRSChecks.cpp", 1, "a blueprint's XML work file"},
    {"src/routes/frmMKRE.cpp", 3, "the marker list, its blueprint's XML and the clean-up batch file"},
    {"src/routes/frmProvider.cpp", 1, "the route properties' XML"},
    {"src/routes/frmRoute.cpp", 1, "a route file's XML work file"},
    {"src/routetools/RouteScans.cpp", 1, "a blueprint's XML work file"},
    {"src/routetools/RouteWindowClone.cpp", 1, "a cloned route's XML files"},
    {"src/routetools/RouteWindowTrack.cpp", 2, "the track network's XML work files"},
    {"src/routetools/frmDesc.cpp", 1, "the route description's XML"},
    {"src/routetools/frmMix.cpp", 1, "a blueprint's XML work file"},
    {"src/routetools/frmRouteDetails.cpp", 1, "the route properties' XML"},
    {"src/scenarios/QuickDriveBuild.cpp", 1, "a Quick Drive scenario's XML"},
    {"src/scenarios/SavedConsists.cpp", 1, "the saved consists' XML work file"},
    {"src/scenarios/ScenarioBrowser.cpp", 1, "a copy of a scenario file's bytes"},
    {"src/scenarios/ScenarioRepair.cpp", 2, "a scenario's XML work files"},
    {"src/scenarios/StockSwap.cpp", 1, "a scenario's XML work file"},
    {"src/scenarios/frmCorvistanEdits.cpp", 1, "a loose consist's XML block, read back by the editor"},
    {"src/shell/EditorDocument.cpp", 2, "the open file's XML"},
    {"src/shell/Preferences.cpp", 1, "the program's preferences"},
    {"src/shell/frmEditorFile.cpp", 1, "the editor's XML saved under a new name"},
    {"src/textures/TextureCommands.cpp", 3, "a texture's work files"},
    {"src/textures/frmThumbnail.cpp", 3, "a thumbnail's work files"},
    {"src/utilities/WorkBatch.cpp", 1, "a utility's batch file"},
    {"src/utilities/frmBlue.cpp", 1, "a blueprint's XML"},
    {"src/utilities/frmEdCont.cpp", 2, "the content file's XML"},
};

// The text writes outside the platform layer that bypass the people writers, counted by
// file (the writers' own file and the demo generator, no part of the program, aside).
std::map<std::string, int> OwnFormWritesFound(const std::vector<Finding>& writes) {
  std::map<std::string, int> found;
  for (const Finding& f : writes) {
    if (f.file.rfind("src/demo/", 0) == 0 || f.file.ends_with("Demo.cpp") || f.file.ends_with("Demo.h")) continue;
    if (f.file.rfind("src/foundation/myfile.", 0) == 0) continue;
    if (f.text.find("peopletext::FileBytes(") != std::string::npos) continue;
    ++found[f.file];
  }
  return found;
}

const std::regex kTextWrite(R"(\b(WriteTextFile|WriteTextFileProblem)\(|\bReplaceFileBytes\(|std::ofstream\b)");

TEST(SourceRules, TextFilesForPeopleGoThroughTheirWriters) {
  std::map<std::string, int> expected;
  for (const OwnFormWrites& w : kOwnFormWrites) expected[w.file] = w.count;
  const std::map<std::string, int> found = OwnFormWritesFound(Scan({"src"}, kTextWrite, "src/platform/"));
  std::string table;
  for (const auto& [file, count] : found) table += "    {\"" + file + "\", " + std::to_string(count) + ", \"…\"},\n";
  EXPECT_EQ(found, expected) << "a list, report or index for people is written with WritePeopleFile "
                                "(foundation/PeopleFiles.h), FlexGrid::SaveGrid or peopletext::FileBytes; "
                                "a file in the program's own form is named in kOwnFormWrites. Found:\n"
                             << table;
}

// The check on small texts: a raw write is counted, one through the people writer, the
// writers' own file and a demo file are not.
TEST(SourceRules, OwnFormWritesAreCountedInSmallTexts) {
  const std::vector<Finding> lines = {
      {"src/a/frmA.cpp", 1, "  WriteTextFile(file, Text());"},
      {"src/a/frmA.cpp", 2, "  fileops::ReplaceFileBytes(index.Native(), peopletext::FileBytes(text));"},
      {"src/a/frmA.cpp", 3, "  WritePeopleFile(file, Text());"},
      {"src/b/B.cpp", 4, "  std::ofstream log(path);"},
      {"src/foundation/myfile.cpp", 5, "bool WriteTextFile(const std::string& path) {"},
      {"src/a/ADemo.cpp", 6, "  WriteTextFile(file, text);"},
  };
  std::vector<Finding> matched;
  for (const Finding& f : lines)
    if (std::regex_search(f.text, kTextWrite)) matched.push_back(f);
  EXPECT_EQ(OwnFormWritesFound(matched), (std::map<std::string, int>{{"src/a/frmA.cpp", 1}, {"src/b/B.cpp", 1}}));
}

// Qt's own conversions of bytes (fromStdString, fromUtf8, fromLocal8Bit, fromLatin1 of a
// std::string) read the program's text as UTF-8 or Latin-1 and show a letter held as an
// escape as its digits; an internal path handed to a widget shows the "Z:\" form. Each
// finding is a widget fill or conversion that bypasses cp1252::ToQString or
// paths::Display. Allowed: a native text coming in (paths::ToInternal of it), literal
// captions in the source's UTF-8, and a UTF-8 document's own value.
const std::regex kQtBytes(
    R"(QString::from(StdString|Utf8|Local8Bit)\(|QString::fromLatin1\((?!")[^;]*(c_str\(\)|\.data\(\)|std::))");
const std::regex kInternalPathFill(
    R"((addItem|AddItem|setText|setPlainText|SetTextMatrix|insertItem|setWindowTitle)\(.*)"
    R"((SimulatorPath|RoutePath\b|ProgramFile\(|ProgramFolder\(|paths::Join\(|ToInternal\(|InternalPath\(.*\.Text\(\)))");

std::vector<Finding> BypassingFills(const std::vector<Finding>& lines) {
  std::vector<Finding> found;
  for (const Finding& f : lines) {
    if (f.file.rfind("src/platform/", 0) == 0) continue;
    if (std::regex_search(f.text, kQtBytes)) {
      const bool allowed = f.text.find("paths::ToInternal(QString::fromLocal8Bit(") != std::string::npos ||
                           f.text.find("QString::fromUtf8(caption)") != std::string::npos ||
                           (f.file == "src/routetools/frmRouteDetails.cpp" && f.text.find("utf8_ ?") != std::string::npos);
      if (!allowed) found.push_back(f);
    } else if (std::regex_search(f.text, kInternalPathFill) && f.text.find("Display") == std::string::npos) {
      found.push_back(f);
    }
  }
  return found;
}

TEST(SourceRules, WidgetsTakeTextThroughTheCodePageAndPathsAsShown) {
  std::vector<Finding> lines = Scan({"src"}, kQtBytes);
  for (Finding& f : Scan({"src"}, kInternalPathFill)) lines.push_back(std::move(f));
  const std::vector<Finding> found = BypassingFills(lines);
  EXPECT_TRUE(found.empty()) << "show text with cp1252::ToQString (Q) and paths with paths::Display:\n"
                             << Describe(found);
}

// The check on small texts: each bypass is found, the allowed forms are not.
TEST(SourceRules, BypassingFillsAreFoundInSmallTexts) {
  const std::vector<Finding> lines = {
      {"src/a/A.cpp", 1, "  label->setText(QString::fromStdString(name));"},
      {"src/a/A.cpp", 2, "  box->setText(QString::fromUtf8(text.data(), n));"},
      {"src/a/A.cpp", 3, "  bar->setFormat(QString::fromLatin1((\"Done \" + n).c_str()));"},
      {"src/a/A.cpp", 4, "  List1->addItem(Q(SimulatorPath));"},
      {"src/a/A.cpp", 5, "  Text1->setText(Q((paths::InternalPath(folder) / name).Text()));"},
      {"src/a/A.cpp", 6, "  Text1->setText(Q(paths::DisplayText(SimulatorPath)));"},
      {"src/a/A.cpp", 7, "  SimulatorPath = paths::ToInternal(QString::fromLocal8Bit(demo));"},
      {"src/a/A.cpp", 8, "  auto* b = new QPushButton(QString::fromUtf8(caption), this);"},
      {"src/a/A.cpp", 9, "  auto* b = new QPushButton(QString::fromLatin1(kCaption), this);"},
      {"src/platform/P.cpp", 10, "  return QString::fromStdString(native.string());"},
  };
  std::vector<long> foundLines;
  for (const Finding& f : BypassingFills(lines)) foundLines.push_back(f.line);
  EXPECT_EQ(foundLines, (std::vector<long>{1, 2, 3, 4, 5}));
}

}  // namespace
