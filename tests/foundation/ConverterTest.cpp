#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/Converter.h"
#include "platform/Paths.h"
#include "platform/SerzFormat.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {

const std::string kXml = "<a d:x=\"1\"><b>text</b><c/></a>";

// A program folder holding the installed converter.
struct ConverterFixture : TempFolders {
  ConverterFixture() {
    fs::copy_file(fs::path(VELDANE_PROGRAM_DIR) / "serz.exe", ProgramNative() / "serz.exe");
  }
};

}  // namespace

TEST(Converter, ConvertsThroughTheInstalledConverter) {
  ConverterFixture t;
  EXPECT_EQ(converter::ConverterPath(), t.Program() + "\\serz.exe");
  TempFolders::WriteFile(t.SimulatorNative() / "In.xml", kXml);
  const std::string sim = t.Simulator();
  ASSERT_TRUE(converter::ToBin(sim + "\\in.XML", sim + "\\Out.bin"));  // any case, as on Windows
  EXPECT_TRUE(serz::IsBinary(TempFolders::ReadFile(t.SimulatorNative() / "Out.bin")));
  ASSERT_TRUE(converter::ToXml(sim + "\\Out.bin", sim + "\\Back.xml"));
  EXPECT_EQ(TempFolders::ReadFile(t.SimulatorNative() / "Back.xml"), *serz::CanonicalXml(kXml));
}

TEST(Converter, FailedConversionLeavesNoStaleOutputAndTheInputUntouched) {
  ConverterFixture t;
  const fs::path sim = t.SimulatorNative();
  TempFolders::WriteFile(sim / "bad.bin", "garbage");
  TempFolders::WriteFile(sim / "bad.xml", "stale output of an earlier run");
  EXPECT_FALSE(converter::ToXml(t.Simulator() + "\\bad.bin", t.Simulator() + "\\bad.xml"));
  EXPECT_FALSE(fs::exists(sim / "bad.xml"));
  EXPECT_EQ(TempFolders::ReadFile(sim / "bad.bin"), "garbage");
  // A missing input and a missing converter fail the same way.
  EXPECT_FALSE(converter::ToBin(t.Simulator() + "\\none.xml", t.Simulator() + "\\none.bin"));
  fs::remove(t.ProgramNative() / "serz.exe");
  TempFolders::WriteFile(sim / "ok.xml", kXml);
  EXPECT_FALSE(converter::ToBin(t.Simulator() + "\\ok.xml", t.Simulator() + "\\ok.bin"));
  EXPECT_FALSE(fs::exists(sim / "ok.bin"));
}

TEST(Converter, BackupNamesRunFromBakToBak50ThenNone) {
  TempFolders t;
  const std::string file = t.Simulator() + "\\Scenario.bin";
  const fs::path native = t.SimulatorNative() / "Scenario.bin";
  EXPECT_EQ(converter::NextBackupName(file), file + ".bak");
  TempFolders::WriteFile(t.SimulatorNative() / "Scenario.bin.bak", "0");
  EXPECT_EQ(converter::NextBackupName(file), file + ".bak1");
  for (int n = 1; n <= 49; ++n) TempFolders::WriteFile(native.string() + ".bak" + std::to_string(n), "0");
  EXPECT_EQ(converter::NextBackupName(file), file + ".bak50");
  TempFolders::WriteFile(native.string() + ".bak50", "0");
  EXPECT_EQ(converter::NextBackupName(file), "");
  // A gap is filled first.
  fs::remove(native.string() + ".bak7");
  EXPECT_EQ(converter::NextBackupName(file), file + ".bak7");
}

TEST(Converter, ReplaceKeepsTheOriginalAsBackup) {
  TempFolders t;
  const fs::path sim = t.SimulatorNative();
  const std::string original = t.Simulator() + "\\Tracks.bin";
  const std::string work = t.Program() + "\\Tracks.bin";
  TempFolders::WriteFile(sim / "Tracks.bin", "old");
  TempFolders::WriteFile(t.ProgramNative() / "Tracks.bin", "new one");

  converter::ReplaceResult r = converter::ReplaceWithBackup(original, work);
  EXPECT_TRUE(r.replaced);
  EXPECT_EQ(r.backupPath, original + ".bak");
  EXPECT_EQ(TempFolders::ReadFile(sim / "Tracks.bin"), "new one");
  EXPECT_EQ(TempFolders::ReadFile(sim / "Tracks.bin.bak"), "old");
  EXPECT_EQ(TempFolders::ReadFile(t.ProgramNative() / "Tracks.bin"), "new one");  // work file kept

  TempFolders::WriteFile(t.ProgramNative() / "Tracks.bin", "newest");
  r = converter::ReplaceWithBackup(original, work);
  EXPECT_TRUE(r.replaced);
  EXPECT_EQ(r.backupPath, original + ".bak1");
  EXPECT_EQ(TempFolders::ReadFile(sim / "Tracks.bin.bak1"), "new one");
  EXPECT_EQ(TempFolders::ReadFile(sim / "Tracks.bin.bak"), "old");
  EXPECT_EQ(TempFolders::ReadFile(sim / "Tracks.bin"), "newest");

  // With every backup name taken the file is replaced without a backup.
  for (int n = 2; n <= 50; ++n) TempFolders::WriteFile(sim / ("Tracks.bin.bak" + std::to_string(n)), "b");
  TempFolders::WriteFile(t.ProgramNative() / "Tracks.bin", "last");
  r = converter::ReplaceWithBackup(original, work);
  EXPECT_TRUE(r.replaced);
  EXPECT_EQ(r.backupPath, "");
  EXPECT_EQ(TempFolders::ReadFile(sim / "Tracks.bin"), "last");
  EXPECT_EQ(TempFolders::ReadFile(sim / "Tracks.bin.bak1"), "new one");

  // A file that did not exist yet is simply put in place.
  r = converter::ReplaceWithBackup(t.Simulator() + "\\Fresh.bin", work);
  EXPECT_TRUE(r.replaced);
  EXPECT_EQ(r.backupPath, "");
  EXPECT_EQ(TempFolders::ReadFile(sim / "Fresh.bin"), "last");
}

TEST(Converter, ReplaceNeverLosesTheOriginal) {
  TempFolders t;
  const fs::path sim = t.SimulatorNative();
  const std::string original = t.Simulator() + "\\Scenario.bin";
  TempFolders::WriteFile(sim / "Scenario.bin", "original");
  TempFolders::WriteFile(t.ProgramNative() / "empty.bin", "");
  // A missing or empty new file is refused before anything is touched.
  for (const char* work : {"missing.bin", "empty.bin"}) {
    const converter::ReplaceResult r = converter::ReplaceWithBackup(original, t.Program() + "\\" + work);
    EXPECT_FALSE(r.replaced) << work;
    EXPECT_EQ(r.backupPath, "") << work;
  }
  // The copy of the new file fails (its place beside the original is taken by a folder).
  TempFolders::WriteFile(t.ProgramNative() / "new.bin", "new");
  TempFolders::WriteFile(sim / "Scenario.bin.veldane-new" / "blocker", "x");
  const converter::ReplaceResult r = converter::ReplaceWithBackup(original, t.Program() + "\\new.bin");
  EXPECT_FALSE(r.replaced);
  EXPECT_EQ(TempFolders::ReadFile(sim / "Scenario.bin"), "original");
  EXPECT_FALSE(fs::exists(sim / "Scenario.bin.bak"));
}

TEST(Converter, OnlyACompleteWellFormedDocumentCountsAsXml) {
  struct Case {
    const char* text;
    bool complete;
  };
  for (const Case& c : {Case{"<a/>", true}, Case{"\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<a><b>t</b></a>\r\n", true},
                        Case{"<!-- note --><a x=\"1\"/><?pi x?>", true}, Case{"", false}, Case{"   ", false},
                        Case{"<a><b>t</b>", false}, Case{"<a/><b/>", false}, Case{"text<a/>", false},
                        Case{"<a/>trailing", false}, Case{"garbage", false}, Case{"<a x=1/>", false}}) {
    EXPECT_EQ(converter::IsCompleteXml(c.text), c.complete) << c.text;
  }
}
