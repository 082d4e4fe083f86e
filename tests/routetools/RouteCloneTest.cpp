// The widget-free steps of the clone and delete commands.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/SharedState.h"
#include "platform/PlainName.h"
#include "routetools/RouteClone.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;
using namespace routeclone;

namespace {

// Sample for the edit tests: an identity of two number halves and a DevString, then names of which
// French and Spanish are empty. The DevString and the Key both start with "old-", so one search
// can show that both were replaced.
const char* kProperties =
    "<cScenarioProperties>\r\n\t<ID><cGUID><UUID>\r\n\t\t<e d:type=\"sUInt64\">111</e>\r\n"
    "\t\t<e d:type=\"sUInt64\">222</e>\r\n\t</UUID><DevString d:type=\"cDeltaString\">old-dev</DevString>"
    "</cGUID></ID>\r\n\t<DisplayName><Localisation-cUserLocalisedString>\r\n"
    "\t\t<English d:type=\"cDeltaString\">Old</English><French d:type=\"cDeltaString\"></French>"
    "<Italian d:type=\"cDeltaString\">Vecchio</Italian><German d:type=\"cDeltaString\">Alt</German>"
    "<Spanish d:type=\"cDeltaString\"></Spanish><Dutch d:type=\"cDeltaString\">Oud</Dutch>"
    "<Key d:type=\"cDeltaString\">old-key</Key>\r\n\t</Localisation-cUserLocalisedString></DisplayName>\r\n"
    "</cScenarioProperties>\r\n";

TEST(RouteClone, BatchLineCopiesEverythingAndRefusesWhatCouldRunSomethingElse) {
  EXPECT_EQ(CloneBatchLine("Z:\\R\\Scenarios\\a b", "Z:\\R\\Scenarios\\c"),
            "call xcopy \"Z:\\R\\Scenarios\\a b\\*.*\" \"Z:\\R\\Scenarios\\c\\*.*\" /s /y\r\n");
  // A percent sign is doubled so that the batch file reads it as one: 100% becomes 100%%. The &
  // needs no change because it stands inside the quotes.
  EXPECT_EQ(CloneBatchLine("Z:\\100%\\x", "Z:\\t & u"), "call xcopy \"Z:\\100%%\\x\\*.*\" \"Z:\\t & u\\*.*\" /s /y\r\n");
  // A quote would close the quoted path, a line break would start a new batch line, and an empty
  // path names nothing. Each is tried as source and as target, and an empty result is the refusal.
  for (const char* bad : {"Z:\\x\" & del *.* & \"", "Z:\\a\r\ndel x", "Z:\\a\nb", ""}) {
    EXPECT_EQ(CloneBatchLine(bad, "Z:\\t"), "") << bad;
    EXPECT_EQ(CloneBatchLine("Z:\\s", bad), "") << bad;
  }
}

TEST(RouteClone, SiblingFolderIsBesideTheSourceWhateverTheWordsOfItsPath) {
  EXPECT_EQ(SiblingFolder("Z:\\Sim\\Content\\Routes\\abc", "new"), "Z:\\Sim\\Content\\Routes\\new");
  // A folder named Routes higher up is no anchor.
  EXPECT_EQ(SiblingFolder("Z:\\MyRoutes\\Scenarios\\Sim\\Content\\Routes\\r\\Scenarios\\s", "n"),
            "Z:\\MyRoutes\\Scenarios\\Sim\\Content\\Routes\\r\\Scenarios\\n");
  // A backslash at the end does not count as a level: the result is Z:\a\n, not Z:\a\b\n.
  EXPECT_EQ(SiblingFolder("Z:\\a\\b\\", "n"), "Z:\\a\\n");
}

TEST(RouteClone, PlainFolderNames) {
  for (const char* ok : {"abc", "a.b", "3f2c-aa"}) EXPECT_TRUE(paths::IsPlainName(ok)) << ok;
  // Besides separators and the dot names, a name that merely ends in dots, such as "x..", is
  // refused.
  for (const char* bad : {"", ".", "..", "a\\b", "a/b", "..\\x", "x..", "No Scenarios folder found\\.."})
    EXPECT_FALSE(paths::IsPlainName(bad)) << bad;
}

TEST(RouteClone, IdentityAndNameEditsChangeOnlyTheirElements) {
  std::string text = kProperties;
  ASSERT_TRUE(HasIdentity(text));
  Identity id{"0A1B2C3D-0000-0000-0000-00000000000F", "123456789", "987654321"};
  // The text for the DevString is passed apart from the identity, and it is written in the letter
  // case given: the upper-case form is found again below.
  ASSERT_TRUE(EditIdentity(text, id, id.text));
  // The name is handed over already escaped and must appear in the text unchanged, so a caller has
  // to escape it first.
  ASSERT_TRUE(EditDisplayName(text, "New &amp; Better", "fresh-key"));
  EXPECT_NE(text.find("<e d:type=\"sUInt64\">123456789</e>"), std::string::npos);
  EXPECT_NE(text.find("<e d:type=\"sUInt64\">987654321</e>"), std::string::npos);
  EXPECT_NE(text.find(">0A1B2C3D-0000-0000-0000-00000000000F</DevString>"), std::string::npos);
  // French and Spanish were empty before, so the edit fills empty elements as well as replacing
  // filled ones.
  for (const char* language : {"English", "French", "Italian", "German", "Spanish"})
    EXPECT_NE(text.find(std::string("<") + language + " d:type=\"cDeltaString\">New &amp; Better</" + language),
              std::string::npos)
        << language;
  EXPECT_NE(text.find(">Oud</Dutch>"), std::string::npos);  // other languages are left alone
  EXPECT_NE(text.find(">fresh-key</Key>"), std::string::npos);
  EXPECT_EQ(text.find("old-"), std::string::npos);
  // Lower gives the lower-case form of the identity's text, while the DevString above kept its
  // capitals.
  EXPECT_EQ(id.Lower(), "0a1b2c3d-0000-0000-0000-00000000000f");
}

TEST(RouteClone, TextsWithoutAnIdentityAreNotCloneable) {
  EXPECT_FALSE(HasIdentity(""));
  EXPECT_FALSE(HasIdentity("<cScenarioProperties><DisplayName/></cScenarioProperties>"));
  EXPECT_FALSE(HasIdentity("<UUID><e>1</e></UUID>"));  // one half only, no DevString
  std::string text = "<x><DisplayName></DisplayName></x>";
  Identity id = NewIdentity();
  // Editing reports failure when the text has no identity to replace, so the result must be
  // checked before the text is saved.
  EXPECT_FALSE(EditIdentity(text, id, id.text));
}

TEST(RouteClone, NewIdentitiesDiffer) {
  const Identity a = NewIdentity(), b = NewIdentity();
  EXPECT_NE(a.text, b.text);
  // 32 hexadecimal digits in groups of 8, 4, 4, 4 and 12, plus four hyphens, make 36 characters.
  EXPECT_EQ(a.text.size(), 36u);
  EXPECT_FALSE(a.low.empty());
  EXPECT_FALSE(a.high.empty());
}

TEST(RouteClone, ChecksumAndBackupsGoFromTheFolderOnly) {
  TempFolders folders;
  const fs::path f = folders.SimulatorNative() / "s";
  // The names sit on both sides of the rule: ".bak3" goes like ".bak", the properties stay while
  // their ".MD5" goes, and the backup in the subfolder stays because the removal does not descend.
  for (const char* name : {"ScenarioProperties.xml", "ScenarioProperties.xml.MD5", "Scenario.bak", "Scenario.bak3",
                           "Scenario.bin", "sub/Keep.bak"})
    TempFolders::WriteFile(f / name, "x");
  RemoveChecksumAndBackups(folders.Internal("RailWorks/s"));
  EXPECT_TRUE(fs::exists(f / "ScenarioProperties.xml"));
  EXPECT_TRUE(fs::exists(f / "Scenario.bin"));
  EXPECT_TRUE(fs::exists(f / "sub" / "Keep.bak"));
  EXPECT_FALSE(fs::exists(f / "ScenarioProperties.xml.MD5"));
  EXPECT_FALSE(fs::exists(f / "Scenario.bak"));
  EXPECT_FALSE(fs::exists(f / "Scenario.bak3"));
}

TEST(RouteClone, DeletesStayInsideContentAndNeverPassALink) {
  TempFolders folders;
  // SimulatorPath is shared by the whole program. It is reset before use and again at the end, so
  // that this test neither inherits a path nor leaves its own behind.
  ResetSharedState();
  SimulatorPath = folders.Simulator();
  const fs::path content = folders.SimulatorNative() / "Content";
  TempFolders::WriteFile(content / "Routes" / "r" / "Scenarios" / "s" / "a.txt", "x");
  TempFolders::WriteFile(folders.Root() / "outside" / "keep.txt", "x");
  // The link lies inside Content but leads to a folder outside it, so a check of the path's text
  // alone would accept it.
  fs::create_directory_symlink(folders.Root() / "outside", content / "Routes" / "r" / "Scenarios" / "link");
  const std::string base = folders.Internal("RailWorks/Content/Routes/r/Scenarios");
  // The Content folder itself is refused too; only something below it may be deleted.
  EXPECT_FALSE(DeletableContentFolder(folders.Internal("RailWorks/Content")));
  EXPECT_FALSE(DeletableContentFolder(folders.Internal("outside")));
  EXPECT_FALSE(DeleteContentFolder(base + "\\link"));
  // Read as text, the six ".." climb from link over Scenarios, r, Routes, Content and RailWorks to
  // the root, so the path ends at the outside folder although it begins inside Content.
  EXPECT_FALSE(DeleteContentFolder(base + "\\link\\..\\..\\..\\..\\..\\..\\outside"));
  EXPECT_TRUE(fs::exists(folders.Root() / "outside" / "keep.txt"));
  // An ordinary folder in the same place is deleted with its file, so the refusals above come from
  // the link and the path, not from the place.
  EXPECT_TRUE(DeleteContentFolder(base + "\\s"));
  EXPECT_FALSE(fs::exists(content / "Routes" / "r" / "Scenarios" / "s"));
  ResetSharedState();
}

}  // namespace
