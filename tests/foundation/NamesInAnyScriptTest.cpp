// Files named in scripts the code page lacks: each name has one internal form and back,
// two names that differ in one letter never meet, and every backup, list and message
// names the file itself.
#include <gtest/gtest.h>

#include <QString>
#include <set>

#include "foundation/Converter.h"
#include "platform/Cp1252.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/TreeWalk.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {

const std::string kLodz = "\xC5\x81\xC3\xB3" "d\xC5\xBA wagon.bin";                     // Łódź wagon.bin
const std::string kSodz = "\xC5\x9A\xC3\xB3" "d\xC5\xBA wagon.bin";                     // Śódź wagon.bin
const std::string kJapanese = "W\xC3\xA4gen_\xC3\xBC\xC3\xA9_\xE8\xB2\xA8\xE8\xBB\x8A.bin";  // Wägen_üé_貨車.bin

class NamesInAnyScript : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& [name, bytes] : {std::pair{kLodz, "L"}, std::pair{kSodz, "S"}, std::pair{kJapanese, "J"}})
      TempFolders::WriteFile(Folder() / name, bytes);
  }
  fs::path Assets() const { return t.SimulatorNative() / "Assets"; }
  fs::path Folder() const { return Assets() / "Kuju" / "Wagons"; }
  // The file as an open dialog hands it over.
  std::string Chosen(const std::string& name) const {
    return paths::ToInternal(QString::fromUtf8((Folder() / name).string()));
  }
  // Replaces the file with new bytes through a staged file, as a save does; the backup's
  // native name.
  std::string SaveOver(const std::string& internal, const std::string& bytes) {
    const std::string staged = converter::StagingName(internal);
    TempFolders::WriteFile(paths::ToNative(staged), bytes);
    const converter::ReplaceResult replaced = converter::ReplaceWithBackup(internal, staged, converter::BackupName::AppendBak);
    EXPECT_TRUE(replaced) << replaced.problem;
    return paths::ToNative(replaced.backupPath).filename().string();
  }
  TempFolders t;
};

}  // namespace

TEST_F(NamesInAnyScript, EachNameOpensAndSavesItsOwnFile) {
  const std::string lodz = Chosen(kLodz), sodz = Chosen(kSodz), japanese = Chosen(kJapanese);
  EXPECT_NE(lodz, sodz);
  for (const auto& [internal, name] : {std::pair{lodz, kLodz}, std::pair{sodz, kSodz}, std::pair{japanese, kJapanese}}) {
    EXPECT_EQ(paths::ToNative(internal), Folder() / name);
    EXPECT_EQ(paths::Display(internal), QString::fromUtf8((Folder() / name).string()));
    EXPECT_EQ(cp1252::ToQString(paths::NameOf(internal)), QString::fromUtf8(name));
  }
  EXPECT_EQ(TempFolders::ReadFile(paths::ToNative(sodz)), "S");

  // Saving Śódź backs up Śódź under its own name and leaves Łódź alone.
  EXPECT_EQ(SaveOver(sodz, "S2"), kSodz + ".bak");
  EXPECT_EQ(TempFolders::ReadFile(Folder() / kSodz), "S2");
  EXPECT_EQ(TempFolders::ReadFile(Folder() / (kSodz + ".bak")), "S");
  EXPECT_EQ(TempFolders::ReadFile(Folder() / kLodz), "L");
  EXPECT_EQ(SaveOver(japanese, "J2"), kJapanese + ".bak");
  EXPECT_EQ(TempFolders::ReadFile(Folder() / (kJapanese + ".bak")), "J");

  // The case-blind look-up still finds a name the content spells in another case.
  const std::string otherCase = paths::ToInternal(t.SimulatorNative()) + "\\ASSETS\\kuju\\WAGONS\\" +
                                cp1252::FromUtf8("\xC5\x81\xC3\x93" "D\xC5\xBA WAGON.BIN");  // ŁÓDź WAGON.BIN
  EXPECT_EQ(paths::ToNative(otherCase), Folder() / kLodz);
  // A name that differs in a letter the code page lacks is another name.
  const std::string lower = paths::ToInternal(Folder()) + "\\" + cp1252::FromUtf8("\xC5\x82\xC3\xB3" "d\xC5\xBA wagon.bin");
  EXPECT_FALSE(paths::InternalPath(lower).Exists());
}

TEST_F(NamesInAnyScript, ListsNameEachFileOnceAndMayDeleteThemInsideAssets) {
  std::set<std::string> listed;
  paths::WalkTree(paths::InternalPath::FromNative(Folder()), [&](paths::WalkedFolder& folder) {
    for (const std::string& file : folder.files) listed.insert(file);
    return true;
  });
  ASSERT_EQ(listed.size(), 3u);
  std::set<QString> shown;
  for (const std::string& file : listed) {
    shown.insert(cp1252::ToQString(file));
    const std::string internal = paths::ToInternal(Folder()) + "\\" + file;
    EXPECT_EQ(paths::ToNative(internal).parent_path(), Folder());
    EXPECT_TRUE(paths::ResolvesInside(internal, paths::ToInternal(Assets()))) << file;
    EXPECT_TRUE(paths::InsideFolder(paths::ToInternal(Assets())).Holds(internal)) << file;
  }
  EXPECT_EQ(shown, (std::set<QString>{QString::fromUtf8(kLodz), QString::fromUtf8(kSodz), QString::fromUtf8(kJapanese)}));
}

// A byte of a native name that is no UTF-8 is kept: the name is listed, shown and
// reached as it is.
TEST_F(NamesInAnyScript, NamesThatAreNoUtf8AreKept) {
  const std::string raw = "Caf\xE9 old.bin";  // a name written in 1252 by another system
  TempFolders::WriteFile(Folder() / raw, "R");
  const std::string internal = paths::ToInternal(Folder() / raw);
  EXPECT_EQ(paths::ToNative(internal), Folder() / raw);
  EXPECT_EQ(paths::ToInternal(paths::Display(internal)), internal);
  EXPECT_EQ(paths::FromDisplayText(paths::DisplayText(internal)), internal);
  EXPECT_EQ(SaveOver(internal, "R2"), raw + ".bak");
}
