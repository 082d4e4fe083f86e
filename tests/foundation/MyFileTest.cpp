/*
 * Checks the file, folder, GUID, time, sorting and folder-picking helpers against real files in a
 * temporary tree. Set-up and checks use native paths, while the helpers get backslash paths to the
 * same places, so path translation and case-blind name matching are exercised as well. Where a
 * helper may talk to the user, a ui::Script supplies the answers and records the prompts, and an
 * empty record proves silence. Failures that are raised instead of shown are turned into numbers
 * by ErrorNumberOf. Some tests change process-wide settings and put them back before they end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <csignal>
#include <sys/resource.h>

#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "support/ReadOnlyFolder.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {

// Turns a path into the form shown to the user, as Windows-1252 bytes, so that expected messages
// can be built from the path the test passed in.
std::string Shown(const std::string& internal) { return cp1252::FromQString(paths::Display(internal)); }

// Runs the action and gives the number of the RuntimeError it raised, or 0 if it raised none.
// Exceptions of other types pass through and fail the test.
int ErrorNumberOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const RuntimeError& e) {
    return e.Number();
  }
  return 0;
}

}  // namespace

// ---- FileExists / FolderExists ---------------------------------------------------------

TEST(MyFile, FileExistsOnlyForFilesThatCanBeOpened) {
  TempFolders t;
  TempFolders::WriteFile(t.ProgramNative() / "Data" / "Engine.bin", "x");
  TempFolders::WriteFile(t.ProgramNative() / "Empty.txt", "");
  const std::string p = t.Program();
  struct Case {
    std::string path;
    bool exists;
  } cases[] = {
      {p + "\\Data\\Engine.bin", true},
      {p + "\\data\\ENGINE.BIN", true},  // names resolve without regard to case
      {p + "\\Empty.txt", true},
      {p + "\\Data", false},             // a folder
      {p + "\\Data\\", false},
      {p + "\\Data\\Missing.bin", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FileExists(c.path), c.exists) << c.path;
}

TEST(MyFile, FolderExistsDropsATrailingBackslashFromTheCallersVariable) {
  TempFolders t;
  fs::create_directories(t.ProgramNative() / "Reports");
  std::string withSlash = t.Program() + "\\Reports\\";
  std::string without = t.Program() + "\\Reports";
  EXPECT_TRUE(FolderExists(withSlash));
  // The argument is taken by reference and trimmed in place, so callers can append a backslash and
  // a file name afterwards without doubling it.
  EXPECT_EQ(withSlash, without);
  EXPECT_TRUE(FolderExists(without));
  std::string otherCase = t.Program() + "\\REPORTS";
  EXPECT_TRUE(FolderExists(otherCase));

  std::string missing = t.Program() + "\\NoSuchFolder\\";
  EXPECT_FALSE(FolderExists(missing));
  // The backslash is dropped even when the answer is false.
  EXPECT_EQ(missing, t.Program() + "\\NoSuchFolder");
  TempFolders::WriteFile(t.ProgramNative() / "a.txt", "x");
  std::string file = t.Program() + "\\a.txt";
  EXPECT_FALSE(FolderExists(file));
  std::string empty;
  EXPECT_FALSE(FolderExists(empty));
}

TEST(MyFile, FolderExistsCallsAFolderThatCannotBeWrittenToMissing) {
  TempFolders t;
  const fs::path locked = t.ProgramNative() / "Locked";
  fs::create_directories(locked);
  std::string path = t.Program() + "\\Locked";
  {
    // The folder is locked only until the end of this block. The check after it uses the same path
    // and succeeds, which shows that the permission alone made the difference.
    ReadOnlyFolder readOnly(locked);
    EXPECT_FALSE(FolderExists(path));
  }
  EXPECT_TRUE(FolderExists(path));
}

TEST(MyFile, FolderExistsLeavesAUsersFileNamedZeroIntact) {
  TempFolders t;
  const fs::path folder = t.ProgramNative() / "Work";
  // FolderExists depends on whether the folder can be written to, so finding that out must neither
  // overwrite a file already there nor leave a new one.
  TempFolders::WriteFile(folder / "0", "the user's own notes\r\n");
  std::string path = t.Program() + "\\Work";
  EXPECT_TRUE(FolderExists(path));
  EXPECT_EQ(TempFolders::ReadFile(folder / "0"), "the user's own notes\r\n");
  // Counts the folder's entries; 1 means that only the user's file is there.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  // Testing an empty folder leaves nothing behind either.
  fs::create_directories(t.ProgramNative() / "Clean");
  std::string clean = t.Program() + "\\Clean";
  EXPECT_TRUE(FolderExists(clean));
  EXPECT_TRUE(fs::is_empty(t.ProgramNative() / "Clean"));
}

// ---- ReadTextFile / WriteTextFile ------------------------------------------------------

TEST(MyFile, ReadTextFileGivesTheBytesAsTheyAre) {
  TempFolders t;
  std::string bytes = "line 1\r\nM\xFC" "ller \x80\x81\x9D\xFF\nlast";
  // The NUL is appended on its own because a string built from a plain literal would end at it.
  // The bytes after it prove that reading does not stop there.
  bytes.push_back('\0');
  bytes += "after nul";
  TempFolders::WriteFile(t.ProgramNative() / "a.xml", bytes);
  const std::string large = std::string(200000, 'q') + bytes;
  TempFolders::WriteFile(t.ProgramNative() / "Large.bin", large);
  // As written, in another letter case, and larger than any one read's buffer.
  for (const auto& [name, expected] : {std::pair<std::string, std::string>{"a.xml", bytes}, {"A.XML", bytes},
                                       {"Large.bin", large}, {"LARGE.BIN", large}}) {
    // The old content shows that the text is replaced and not appended to.
    std::string text = "old";
    ReadTextFile(t.Program() + "\\" + name, text);
    EXPECT_EQ(text, expected) << name;
  }
}

TEST(MyFile, ReadTextFileOfAMissingFileGivesAnEmptyTextWithoutAMessage) {
  TempFolders t;
  ui::Script noPrompts;
  std::string text = "old";
  ReadTextFile(t.Program() + "\\missing.txt", text);
  EXPECT_EQ(text, "");
  // A folder whose name looks like a file is treated like a missing file: empty text, no error and
  // no prompt.
  fs::create_directories(t.ProgramNative() / "folder.txt");
  text = "old";
  ReadTextFile(t.Program() + "\\folder.txt", text);
  EXPECT_EQ(text, "");
  EXPECT_TRUE(noPrompts.Shown().empty());
}

TEST(MyFile, ReadTextFileOfAnEmptyFileFailsWithInputPastEndOfFile) {
  TempFolders t;
  TempFolders::WriteFile(t.ProgramNative() / "empty.txt", "");
  // The .mkr name takes the UTF-16 way of reading, so both ways are checked for error 62.
  TempFolders::WriteFile(t.ProgramNative() / "empty.mkr", "");
  std::string text;
  EXPECT_EQ(ErrorNumberOf([&] { ReadTextFile(t.Program() + "\\empty.txt", text); }), 62);
  EXPECT_EQ(ErrorNumberOf([&] { ReadTextFile(t.Program() + "\\empty.mkr", text); }), 62);
}

TEST(MyFile, ReadTextFileReadsNamesEndingInMkrAsUtf16) {
  TempFolders t;
  // "Café €1" in UTF-16LE, with and without a byte-order mark.
  const std::string utf16 = std::string("C\0a\0f\0\xE9\0 \0\xAC\x20" "1\0", 14);
  TempFolders::WriteFile(t.ProgramNative() / "Route.MKR", "\xFF\xFE" + utf16);
  // Mixed case in the extension must not matter, and without a byte-order mark the content is
  // still taken as little-endian UTF-16.
  TempFolders::WriteFile(t.ProgramNative() / "Other.mKr", utf16);
  TempFolders::WriteFile(t.ProgramNative() / "Plain.txt", utf16);
  std::string text;
  ReadTextFile(t.Program() + "\\Route.MKR", text);
  // The byte-order mark is not part of the text, and the euro sign becomes byte 80 of
  // Windows-1252. The literal is split because the digit 1 would otherwise be read as part of the
  // hex escape.
  EXPECT_EQ(text, "Caf\xE9 \x80" "1");
  ReadTextFile(t.Program() + "\\Other.mKr", text);
  EXPECT_EQ(text, "Caf\xE9 \x80" "1");
  ReadTextFile(t.Program() + "\\Plain.txt", text);
  EXPECT_EQ(text, utf16) << "other names are read byte for byte";
}

TEST(MyFile, WriteTextFileReplacesTheFileWholeWithTheBytesAsGiven) {
  TempFolders t;
  // The old file is much longer than the new text, so any tail left over from it would show up in
  // the comparison.
  TempFolders::WriteFile(t.ProgramNative() / "out.xml", std::string(5000, 'z'));
  const std::string text = "<a>\r\n\tM\xFC" "ller \x80\n</a>";
  EXPECT_TRUE(WriteTextFile(t.Program() + "\\out.xml", text));
  EXPECT_EQ(TempFolders::ReadFile(t.ProgramNative() / "out.xml"), text);
  std::string back;
  ReadTextFile(t.Program() + "\\out.xml", back);
  EXPECT_EQ(back, text);
}

// Writing nothing still creates the file with a size of 0, but the user gets a message that names
// no cause, unlike the failures tested below.
TEST(MyFile, WriteTextFileWithAnEmptyTextTellsTheUser) {
  TempFolders t;
  const std::string path = t.Program() + "\\empty.txt";
  ui::Script script;
  script.Answer(ui::vbOK);
  WriteTextFile(path, "");
  EXPECT_TRUE(fs::exists(t.ProgramNative() / "empty.txt"));
  EXPECT_EQ(fs::file_size(t.ProgramNative() / "empty.txt"), 0u);
  ASSERT_EQ(script.Shown().size(), 1u);
  EXPECT_EQ(script.Shown()[0].text, "An error occurred while writing " + Shown(path));
  EXPECT_EQ(script.Shown()[0].style, ui::vbExclamation);
  EXPECT_EQ(script.Shown()[0].title, "Veldane");
}

TEST(MyFile, WriteTextFileTellsTheUserWhyItFailedAndReturns) {
  TempFolders t;
  // The parent folder does not exist. The write must report this and return false, and it must not
  // create the folder.
  const std::string path = t.Program() + "\\NoFolder\\out.txt";
  ui::Script script;
  script.Answer(ui::vbOK);
  EXPECT_FALSE(WriteTextFile(path, "text"));
  ASSERT_EQ(script.Shown().size(), 1u);
  EXPECT_EQ(script.Shown()[0].text,
            "Path not found occurred in WriteFile while processing\r\nfile " + Shown(path));
  EXPECT_EQ(script.Shown()[0].style, ui::vbExclamation);
  EXPECT_FALSE(fs::exists(t.ProgramNative() / "NoFolder"));
}

TEST(MyFile, WriteTextFileIntoAReadOnlyFolderTellsTheUser) {
  TempFolders t;
  fs::create_directories(t.ProgramNative() / "Locked");
  const std::string path = t.Program() + "\\Locked\\out.txt";
  // Declared after the temporary folders and therefore destroyed before them, so the folder is
  // writable again by the time the tree is cleaned up.
  ReadOnlyFolder readOnly(t.ProgramNative() / "Locked");
  ui::Script script;
  script.Answer(ui::vbOK, "Permission denied occurred in WriteFile while processing\r\nfile ");
  WriteTextFile(path, "text");
  // Nothing remaining means the message did appear and used up the queued answer.
  EXPECT_EQ(script.Remaining(), 0u);
}

// ---- CopyFolder / DeleteFolder / MakeFolderPath ------------------------------------------

TEST(MyFile, CopyFolderMergesTheTreeIntoTheDestination) {
  TempFolders t;
  const fs::path src = t.ProgramNative() / "TamselLights" / "Assets";
  TempFolders::WriteFile(src / "Lights" / "Head" / "lamp.bin", "new lamp");
  TempFolders::WriteFile(src / "Lights" / "readme.txt", "readme");
  const fs::path dst = t.SimulatorNative() / "Assets";
  // The destination already has this folder in lower case, while the source spells it with a
  // capital. On a case-sensitive file system a careless copy would create a second folder beside
  // it.
  TempFolders::WriteFile(dst / "lights" / "other.bin", "keep me");

  CopyFolder(t.Program() + "\\TamselLights\\Assets", t.Simulator() + "\\Assets", true);
  EXPECT_EQ(TempFolders::ReadFile(dst / "lights" / "Head" / "lamp.bin"), "new lamp");
  EXPECT_EQ(TempFolders::ReadFile(dst / "lights" / "readme.txt"), "readme");
  EXPECT_EQ(TempFolders::ReadFile(dst / "lights" / "other.bin"), "keep me");
  EXPECT_FALSE(fs::exists(dst / "Lights")) << "merged into the existing folder of another case";

  // Changed after the first copy, so the second one shows that overwriting replaces a file that is
  // already there.
  TempFolders::WriteFile(src / "Lights" / "readme.txt", "changed");
  CopyFolder(t.Program() + "\\TamselLights\\Assets", t.Simulator() + "\\Assets", true);
  EXPECT_EQ(TempFolders::ReadFile(dst / "lights" / "readme.txt"), "changed");

  // A fresh destination is created with all its folders.
  CopyFolder(t.Program() + "\\TamselLights\\Assets", t.Simulator() + "\\New\\Deep", false);
  EXPECT_EQ(TempFolders::ReadFile(t.SimulatorNative() / "New" / "Deep" / "Lights" / "Head" / "lamp.bin"),
            "new lamp");
}

TEST(MyFile, CopyFolderFailsAtAnExistingFileWithoutOverwrite) {
  TempFolders t;
  TempFolders::WriteFile(t.ProgramNative() / "src" / "a.txt", "new");
  TempFolders::WriteFile(t.ProgramNative() / "dst" / "a.txt", "old");
  // Error 58 means the file already exists, and the old content must survive it. The missing
  // source below gives 76, path not found, even with overwriting allowed.
  EXPECT_EQ(ErrorNumberOf([&] { CopyFolder(t.Program() + "\\src", t.Program() + "\\dst", false); }), 58);
  EXPECT_EQ(TempFolders::ReadFile(t.ProgramNative() / "dst" / "a.txt"), "old");
  EXPECT_EQ(ErrorNumberOf([&] { CopyFolder(t.Program() + "\\none", t.Program() + "\\dst", true); }), 76);
}

TEST(MyFile, DeleteFolderRemovesTheTreeReadOnlyPartsIncluded) {
  TempFolders t;
  const fs::path work = t.ProgramNative() / "TempFiles" / "Work";
  TempFolders::WriteFile(work / "a.bin", "a");
  TempFolders::WriteFile(work / "Sub" / "b.bin", "b");
  fs::permissions(work / "a.bin", fs::perms::owner_read);
  // On Linux, removing a file needs write permission on its folder, not on the file. Without write
  // permission on Sub, b.bin cannot be removed until that permission is given back.
  fs::permissions(work / "Sub", fs::perms::owner_read | fs::perms::owner_exec);
  ui::Script noPrompts;
  // The path is in another letter case and must still find the folder. Only its last part is
  // removed; the parent stays.
  DeleteFolder(t.Program() + "\\tempfiles\\WORK");
  EXPECT_FALSE(fs::exists(work));
  EXPECT_TRUE(fs::exists(t.ProgramNative() / "TempFiles"));
  DeleteFolder(t.Program() + "\\TempFiles\\Work");  // missing: nothing happens
  TempFolders::WriteFile(t.ProgramNative() / "file.txt", "x");
  DeleteFolder(t.Program() + "\\file.txt");  // not a folder: left alone
  EXPECT_TRUE(fs::exists(t.ProgramNative() / "file.txt"));
  EXPECT_TRUE(noPrompts.Shown().empty());
}

TEST(MyFile, MakeFolderPathCreatesEveryDeeperFolder) {
  TempFolders t;
  ui::Script noPrompts;
  MakeFolderPath(t.Program() + "\\Packages\\Route\\Assets\\Kuju");
  EXPECT_TRUE(fs::is_directory(t.ProgramNative() / "Packages" / "Route" / "Assets" / "Kuju"));
  // The trailing backslash adds no further level, and the two existing folders are reused under
  // their own spelling, so no second "packages" appears.
  MakeFolderPath(t.Program() + "\\packages\\route\\Scenery\\");  // existing parts in another case
  EXPECT_TRUE(fs::is_directory(t.ProgramNative() / "Packages" / "Route" / "Scenery"));
  EXPECT_FALSE(fs::exists(t.ProgramNative() / "packages"));
  EXPECT_TRUE(noPrompts.Shown().empty());
}

// ---- GUIDs ---------------------------------------------------------------------------------

TEST(MyFile, HexToDecimal) {
  struct Case {
    const char* hex;
    const char* decimal;
  } cases[] = {
      {"", "0"},        {"0", "0"},   {"10", "16"}, {"ff", "255"}, {"FF", "255"},
      {"FFFFFFFFFFFFFFFF", "18446744073709551615"}, {"1G", ""},   {"-1", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(HexToDecimal(c.hex), c.decimal) << c.hex;
}

TEST(MyFile, NewGuidStringGivesTheTextAndBothDecimalHalvesOfOneGuid) {
  std::string low, high;
  const std::string text = NewGuidString(low, high);
  ASSERT_TRUE(std::regex_match(text, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")))
      << text;
  // The halves are the little-endian 64-bit values of bytes 0-7 and 8-15.
  const uint64_t data1 = std::stoull(text.substr(0, 8), nullptr, 16);
  const uint64_t data2 = std::stoull(text.substr(9, 4), nullptr, 16);
  const uint64_t data3 = std::stoull(text.substr(14, 4), nullptr, 16);
  // Joins the last two groups without the hyphen at position 23, which gives 16 hex digits for
  // bytes 8 to 15 in the order they are stored.
  const std::string data4 = text.substr(19, 4) + text.substr(24, 12);
  uint64_t expectHigh = 0;
  // Starts at the last byte because that is the most significant one in little-endian order. The
  // digits 0100000000000000 therefore give 1, not 2^56.
  for (int k = 7; k >= 0; --k) expectHigh = expectHigh * 256 + std::stoull(data4.substr(2 * k, 2), nullptr, 16);
  EXPECT_EQ(low, std::to_string((data3 << 48) | (data2 << 32) | data1));
  EXPECT_EQ(high, std::to_string(expectHigh));

  std::string low2, high2;
  // A second call must give another GUID, so the first cannot be a constant.
  EXPECT_NE(NewGuidString(low2, high2), text);
}

// ---- SecondsToHoursMinutes -----------------------------------------------------------

TEST(MyFile, SecondsToHoursMinutes) {
  struct Case {
    const char* seconds;
    const char* text;
  } cases[] = {
      {"", "0000"},          {"0", "0000"},        {"5400", "0130"},
      {"90000", "2500"},     {"3599", "0059"},     {"360000", "10000"},
      {"59.5", "0001"},      {"58.5", "0000"},     {"3599.5", "0100"},
      {" 5400 apples", "0130"}, {"abc", "0000"},   {"1e12", "0000"},
      {"2147483648", "0000"},   {"2147483647", "59652314"},
  };
  for (const Case& c : cases) {
    std::string text = "old";
    SecondsToHoursMinutes(c.seconds, text);
    EXPECT_EQ(text, c.text) << c.seconds;
  }
}

// ---- QuickSortStrings ----------------------------------------------------------------------

TEST(MyFile, QuickSortStringsSortsWithoutRegardToCase) {
  std::vector<std::string> list = {"b", "A", "c", "a"};
  QuickSortStrings(list, 0, 3);
  // "A" and "a" compare as equal, and the sort does not promise which of them comes first, so both
  // orders pass.
  EXPECT_TRUE((list[0] == "A" && list[1] == "a") || (list[0] == "a" && list[1] == "A"));
  EXPECT_EQ(list[2], "b");
  EXPECT_EQ(list[3], "c");

  std::vector<std::string> one = {"z", "b", "a"};
  // A range of a single element is valid and changes nothing.
  QuickSortStrings(one, 1, 1);
  EXPECT_EQ(one, (std::vector<std::string>{"z", "b", "a"}));
  QuickSortStrings(one, 1, 2);  // only the range moves
  EXPECT_EQ(one, (std::vector<std::string>{"z", "a", "b"}));
}

TEST(MyFile, QuickSortStringsSortsALongList) {
  std::vector<std::string> list;
  // A fixed seed gives the same list on every run, so a failure can be repeated. The unsigned
  // arithmetic wraps around by definition.
  uint32_t seed = 12345;
  for (int i = 0; i < 2000; ++i) {
    std::string s;
    for (int k = 0; k < 6; ++k) {
      seed = seed * 1103515245 + 12345;
      const char base = (seed >> 20) & 1 ? 'a' : 'A';
      // Six letters out of five, in either case, yield many words that differ only in case, which
      // puts equal keys in the sort's way.
      s.push_back(static_cast<char>(base + (seed >> 16) % 5));
    }
    list.push_back(s);
  }
  std::vector<std::string> expected = list;
  QuickSortStrings(list, 0, static_cast<long>(list.size()) - 1);
  auto lower = [](const std::string& s) { return cp1252::Lower(s); };
  // Comparing lower-cased neighbours is enough to prove the whole order. ASSERT stops at the first
  // pair that is wrong.
  for (size_t i = 1; i < list.size(); ++i) ASSERT_LE(lower(list[i - 1]), lower(list[i])) << i;
  // Both lists are now sorted by plain byte order, so they are equal only if no element was lost,
  // doubled or changed.
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> sortedBack = list;
  std::sort(sortedBack.begin(), sortedBack.end());
  EXPECT_EQ(sortedBack, expected) << "the same elements, only reordered";
}

TEST(MyFile, QuickSortStringsOutsideTheListFails) {
  std::vector<std::string> list = {"b", "a"};
  // The upper bound 5 lies beyond a list of two, which must raise error 9, subscript out of range,
  // instead of reading past the end.
  EXPECT_EQ(ErrorNumberOf([&] { QuickSortStrings(list, 0, 5); }), 9);
}

// ---- BrowseForFolder ----------------------------------------------------------------------

TEST(MyFile, BrowseForFolderGivesTheChosenFolderOrAnEmptyText) {
  ui::Script script;
  // The two answers are used in the order they are queued, and the empty one comes back as an
  // empty text.
  script.Folder("Z:\\home\\me\\Packages").Folder("");
  EXPECT_EQ(BrowseForFolder(nullptr, "Select destination directory"), "Z:\\home\\me\\Packages");
  EXPECT_EQ(BrowseForFolder(nullptr, "Select folder to add"), "");
  ASSERT_EQ(script.Shown().size(), 2u);
  EXPECT_EQ(script.Shown()[0].text, "Select destination directory");
  EXPECT_EQ(script.Shown()[1].kind, ui::PromptKind::Folder);
}

TEST(MyFile, DeleteFolderNeverRemovesAWholeDrive) {
  TempFolders t;
  // Drive Q: of the Wine prefix is a folder of this test.
  const fs::path drive = t.Root() / "drive";
  TempFolders::WriteFile(drive / "sub" / "keep.bin", "x");
  fs::create_directories(t.Root() / "wine" / "dosdevices");
  // Wine maps drive letters through links in dosdevices, so this link makes Q: lead to the test's
  // own folder.
  fs::create_directory_symlink(drive, t.Root() / "wine" / "dosdevices" / "q:");
  const char* oldPrefix = std::getenv("WINEPREFIX");
  // Copied at once because setenv may invalidate the text getenv points to. The pointer itself is
  // used later only to tell whether the variable was set.
  const std::string kept = oldPrefix ? oldPrefix : "";
  setenv("WINEPREFIX", (t.Root() / "wine").c_str(), 1);
  // Relative paths are tried from inside the drive folder, never the test's own folder.
  const fs::path before = fs::current_path();
  fs::current_path(drive / "sub");
  // The list spells the drive's root in several ways, including one that climbs above it, and adds
  // relative paths that end at the current folder. keep.bin lies in that folder, so a deletion
  // through any of them would take it along.
  for (const char* path : {"Q:\\", "Q:", "q:\\sub\\..", "Q:\\sub\\..\\..\\", "Q:\\.", ".", "x\\.."})
    DeleteFolder(path);
  // The working folder and WINEPREFIX belong to the whole process, so they are put back before the
  // check; later tests must not inherit them.
  fs::current_path(before);
  if (oldPrefix) setenv("WINEPREFIX", kept.c_str(), 1);
  else unsetenv("WINEPREFIX");
  EXPECT_TRUE(fs::exists(drive / "sub" / "keep.bin"));
}

TEST(MyFile, WriteTextFileThatFailsPartWayKeepsTheFileAsItWas) {
  TempFolders t;
  const fs::path file = t.ProgramNative() / "Scenario.xml";
  TempFolders::WriteFile(file, "the user's scenario");
  // Writes beyond 4 KB fail, as on a full disk.
  struct rlimit before {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  // Going over the file size limit raises SIGXFSZ, which ends the process by default. With the
  // signal ignored, the write fails with an error that the code can handle.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = before;
  // Only the soft limit is lowered, because a process without privileges could not raise the hard
  // limit again.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // Starts as true so that the check below passes only if the function really returned false.
  bool written = true;
  {
    ui::Script script;
    script.Answer(ui::vbOK, "occurred in WriteFile while processing");
    // 100000 bytes are far beyond the 4096 allowed, so the write breaks off after it has begun.
    written = WriteTextFile(t.Program() + "\\Scenario.xml", std::string(100000, 'x'));
    EXPECT_EQ(script.Remaining(), 0u);
  }
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_EQ(TempFolders::ReadFile(file), "the user's scenario");
  size_t entries = 0;
  // Counts regular files in the program folder; any temporary file left over by the failed write
  // would make it more than one.
  for (const auto& entry : fs::directory_iterator(t.ProgramNative())) entries += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(entries, 1u) << "no half-written file is left beside it";

  // Written whole, the file keeps its permissions.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_TRUE(WriteTextFile(t.Program() + "\\Scenario.xml", "new text"));
  EXPECT_EQ(TempFolders::ReadFile(file), "new text");
  // Replacing a file with a new one could give it default permissions, so the mode set above,
  // 0640, is compared exactly.
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(MyFile, CopyFolderNeverCopiesAFolderIntoItsOwnTree) {
  TempFolders t;
  TempFolders::WriteFile(t.ProgramNative() / "Route" / "Tiles" / "x.bin", "x");
  // The three destinations are a new folder inside the source, an existing one with a trailing
  // backslash, and the source itself in another letter case. Error 75 is the path/file access
  // error.
  for (const char* destination : {"\\Route\\Package", "\\route\\Tiles\\", "\\ROUTE"})
    EXPECT_EQ(ErrorNumberOf([&] { CopyFolder(t.Program() + "\\Route", t.Program() + destination, true); }), 75)
        << destination;
  EXPECT_FALSE(fs::exists(t.ProgramNative() / "Route" / "Package"));
  EXPECT_EQ(TempFolders::ReadFile(t.ProgramNative() / "Route" / "Tiles" / "x.bin"), "x");
  size_t entries = 0;
  for (auto it = fs::recursive_directory_iterator(t.ProgramNative()); it != fs::recursive_directory_iterator(); ++it)
    ++entries;
  // Route, Tiles and x.bin make three entries, so none of the refused copies left anything behind.
  EXPECT_EQ(entries, 3u);
  // A sibling whose name merely starts the same is a folder of its own.
  CopyFolder(t.Program() + "\\Route", t.Program() + "\\Route2", true);
  EXPECT_EQ(TempFolders::ReadFile(t.ProgramNative() / "Route2" / "Tiles" / "x.bin"), "x");
}
