/*
 * Runs the edits that give a locomotive blueprint new sounds and cab occlusion entries, and
 * compares the text they leave. The blueprints come from shared fixtures, or are short made-up
 * texts where a single rule is tested. The edits find their place by searching for a reference or
 * a tag and stepping on from there, so the tests pin exact element positions and even single
 * line-break characters. The edits change the string they are given, while the Has, Needs and
 * Missing functions answer beforehand whether a place exists and whether an addition is wanted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/LocoFixtures.h"
#include "assets/LocoSoundEdits.h"
#include "assets/SoundFixtures.h"

using namespace locofixtures;
using namespace assets::sounds;
using soundfixtures::Count;

namespace {

// Sixteen values in four rows of four; the last row holds the child's position. Index 12 is the
// number given to the fixture child, 0.5 for the horn and 0.25 for the engine sound, which tells
// the two matrices apart.
const std::vector<std::string> kHornMatrix = {"1", "0", "0", "0", "0", "1", "0", "0",
                                              "0", "0", "1", "0", "0.5", "1.5", "3.25", "1"};
const std::vector<std::string> kEngineMatrix = {"1", "0", "0", "0", "0", "1", "0", "0",
                                                "0", "0", "1", "0", "0.25", "1.5", "3.25", "1"};

// Works on a copy, so the constants above stay usable for every case. The values must fit: from
// plus their number may not pass the end of the matrix.
std::vector<std::string> With(std::vector<std::string> m, size_t from, const std::vector<std::string>& values) {
  for (size_t i = 0; i < values.size(); ++i) m[from + i] = values[i];
  return m;
}

}  // namespace

// The horn step counts every tag that begins "<e" from the "<Element" after the horn's
// reference, "<Element" tags included, and writes its values into consecutive elements.
TEST(LocoSoundEdits, TheHornStepCountsElementTagsAndWritesConsecutiveValues) {
  // Twelve values instead of sixteen let the count run out of the horn's matrix and into the
  // engine sound's.
  LocoParts shortHorn = Class(37);
  shortHorn.children[0] = stockfixtures::Child("Horn", kDiesel + "Class 37\\Class 37 Horn Sound.xml", 0.5, 12);
  struct Case {
    const char* what;
    LocoParts parts;
    int steps;
    std::vector<std::string> values;
    std::vector<std::string> horn, engine;
  };
  // The count begins behind the horn's own "<Element", so fourteen steps reach the fourteenth
  // value, index 13, and fifteen reach index 14. Three values from index 13 fill 13, 14 and 15. In
  // the short matrix, steps 1 to 12 are the horn's values, 13 is the next "<Element" and 14 is
  // index 0 of the engine matrix.
  const std::vector<Case> cases = {
      {"fourteen steps, three values", Class(37), 14, {"4.9533", "9.4107", "7"},
       With(kHornMatrix, 13, {"4.9533", "9.4107", "7"}), kEngineMatrix},
      {"fifteen steps, one value", Class(47), 15, {"9.7"}, With(kHornMatrix, 14, {"9.7"}), kEngineMatrix},
      // Twelve horn values: step 13 reaches the next child's "<Element", step 14 its first.
      {"a short horn matrix", shortHorn, 14, {"4.9533", "9.4107", "7"},
       std::vector<std::string>(kHornMatrix.begin(), kHornMatrix.begin() + 12),
       With(kEngineMatrix, 0, {"4.9533", "9.4107", "7"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string xml = Loco(c.parts);
    // Asked before the edit with the same steps and number of values, because the place depends on
    // both.
    ASSERT_TRUE(HasHornPlace(xml, c.steps, c.values.size()));
    SetHornValues(xml, c.steps, c.values);
    EXPECT_EQ(MatrixOf(xml, "Horn"), c.horn);
    EXPECT_EQ(MatrixOf(xml, "EngineSound"), c.engine);
  }

  // Without the horn's reference, or with too few elements after it, there is no place.
  LocoParts noHorn = Class(37);
  // The control named "Horn" is still there, so this also shows that a control's name does not
  // pass for the reference to the horn's sound file.
  noHorn.children.erase(noHorn.children.begin());
  EXPECT_FALSE(HasHornPlace(Loco(noHorn), 14, 3));
  LocoParts lastChild = Class(37);
  // With the horn as the only child, sixteen values follow. Fourteen steps and three values use
  // elements 14, 15 and 16 and just fit; fifteen steps would need a seventeenth.
  lastChild.children = {lastChild.children[0]};
  EXPECT_TRUE(HasHornPlace(Loco(lastChild), 14, 3));
  EXPECT_FALSE(HasHornPlace(Loco(lastChild), 15, 3));
}

// The insertion rule: after the first closing tag that follows the first anchor, between
// the CR and the LF that end it.
TEST(LocoSoundEdits, TheInsertionRuleCutsOneCharacterAfterTheClosingTag) {
  std::string xml = Loco(Class(37));
  // The anchor is written in another case than the blueprint's text, so the search must ignore
  // case.
  ASSERT_TRUE(HasInsertPlace(xml, "class 37 ENGINE sound", kChildEnd));
  InsertAfter(xml, "class 37 ENGINE sound", kChildEnd, "<New/>");
  const size_t engine = xml.find(">EngineSound<");
  // The new text starts with its own CR LF and goes in behind the CR of the closing tag's line
  // break. That gives CR, CR LF, the text, and then the LF left over from the old break.
  const size_t inserted = xml.find(std::string(kChildEnd) + "\r\r\n<New/>\n", engine);
  ASSERT_NE(inserted, std::string::npos) << xml;
  EXPECT_LT(inserted, xml.find(">Exhaust<"));
  EXPECT_EQ(Count(xml, "<New/>"), 1u);

  // Controls are written before the children, so no control's closing tag follows a child's
  // reference. The search runs forward from the anchor and does not turn back.
  EXPECT_FALSE(HasInsertPlace(xml, "Exhaust.xml</BlueprintID>", kControlEnd));
  EXPECT_FALSE(HasInsertPlace(xml, "Class 38 Engine Sound", kChildEnd));
}

TEST(LocoSoundEdits, Class37SoundsSetEveryValueAndFillTheTemplateInAnyCase) {
  std::string xml = Loco(Class(37));
  // Both questions are put to the unchanged text; once the edit has added a bell, the second
  // answer would no longer be the one it acted on.
  ASSERT_EQ(MissingClass37Places(xml), "");
  ASSERT_TRUE(Class37NeedsBell(xml));
  // The template mixes upper and lower case on purpose, as its marks have to be found in either.
  // The provider and product are filled in from the settings, while the name, source and two
  // numbers are supplied by the edit.
  Class37Sounds s{.provider = "Veld", .product = "Locos", .identifier = "123456789",
                  .childTemplate = "<Child id=\"AAAAAA\" name=\"bbbbbb\" at=\"pppppp\\Qqqqqq\" s=\"cccccc\" "
                                   "v=\"dddddd eeeeee\"/>",
                  .bellControl = "<Bell/>"};
  SetClass37Sounds(xml, s);
  EXPECT_EQ(soundfixtures::ValueOf(xml, "ExpertRemapper"), "TwoTone_Expert");
  EXPECT_EQ(soundfixtures::ValueOf(xml, "BogieAudioControlName"), "AP\\C37P\\Audio\\RailNetwork\\Class 37 Bogie");
  // Class 37 writes three values from index 13. The third is "1", which the fixture already holds
  // there, so only indexes 13 and 14 look different.
  EXPECT_EQ(MatrixOf(xml, "Horn"), With(kHornMatrix, 13, {"4.9533", "9.4107", "1"}));
  // Two controls are switched to the whole consist; the Horn control has the same tag and must
  // keep "eFalse", so the change goes by control name.
  EXPECT_EQ(AppliesToConsist(xml, "Regulator"), "eTrue");
  EXPECT_EQ(AppliesToConsist(xml, "Reverser"), "eTrue");
  EXPECT_EQ(AppliesToConsist(xml, "Horn"), "eFalse");
  // The bell follows the Horn control, the entry the old engine sound, with two CR LF.
  const std::string child =
      "<Child id=\"123456789\" name=\"EngineSound2\" at=\"Veld\\Locos\" "
      "s=\"Audio\\RailVehicles\\Diesel\\Class37\\Class 37 Engine Sound 2.xml\" v=\"2.50444 -1.03766\"/>";
  EXPECT_NE(xml.find(std::string(kChildEnd) + "\r\r\n" + child + "\r\n\r\n\n", xml.find(">EngineSound<")),
            std::string::npos)
      << xml;
  // The bell uses the same insertion rule with the control's closing tag, hence the doubled CR.
  // Being placed after the Horn control, it still lies inside the list of control values.
  EXPECT_NE(xml.find(std::string(kControlEnd) + "\r\r\n<Bell/>\n", xml.find(">Horn</ControlName>")),
            std::string::npos);
  EXPECT_LT(xml.find("<Bell/>"), xml.find("</ControlValues>"));
}

// Which blueprints get a bell, and what each command needs before it changes anything.
TEST(LocoSoundEdits, BellTestsAndMissingPlaces) {
  // The two classes test differently. For Class 37 a bell is a whole value in any case, so "BELL"
  // counts and "BellRope" does not. For Class 47 the letters are enough anywhere, so "BellRope"
  // and even "a bellows" mean that no bell is added.
  LocoParts bell = Class(37), longer = Class(37), belly = Class(47);
  bell.controls.push_back(stockfixtures::FlagControl("BELL", "eFalse"));
  longer.controls.push_back(stockfixtures::FlagControl("BellRope", "eFalse"));
  belly.extra = Element("Note", "a bellows");
  EXPECT_FALSE(Class37NeedsBell(Loco(bell)));
  EXPECT_TRUE(Class37NeedsBell(Loco(longer)));
  EXPECT_FALSE(Class47NeedsBell(Loco(longer)));
  EXPECT_FALSE(Class47NeedsBell(Loco(belly)));
  EXPECT_TRUE(Class47NeedsBell(Loco(Class(47))));

  // Each variant lacks one thing: child 0 is the horn, child 1 the engine sound, and the last
  // control is Horn. The answer must name the missing piece, so the checks look for its text and
  // not just for a non-empty result.
  LocoParts noHorn = Class(37), noEngine = Class(37), noControl = Class(37), noHornControl = Class(37);
  noHorn.children.erase(noHorn.children.begin());
  noEngine.children.erase(noEngine.children.begin() + 1);
  noControl.controls.clear();
  noHornControl.controls.pop_back();
  EXPECT_NE(MissingClass37Places(Loco(noHorn)).find("Horn Sound.xml"), std::string::npos);
  EXPECT_NE(MissingClass37Places(Loco(noEngine)).find("Class 37 Engine Sound"), std::string::npos);
  // The horn child's own "Horn" comes after every control value: no place for the bell.
  EXPECT_NE(MissingClass37Places(Loco(noHornControl)).find("control value"), std::string::npos);
  EXPECT_NE(MissingClass37Places(Loco(noControl)).find("control value"), std::string::npos);
  // With a bell already there the control place is not needed.
  noControl.extra = Element("Signal", "Bell");
  // The "Bell" here is not a control at all, yet as a whole value it is enough, and a blueprint
  // without any control passes.
  EXPECT_EQ(MissingClass37Places(Loco(noControl)), "");
  LocoParts fortySeven = Class(47);
  EXPECT_EQ(MissingClass47Places(Loco(fortySeven)), "");
  // A Class 37 locomotive given to the Class 47 check fails on the engine sound, whose file name
  // carries the class number.
  EXPECT_NE(MissingClass47Places(Loco(Class(37))).find("Class 47 Engine Sound"), std::string::npos);
}

TEST(LocoSoundEdits, Class47SoundsAddThreeEntriesAsOneBlock) {
  LocoParts p = Class(47);
  // The second path differs in case and goes on after "bg_modern", to show that the replacement
  // ignores case and does not need the whole value.
  p.extra = Element("Other", "Kuju\\RailSimulator\\Audio\\RailNetwork\\Bogies\\bg_modern_quiet");
  std::string xml = Loco(p);
  Class47Sounds s{.identifiers = {"111111111", "222222222", "333333333"},
                  .childTemplate = "<C id=\"aaaaaa\" n=\"bbbbbb\" s=\"cccccc\" v=\"dddddd,eeeeee\"/>",
                  .bellControl = "<Bell/>"};
  SetClass47Sounds(xml, s);
  const std::string folder = "Audio\\RailVehicles\\Diesel\\Class 47\\";
  // The three entries are joined by CR LF and go in together. Inserted one at a time after the
  // same anchor, each later entry would land in front of the earlier ones. The first two have
  // zeros for their numbers; the cab sound has its own.
  const std::string block = "<C id=\"111111111\" n=\"EngineSound2\" s=\"" + folder + "Class 47 Engine Sound 2.xml\" v=\"0,0\"/>\r\n"
                            "<C id=\"222222222\" n=\"EngineSound3\" s=\"" + folder + "Class 47 Engine Sound 3.xml\" v=\"0,0\"/>\r\n"
                            "<C id=\"333333333\" n=\"EngineCabSound\" s=\"" + folder +
                            "Class 47 Engine Cab Sound.xml\" v=\"2.6865,-8.95135\"/>";
  EXPECT_NE(xml.find(std::string(kChildEnd) + "\r\r\n" + block + "\n", xml.find(">EngineSound<")), std::string::npos)
      << xml;
  // Class 47 writes a single value at index 14, so the values on both sides of it must stay as
  // they were.
  EXPECT_EQ(MatrixOf(xml, "Horn"), With(kHornMatrix, 14, {"9.7"}));
  EXPECT_EQ(Count(xml, "<Bell/>"), 1u);
  // Every BG_Modern bogie path becomes the Class 47 bogie, also as the start of a longer value.
  const std::string bogie47 = "AP\\C47P\\Audio\\RailNetwork\\Class 47 Bogie";
  EXPECT_EQ(soundfixtures::ValueOf(xml, "BogieAudioControlName"), bogie47);
  // Only the matched part is exchanged, so "_quiet" remains behind the new path.
  EXPECT_EQ(soundfixtures::ValueOf(xml, "Other"), bogie47 + "_quiet");
  EXPECT_EQ(AppliesToConsist(xml, "Regulator"), "eTrue");
  EXPECT_EQ(AppliesToConsist(xml, "Reverser"), "eTrue");
  EXPECT_EQ(soundfixtures::ValueOf(xml, "ExpertRemapper"), "TwoTone_Expert");
}

// ---- Class 43 -----------------------------------------------------------------------------

TEST(LocoSoundEdits, TheHstReplacementsApplyInTheirOrder) {
  const std::string d = "Audio\\RailVehicles\\Diesel\\";
  struct Case {
    std::string before, after;
  };
  // Repeated "MTU" words fold into one. A single pass over pairs would leave "MTU MTU" from three,
  // so the three-word case shows that folding goes on until one is left. The sound file cases pair
  // an old name with one that already says MTU, which must not gain a second MTU.
  const std::vector<Case> cases = {
      {"<a>mtu mtu</a>", "<a>MTU</a>"},
      {"<a>MTU MTU MTU</a><b>Mtu mtu</b>", "<a>MTU</a><b>MTU</b>"},
      {"<a>" + d + "RA_Class 43_MTU\\Class 43 Engine Sound MTU.xml</a>",
       "<a>" + d + "Class 43\\Class 43 Engine Sound MTU.xml</a>"},
      // Without the closing tag after it the reference stays.
      {"<a>" + d + "RA_Class 43_MTU\\Class 43 Engine Sound MTU.xml.bak</a>",
       "<a>" + d + "RA_Class 43_MTU\\Class 43 Engine Sound MTU.xml.bak</a>"},
      {"<a>kuju\\railsimulator\\audio\\railnetwork\\bogies\\bg_modern</a>",
       "<a>AP\\C43MTUP\\Audio\\RailNetwork\\Bogies\\Class 43 Bogie</a>"},
      {"<a>Class 43 Engine Sound.xml</a><b>Class 43 Engine Sound MTU.xml</b>",
       "<a>Class 43 Engine Sound MTU.xml</a><b>Class 43 Engine Sound MTU.xml</b>"},
      {"<a>Class 43 Cab Sound New.xml</a><b>Class 43 Cab Sound.xml</b>",
       "<a>Class 43 Cab Sound MTU.xml</a><b>Class 43 Cab Sound MTU.xml</b>"},
      // Only whole values change, never a longer number that holds one.
      {"<a>2.54521</a><b>7.80187</b><c>12.545219</c><d>7.801875</d>",
       "<a>0</a><b>0</b><c>12.545219</c><d>7.801875</d>"},
      {"<a>RailVehicles\\Diesel\\HST\\Default\\Simulation\\HST Engine Simulation.xml</a>",
       "<a>RailVehicles\\Diesel\\HST\\FGW\\Simulation\\HST Engine Simulation.xml</a>"},
  };
  // These texts hold no reference to the horn, so the horn value plays no part and the zeros
  // written for 2.54521 and 7.80187 stay zeros.
  for (const Case& c : cases) {
    std::string xml = c.before;
    SetHstSounds(xml);
    EXPECT_EQ(xml, c.after) << c.before;
  }
}

// The horn value: the first ">0<" after the fourteenth "</e>" from the horn's reference;
// a second run finds its "8.8" first and moves nothing.
TEST(LocoSoundEdits, TheHstHornValueIsWrittenOnceAfterFourteenElements) {
  // Builds the horn's reference, the given number of elements counting up from 1, and two zeros as
  // candidates for the value.
  auto horn = [](int elements) {
    std::string xml = "<n>Class 43 Horn Sound.xml</n>";
    for (int i = 0; i < elements; ++i) xml += "<e>" + std::to_string(i + 1) + "</e>";
    return xml + "<e>0</e><e>0</e>";
  };
  std::string xml = horn(14);
  SetHstSounds(xml);
  // Each "<e>0</e>" is 8 characters long, so cutting 16 removes both zeros. The expected text has
  // 8.8 in the first and leaves the second alone.
  EXPECT_EQ(xml, horn(14).substr(0, horn(14).size() - 16) + "<e>8.8</e><e>0</e>");
  const std::string once = xml;
  SetHstSounds(xml);
  EXPECT_EQ(xml, once);

  // A zero inside the fourteen stays; fewer than fourteen elements: nothing changes.
  std::string early = "<n>Class 43 Horn Sound.xml</n><e>0</e>" + horn(13).substr(30);
  const std::string earlyBefore = early;
  SetHstSounds(early);
  // The reference takes 30 characters and the next 7 reach past the early zero, so this compares
  // just the part that must not change. That zero is element 1, thirteen more make fourteen, and
  // the first zero after them gets the value.
  EXPECT_EQ(early.substr(0, 37), earlyBefore.substr(0, 37));
  EXPECT_EQ(Count(early, ">8.8<"), 1u);
  std::string few = "<n>Class 43 Horn Sound.xml</n><e>1</e><e>0</e>";
  const std::string fewBefore = few;
  SetHstSounds(few);
  EXPECT_EQ(few, fewBefore);
}

TEST(LocoSoundEdits, TheHstControlsGoInAtTheSecondCharacterAfterTheLastElement) {
  // The list's own line breaks are part of the test. The last element keeps its CR LF and the new
  // control's line ends in a bare LF, unlike the doubled CR that the other insertion rule leaves.
  const std::string xml = "<ControlValues>\r\n<c>1</c>\r\n</ControlValues>\r\n";
  EXPECT_TRUE(NeedsHstControls(xml));
  // The signal is recognised in lower case, so a blueprint that has one is not given a second.
  EXPECT_FALSE(NeedsHstControls("<c>guardsignal</c>"));
  EXPECT_TRUE(HasHstControlsPlace(xml));
  // A self-closed list has no closing tag and no element to follow, so there is no place.
  EXPECT_FALSE(HasHstControlsPlace("<ControlValues/>"));
  std::string edited = xml;
  InsertHstControls(edited, "<GuardSignal/>");
  EXPECT_EQ(edited, "<ControlValues>\r\n<c>1</c>\r\n<GuardSignal/>\n</ControlValues>\r\n");
}

// ---- cab occlusions -----------------------------------------------------------------------

TEST(LocoSoundEdits, TheOcclusionSubFolderIsRelativeToTheProductFolder) {
  struct Case {
    std::string blueprintFolder, productFolder, sub;
  };
  // The product folder must match from the start of the path, in any case, and end at a separator:
  // "Locos" is followed by "2" in "Locos2", so the result is empty. A trailing backslash is
  // dropped, since the sub-folder is later joined to a file name with one.
  const std::vector<Case> cases = {
      {"Z:\\sim\\Assets\\Veld\\Locos\\RailVehicles\\Diesel\\C37\\", "Z:\\sim\\Assets\\Veld\\Locos",
       "RailVehicles\\Diesel\\C37"},
      {"Z:\\sim\\Assets\\Veld\\Locos\\", "Z:\\sim\\Assets\\Veld\\Locos", ""},
      // The product's name earlier in the path does not cut the folder there.
      {"Z:\\Locos\\sim\\Assets\\Veld\\Locos\\Engines\\", "Z:\\Locos\\sim\\Assets\\Veld\\Locos", "Engines"},
      {"Z:\\sim\\Assets\\Veld\\LOCOS\\Engines", "Z:\\sim\\Assets\\Veld\\Locos", "Engines"},
      // A product folder whose name only begins the same is another folder.
      {"Z:\\sim\\Assets\\Veld\\Locos2\\Engines", "Z:\\sim\\Assets\\Veld\\Locos", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(OcclusionSubFolder(c.blueprintFolder, c.productFolder), c.sub) << c.blueprintFolder;

  const std::string entries = "<d>DDDDDD</d><e>eeeeee</e><a>aaaaaa</a><b>bbbbbb</b><c>cccccc\\37CabShadow.xml</c>";
  EXPECT_EQ(OcclusionEntries(entries, "1", "2", "Veld", "Locos", "Engines\\C37"),
            "<d>1</d><e>2</e><a>Veld</a><b>Locos</b><c>Engines\\C37\\37CabShadow.xml</c>");
  // With an empty sub-folder the backslash behind the mark goes too; otherwise the path would
  // begin with a separator instead of "37CabShadow.xml".
  EXPECT_EQ(OcclusionEntries(entries, "1", "2", "Veld", "Locos", ""),
            "<d>1</d><e>2</e><a>Veld</a><b>Locos</b><c>37CabShadow.xml</c>");
}

TEST(LocoSoundEdits, OcclusionEntriesFollowTheLastChildOfTheFirstChildList) {
  LocoParts p = Class(37);
  // A second child list follows the first. It has a child too, so a search for the last child in
  // the whole text would end up in the wrong list.
  p.extra = "\t\t\t<Children>\r\n" + stockfixtures::Child("Later", "x.xml", 0) + "\t\t\t</Children>\r\n";
  std::string xml = Loco(p);
  ASSERT_TRUE(HasOcclusionPlace(xml));
  InsertOcclusionEntries(xml, "<Shadow/>");
  const size_t shadow = xml.find("<Shadow/>");
  // The slice starts at the closing tag: its length, 2 for the line break, then 9 for "<Shadow/>"
  // and 2 for the break behind it, which makes the 11.
  EXPECT_EQ(xml.substr(shadow - kChildEnd.size() - 2, kChildEnd.size() + 2 + 11),
            std::string(kChildEnd) + "\r\n<Shadow/>\r\n")
      << "the entries stand on a line of their own, the child's line break after them";
  EXPECT_EQ(xml.find("\r\r"), std::string::npos) << "no stray CR";
  // Together these bounds place the entries behind the last child, Exhaust, and before the end of
  // the first list.
  EXPECT_GT(shadow, xml.find(">Exhaust<"));
  EXPECT_LT(shadow, xml.find("</Children>"));

  LocoParts empty = Class(37);
  // The list's tags remain but hold no child, and the place is found from a child's closing tag,
  // so an empty list offers none.
  empty.children.clear();
  EXPECT_FALSE(HasOcclusionPlace(Loco(empty)));
  EXPECT_FALSE(HasOcclusionPlace("<Children/>"));
}
