// The Quick Drive checker's text work on blueprint texts: the exact-case readers, the
// class, the path parts, the rows and missing vehicles of both checks, the listing's
// cells and the save forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/Paths.h"
#include "scenarios/QuickDriveCheck.h"
#include "scenarios/QuickDriveCheckDemo.h"
#include "support/TempFolders.h"
#include "support/ScriptNames.h"

namespace {

using demo::QdBlueprint;
using demo::QdVehicle;

// No trailing backslash here, because the expected paths below append "\\Assets\\..." to it
// themselves.
const std::string kSim = "Z:\\sim";
// Ends in a backslash because a found file's full path is the plain join of folder and name;
// without it the two would run together.
const std::string kFolder = "Z:\\sim\\Assets\\Prov\\Prod\\PreLoad\\";

// Stands in for the disk: a path exists only if the test put it in present, compared exactly and
// with case. It also records the questions in order, so a test can check which spelling was tried
// first. Tests pass it through std::ref so that the record ends up in their own object and not in
// a copy.
struct Presence {
  std::set<std::string> present;
  std::vector<std::string> asked;
  bool operator()(const std::string& path) {
    asked.push_back(path);
    return present.count(path) > 0;
  }
};

// Builds the Found value that CheckText needs and checks on the way that the path really is one to
// convert. It uses EXPECT because ASSERT cannot be used in a function that returns a value; folder
// and name are added to the message to show which call failed.
qdcheck::Found Convertible(const std::string& name = "QD.bin", const std::string& folder = kFolder) {
  qdcheck::Found found = qdcheck::CheckFound(name, folder);
  EXPECT_EQ(found.action, qdcheck::Found::kConvert) << folder + name;
  return found;
}

// The position is 1-based and is both input and output. On a hit it ends on the "<" of the closing
// tag; on a miss it becomes 0 and the value is left alone. A start of 0 is itself a miss, so a
// failed read followed by another from the same position fails too.
TEST(QuickDriveCheckText, GetDetailComparesTagsExactlyAndMovesToTheClosingTag) {
  const std::string text = "<a><provider>lower</provider><Provider d:type=\"x\">Upper</Provider><Empty></Empty>";
  struct Case {
    int32_t start;
    const char* tag;
    bool found;
    const char* value;
    int32_t end;
  };
  // The end values can be counted from the text: "<a>" fills 1 to 3, "<provider>" 4 to 13 and
  // "lower" 14 to 18, so its closing tag starts at 19. The opening tag with the attribute fills 30
  // to 50 and "Upper" 51 to 55, which gives 56. Changing the text means counting these again.
  const Case cases[] = {
      {1, "Provider", true, "Upper", 56},   // "<provider" does not match
      {1, "provider", true, "lower", 19},
      {20, "provider", false, "kept", 0},   // none at or after the start
      {1, "Empty", true, "", 74},
      {0, "Provider", false, "kept", 0},    // no search from 0
      {1, "Missing", false, "kept", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " from " + std::to_string(c.start));
    int32_t position = c.start;
    std::string value = "kept";
    EXPECT_EQ(qdcheck::GetDetail(text, position, c.tag, value), c.found);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(position, c.end);
    if (c.found) {
      // Position is 1-based and substr 0-based, hence the minus one; the 2 covers the "</" before
      // the tag name.
      EXPECT_EQ(text.substr(static_cast<size_t>(position - 1), 2 + std::string(c.tag).size()),
                std::string("</") + c.tag);
    }
  }
}

// The fallback depends on whether the language's element is there, not on whether it holds text.
// German has an empty loco name in this blueprint, so the result is empty, while Welsh has no
// element and falls through to English.
TEST(QuickDriveCheckText, GetNameTakesTheLanguageElseTheFirstPresentOne) {
  QdBlueprint b;
  b.locoName = "Class 37 & friends";  // stored as "&amp;"
  b.displayName = "Coal run";
  b.germanDisplayName = "Kohlezug";
  const std::string xml = demo::QuickDriveBlueprintXml(b);
  struct Case {
    const char* language;
    const char* loco;
    const char* display;
  };
  const Case cases[] = {
      {"English", "Class 37 & friends", "Coal run"},
      {"German", "", "Kohlezug"},                          // present but empty: no fallback
      {"Welsh", "Class 37 & friends", "Coal run"},         // absent: English comes first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    // Both start with a value that no case expects, so the empty German loco name proves that
    // GetName wrote to it.
    std::string loco = "old", display = "old";
    qdcheck::GetName(xml, loco, c.language, display);
    EXPECT_EQ(loco, c.loco);
    EXPECT_EQ(display, c.display);
  }
  // Only a Dutch name: the last of the languages tried.
  const std::string dutch = "<LocoName><Dutch>Loc</Dutch></LocoName><DisplayName><Dutch>Trein</Dutch></DisplayName>";
  std::string loco, display;
  qdcheck::GetName(dutch, loco, "English", display);
  EXPECT_EQ(loco, "Loc");
  EXPECT_EQ(display, "Trein");
  // No language at all: the loco name is empty and the display name keeps its value.
  display = "kept";
  // The two outputs differ when nothing is found: loco still holds "Loc" from the call before and
  // must be cleared, whereas display must come back untouched. A caller that reuses its display
  // variable therefore keeps the earlier text.
  qdcheck::GetName("<LocoName><Key>k</Key></LocoName><DisplayName></DisplayName>", loco, "English", display);
  EXPECT_EQ(loco, "");
  EXPECT_EQ(display, "kept");
}

// The class name is the element's text without its leading "c", up to the closing bracket.
TEST(QuickDriveCheckText, TheClassIsTheFirstElementAfterBlueprint) {
  QdBlueprint fragment;
  fragment.fragment = true;
  EXPECT_EQ(qdcheck::BlueprintClass(demo::QuickDriveBlueprintXml(QdBlueprint{})), "ConsistBlueprint");
  EXPECT_EQ(qdcheck::BlueprintClass(demo::QuickDriveBlueprintXml(fragment)), "ConsistFragmentBlueprint");
  // Line breaks between the two tags are skipped, but attributes stay part of the result, so this
  // text would not equal a plain "ConsistBlueprint".
  EXPECT_EQ(qdcheck::BlueprintClass("<Blueprint>\r\n<cConsistBlueprint d:id=\"5\">"), "ConsistBlueprint d:id=\"5\"");
  EXPECT_EQ(qdcheck::BlueprintClass(""), "");
  // "<BlueprintID>" must not pass for "<Blueprint>"; the tag has to match through to its bracket.
  EXPECT_EQ(qdcheck::BlueprintClass("<BlueprintID><cX>"), "");
}

// Runs the same path through both classifiers, since the check and the listing differ on purpose
// in two cases: an upper-case ".BIN", and "Fragment" in the file name.
TEST(QuickDriveCheckText, AFoundFileIsIgnoredListedOrConvertedByItsPath) {
  struct Case {
    const char* folder;
    const char* name;
    qdcheck::Found::Action check;
    qdcheck::Found::Action listing;
    const char* belowAssets;
  };
  // The PreLoad folder is matched in any case. "QD.BIN" gets a bare row from the check but is
  // converted by the listing. The listing drops "My Fragment.bin" for its file name, yet keeps a
  // file whose folder is called "fragment pack". The last two hold "PreLoad" in their paths but
  // lack the expected parts below Assets, so they are invalid and not just ignored.
  const Case cases[] = {
      {"Z:\\sim\\Assets\\Prov\\Prod\\Consists\\", "QD.bin", qdcheck::Found::kIgnore, qdcheck::Found::kIgnore, ""},
      {"Z:\\sim\\Assets\\Prov\\Prod\\preload\\", "QD.bin", qdcheck::Found::kConvert, qdcheck::Found::kConvert,
       "Prov\\Prod\\preload\\QD.bin"},
      {"Z:\\sim\\Assets\\Prov\\Prod\\PreLoad\\", "QD.BIN", qdcheck::Found::kRow, qdcheck::Found::kConvert,
       "Prov\\Prod\\PreLoad\\QD.BIN"},
      {"Z:\\sim\\Assets\\Prov\\Prod\\PreLoad\\", "My Fragment.bin", qdcheck::Found::kConvert,
       qdcheck::Found::kIgnore, "Prov\\Prod\\PreLoad\\My Fragment.bin"},
      {"Z:\\sim\\Assets\\Prov\\Prod\\PreLoad\\fragment pack\\", "QD.bin", qdcheck::Found::kConvert,
       qdcheck::Found::kConvert, "Prov\\Prod\\PreLoad\\fragment pack\\QD.bin"},
      {"Z:\\sim\\Assets\\Prov\\", "PreLoadStray.bin", qdcheck::Found::kInvalid, qdcheck::Found::kInvalid, ""},
      {"Z:\\elsewhere\\PreLoad\\", "QD.bin", qdcheck::Found::kInvalid, qdcheck::Found::kInvalid, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + c.name);
    const qdcheck::Found check = qdcheck::CheckFound(c.name, c.folder);
    const qdcheck::Found listing = qdcheck::ListingFound(c.name, c.folder);
    EXPECT_EQ(check.action, c.check);
    EXPECT_EQ(listing.action, c.listing);
    EXPECT_EQ(check.fullPath, std::string(c.folder) + c.name);
    if (c.check == qdcheck::Found::kInvalid) {
      // The message names the file without its folder; the fixture's kStray has the same form, so
      // a change of wording affects both.
      EXPECT_EQ(check.message, std::string(c.name) + " is invalid and contains errors");
    } else if (c.check != qdcheck::Found::kIgnore) {
      EXPECT_EQ(check.parts.BelowAssets(), c.belowAssets);
    }
    if (c.check == qdcheck::Found::kRow) {
      // A file listed without conversion has no names to show, so the first and last of its three
      // cells stay empty around the path.
      EXPECT_EQ(check.row, std::string("\t") + c.belowAssets + "\t");
    }
  }
}

TEST(QuickDriveCheckText, TheConsistCheckListsTheBlueprintAndCollectsEveryMissingVehicle) {
  QdBlueprint b;
  // The order matters: the expected missing list and the indexes into exists.asked both follow it.
  b.vehicles = {{"Prov", "Prod", "Loco\\loco.xml"},           // present as .bin
                {"Prov", "Coal & Ore", "Wagon\\hopper.bin"},   // present only once decoded
                {"Prov", "Prod", "Gone\\gone.xml"},            // missing, three times
                {"Prov", "Prod", "Gone\\gone.xml"},
                {"Prov", "Prod", "Caps\\caps.XML"},            // looked up as written
                {"Prov", "Prod", "Gone\\gone.xml"}};
  const std::string xml = demo::QuickDriveBlueprintXml(b);
  Presence exists;
  exists.present = {kSim + "\\Assets\\Prov\\Prod\\Loco\\loco.bin", kSim + "\\Assets\\Prov\\Coal & Ore\\Wagon\\hopper.bin"};
  const qdcheck::Checked checked =
      qdcheck::CheckText(qdcheck::Kind::Consists, Convertible(), xml, "English", kSim, std::ref(exists));
  EXPECT_TRUE(checked.matched);
  EXPECT_TRUE(checked.listed);
  EXPECT_EQ(checked.row, "Class 37\tProv\\Prod\\PreLoad\\QD.bin\tCoal run");
  const std::string gone = kSim + "\\Assets\\Prov\\Prod\\Gone\\gone.bin";
  // Duplicates are kept and the order is that of the blueprint, so the repeated vehicle appears
  // three times, with the other one between. Only a lower-case ".xml" is turned into ".bin";
  // "caps.XML" is looked up and reported unchanged.
  EXPECT_EQ(checked.missing,
            (std::vector<std::string>{gone, gone, kSim + "\\Assets\\Prov\\Prod\\Caps\\caps.XML", gone}));
  // Index 0 was loco.bin, found at once. The second vehicle is asked for first as stored, with
  // "&amp;", and only after that fails in decoded form, so one vehicle can cost two lookups.
  EXPECT_EQ(exists.asked[1], kSim + "\\Assets\\Prov\\Coal &amp; Ore\\Wagon\\hopper.bin");
  EXPECT_EQ(exists.asked[2], kSim + "\\Assets\\Prov\\Coal & Ore\\Wagon\\hopper.bin");

  // The report: each missing vehicle with its caller, paths as the system writes them.
  const std::string lines = qdcheck::MissingLines(gone, kFolder + "QD.bin");
  EXPECT_EQ(lines, paths::DisplayText(gone) + "\r\n   Called by " + paths::DisplayText(kFolder + "QD.bin") + "\r\n\r\n");
  EXPECT_EQ(qdcheck::MissingReport(lines),
            "The following items were missing/not found (could be in .ap files)) \r\n\r\n" + lines);
  // With nothing missing there is no report at all, not a heading by itself.
  EXPECT_EQ(qdcheck::MissingReport(""), "");
}

// Separates the three results of CheckText: matched means the class fits the kind of check, listed
// means a row is shown, and missing is filled for a matched file even when it is not listed.
TEST(QuickDriveCheckText, EachCheckListsOnlyItsOwnClassAndNothingBelowSimulation) {
  QdBlueprint consist;
  consist.vehicles = {{"Prov", "Prod", "Gone\\gone.xml"}};
  QdBlueprint fragment = consist;
  fragment.fragment = true;
  Presence none;
  const qdcheck::Found found = Convertible();
  const qdcheck::Checked fragmentOfConsists = qdcheck::CheckText(
      qdcheck::Kind::Fragments, found, demo::QuickDriveBlueprintXml(consist), "English", kSim, std::ref(none));
  EXPECT_FALSE(fragmentOfConsists.matched);
  EXPECT_TRUE(fragmentOfConsists.missing.empty()) << "an unlisted class is not checked";
  const qdcheck::Checked consistOfFragments = qdcheck::CheckText(
      qdcheck::Kind::Consists, found, demo::QuickDriveBlueprintXml(fragment), "English", kSim, std::ref(none));
  EXPECT_FALSE(consistOfFragments.matched);
  const qdcheck::Checked fragments = qdcheck::CheckText(
      qdcheck::Kind::Fragments, found, demo::QuickDriveBlueprintXml(fragment), "English", kSim, std::ref(none));
  EXPECT_TRUE(fragments.listed);
  // Unlike a consist's row, a fragment's row has its path starting at "Assets\\" and both name
  // cells empty.
  EXPECT_EQ(fragments.row, "\tAssets\\Prov\\Prod\\PreLoad\\QD.bin\t");
  EXPECT_EQ(fragments.missing.size(), 1u);
  const qdcheck::Checked hidden =
      qdcheck::CheckText(qdcheck::Kind::Consists, Convertible("QD.bin", kFolder + "Simulation\\"),
                         demo::QuickDriveBlueprintXml(consist), "English", kSim, std::ref(none));
  EXPECT_TRUE(hidden.matched);
  EXPECT_FALSE(hidden.listed);
  EXPECT_EQ(hidden.missing.size(), 1u) << "tested though not listed";
  const qdcheck::Checked empty =
      qdcheck::CheckText(qdcheck::Kind::Consists, found, "", "English", kSim, std::ref(none));
  EXPECT_FALSE(empty.matched) << "a failed conversion is skipped";
}

// Removes the product from the second of three vehicles. Reading stops there, so c.bin is not
// reported although it is absent too; a.bin was already collected and the file keeps its row.
TEST(QuickDriveCheckText, AnEntryLackingAFieldEndsTheVehicleCheckOfItsFile) {
  QdBlueprint b;
  b.vehicles = {{"P", "Q", "a.bin"}, {"P", "Q", "b.bin"}, {"P", "Q", "c.bin"}};
  std::string xml = demo::QuickDriveBlueprintXml(b);
  // Starts 200 characters before "b.bin" to land in the second entry and not the first. If the
  // demo's XML changes its length, this distance may need adjusting; the assertion below stops the
  // test when no product tag lies before "b.bin".
  const size_t second = xml.find("<Product", xml.find("b.bin") - 200);
  ASSERT_LT(second, xml.find("b.bin"));
  // The 10 is the length of "</Product>", so the closing tag goes as well.
  xml.erase(second, xml.find("</Product>", second) + 10 - second);
  Presence none;
  const qdcheck::Checked checked =
      qdcheck::CheckText(qdcheck::Kind::Consists, Convertible(), xml, "English", kSim, std::ref(none));
  EXPECT_EQ(checked.missing, (std::vector<std::string>{kSim + "\\Assets\\P\\Q\\a.bin"}));
  EXPECT_TRUE(checked.listed);
}

// A row has twelve cells: path, name, description, five stored values and four routes. Of the six
// routes r5 and r6 are dropped, and a blueprint without routes still gets four empty cells, which
// keeps the columns aligned.
TEST(QuickDriveCheckText, TheListingRowHoldsTheStoredValuesAndFourRoutes) {
  QdBlueprint six;
  six.routes = {"r1", "r2", "r3", "r4", "r5", "r6"};
  six.germanDisplayName = "Kohlezug";
  const qdcheck::Found found = qdcheck::ListingFound("QD.bin", kFolder);
  ASSERT_EQ(found.action, qdcheck::Found::kConvert);
  EXPECT_EQ(qdcheck::ListingRow(found, demo::QuickDriveBlueprintXml(six), "English"),
            "Prov\\Prod\\PreLoad\\QD.bin\tCoal run\tCoal run\t1960\t2050\teTrue\teConsistTypeFreightCoal\tDiesel\t"
            "r1\tr2\tr3\tr4");
  // A language with no entry: the name falls back, the description stays empty.
  EXPECT_EQ(qdcheck::ListingRow(found, demo::QuickDriveBlueprintXml(QdBlueprint{}), "Welsh"),
            "Prov\\Prod\\PreLoad\\QD.bin\tCoal run\t\t1960\t2050\teTrue\teConsistTypeFreightCoal\tDiesel\t\t\t\t");
  // 43 characters reach just past the third tab: 24 for the path, 8 for each "Kohlezug" and 3
  // tabs.
  EXPECT_EQ(qdcheck::ListingRow(found, demo::QuickDriveBlueprintXml(six), "German")->substr(0, 43),
            "Prov\\Prod\\PreLoad\\QD.bin\tKohlezug\tKohlezug\t");
  QdBlueprint fragment;
  fragment.fragment = true;
  // A fragment blueprint gives no row at all, even when its file name did not reveal it.
  EXPECT_FALSE(qdcheck::ListingRow(found, demo::QuickDriveBlueprintXml(fragment), "English"));
  // A missing field leaves its cell empty; the fields after it are still read.
  std::string noEra = demo::QuickDriveBlueprintXml(six);
  const size_t era = noEra.find("<EraStartYear");
  // The 15 is the length of "</EraStartYear>"; the whole element goes, and 2050 must stay in its
  // own column.
  noEra.erase(era, noEra.find("</EraStartYear>") + 15 - era);
  EXPECT_EQ(qdcheck::ListingRow(found, noEra, "English"),
            "Prov\\Prod\\PreLoad\\QD.bin\tCoal run\tCoal run\t\t2050\teTrue\teConsistTypeFreightCoal\tDiesel\t"
            "r1\tr2\tr3\tr4");
}

// Names and the description as the simulator's XML holds them (UTF-8 and entities) are
// shown decoded: in the check grid's row, and in the listing's row that the spreadsheet
// and the saved list take.
TEST(QuickDriveCheckText, NamesAndTheDescriptionAreShownDecoded) {
  QdBlueprint b;
  b.locoName = "6400 (DB, Belgi\xC3\xAB)";
  // The literal is split because a hex escape takes in all hex digits after it: "\x96" followed by
  // "BB" would be read as one escape.
  b.displayName = "D-trein DB/\xC3\x96" "BB/FS Gr\xC3\xBC" "n R&amp;D \xC5\x81\xC3\xB3" "d\xC5\xBA";
  const std::string loco = "6400 (DB, Belgi\xEB)";
  // Characters of the Windows code page become one byte, such as 0xEB. Others become 0x81 and the
  // code point as seven decimal digits: U+0141 is 321, giving "0000321", and U+017A is 378.
  const std::string shown = "D-trein DB/\xD6" "BB/FS Gr\xFC" "n R&D \x81" "0000321\xF3" "d\x81" "0000378";
  const std::string xml = demo::QuickDriveBlueprintXml(b);
  EXPECT_EQ(qdcheck::ListingRow(qdcheck::ListingFound("QD.bin", kFolder), xml, "English"),
            "Prov\\Prod\\PreLoad\\QD.bin\t" + shown + "\t" + shown +
                "\t1960\t2050\teTrue\teConsistTypeFreightCoal\tDiesel\t\t\t\t");
  Presence none;
  const qdcheck::Checked checked =
      qdcheck::CheckText(qdcheck::Kind::Consists, Convertible(), xml, "English", kSim, std::ref(none));
  EXPECT_EQ(checked.row, loco + "\tProv\\Prod\\PreLoad\\QD.bin\t" + shown);
}

// The ending is compared with case, and an unknown one gives no form instead of a default. The
// flag selects the spreadsheet's rules, which accept csv and xls but not the tab-separated text
// forms. "cs" is shorter than an ending and must simply not match.
TEST(QuickDriveCheckText, ASaveFormIsChosenByTheExactEnding) {
  struct Case {
    const char* name;
    std::optional<FlexGrid::FileFormat> grid, spreadsheet;
  };
  const Case cases[] = {
      {"list.csv", FlexGrid::FileCommaText, FlexGrid::FileCommaText},
      {"list.xls", FlexGrid::FileExcel, FlexGrid::FileExcel},
      {"list.txt", FlexGrid::FileTabText, std::nullopt},
      {"list.tab", FlexGrid::FileTabText, std::nullopt},
      {"list.TXT", std::nullopt, std::nullopt},
      {"list.xlsx", std::nullopt, std::nullopt},
      {"cs", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(qdcheck::SaveFormat(c.name, false), c.grid);
    EXPECT_EQ(qdcheck::SaveFormat(c.name, true), c.spreadsheet);
  }
}

// The folder keeps its final backslash and the stem keeps its dot, so an extension is appended to
// the stem without another dot.
TEST(QuickDriveCheckText, TheEditTargetIsTheRowsBlueprintBelowAssets) {
  const qdcheck::EditTarget t = qdcheck::EditTargetOf(kSim, "Prov\\Prod\\PreLoad\\Coal Run.bin");
  EXPECT_EQ(t.path, kSim + "\\Assets\\Prov\\Prod\\PreLoad\\Coal Run.bin");
  EXPECT_EQ(t.folder, kSim + "\\Assets\\Prov\\Prod\\PreLoad\\");
  EXPECT_EQ(t.stem, "Coal Run.");
}

}  // namespace

// A consist's vehicles named in any script are found on disk by their own names; only
// the truly missing one is collected, named as a person reads it.
TEST(QuickDriveCheckText, VehiclesNamedInAnyScriptAreFoundByTheirOwnNames) {
  TempFolders tmp;
  const std::string lodz = scriptnames::kLodz, wagon = scriptnames::kWagon;
  const struct Case {
    QdVehicle vehicle;  // as the blueprint writes it (UTF-8)
    std::string file;   // the vehicle's own file below Assets (UTF-8)
    bool onDisk;
  } cases[] = {{{"Prov", "Prod", "Loco\\" + lodz + " \xC3\xB3.xml"}, "Prov/Prod/Loco/" + lodz + " \xC3\xB3.bin", true},
               {{"\xC5\x81" "ask", wagon, "Wagon\\" + wagon + ".bin"}, "\xC5\x81" "ask/" + wagon + "/Wagon/" + wagon + ".bin", true},
               {{"Prov", "Coal & " + lodz, "Wagon\\hopper.xml"}, "Prov/Coal & " + lodz + "/Wagon/hopper.bin", true},
               {{"Prov", "Prod", "Gone\\Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87.xml"}, "Prov/Prod/Gone/Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87.bin", false}};
  QdBlueprint b;
  std::vector<std::string> missing;
  // All four vehicles go into one blueprint, so a single check must find three files and report
  // one.
  for (const Case& c : cases) {
    b.vehicles.push_back(c.vehicle);
    if (c.onDisk) TempFolders::WriteFile(tmp.SimulatorNative() / "Assets" / std::filesystem::path(c.file), "x");
    // The expected name is converted from UTF-8 to the program's code-page text and given
    // backslashes, as the collected paths have them; the file on disk keeps its UTF-8 name.
    std::string shown = cp1252::FromUtf8(c.file);
    std::replace(shown.begin(), shown.end(), '/', '\\');
    if (!c.onDisk) missing.push_back(tmp.Simulator() + "\\Assets\\" + shown);
  }
  const qdcheck::Checked checked =
      qdcheck::CheckText(qdcheck::Kind::Consists, Convertible(), demo::QuickDriveBlueprintXml(b), "English",
                         tmp.Simulator(), [](const std::string& p) { return FileExists(p); });
  EXPECT_TRUE(checked.matched);
  // Comparing the whole list catches both errors: a present file reported as missing, and the
  // absent one overlooked or misnamed.
  EXPECT_EQ(checked.missing, missing);
}
