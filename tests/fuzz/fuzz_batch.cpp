// The batch runner's parser and commands on any batch text, inside a throw-away folder,
// starting no program. So that nothing outside that folder can be named, the text loses
// every drive (":"), folder separator ("\", "/" except as an unquoted switch), parent
// ("..") and variable ("%") before it runs: a line can name only entries of its current
// folder.
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/batch/BatchRunner.h"
#include "platform/Paths.h"

namespace {

std::string Confined(const uint8_t* data, size_t size) {
  std::string text;
  text.reserve(size);
  char before = ' ';
  bool quoted = false;
  for (size_t i = 0; i < size; ++i) {
    char c = static_cast<char>(data[i]);
    if (c == '\0') c = '_';
    if (c == '"') quoted = !quoted;
    if (c == '\n') quoted = false;
    // "/" only as a switch: unquoted, after a blank.
    const bool aSwitch = c == '/' && !quoted && (before == ' ' || before == '\t');
    if (c == ':' || c == '%' || c == '\\' || (c == '/' && !aSwitch)) c = '_';
    if (c == '.' && before == '.') c = '_';
    text += c;
    before = c;
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::EnsureApplication();
  const std::filesystem::path root = fuzz::ThrowAwayFolder() / "batch";
  const std::filesystem::path work = root / "work";
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  // A few files and folders for the commands to act on.
  const uint8_t one[] = {'1'};
  fuzz::WriteFile(work / "a.txt", one, 1);
  fuzz::WriteFile(work / "Sub" / "b.TXT", one, 1);
  fuzz::WriteFile(work / "Sub" / "Deeper" / "c.bin", one, 1);
  const std::string text = Confined(data, size);
  fuzz::WriteFile(work / "run.bat", reinterpret_cast<const uint8_t*>(text.data()), text.size());

  batch::Options options;
  options.workingFolder = paths::ToInternal(work);
  options.arguments = {"one", "\"two words\""};
  options.runProgram = [](const batch::ProgramCall&) { return -1; };  // nothing starts
  options.showUnsupported = false;
  ui::Script script;  // every question is answered with Cancel
  (void)batch::RunBatchFile(paths::ToInternal(work / "run.bat"), options);
  return 0;
}
