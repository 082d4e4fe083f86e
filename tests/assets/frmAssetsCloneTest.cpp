/*
 * Tests cloning: a row's blueprint and the folder around it are copied to a typed folder under new
 * names, and the references inside the clone are re-pointed. The first tests call the path,
 * refusal and text rules of assets::clones directly, the next drive the name dialog alone, and the
 * rest run the window's two commands on real files. mnuClone_Click copies the blueprint's own
 * folder, mnuCloneDefault_Click the folder above it. Both ask row by row and, unless cancelled,
 * end with one message and delete product caches. Answers have to be queued before the command
 * runs.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTimer>
#include <algorithm>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "assets/AssetClone.h"
#include "assets/AssetWindowFixture.h"
#include "assets/BlueprintText.h"
#include "assets/ChildStockFixture.h"
#include "assets/NameDialogAnswers.h"
#include "assets/dlgNewName.h"
#include "assets/frmAssets.h"
#include "foundation/Converter.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/SingleWindow.h"
#include "support/HeldWork.h"
#include "support/LayoutCheck.h"

namespace fs = std::filesystem;
namespace clones = assets::clones;

namespace {

using namedialog::AnswerInTurn;
using namedialog::Typed;

// S and Q convert between Qt text and the program's cp1252 bytes, one in each direction, so that
// expected values can be plain strings.
std::string S(const QString& text) { return cp1252::FromQString(text); }
QString Q(const std::string& text) { return cp1252::ToQString(text); }
// Closed dialogs are deleted at the next turn of the event loop.
void Gone() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace

// ---- the rules ----------------------------------------------------------------------------

TEST(CloneRules, ValuesFromTheSourceAndTheTypedFolder) {
  // The values come from the right end of the path. For A\B\C\x.bin the blueprint folder is C, the
  // old relative is the last two folders, B\C, and the old upper is B between backslashes. An
  // asset copies C and offers its parent B; rolling stock copies B, one level higher, and offers
  // A.
  const clones::Source a = clones::SourceOf(clones::Kind::Asset, "Z:\\RW\\Assets\\P\\Q\\A\\B\\C\\x.bin");
  EXPECT_EQ(a.blueprintFolder, "Z:\\RW\\Assets\\P\\Q\\A\\B\\C");
  EXPECT_EQ(a.blueprintFolderName, "C");
  EXPECT_EQ(a.oldRelative, "B\\C");
  EXPECT_EQ(a.oldUpper, "\\B\\");
  EXPECT_EQ(a.copied, "Z:\\RW\\Assets\\P\\Q\\A\\B\\C");
  EXPECT_EQ(a.offered, "Z:\\RW\\Assets\\P\\Q\\A\\B");
  const clones::Source r = clones::SourceOf(clones::Kind::RollingStock, "Z:\\RW\\Assets\\P\\Q\\A\\B\\C\\x.bin");
  EXPECT_EQ(r.copied, "Z:\\RW\\Assets\\P\\Q\\A\\B");
  EXPECT_EQ(r.offered, "Z:\\RW\\Assets\\P\\Q\\A");

  struct Case {
    clones::Kind kind;
    std::string typed, relative, upper, target;
  } cases[] = {
      {clones::Kind::Asset, "Z:\\A\\B\\D", "B\\D", "\\B\\", "Z:\\A\\B\\D"},
      // A trailing "\" stays in the relative; the folder itself loses it.
      {clones::Kind::Asset, "Z:\\A\\B\\D\\", "D\\", "\\D\\", "Z:\\A\\B\\D"},
      {clones::Kind::RollingStock, "Z:\\A\\E", "E\\C", "\\E\\", "Z:\\A\\E\\C"},
      {clones::Kind::RollingStock, "Z:\\A\\E\\", "\\C", "\\\\", "Z:\\A\\E\\C"},
  };
  for (const Case& c : cases) {
    // An asset's relative is the last two parts of the typed text; rolling stock takes the last
    // part and adds the source's own folder name, here "C". After a trailing backslash the last
    // part is empty: "Z:\A\E\" gives "\C", whose upper is an empty name between two backslashes.
    const std::string relative = clones::NewRelative(c.kind, c.typed, "C");
    EXPECT_EQ(relative, c.relative) << c.typed;
    EXPECT_EQ(clones::Upper(relative), c.upper) << c.typed;
    // The target is built from the folder without its trailing backslash, so both typed forms lead
    // to the same place.
    EXPECT_EQ(clones::TargetFolder(c.kind, clones::WithoutTrailingSlash(c.typed), "C"), c.target) << c.typed;
  }
  // A product folder lies two levels below the assets folder, provider then product. A path with a
  // provider alone has none, which is told by an empty string.
  EXPECT_EQ(clones::ProductFolderOf("Z:\\RW\\Assets\\P\\Q\\A", "Z:\\RW\\Assets"), "Z:\\RW\\Assets\\P\\Q");
  EXPECT_EQ(clones::ProductFolderOf("Z:\\RW\\Assets\\P", "Z:\\RW\\Assets"), "");
}

TEST(CloneRules, TheAnswerIsCheckedBeforeAnythingIsCopied) {
  // `copied` is the folder being cloned. A target equal to it or inside it is refused, with case
  // and a trailing backslash ignored, because the copy would then write into the folder it reads.
  const std::string assets = "Z:\\RW\\Assets", copied = "Z:\\RW\\Assets\\P\\Q\\Class47";
  // Windows does not take CON or a name ending in a dot as a file name. The folder rows show that
  // comparison goes by whole folder names: AssetsOld does not count as Assets, and "Class47 &
  // 100%" does not lie inside Class47. Steps with ".." and empty folder names are refused before
  // any copying.
  struct Case {
    std::string fileName, folder;
    std::string refusal;  // a part of the message; "" accepted
  } cases[] = {
      {"class47b", "Z:\\RW\\Assets\\P\\Q\\Class47b", ""},
      {"class47b", "Z:\\RW\\Assets\\P\\Q\\Class47b\\", ""},
      {"class47b", "z:\\rw\\assets\\P\\Other", ""},
      {"class47b", "Z:\\RW\\Assets\\P\\Q", ""},  // the product folder itself
      {"sub\\x", "Z:\\RW\\Assets\\P\\Q\\N", "file name"},
      {"CON", "Z:\\RW\\Assets\\P\\Q\\N", "file name"},
      {"x.", "Z:\\RW\\Assets\\P\\Q\\N", "file name"},
      {"x", "Z:\\RW\\Assets\\P", "inside a product folder"},
      {"x", "Z:\\RW\\Assets", "inside a product folder"},
      {"x", "Z:\\RW\\AssetsOld\\P\\Q\\N", "inside a product folder"},
      {"x", "D:\\Elsewhere\\P\\Q\\N", "inside a product folder"},
      {"x", "Z:\\RW\\Assets\\P\\Q\\..\\..\\..\\Windows", "inside a product folder"},
      {"x", "Z:\\RW\\Assets\\P\\Q\\\\N", "inside a product folder"},
      {"x", "Z:\\RW\\Assets\\P\\Q\\Class47", "copied from"},
      {"x", "Z:\\RW\\Assets\\P\\Q\\class47\\", "copied from"},
      {"x", "Z:\\RW\\Assets\\P\\Q\\Class47\\Engine2", "copied from"},
      {"x", "Z:\\RW\\Assets\\P\\Q\\Class47 & 100%", ""},
  };
  for (const Case& c : cases) {
    const std::string refusal = clones::Refusal(c.fileName, c.folder, copied, assets);
    if (c.refusal.empty()) EXPECT_EQ(refusal, "") << c.folder;
    else EXPECT_NE(refusal.find(c.refusal), std::string::npos) << c.fileName << " " << c.folder << ": " << refusal;
  }
}

TEST(CloneRules, ReferencesMoveAsWholeFolderNamesInsideValuesOnly) {
  struct Case {
    std::string before, after;
  } cases[] = {
      {"<G>P\\Q\\Class47\\Engine\\[00]body</G>", "<G>P\\Q\\Class47b\\Engine\\[00]body</G>"},
      {"<G>p\\q\\class47\\engine\\x</G>", "<G>p\\q\\Class47b\\Engine\\x</G>"},
      // The upper folder alone is re-pointed too; longer names around it are not.
      {"<S>P\\Q\\Class47\\Sounds\\s.xml</S>", "<S>P\\Q\\Class47b\\Sounds\\s.xml</S>"},
      {"<G>P\\Q\\Class47\\Engines\\x</G>", "<G>P\\Q\\Class47b\\Engines\\x</G>"},
      {"<G>P\\Q\\XClass47\\Engine\\x</G>", "<G>P\\Q\\XClass47\\Engine\\x</G>"},
      {"<G>P\\Q\\Class470\\Engine\\x</G>", "<G>P\\Q\\Class470\\Engine\\x</G>"},
      {"<G>Class47\\Engine</G>", "<G>Class47b\\Engine</G>"},
      // A tag and its attributes are not values; "\\" is mended inside values only.
      {"<a href=\"Class47\\Engine\\\\x\">A\\\\B</a>", "<a href=\"Class47\\Engine\\\\x\">A\\B</a>"},
      {"<N>Engine plain text</N>", "<N>Engine plain text</N>"},
  };
  for (const Case& c : cases) {
    std::string xml = c.before;
    // Two pairs are replaced: the two folder names together, and the upper folder alone.
    // P\Q\Class47\Sounds has no Class47\Engine, so only the second pair applies to it. Matching
    // ignores case and the new text is written as given: p\q\class47\engine\x becomes
    // p\q\Class47b\Engine\x.
    clones::RepointReferences(xml, "Class47\\Engine", "Class47b\\Engine", "\\Class47\\", "\\Class47b\\");
    EXPECT_EQ(xml, c.after) << c.before;
  }
  // Replaced text is not searched again: the new relative holds the old one.
  std::string xml = "<G>A\\B\\C\\x</G>";
  // B\C occurs once and becomes B\C\B\C. A search that went back into the new text would find B\C
  // there again and keep growing the path; the count of 1 rules that out. The upper pair matches
  // nothing here.
  EXPECT_EQ(clones::RepointReferences(xml, "B\\C", "B\\C\\B\\C", "\\Z\\", "\\Y\\"), 1);
  EXPECT_EQ(xml, "<G>A\\B\\C\\B\\C\\x</G>");
}

// ---- the dialogs ----------------------------------------------------------------------------

class NameDialogs : public AssetWindowTest {
 protected:
  // Shows the dialog without waiting for an answer, so the test presses the buttons itself. The
  // result is taken before the dialog is shown, because the dialog may already be deleted when the
  // test reads it.
  template <class D>
  D& Show(const dlgNewName::Request& request) {
    // Deletes a dialog closed by an earlier call, so that only the new one is left.
    Gone();
    D* d = ui::LoadWindow<D>(request);
    answer_ = d->HandBack();
    d->show();
    return *d;
  }
  // Shared with the dialog, so it stays readable after the dialog is gone. `accepted` is false
  // until OK is pressed with an answer that passes the checks.
  std::shared_ptr<const dlgNewName::Result> answer_;
};

TEST_F(NameDialogs, PresetsCaptionsAndTheAnswer) {
  for (int run = 0; run < 2; ++run) {
    const std::string stem = run == 0 ? "class47" : "hta";
    dlgNewName& d = Show<dlgNewName>({.fileName = stem, .internalName = "Class 47", .folder = "Z:\\X\\Engine"});
    EXPECT_EQ(S(d.Text1->text()), stem + "_") << "each opening shows its own presets";
    EXPECT_EQ(S(d.Text2->text()), "Class 47_");
    // Drive Z: stands for the native root, so Z:\X\Engine shows as /X/Engine with a separator
    // added at the end.
    EXPECT_EQ(S(d.Text3->text()), "/X/Engine/") << "the folder in the form a person reads";
    EXPECT_EQ(S(d.windowTitle()), "text 453");
    EXPECT_EQ(S(d.Label1->text()), "text 454");
    EXPECT_EQ(S(d.Label3->text()), "text 456");
    EXPECT_EQ(S(d.CancelButton->text()), "text 103");
    EXPECT_EQ(S(d.OKButton->text()), "OK");
    EXPECT_EQ(d.Combo1, nullptr);
    // A widget has the focus only in an active window, and a test run may not get its window
    // activated, so the focus is required only when it is.
    EXPECT_TRUE(d.OKButton->hasFocus() || !d.isActiveWindow());
    EXPECT_EQ(layoutcheck::Problems(&d), std::vector<std::string>{});
    // Only a box with no characters counts as unfilled; the two blanks come back as they were
    // typed.
    d.Text2->setText("  ");  // blanks are an answer
    d.OKButton->click();
    Gone();
    Gone();
  EXPECT_EQ(ui::OpenWindow<dlgNewName>(), nullptr);
    EXPECT_TRUE(answer_->accepted);
    EXPECT_EQ(answer_->fileName, stem + "_");
    EXPECT_EQ(answer_->internalName, "  ");
    // The separator shown at the end belongs to the answer: the folder was offered without one and
    // is handed back with it.
    EXPECT_EQ(answer_->folder, "Z:\\X\\Engine\\");
  }
}

TEST_F(NameDialogs, TheFolderIsReadInEitherFormAndHandedBackInTheProgramsForm) {
  struct Case {
    std::string offered, typed, handed;  // an empty `typed` leaves the box as shown
  } cases[] = {
      {"C:\\F", "", "C:\\F\\"},  // as offered, whatever the drive's native form
      {"Z:\\X", "/X/Engine/Red/", "Z:\\X\\Engine\\Red\\"},
      {"Z:\\X", "/X/Red", "Z:\\X\\Red"},
      {"Z:\\X", "/", "Z:\\"},
      {"Z:\\X", "Z:\\X\\Red\\", "Z:\\X\\Red\\"},
      {"Z:\\X", "C:\\F\\G", "C:\\F\\G"},
      {"Z:\\X", "Red/", "Red/"},  // no absolute path: left for the opener's check
  };
  // A native path gets drive Z: and backslashes, so "/" alone becomes "Z:\". A trailing separator
  // is kept when typed and not added when missing: "/X/Red" gives "Z:\X\Red".
  for (const Case& c : cases) {
    dlgNewName& d = Show<dlgNewName>({.fileName = "x", .internalName = "X", .folder = c.offered});
    // Skipped for the first case, which checks what an untouched box hands back.
    if (!c.typed.empty()) d.Text3->setText(Q(c.typed));
    d.OKButton->click();
    EXPECT_TRUE(answer_->accepted) << c.typed;
    EXPECT_EQ(answer_->folder, c.handed) << c.typed;
  }
}

TEST_F(NameDialogs, EmptyBoxesCancelTheFrameAndARefusedAnswer) {
  // Empties a different box on each pass, since any one of the three is enough to refuse the
  // answer.
  for (int box = 0; box < 3; ++box) {
    dlgNewName& d = Show<dlgNewName>({.fileName = "x", .internalName = "X", .folder = "C:\\F"});
    (box == 0 ? d.Text1 : box == 1 ? d.Text2 : d.Text3)->clear();
    {
      ui::Script script;
      script.Answer(ui::vbOK, "You have failed to complete one of the boxes?");
      d.OKButton->click();
    }
    // The same address as before: the refused dialog is kept, not replaced by a new one.
    EXPECT_EQ(ui::OpenWindow<dlgNewName>(), &d) << "the dialog stays open";
    EXPECT_FALSE(answer_->accepted);
    d.CancelButton->click();
    Gone();
    Gone();
  EXPECT_EQ(ui::OpenWindow<dlgNewName>(), nullptr);
    EXPECT_FALSE(answer_->accepted);
    // Cancel leaves the result at its initial values, so the texts in the boxes do not reach the
    // opener.
    EXPECT_EQ(answer_->fileName, "");
  }
  // Closing by the frame answers nothing, as Cancel.
  Show<dlgNewName>({.fileName = "x", .internalName = "X", .folder = "C:\\F"}).close();
  EXPECT_FALSE(answer_->accepted);

  // The opener's check names what it refuses and the boxes stay as typed.
  std::vector<std::string> checked;
  // `check` gets the answer before it is accepted. A text it returns is shown as a message and the
  // dialog stays open; an empty string lets it close. The offered C:\F reaches it as C:\F\,
  // because the box shows the folder with its separator.
  dlgNewName& d = Show<dlgNewName>({.fileName = "x", .internalName = "X", .folder = "C:\\F", .check =
                                        [&](const dlgNewName::Result& a) {
                                          checked.push_back(a.folder);
                                          return a.folder == "C:\\F\\" ? std::string("Not there.") : std::string();
                                        }});
  {
    ui::Script script;
    script.Answer(ui::vbOK, "Not there.");
    d.OKButton->click();
  }
  EXPECT_EQ(ui::OpenWindow<dlgNewName>(), &d);
  EXPECT_EQ(S(d.Text1->text()), "x_");
  d.Text3->setText("C:\\F\\G");
  d.OKButton->click();
  EXPECT_TRUE(answer_->accepted);
  // One call for each press of OK, with the folder as it stood at that moment.
  EXPECT_EQ(checked, (std::vector<std::string>{"C:\\F\\", "C:\\F\\G"}));
}

TEST_F(NameDialogs, TheCategoryDialogKeepsItsEnglishCaptionsAndHandsBackTheBoxAsShown) {
  dlgNewName22& d = Show<dlgNewName22>({.fileName = "x", .internalName = "X", .folder = "C:\\F"});
  EXPECT_EQ(S(d.windowTitle()), "Clone Object with this new name");
  EXPECT_EQ(S(d.Label1->text()), "File Name:");
  EXPECT_EQ(S(d.Label2->text()), "Internal Name:");
  EXPECT_EQ(S(d.Label3->text()), "Folder Name");
  EXPECT_EQ(S(d.Label4->text()), "Category");
  EXPECT_EQ(S(d.CancelButton->text()), "Cancel");
  ASSERT_NE(d.Combo1, nullptr);
  std::vector<std::string> items;
  for (int i = 0; i < d.Combo1->count(); ++i) items.push_back(S(d.Combo1->itemText(i)));
  EXPECT_EQ(items, (std::vector<std::string>{"Animals", "Bridges and viaducts", "Clutter",
                                             "Commercial industrial buildings", "Domestic buildings", "Foliage",
                                             "Locomotoves", "Misc", "People", "Rolling stock", "Signals", "Stations",
                                             "Vehicles"}));
  // Nothing is chosen at first, so an answer without a category can be told from one with the
  // first item.
  EXPECT_EQ(S(d.Combo1->currentText()), "");
  EXPECT_EQ(layoutcheck::Problems(&d), std::vector<std::string>{});
  d.OKButton->click();
  EXPECT_TRUE(answer_->accepted);
  EXPECT_EQ(answer_->category, "") << "an untouched category is empty";

  dlgNewName22& again = Show<dlgNewName22>({.fileName = "x", .internalName = "X", .folder = "C:\\F"});
  // Indexes count from 0, so 6 is the seventh item. Its text is what the opener receives, spelled
  // as in the list.
  again.Combo1->setCurrentIndex(6);
  again.OKButton->click();
  EXPECT_EQ(answer_->category, "Locomotoves");
}

// ---- the commands ---------------------------------------------------------------------------

namespace {

// A loco whose blueprint names its own folders: its geometry in Engine, its sounds
// beside Engine, a texture of a folder whose name only begins alike.
std::string Loco(const std::string& name) {
  // The name goes into the language elements as it is, so it may hold no characters that XML would
  // need escaped.
  std::string names = Element("Name", name) + "\t\t\t<Localisation-cUserLocalisedString>\r\n";
  for (const char* lang : {"English", "German"})
    names += std::string("\t\t\t\t<") + lang + " d:type=\"cDeltaString\">" + name + "</" + lang + ">\r\n";
  names += "\t\t\t</Localisation-cUserLocalisedString>\r\n";
  // Each reference tests another rule. Class47\Engine is replaced as a pair. Class47\Sounds and
  // Class47\Engines do not match the pair, as Engines is another folder name, and are re-pointed
  // by their upper folder alone.
  return Blueprint("cEngineBlueprint",
                   names + Element("GeometryID", "Veld\\Locos\\Class47\\Engine\\[00]class47") +
                       Element("SoundID", "Veld\\Locos\\Class47\\Sounds\\horn.xml") +
                       Element("Shared", "Veld\\Locos\\Class47\\Engines\\common") + RailVehicle());
}

// Lies two folders below the product. Class47 and Engine are the two names that a clone looks for
// in the references.
const std::string kLoco = "Veld\\Locos\\Class47\\Engine\\class47.bin";

// Runs the clone commands on files under the test's assets folder. At gives a native path for
// checks on disk, In the same path in the program's form, as an answer for the dialog.
class Clones : public AssetWindowTest {
 protected:
  // The loco, its geometry, a sound beside its own folder, the product's cache.
  void MakeLoco(const std::string& product = "Locos") {
    const std::string base = "Veld\\" + product + "\\Class47\\";
    // The references inside always name Veld\Locos, whatever `product` is, so a loco stocked under
    // Wagons still points into Locos.
    Stock(base + "Engine\\class47.bin", Loco("Class 47"));
    TempFolders::WriteFile(At(base + "Engine\\class47.GeoPcDx"), "geometry");
    TempFolders::WriteFile(At(base + "Sounds\\horn.xml"), "horn");
    TempFolders::WriteFile(At("Veld\\" + product + "\\BluePrints.pak"), "cache");
  }
  using Act = namedialog::Act;
  std::string In(const std::string& relative) const { return Internal(At(relative)); }
};

}  // namespace

TEST_F(Clones, RollingStockCloneCopiesTheVehicleFolderUnderItsNewNames) {
  MakeLoco();
  const std::string sourceBytes = Bytes(kLoco);
  frmAssets& w = Open({Row("Veld", "Locos", "Class47\\Engine\\class47.bin", "Class 47")});
  EXPECT_TRUE(w.Entry("mnuCloneDefault")->isEnabled());
  w.VSFG1->SetIsSelected(1, true);
  std::string offered;
  // The look function runs before the answer is typed, so it records the presets. The ampersand in
  // the new name shows that a name is escaped when it is written into the XML.
  AnswerInTurn({Typed("c47b", "Class 47 & B", In("Veld\\Locos\\Class47b"), true, [&](dlgNewName& d) {
    offered = S(d.Text1->text()) + "|" + S(d.Text2->text()) + "|" + S(d.Text3->text());
  })});
  ui::Script script;
  script.Answer(ui::vbOK, "text 445");
  w.Entry("mnuCloneDefault")->trigger();
  EXPECT_EQ(script.Remaining(), 0u);
  // Rolling stock offers the folder in which the vehicle folder lies, so a new name can be typed
  // right behind the separator.
  EXPECT_EQ(offered, "class47_|Class 47_|" + At("Veld\\Locos").string() + "/");

  // The whole vehicle folder is copied; the copy of the source blueprint gave way.
  EXPECT_TRUE(fs::exists(At("Veld\\Locos\\Class47b\\Engine\\class47.GeoPcDx")));
  EXPECT_TRUE(fs::exists(At("Veld\\Locos\\Class47b\\Sounds\\horn.xml")));
  EXPECT_FALSE(fs::exists(At("Veld\\Locos\\Class47b\\Engine\\class47.bin")));
  const std::string clone = Xml("Veld\\Locos\\Class47b\\Engine\\c47b.bin");
  EXPECT_TRUE(Has(clone, ">Class 47 &amp; B</Name>"));
  EXPECT_TRUE(Has(clone, ">Class 47 &amp; B</English>"));
  EXPECT_TRUE(Has(clone, ">Class 47 &amp; B</German>"));
  // The typed folder ends in Class47b and the source's own folder is Engine, so Class47\Engine
  // becomes Class47b\Engine.
  EXPECT_TRUE(Has(clone, ">Veld\\Locos\\Class47b\\Engine\\[00]class47</GeometryID>"));
  EXPECT_TRUE(Has(clone, ">Veld\\Locos\\Class47b\\Sounds\\horn.xml</SoundID>"));
  EXPECT_TRUE(Has(clone, ">Veld\\Locos\\Class47b\\Engines\\common</Shared>"));
  // The source is untouched; the product's cache is gone.
  EXPECT_EQ(Bytes(kLoco), sourceBytes);
  // Deleted after a clone, so that the product's cache does not go on without the new item.
  EXPECT_FALSE(fs::exists(At("Veld\\Locos\\BluePrints.pak")));
  EXPECT_FALSE(Busy(w));
}

TEST_F(Clones, AssetCloneCopiesTheBlueprintFolderAndKeepsTheSourcesNameWhenAsked) {
  MakeLoco();
  frmAssets& w = Open({Row("Veld", "Locos", "Class47\\Engine\\class47.bin", "Class 47")});
  EXPECT_FALSE(w.Entry("mnuClone")->isVisible());
  w.VSFG1->SetIsSelected(1, true);
  std::string offeredFolder;
  // The source's own file name in a new folder: the clone takes the copy's place.
  AnswerInTurn({Typed("class47", "Class 47 red", In("Veld\\Locos\\Class47\\Red\\"), true,
                      [&](dlgNewName& d) { offeredFolder = S(d.Text3->text()); })});
  ui::Script script;
  script.Answer(ui::vbOK, "text 445");
  // The menu entry is hidden, so the handler is called directly and not triggered through the
  // entry.
  w.mnuClone_Click();
  EXPECT_EQ(offeredFolder, At("Veld\\Locos\\Class47").string() + "/");
  EXPECT_TRUE(fs::exists(At("Veld\\Locos\\Class47\\Red\\class47.GeoPcDx")));
  // Only Engine, the blueprint's own folder, is copied here. Sounds lies beside it and does not
  // come along.
  EXPECT_FALSE(fs::exists(At("Veld\\Locos\\Class47\\Red\\Sounds")));
  const std::string clone = Xml("Veld\\Locos\\Class47\\Red\\class47.bin");
  EXPECT_TRUE(Has(clone, ">Class 47 red</Name>"));
  // A folder typed with "\" gives the relative "Red\" for Engine; the doubled "\" is mended.
  EXPECT_TRUE(Has(clone, ">Veld\\Locos\\Class47\\Red\\[00]class47</GeometryID>")) << clone;
  // The sound was not copied, and the reference still leads to the source's own file.
  EXPECT_TRUE(Has(clone, ">Veld\\Locos\\Class47\\Sounds\\horn.xml</SoundID>"));
  EXPECT_TRUE(Has(Xml(kLoco), ">Class 47</Name>"));
}

TEST_F(Clones, NativeFoldersAreTakenAndTheBatchLineKeepsTheWindowsForm) {
  // `typed` goes into the dialog in native form; the other paths are relative to the assets folder
  // and name the folder copied, the folder made, the clone itself and its expected geometry
  // reference.
  struct Case {
    void (frmAssets::*command)();
    std::string typed;  // native, as a person types it
    std::string copied, target, blueprint, geometry;
  } cases[] = {
      {&frmAssets::mnuCloneDefault_Click, At("Veld\\Locos\\Class47b").string(), "Veld\\Locos\\Class47",
       "Veld\\Locos\\Class47b", "Veld\\Locos\\Class47b\\Engine\\c47b.bin", "Veld\\Locos\\Class47b\\Engine\\[00]class47"},
      // A trailing separator counts as a typed "\" does: the relative "Red\" takes the
      // place of Class47\Engine.
      {&frmAssets::mnuClone_Click, At("Veld\\Locos\\Class47\\Red").string() + "/", "Veld\\Locos\\Class47\\Engine",
       "Veld\\Locos\\Class47\\Red", "Veld\\Locos\\Class47\\Red\\c47b.bin", "Veld\\Locos\\Red\\[00]class47"},
  };
  MakeLoco();
  // One window serves both cases, which works because a clone leaves its source as it was.
  frmAssets& w = Open({Row("Veld", "Locos", "Class47\\Engine\\class47.bin", "Class 47")});
  w.VSFG1->SetIsSelected(1, true);
  for (const Case& c : cases) {
    ui::Script script;
    // Native folders the clone may not use are refused as their internal forms are.
    const Act answer = [&](dlgNewName& d) {
      // A refusal leaves the dialog open, so one answer can try both folders before it types a
      // good one. Engine is refused by both commands: it lies inside the copied folder for rolling
      // stock and is the copied folder for an asset. Veld is a provider without a product.
      for (const fs::path& bad : {At("Veld\\Locos\\Class47\\Engine"), At("Veld")}) {
        d.Text3->setText(Q(bad.string() + "/"));
        d.OKButton->click();
        EXPECT_EQ(ui::OpenWindow<dlgNewName>(), &d) << bad;
      }
      // An empty argument to Typed leaves the box at its preset, so the internal name stays the
      // offered one.
      Typed("c47b", "", c.typed)(d);
    };
    // The answers stand in the order in which the messages come: two refusals from the dialog,
    // then the closing message of the command.
    script.Answer(ui::vbOK, "copied from").Answer(ui::vbOK, "inside a product folder").Answer(ui::vbOK, "text 445");
    AnswerInTurn({answer});
    (w.*c.command)();
    EXPECT_EQ(script.Remaining(), 0u) << c.typed;
    // In the second case Veld\Locos\Class47\Engine\[00]class47 first becomes
    // Veld\Locos\Red\\[00]class47, and the doubled backslash is then mended to one.
    EXPECT_TRUE(Has(Xml(c.blueprint), ">" + c.geometry + "</GeometryID>")) << c.typed;
    // The whole file is compared, so it holds the line of the latest clone alone, with backslashes
    // although the folder was typed in native form.
    EXPECT_EQ(TempFolders::ReadFile(Program() / "TempFiles" / "Assets" / "do_clone.bat"),
              "Call xcopy \"" + In(c.copied) + "\\*.*\" \"" + In(c.target) + "\\*.*\" /s /y\r\n")
        << c.typed;
  }
}

TEST_F(Clones, CancelInTheSecondRowKeepsTheFirstCloneAndEndsQuietly) {
  MakeLoco();
  Stock("Veld\\Locos\\Class20\\Engine\\class20.bin", Loco("Class 20"));
  Stock("Veld\\Locos\\Class37\\Engine\\class37.bin", Loco("Class 37"));
  frmAssets& w = Open({Row("Veld", "Locos", "Class47\\Engine\\class47.bin", "Class 47"),
                       Row("Veld", "Locos", "Class20\\Engine\\class20.bin", "Class 20"),
                       Row("Veld", "Locos", "Class37\\Engine\\class37.bin", "Class 37")});
  SelectAll(w);
  std::vector<std::string> offered;
  const Act look = [&](dlgNewName& d) { offered.push_back(S(d.Text1->text())); };
  // Two answers for three selected rows: the second one cancels, and the whole run ends there, so
  // no dialog may show for Class 37.
  AnswerInTurn({Typed("", "", In("Veld\\Locos\\Class47b"), true, look), Typed("", "", "", false, look)});
  ui::Script script;  // no message at all
  w.mnuCloneDefault_Click();
  EXPECT_EQ(script.Shown().size(), 0u);
  EXPECT_EQ(offered, (std::vector<std::string>{"class47_", "class20_"}));
  // Cancel does not undo a finished row. The file is called class47_ because the preset name was
  // accepted.
  EXPECT_TRUE(fs::exists(At("Veld\\Locos\\Class47b\\Engine\\class47_.bin")));
  EXPECT_TRUE(fs::exists(At("Veld\\Locos\\BluePrints.pak"))) << "no cache deleted after Cancel";
  Gone();
  EXPECT_EQ(ui::OpenWindow<dlgNewName>(), nullptr);
}

TEST_F(Clones, RefusedFoldersAskAgainAndTwoProductsLoseTheirCaches) {
  MakeLoco();
  MakeLoco("Wagons");
  // A cache in a product that has no row in the window, to see that the product receiving a clone
  // counts and not only the products of the rows.
  TempFolders::WriteFile(At("Other\\Pack\\BluePrints.pak"), "cache");
  frmAssets& w = Open({Row("Veld", "Locos", "Class47\\Engine\\class47.bin", "Class 47"),
                       Row("Veld", "Wagons", "Class47\\Engine\\class47.bin", "Class 47")});
  SelectAll(w);
  ui::Script script;
  // The vehicle folder itself is refused, and so is a folder outside a product; then a
  // folder of another provider is taken.
  const Act refused = [&](dlgNewName& d) {
    // The first two are the copied folder itself and a new folder inside it; the third is a
    // provider alone. They give the three refusals queued below, in this order.
    for (const std::string& bad : {In("Veld\\Locos\\Class47"), In("Veld\\Locos\\Class47\\New"), In("Veld")}) {
      d.Text3->setText(Q(bad));
      d.OKButton->click();
      EXPECT_EQ(ui::OpenWindow<dlgNewName>(), &d) << bad;
    }
    d.Text3->setText(Q(In("Other\\Pack\\Class47")));
    d.OKButton->click();
  };
  script.Answer(ui::vbOK, "copied from").Answer(ui::vbOK, "copied from").Answer(ui::vbOK, "inside a product folder");
  AnswerInTurn({refused, Typed("", "", In("Veld\\Wagons\\Class47w"))});
  // Queued after the refusals, since the closing message comes only when both rows are done.
  script.Answer(ui::vbOK, "text 445");
  w.mnuCloneDefault_Click();
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_FALSE(fs::exists(At("Veld\\Locos\\Class47\\New")));
  EXPECT_TRUE(fs::exists(At("Other\\Pack\\Class47\\Engine\\class47_.bin")));
  // The new folder is called Class47 like the old one, so the old and new relative are both
  // Class47\Engine and the text stays the same.
  EXPECT_TRUE(Has(Xml("Other\\Pack\\Class47\\Engine\\class47_.bin"), "Veld\\Locos\\Class47\\Engine\\[00]"))
      << "a clone in another product keeps its provider and product in the references";
  EXPECT_TRUE(fs::exists(At("Veld\\Wagons\\Class47w\\Engine\\class47_.bin")));
  // The last row's product and every product that received a clone rebuild their cache;
  // the first row's product, which received nothing, keeps it.
  for (const char* product : {"Veld\\Wagons", "Other\\Pack"})
    EXPECT_FALSE(fs::exists(At(std::string(product) + "\\BluePrints.pak"))) << product;
  EXPECT_TRUE(fs::exists(At("Veld\\Locos\\BluePrints.pak")));
}

TEST_F(Clones, ASourceThatDoesNotConvertIsNamedAndNoDialogShows) {
  // Plain text in place of a converted blueprint makes the reading conversion fail. The source is
  // read before anything is asked, so the run ends without a dialog.
  TempFolders::WriteFile(At(kLoco), "not a blueprint");
  frmAssets& w = Open({Row("Veld", "Locos", "Class47\\Engine\\class47.bin", "Class 47")});
  w.VSFG1->SetIsSelected(1, true);
  ui::Script script;
  script.Answer(ui::vbOK, "class47.bin");
  w.mnuCloneDefault_Click();
  EXPECT_EQ(script.Remaining(), 0u);
  Gone();
  EXPECT_EQ(ui::OpenWindow<dlgNewName>(), nullptr);
  // Class47_ would be the folder named after the preset; nothing may have been made for a source
  // that could not be read.
  EXPECT_FALSE(fs::exists(At("Veld\\Locos\\Class47_")));

  // With the row deselected the command has nothing to clone and shows a different message.
  w.VSFG1->SetIsSelected(1, false);
  ui::Script nothing;
  nothing.Answer(ui::vbOK, "text 444");
  w.mnuCloneDefault_Click();
}

// ---- many rows: sources read ahead, each row's files made in a job in its turn ---------------

namespace {

// A loco whose blueprint holds `padding` more references to its own folder after its
// names, naming `parts` parts over and over (a large blueprint takes the pool longer to
// read than a small one after it).
std::string PaddedLoco(const std::string& name, int padding, int parts) {
  std::string xml = Loco(name);
  std::string more = "\t\t\t<Padding>\r\n";
  // Each entry names the loco's own folders, so a clone has to re-point every one. `parts` has to
  // be above 0 when there is padding, as it divides. With 20000 entries and 20000 parts the last
  // is part19999; with 150000 and 1000 it is part999.
  for (int i = 0; i < padding; ++i)
    more += "\t\t\t\t<e d:type=\"cDeltaString\">Veld\\Locos\\" + name + "\\Engine\\part" +
            std::to_string(i % parts) + "</e>\r\n";
  more += "\t\t\t</Padding>\r\n";
  // The tabs belong to the searched text, so this relies on the indentation Element writes. A
  // changed layout would give npos and make insert throw.
  xml.insert(xml.find("\t\t\t<GeometryID"), more);
  return xml;
}

}  // namespace

TEST_F(Clones, RowsReadAheadOutOfOrderKeepTheirDialogsClonesAndClosingListInRowOrder) {
  // The first source is large (the pool reads it last); the third and sixth do not convert
  // and are met on the pool before the first is read.
  std::vector<std::string> rows;
  // Rows 1 to 8 are Class41 to Class48, so the two that do not convert are Class43 and Class46.
  for (int i = 1; i <= 8; ++i) {
    const std::string name = "Class" + std::to_string(40 + i);
    const std::string file = "Veld\\Locos\\" + name + "\\Engine\\" + name + ".bin";
    if (i == 3 || i == 6) TempFolders::WriteFile(At(file), "not a blueprint " + name);
    else Stock(file, PaddedLoco(name, i == 1 ? 20000 : 0, 20000));
    rows.push_back(Row("Veld", "Locos", name + "\\Engine\\" + name + ".bin", name));
  }
  fs::create_directories(At("Veld\\Copies"));
  frmAssets& w = Open(rows);
  SelectAll(w);
  std::vector<std::string> offered;
  std::vector<Act> answers;
  // Six answers for eight rows: a source that does not convert gets no dialog. Were one shown for
  // it, the answers would slip by a row and `offered` would differ.
  for (int i : {1, 2, 4, 5, 7, 8}) {
    const std::string name = "Class" + std::to_string(40 + i);
    answers.push_back(Typed(name + "b", name + " B", In("Veld\\Locos\\" + name + "b"), true,
                            [&offered](dlgNewName& d) { offered.push_back(S(d.Text1->text())); }));
  }
  AnswerInTurn(answers);
  ui::Script script;
  // Only one message is expected in the whole run; failed rows are gathered and named together at
  // the end.
  script.Answer(ui::vbOK, "Class43.bin");
  w.mnuCloneDefault_Click();
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_EQ(offered, (std::vector<std::string>{"Class41_", "Class42_", "Class44_", "Class45_", "Class47_", "Class48_"}));
  // Stops the test when no message was shown, since front() below needs one.
  ASSERT_EQ(script.Shown().size(), 1u);
  const std::string closing = script.Shown().front().text;
  // Rows are read in any order, but the message names the failed ones in row order.
  EXPECT_LT(closing.find("Class43.bin"), closing.find("Class46.bin")) << closing;
  EXPECT_EQ(closing.find("Class41"), std::string::npos) << closing;
  for (int i : {1, 2, 4, 5, 7, 8}) {
    const std::string name = "Class" + std::to_string(40 + i);
    const std::string clone = Xml("Veld\\Locos\\" + name + "b\\Engine\\" + name + "b.bin");
    EXPECT_TRUE(Has(clone, ">" + name + " B</Name>")) << name;
    EXPECT_TRUE(Has(clone, ">" + name + " B</English>")) << name;
    EXPECT_FALSE(fs::exists(At("Veld\\Locos\\" + name + "b\\Engine\\" + name + ".bin"))) << name;
  }
  // The large source's own references moved with it, every one of them.
  const std::string large = Xml("Veld\\Locos\\Class41b\\Engine\\Class41b.bin");
  // part19999 is the last padding entry, so finding it re-pointed shows that the replacement went
  // through to the end of the text.
  EXPECT_TRUE(Has(large, "Veld\\Locos\\Class41b\\Engine\\part19999<"));
  // The backslash after Class41 keeps the new name Class41b from matching, so a hit could only be
  // a reference left behind.
  EXPECT_FALSE(Has(large, "Veld\\Locos\\Class41\\"));
  EXPECT_FALSE(fs::exists(At("Veld\\Locos\\Class43b")));
  EXPECT_FALSE(fs::exists(At("Veld\\Locos\\Class46b")));
}

TEST_F(Clones, CancelInTheSecondOfManyRowsLeavesTheFirstClonedAndTheRestUntouched) {
  // Both commands get the same typed folder. Rolling stock copies the vehicle folder, so Engine
  // stays as a level below Copies\Class41; an asset clone puts the contents of Engine straight
  // into it.
  struct Case {
    void (frmAssets::*command)();
    std::string cloned;  // the first row's clone
  } cases[] = {
      {&frmAssets::mnuCloneDefault_Click, "Veld\\Copies\\Class41\\Engine\\Class41_.bin"},
      {&frmAssets::mnuClone_Click, "Veld\\Copies\\Class41\\Class41_.bin"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> rows, sources;
    // Twelve rows, Class41 to Class52, so that many sources are still waiting when the second
    // dialog is cancelled.
    for (int i = 1; i <= 12; ++i) {
      const std::string name = "Class" + std::to_string(40 + i);
      sources.push_back("Veld\\Locos\\" + name + "\\Engine\\" + name + ".bin");
      Stock(sources.back(), Loco(name));
      rows.push_back(Row("Veld", "Locos", name + "\\Engine\\" + name + ".bin", name));
    }
    TempFolders::WriteFile(At("Veld\\Locos\\BluePrints.pak"), "cache");
    fs::create_directories(At("Veld\\Copies"));
    std::vector<std::string> before;
    // Taken before the command, so that every source can be compared byte for byte afterwards,
    // including rows that were never asked about.
    for (const std::string& s : sources) before.push_back(Bytes(s));
    frmAssets& w = Open(rows);
    SelectAll(w);
    int shown = 0;
    const Act count = [&shown](dlgNewName&) { ++shown; };
    // The second answer cancels. `shown` counts the dialogs and has to end at 2, whatever was
    // already read for later rows.
    AnswerInTurn({Typed("", "", In("Veld\\Copies\\Class41"), true, count), Typed("", "", "", false, count)});
    ui::Script script;  // no message at all
    (w.*c.command)();
    EXPECT_EQ(script.Shown().size(), 0u);
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(fs::exists(At(c.cloned))) << c.cloned;
    // Only the first row's clone was made; every source is as it was, the cache too.
    size_t entries = 0;
    // Adding is_regular_file counts the files. Each source folder holds its blueprint alone, and
    // the copy of that gives way to the clone, so one file is left.
    for (const auto& e : fs::recursive_directory_iterator(At("Veld\\Copies"))) entries += e.is_regular_file();
    EXPECT_EQ(entries, 1u) << "the clone's blueprint alone";
    for (size_t i = 0; i < sources.size(); ++i) EXPECT_EQ(Bytes(sources[i]), before[i]) << sources[i];
    // Looks for leftovers among the sources: only blueprints and the cache file may lie there
    // after the cancelled run.
    for (const auto& e : fs::recursive_directory_iterator(At("Veld\\Locos")))
      EXPECT_TRUE(e.is_directory() || e.path().extension() == ".bin" || e.path().filename() == "BluePrints.pak")
          << e.path();
    EXPECT_TRUE(fs::exists(At("Veld\\Locos\\BluePrints.pak")));
    // The next case counts the files under Copies again and expects one, so nothing of this case
    // may be left there.
    NextCase(w);
  }
}

TEST_F(Clones, AManyRowCloneOfLargeBlueprintsConvertsOffTheWindowsThread) {
  // Each source is read and converted back off the window's thread: the window answers
  // its events while a conversion is held (on its own thread it could not).
  std::vector<std::string> rows;
  std::vector<Act> answers;
  for (int i = 1; i <= 2; ++i) {
    const std::string name = "Class" + std::to_string(40 + i);
    // With 150000 entries over 1000 parts each blueprint is large, and part999 is its last
    // reference, which is looked for in the clone below.
    Stock("Veld\\Locos\\" + name + "\\Engine\\" + name + ".bin", PaddedLoco(name, 150000, 1000));
    rows.push_back(Row("Veld", "Locos", name + "\\Engine\\" + name + ".bin", name));
    answers.push_back(Typed("", "", In("Veld\\Locos\\" + name + "b")));
  }
  fs::create_directories(At("Veld\\Copies"));
  frmAssets& w = Open(rows);
  SelectAll(w);
  AnswerInTurn(answers);
  ui::Script script;
  script.Answer(ui::vbOK, "text 445");
  // Held from before the command until after its return, so that it covers the conversions of both
  // rows. It is ended before Xml reads the clones.
  HeldWork held(converter::SetCodecWatchForTests);
  w.mnuCloneDefault_Click();
  held.End();
  EXPECT_EQ(script.Remaining(), 0u);
  for (int i = 1; i <= 2; ++i) {
    const std::string name = "Class" + std::to_string(40 + i);
    // The file name ends in "_" because Typed was given no names and the presets were accepted.
    EXPECT_TRUE(Has(Xml("Veld\\Locos\\" + name + "b\\Engine\\" + name + "_.bin"),
                    "Veld\\Locos\\" + name + "b\\Engine\\part999<"))
        << name;
  }
  // True only if the window handled events while a conversion was being held. `held` is printed
  // with a failure to show what it saw.
  EXPECT_TRUE(held.EventsRanWhileHeld()) << held;
}
