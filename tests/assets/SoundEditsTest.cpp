/*
 * Checks sound edits that work on a blueprint's XML text in memory: a test builds a vehicle from
 * fixture parts, runs an edit on the string in place and reads the values back out of it. The
 * coach edits set the bogie's sound and, in one of them, the wagon sound child as well. The wagon
 * edit replaces a generic sound, fills an empty bogie or child list where the choices allow it,
 * and reports the result in an outcome. The last test covers the lookup of a reference's value by
 * its path.
 */
#include "assets/SoundEdits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/SoundFixtures.h"

using namespace assets::sounds;

using namespace soundfixtures;

// SetCoachSounds overwrites the bogie value in every case, even an empty one, but looks for the
// wagon sound child only after the bogie element. In the last case the child stands before it and
// so keeps kGeneric.
TEST(CoachSoundEdits, BogieAlwaysAndTheFirstWagonSoundAfterIt) {
  const std::string joints = kBogies + "AP\\AP_2Axle_Joints";
  const std::string mine = "Audio\\RailVehicles\\Passenger\\AP\\AP_Mk1-2a_Sound.xml";
  struct Case {
    const char* name;
    std::string xml;
    std::string sound;  // the "Wagon Sound" child's sound afterwards
    std::string other;  // the "Coupling" child's sound afterwards
  };
  const std::vector<Case> cases = {
      {"generic sound after the bogie",
       Vehicle({Bogie(kBogies + "BG_Modern"), "\t\t\t<Children>\r\n", SoundChild("Coupling", "c.xml"),
              SoundChild("Wagon Sound", kGeneric), "\t\t\t</Children>\r\n"}),
       mine, "c.xml"},
      {"already the command's values",
       Vehicle({Bogie(joints), stockfixtures::Children(SoundChild("wagon sound", mine))}), mine, "<none>"},
      {"no wagon sound child", Vehicle({Bogie(""), stockfixtures::Children(SoundChild("Coupling", "c.xml"))}),
       "<none>", "c.xml"},
      {"wagon sound only before the bogie",
       Vehicle({stockfixtures::Children(SoundChild("Wagon Sound", kGeneric)), Bogie("")}), kGeneric, "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string xml = c.xml;
    SetCoachSounds(xml, mine);
    EXPECT_EQ(ValueOf(xml, "BogieAudioControlName"), joints);
    // ChildSound matches the name's case exactly, so the fallback is what finds the child spelled
    // in lower case in the second case. Where neither spelling exists, both calls give the
    // fixture's marker for a missing child.
    EXPECT_EQ(ChildSound(xml, "Wagon Sound") == "<none>" ? ChildSound(xml, "wagon sound") : ChildSound(xml, "Wagon Sound"),
              c.sound);
    EXPECT_EQ(ChildSound(xml, "Coupling"), c.other);
  }
}

// SetMk3Bogie ignores case, accepts more text after BG_Modern and replaces the whole value:
// bg_modern_heavy becomes RA_BG_Mk3 with no suffix left. A value that is already RA_BG_Mk3 does
// not match and counts as unchanged.
TEST(CoachSoundEdits, Mk3OnlyForBgModernAndTheValueIsKeptBetweenRows) {
  struct Case {
    std::string bogie;
    bool changed;
  };
  // Declared outside the loop, so each call gets what the row before left in it. Afterwards it
  // holds the bogie value the text now has, changed or not: the last row empties it again after
  // RA_BG_Mk3.
  std::string kept;
  for (const Case& c : {Case{kBogies + "BG_Modern", true}, Case{kBogies + "bg_modern_heavy", true},
                        Case{kBogies + "AP\\AP_2Axle_Joints", false}, Case{kBogies + "RA_BG_Mk3", false},
                        Case{"", false}}) {
    SCOPED_TRACE(c.bogie);
    const std::string before = Vehicle({Bogie(c.bogie)});
    std::string xml = before;
    EXPECT_EQ(SetMk3Bogie(xml, kept), c.changed);
    if (c.changed) {
      EXPECT_EQ(ValueOf(xml, "BogieAudioControlName"), kBogies + "RA_BG_Mk3");
      EXPECT_EQ(kept, kBogies + "RA_BG_Mk3");
    } else {
      EXPECT_EQ(xml, before);
      EXPECT_EQ(kept, c.bogie);
    }
  }
}

TEST(CoachSoundEdits, BogieNameIsWrittenWhateverTheValueWas) {
  for (const char* name : {"BG_Steam", "BG_Modern", "RA_BG_Mk1", "RA_BG_Mk3"}) {
    // The old value is empty, already the target, or outside the bogie folder; none of them stops
    // the write, and the wagon sound child is left alone.
    for (const std::string& old : {std::string(), kBogies + name, std::string("Other\\Thing")}) {
      std::string xml = Vehicle({Bogie(old), stockfixtures::Children(SoundChild("Wagon Sound", kGeneric))});
      SetBogieName(xml, name);
      EXPECT_EQ(ValueOf(xml, "BogieAudioControlName"), kBogies + name) << old;
      EXPECT_EQ(ChildSound(xml, "Wagon Sound"), kGeneric);
    }
  }
}

TEST(WagonSoundEdits, TheGenericSoundIsRewrittenOnlyWhereItIsABlueprintReference) {
  const WagonSound sound{kBogies + "BG_Steam", "AP_Old_1_Sound.xml", "Audio\\RailVehicles\\Wagons\\AP\\AP_Old_1_Sound.xml"};
  // A note naming the generic sound comes first, then a reference to something else,
  // then the reference itself: only the reference's value changes.
  const std::string note = Element("Note", kGeneric);
  std::string xml = Vehicle({Bogie("x"), note, stockfixtures::Children(SoundChild("Coupling", "c.xml") +
                                                                      SoundChild("Wagon Sound", kGeneric))});
  EXPECT_TRUE(SetWagonSounds(xml, sound, {}, "", [] { return std::string("1"); }).changed);
  EXPECT_EQ(ChildSound(xml, "Coupling"), "c.xml");
  EXPECT_EQ(ChildSound(xml, "Wagon Sound"), sound.mainSound);
  EXPECT_EQ(ValueOf(xml, "Note"), kGeneric);

  // Both generic sounds named: the first "Wagon Generic Sound" reference alone changes,
  // whichever comes first; a second run finds nothing more to do.
  xml = Vehicle({stockfixtures::Children(SoundChild("A", kOldGeneric) + SoundChild("B", "audio\\railvehicles\\wagons\\WAGON GENERIC SOUND.xml") +
                                       SoundChild("C", kGeneric))});
  // A's older generic path comes first but counts only when the text has no Wagon Generic Sound
  // reference. B matches in spite of its different case and is changed; C, a later match, stays.
  EXPECT_TRUE(SetWagonSounds(xml, sound, {}, "", [] { return std::string("1"); }).changed);
  EXPECT_EQ(ChildSound(xml, "A"), kOldGeneric);
  EXPECT_EQ(ChildSound(xml, "B"), sound.mainSound);
  EXPECT_EQ(ChildSound(xml, "C"), kGeneric);

  // With the older path alone, that reference is the one replaced. The new value is neither of the
  // generic paths, so the repeated call below finds no match and reports no change.
  xml = Vehicle({stockfixtures::Children(SoundChild("A", kOldGeneric))});
  EXPECT_TRUE(SetWagonSounds(xml, sound, {}, "", [] { return std::string("1"); }).changed);
  EXPECT_EQ(ChildSound(xml, "A"), sound.mainSound);
  const std::string after = xml;
  EXPECT_FALSE(SetWagonSounds(xml, sound, {}, "", [] { return std::string("1"); }).changed);
  EXPECT_EQ(xml, after);
}

TEST(WagonSoundEdits, BogieAndEntryFollowTheChoices) {
  // The second and third fields carry different numbers, 2 and 1, so the expected entry shows that
  // the bare file name fills the template, not the full path.
  const WagonSound sound{kBogies + "BG_Modern", "AP_Old_2_Sound.xml", "Audio\\RailVehicles\\Wagons\\AP\\AP_Old_1_Sound.xml"};
  // Both aaaaaa and AAAAAA stand for the identifier and bbbbbb for the sound's file name: with
  // 12345678 drawn, this becomes the text in `filled`.
  const std::string entry = "<Children><Child d:id=\"aaaaaa\">AAAAAA bbbbbb</Child></Children>";
  struct Case {
    const char* name;
    std::string xml;
    // The first flag lets an empty bogie be filled, the second lets an empty child list receive
    // the entry.
    WagonChoices choices;
    std::string entryTemplate;
    // noTemplate is expected where an entry is wanted for an empty list but the template text is
    // empty; the list then stays as it was.
    bool changed, noTemplate;
    std::string bogie;     // afterwards
    std::string children;  // what stands where the child list was
  };
  const std::string empty = Vehicle({Bogie(""), "\t\t\t<Children/>\r\n"});
  // Both choices are on for this one, yet a bogie with a value and a list with a child are kept.
  const std::string full = Vehicle({Bogie("Keep"), stockfixtures::Children(SoundChild("Coupling", "c.xml"))});
  const std::string filled = "<Children><Child d:id=\"12345678\">12345678 AP_Old_2_Sound.xml</Child></Children>";
  const std::vector<Case> cases = {
      {"both on, empty wagon", empty, {true, true}, entry, true, false, sound.bogie, filled},
      {"bogie only", empty, {true, false}, entry, true, false, sound.bogie, "<Children/>"},
      {"entry only", empty, {false, true}, entry, true, false, "", filled},
      {"neither", empty, {false, false}, entry, false, false, "", "<Children/>"},
      {"no template", empty, {false, true}, "", false, true, "", "<Children/>"},
      {"filled bogie and children", full, {true, true}, entry, false, false, "Keep", "<Children>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string xml = c.xml;
    int draws = 0;
    const WagonOutcome outcome = SetWagonSounds(xml, sound, c.choices, c.entryTemplate, [&] {
      ++draws;
      return std::string("12345678");
    });
    EXPECT_EQ(outcome.changed, c.changed);
    EXPECT_EQ(outcome.noTemplate, c.noTemplate);
    EXPECT_EQ(ValueOf(xml, "BogieAudioControlName"), c.bogie);
    EXPECT_NE(xml.find(c.children), std::string::npos) << xml;
    EXPECT_LE(draws, 1);  // one identifier for every placeholder of the entry
    if (!c.changed) { EXPECT_EQ(xml, c.xml); }
  }
  // Only the first empty child list gets the entry.
  std::string two = Vehicle({Bogie("x"), "\t\t\t<Children/>\r\n", "\t\t\t<Children/>\r\n"});
  SetWagonSounds(two, sound, {false, true}, entry, [] { return std::string("12345678"); });
  // A second filled list would turn these counts into 0 and 2.
  EXPECT_EQ(Count(two, "<Children/>"), 1u);
  EXPECT_EQ(Count(two, "AP_Old_2_Sound.xml"), 1u);
}

// Tag and path are compared without regard to case, but both must match whole: BlueprintIDX, a
// longer path ending in A\b.xml and one with .bak after it are refused. The path must also be the
// reference's own value, not that of an element before it.
TEST(WagonSoundEdits, BlueprintIdValueFindsWholeValuesOnly) {
  struct Case {
    std::string xml;
    bool found;
  };
  const std::string path = "A\\b.xml";
  for (const Case& c : {Case{"<x><BlueprintID d:type=\"cDeltaString\">A\\b.xml</BlueprintID>", true},
                        Case{"<x><BlueprintID>a\\B.XML</blueprintid>", true},
                        Case{"<x><BlueprintIDX d:type=\"cDeltaString\">A\\b.xml</BlueprintIDX>", false},
                        Case{"<x><BlueprintID d:type=\"cDeltaString\">Old\\A\\b.xml</BlueprintID>", false},
                        Case{"<x><BlueprintID d:type=\"cDeltaString\">A\\b.xml.bak</BlueprintID>", false},
                        Case{"<x><Other>A\\b.xml</Other><BlueprintID>z</BlueprintID>", false},
                        Case{"A\\b.xml", false}}) {
    const long at = BlueprintIdValue(c.xml, path);
    EXPECT_EQ(at > 0, c.found) << c.xml;
    // The position counts from 1, so at - 2 is the index of the character just before the value,
    // the end of the opening tag. In the second case the value starts at index 16, giving 17, and
    // index 15 holds the bracket.
    if (at > 0) { EXPECT_EQ(c.xml.compare(static_cast<size_t>(at - 2), 1, ">"), 0); }
  }
}
