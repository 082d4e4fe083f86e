// The asset editor's grid presses and previews, driven through real mouse presses on the
// grid of the window opened from the main window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/AssetWindowFixture.h"
#include "assets/AssetsShared.h"
#include "assets/frmAssets.h"
#include "demo/DemoFolder.h"
#include "foundation/SharedState.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "platform/Ui.h"
#include "platform/widgets/ZoomPicture.h"
#include "shell/EditorFixture.h"
#include "support/PictureChecks.h"
#include "support/TextureXml.h"
#include "support/WindowHelpers.h"

namespace fs = std::filesystem;

namespace {

// Brings window text into the Windows-1252 byte strings the rest of the program uses, so that it
// compares directly with the narrow literals in the tests.
std::string S(const QString& text) { return cp1252::FromQString(text); }

// Sends the press and the release straight to the widget, so the handlers have run by the time
// each sendEvent returns. A message the press brings up therefore needs its ui::Script answer
// queued before this call. The release carries the button as its cause but no button as still
// held, as a real mouse does. The point is in the target's own coordinates.
void Press(QWidget* target, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), button, button, mods);
  QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), button, Qt::NoButton, mods);
  QApplication::sendEvent(target, &press);
  QApplication::sendEvent(target, &release);
  QApplication::processEvents();  // the window handles the press after the grid
}

// The pictures of the fixture, told apart by size and colour.
using picture_checks::Look;
using picture_checks::Shows;
using picture_checks::WritePicture;
// The big preview test also uses this colour to pick out the cases where a thumbnail was found, so
// no other look in its table may share it.
const Look kThumb{8, 6, QColor(255, 0, 0)};
const Look kItemPicture{10, 5, QColor(0, 0, 255)};
const Look kNoPicture{12, 9, QColor(0, 200, 0)};
// The 8 by 8 size turns up again in the window title that the preview test expects, so a change
// here needs a change there.
const Look kTexture{8, 8, QColor(250, 200, 40)};

// Fixture for the grid presses. A test writes its thumbnails, blueprints, geometries and textures
// with the helpers, opens the window, adds grid rows that point at those files, and then presses
// cells. The rows hold only text, so a file matters from the moment its row is pressed, and a row
// may name a file that does not exist.
class AssetPreview : public AssetWindowTest {
 protected:
  // The base set-up runs first because the paths below hang on its program folder. The Thumbnails
  // folder must exist even when it is empty: without it a press on a name makes no preview at all,
  // as a later test checks by removing it.
  void SetUp() override {
    AssetWindowTest::SetUp();
    WritePicture(Program() / "NoPicture.jpg", kNoPicture, "JPG");
    fs::create_directories(Program() / "Thumbnails");
  }
  // The window, large enough to show its pictures.
  frmAssets& Open() {
    // Takes the window from the base fixture's Open, which this one hides. The events are run
    // after the resize so that the layout has settled before a test works out positions for its
    // presses.
    frmAssets* w = &AssetWindowTest::Open();
    w->resize(1200, 800);
    QApplication::processEvents();
    return *w;
  }

  // Turns a path written as the asset files write it into one below the Assets folder:
  // "Veld\Stock\x.bin" becomes Assets/Veld/Stock/x.bin. The argument is a copy, so it can be
  // changed in place.
  fs::path Asset(std::string relative) const {
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return Sim() / "Assets" / relative;
  }

  // An empty id leaves the whole GeometryID element out instead of writing an empty one. The id
  // goes in unescaped, so a caller must pass "a&amp;b" to mean a&b.
  static std::string Blueprint(const std::string& geometryId) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
           "<cBlueprintLoader xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n"
           "\t<Blueprint>\r\n\t\t<cEngineBlueprint>\r\n\t\t\t<Name d:type=\"cDeltaString\">x</Name>\r\n" +
           (geometryId.empty() ? std::string()
                               : "\t\t\t<GeometryID d:type=\"cDeltaString\">" + geometryId + "</GeometryID>\r\n") +
           "\t\t</cEngineBlueprint>\r\n\t</Blueprint>\r\n</cBlueprintLoader>\r\n";
  }
  // Names go into the XML as given, so entities are the caller's job here too. An empty list drops
  // the TextureByName element altogether, which gives the "No texture list" case its material
  // without textures.
  static std::string Geometry(const std::vector<std::string>& textures) {
    std::string x = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                    "<cHcRGeometry xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n"
                    "\t<Materials>\r\n\t\t<cMaterial d:id=\"1\">\r\n";
    if (!textures.empty()) {
      x += "\t\t\t<TextureByName>\r\n";
      for (const std::string& t : textures) x += "\t\t\t\t<e d:type=\"cDeltaString\">" + t + "</e>\r\n";
      x += "\t\t\t</TextureByName>\r\n";
    }
    return x + "\t\t</cMaterial>\r\n\t</Materials>\r\n</cHcRGeometry>\r\n";
  }
  // Writes a texture of one solid, fully opaque colour, so that a shown preview can be recognised
  // by its size and colour alone.
  void Texture(const std::string& relative, const Look& look) {
    texture_xml::Pixels px{look.width, look.height, {}};
    const QColor c = look.colour;
    px.p.assign(static_cast<size_t>(look.width * look.height),
                {static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue()), 255});
    MakeBinary(Asset(relative), texture_xml::Xml("HC_IMAGE_FORMAT_COLA8888", look.width, look.height,
                                                 {texture_xml::Plain(px, 4)}));
  }

  // A grid row as a scan writes it.
  static void Row(frmAssets& w, const std::string& path, const std::string& name) {
    // The tabs split the text into columns 0 to 7. The tests rely on the path being column 2, the
    // name column 3 and the blueprint type column 6. The first two columns are fixed, so files for
    // a row belong below Veld\Stock, and the path given here starts after that.
    w.VSFG1->AddItem("Veld\tStock\t" + path + "\t" + name + "\tYes\tElectric\tEngineBlueprint\t1");
  }

  static void PressTwiceWhileThePreviewIsBuilt(frmAssets& w);

  // A press on a data cell (row 1 and up) or, for row 0, on its heading.
  static void PressCell(frmAssets& w, long row, long col, Qt::MouseButton button,
                        Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // Rows added just before may not be laid out yet, so pending events run before any position is
    // read.
    QTableView* view = w.VSFG1->View();
    QApplication::processEvents();
    if (row == 0) {
      QHeaderView* header = view->horizontalHeader();
      // The position is relative to the header's viewport, the same widget that gets the press, so
      // a sideways scroll is already allowed for.
      const QPoint at(header->sectionViewportPosition(static_cast<int>(col)) + 4, header->height() / 2);
      return Press(header->viewport(), at, button, mods);
    }
    // The grid counts its heading as row 0 while the model holds data rows only, so grid row 1 is
    // model row 0. The cell must be scrolled into view beforehand, or its centre lies outside the
    // viewport; tests with many rows call SetTopRow or ShowCell first.
    const QRect cell = view->visualRect(view->model()->index(static_cast<int>(row - 1), static_cast<int>(col)));
    Press(view->viewport(), cell.center(), button, mods);
  }

  // The iterator throws if the folder is missing, so an empty result also shows that the folder
  // itself was kept. The order of the names is not defined.
  std::vector<std::string> WorkFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Program() / "TempFiles" / "AssetPreview")) names.push_back(e.path().filename().string());
    return names;
  }
};

// ---- right clicks --------------------------------------------------------------------

TEST_F(AssetPreview, ARightClickShowsTheCellAndCopiesOnlyAPath) {
  frmAssets& w = Open();
  // The spaces around the path tell the two results apart: the clipboard gets the trimmed path,
  // the box the text with its spaces.
  Row(w, "  RailVehicles\\E\\engine.bin ", "Engine");
  Row(w, "RailVehicles\\F\\wagon.bin", "Wagon");
  w.List1->addItem("child entry");
  w.List2->addItem("other");
  // A leftover work file, list entries and a known clipboard text are put in place first, so that
  // the checks after the press show a real change.
  TempFolders::WriteFile(Program() / "TempFiles" / "AssetPreview" / "left.xml", "old");
  QApplication::clipboard()->setText("before");
  {
    ui::Script script;
    script.Answer(ui::vbOK, "Data has been sent to clipboard.");
    PressCell(w, 1, 2, Qt::RightButton);
    // An assertion that stops the test, because the next lines read the first message.
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].text, "Data has been sent to clipboard.");
    EXPECT_EQ(script.Shown()[0].title, ui::kProgramTitle);
    EXPECT_EQ(script.Shown()[0].style, ui::vbInformation + ui::vbOKOnly);
  }
  EXPECT_EQ(S(QApplication::clipboard()->text()), "RailVehicles\\E\\engine.bin") << "trimmed";
  EXPECT_TRUE(w.txtScroll->isVisible());
  EXPECT_EQ(S(w.txtScroll->text()), "  RailVehicles\\E\\engine.bin ") << "the whole text, as it stands";
  EXPECT_TRUE(WorkFiles().empty()) << "every press empties the work folder";
  EXPECT_EQ(w.List1->count(), 0);
  EXPECT_EQ(w.List2->count(), 0);

  // The box lies over the cell, one scroll-bar arrow wider and one pixel less high.
  w.VSFG1->Select(1, 2);
  // The arrow's width is asked of the grid's own style, so the expected box width holds whatever
  // style the tests run under.
  const int arrow = w.VSFG1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w.VSFG1);
  const QRect box = w.txtScroll->geometry();
  // The Cell measures describe the current cell, hence the Select above, and are in twips, while
  // the widget's geometry is in pixels.
  EXPECT_EQ(box.left(), ui::TwipsToPixels(w.VSFG1->CellLeft()));
  EXPECT_EQ(box.top(), ui::TwipsToPixels(w.VSFG1->CellTop()));
  EXPECT_EQ(box.width(), ui::TwipsToPixels(w.VSFG1->CellWidth()) + arrow);
  EXPECT_EQ(box.height(), ui::TwipsToPixels(w.VSFG1->CellHeight()) - 1);
  // Checks the position by a second route that does not use the Cell measures. The view's
  // rectangle is relative to its viewport, so it is mapped to the grid, in whose coordinates the
  // box is placed.
  const QRect cell = w.VSFG1->View()->visualRect(w.VSFG1->View()->model()->index(0, 2));
  EXPECT_EQ(box.topLeft(), w.VSFG1->View()->viewport()->mapTo(w.VSFG1, cell.topLeft()));

  // A resized column places the box again; a scroll hides it.
  w.VSFG1->View()->horizontalHeader()->resizeSection(0, 40);
  EXPECT_EQ(w.txtScroll->geometry().left(), ui::TwipsToPixels(w.VSFG1->CellLeft()));
  // Guards the check before it: if neither the column nor the box had moved, both values would
  // still agree.
  EXPECT_NE(w.txtScroll->geometry().left(), box.left());
  for (int i = 0; i < 200; ++i) Row(w, "p" + std::to_string(i), "n");
  QApplication::processEvents();
  w.VSFG1->SetTopRow(100);
  EXPECT_FALSE(w.txtScroll->isVisible());

  // Another column: the box, no copy and no message (a message would fail the script).
  {
    ui::Script script;
    QApplication::clipboard()->setText("kept");
    // Row 2 has to be back in view, since PressCell aims at the cell's place on the screen.
    w.VSFG1->SetTopRow(1);
    PressCell(w, 2, 3, Qt::RightButton);
    EXPECT_TRUE(w.txtScroll->isVisible());
    EXPECT_EQ(S(w.txtScroll->text()), "Wagon");
    EXPECT_EQ(S(QApplication::clipboard()->text()), "kept");
    EXPECT_TRUE(script.Shown().empty());
  }
}

TEST_F(AssetPreview, ARightClickOnAHeadingCopiesTheCurrentPathCellWithoutABox) {
  frmAssets& w = Open();
  Row(w, "RailVehicles\\E\\engine.bin", "Engine");
  QApplication::processEvents();
  // The current cell is in the path column while the press below lands on the heading of column 3.
  // The copied text thus shows that the current cell counts, not the column under the mouse.
  w.VSFG1->Select(1, 2);
  ui::Script script;
  script.Answer(ui::vbOK, "Data has been sent to clipboard.");
  PressCell(w, 0, 3, Qt::RightButton);
  // No answer left over means that the clipboard message did appear.
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_FALSE(w.txtScroll->isVisible());
  EXPECT_EQ(S(QApplication::clipboard()->text()), "RailVehicles\\E\\engine.bin");
  EXPECT_EQ(w.VSFG1->Col(), 2) << "the heading press leaves the current cell";
}

// ---- previews --------------------------------------------------------------------------

TEST_F(AssetPreview, ALeftClickOnANameShowsTheFirstSourceThatExists) {
  // The files below give each blueprint at most one source: a thumbnail named after the name cell,
  // a picture in LocoInformation, or a texture reached from the blueprint through its geometry.
  // Blueprints whose chain breaks somewhere must end at NoPicture.jpg.
  const std::string rv = "Veld\\Stock\\RailVehicles\\";
  // Thumbnails named after Name cells with a double quote and a colon.
  WritePicture(Program() / "Thumbnails" / "Class ''90''.jpg", kThumb, "JPG");
  // Windows file names cannot hold a double quote or a colon, so a thumbnail's name has two
  // apostrophes for the one and a semicolon for the other: the cell Loco: red finds "Loco;
  // red.jpg". Spaces around the name are dropped, as the first case shows.
  WritePicture(Program() / "Thumbnails" / "Loco; red.jpg", kThumb, "JPG");
  MakeBinary(Asset(rv + "T\\thumb.bin"), Blueprint(""));  // never converted
  // The picture beside the blueprint.
  MakeBinary(Asset(rv + "P\\pic.bin"), Blueprint(""));
  WritePicture(Asset(rv + "P\\LocoInformation\\image.png"), kItemPicture, "PNG");
  // Geometries and textures.
  MakeBinary(Asset(rv + "G\\plain.bin"), Blueprint("Veld\\Stock\\RailVehicles\\G\\plain"));
  // Two textures are listed but only the first has a file, so the case passes through plain_body.
  MakeBinary(Asset(rv + "G\\plain.GeoPcDx"), Geometry({"Textures\\plain_body", "Textures\\other"}));
  Texture(rv + "G\\Textures\\plain_body.TgPcDx", kTexture);
  MakeBinary(Asset(rv + "B\\bracket.bin"), Blueprint("Veld\\Stock\\[00]RailVehicles\\B\\bracket"));
  // A bracketed tag such as [00] or [01] is not part of the file's path, either in the geometry id
  // or in a texture name. This name also starts at RailVehicles, whereas the others start at the
  // geometry's own folder; both forms must lead to the file.
  MakeBinary(Asset(rv + "B\\bracket.GeoPcDx"), Geometry({"RailVehicles\\B\\Textures\\[01]body"}));
  Texture(rv + "B\\Textures\\body.TgPcDx", kTexture);
  MakeBinary(Asset(rv + "N\\named.bin"), Blueprint("Veld\\Stock\\RailVehicles\\N\\named"));
  MakeBinary(Asset(rv + "N\\named.GeoPcDx"), Geometry({"Textures\\[01]named"}));
  Texture(rv + "N\\Textures\\named.TgPcDx", kTexture);
  // Names the XML holds as entities: the files are named as a person reads them.
  MakeBinary(Asset(rv + "E\\a&b.bin"), Blueprint("Veld\\Stock\\RailVehicles\\E\\a&amp;b"));
  MakeBinary(Asset(rv + "E\\a&b.GeoPcDx"), Geometry({"Textures\\O&apos;Neil &amp; Co"}));
  Texture(rv + "E\\Textures\\O'Neil & Co.TgPcDx", kTexture);
  MakeBinary(Asset(rv + "X\\nogeo.bin"), Blueprint(""));
  // The id names a geometry that is never written, while notex below has its geometry but no
  // texture file.
  MakeBinary(Asset(rv + "X\\gone.bin"), Blueprint("Veld\\Stock\\RailVehicles\\X\\gone"));
  MakeBinary(Asset(rv + "X\\notex.bin"), Blueprint("Veld\\Stock\\RailVehicles\\X\\notex"));
  MakeBinary(Asset(rv + "X\\notex.GeoPcDx"), Geometry({"Textures\\missing"}));
  MakeBinary(Asset(rv + "X\\nolist.bin"), Blueprint("Veld\\Stock\\RailVehicles\\X\\nolist"));
  MakeBinary(Asset(rv + "X\\nolist.GeoPcDx"), Geometry({}));
  // Plain text written directly, not through MakeBinary, so that the conversion itself fails.
  TempFolders::WriteFile(Asset(rv + "X\\broken.bin"), "not a blueprint");

  frmAssets& w = Open();
  // The order matches the grid rows, so the first case is row 1. N\nogeo.bin has no file at all,
  // unlike X\nogeo.bin, which exists without a geometry id. "Plain again" follows several
  // fallbacks to show that a failed preview does not spoil the next.
  const struct Case {
    const char* path;
    const char* name;
    Look shown;
    bool texture;  // the caption tells the texture
  } cases[] = {
      {"RailVehicles\\T\\thumb.bin", "  Class \"90\" ", kThumb, false},
      {"RailVehicles\\T\\thumb.bin", "Loco: red", kThumb, false},
      {"RailVehicles\\P\\pic.bin", "Picture", kItemPicture, false},
      {"RailVehicles\\G\\plain.bin", "Plain texture", kTexture, true},
      {"RailVehicles\\N\\nogeo.bin", "No picture yet", kNoPicture, false},
      {"RailVehicles\\B\\bracket.bin", "Bracketed identifier", kTexture, true},
      {"RailVehicles\\X\\nogeo.bin", "No geometry element", kNoPicture, false},
      {"RailVehicles\\N\\named.bin", "Bracketed texture name", kTexture, true},
      {"RailVehicles\\E\\a&b.bin", "Names held as entities", kTexture, true},
      {"RailVehicles\\X\\gone.bin", "Missing geometry", kNoPicture, false},
      {"RailVehicles\\X\\notex.bin", "Missing texture", kNoPicture, false},
      {"RailVehicles\\X\\nolist.bin", "No texture list", kNoPicture, false},
      {"RailVehicles\\G\\plain.bin", "Plain again", kTexture, true},
      {"RailVehicles\\X\\broken.bin", "Blueprint not convertible", kNoPicture, false},
  };
  for (const Case& c : cases) Row(w, c.path, c.name);
  QApplication::processEvents();
  // Set once before the loop: the first press must empty the list and hide the two controls, and
  // the later presses must leave them so.
  w.List1->addItem("child");
  w.Command12->setVisible(true);
  w.Label3->setVisible(true);
  long row = 0;
  for (const Case& c : cases) {
    // Raised before use, since row 0 is the heading.
    ++row;
    SCOPED_TRACE(c.name);
    // Title and picture are reset for each case, so that nothing left by the row before can pass
    // as this row's result.
    w.setWindowTitle("before");
    w.Picture1->Clear();
    ui::Script script;  // a preview asks nothing
    PressCell(w, row, 3, Qt::LeftButton);
    EXPECT_TRUE(Shows(*w.Picture1, c.shown)) << w.Picture1->Image().width() << "x" << w.Picture1->Image().height();
    // Only a preview made from a texture changes the title; the other sources must leave it alone.
    EXPECT_EQ(S(w.windowTitle()), c.texture ? "Assets Listing ARGB 8.8.8.8 ( 8x 8x 32)" : "before");
    EXPECT_TRUE(w.Picture1->isVisible());
    EXPECT_FALSE(w.Command12->isVisible());
    EXPECT_FALSE(w.Label3->isVisible());
    EXPECT_EQ(w.List1->count(), 0);
    EXPECT_FALSE(w.Previewing());
    EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);
    if (c.shown.colour == kThumb.colour) {
      EXPECT_TRUE(WorkFiles().empty()) << "the blueprint is not converted";
    }
  }
  EXPECT_TRUE(fs::exists(paths::ToNative(TempBitmapPath))) << "every preview passes through the bitmap";
}

TEST_F(AssetPreview, WithoutAThumbnailsFolderOrOnAnotherColumnNoPreviewIsMade) {
  const std::string rv = "Veld\\Stock\\RailVehicles\\";
  // This blueprint has a usable item picture, so an empty preview below comes from the column or
  // the missing folder, not from a lack of sources.
  MakeBinary(Asset(rv + "P\\pic.bin"), Blueprint(""));
  WritePicture(Asset(rv + "P\\LocoInformation\\image.png"), kItemPicture, "PNG");
  frmAssets& w = Open();
  Row(w, "RailVehicles\\P\\pic.bin", "Picture");
  w.List1->addItem("child");

  // Another column: only the preview's work folder and the lists are emptied; the work
  // files of the window's other commands and of other windows stay.
  TempFolders::WriteFile(Program() / "TempFiles" / "AssetPreview" / "left.xml", "old");
  TempFolders::WriteFile(Program() / "TempFiles" / "Assets" / "class66.xml", "stock edit");
  TempFolders::WriteFile(Program() / "TempFiles" / "Editor" / "open.xml", "editor");
  PressCell(w, 1, 0, Qt::LeftButton);
  EXPECT_TRUE(WorkFiles().empty());
  EXPECT_EQ(TempFolders::ReadFile(Program() / "TempFiles" / "Assets" / "class66.xml"), "stock edit");
  EXPECT_EQ(TempFolders::ReadFile(Program() / "TempFiles" / "Editor" / "open.xml"), "editor");
  EXPECT_EQ(w.List1->count(), 0);
  EXPECT_TRUE(w.Picture1->Image().isNull());
  // The shared variable holds the path in the program's internal form, so the expected path is
  // converted likewise.
  EXPECT_EQ(ThumbnailFolder, Internal(Program() / "Thumbnails"));

  // Removed while the window is open: the press that follows must notice, leave ThumbnailFolder
  // empty and stop before any bitmap is written.
  fs::remove_all(Program() / "Thumbnails");
  PressCell(w, 1, 3, Qt::LeftButton);
  EXPECT_TRUE(w.Picture1->Image().isNull()) << "not even the item picture";
  EXPECT_TRUE(ThumbnailFolder.empty());
  EXPECT_FALSE(fs::exists(paths::ToNative(TempBitmapPath)));
}

// Presses the picture cell, and while its preview is built (the window's events running)
// presses another cell: the second press is ignored, so the list keeps what was added in
// the meantime and no message is shown (handled, it would empty the list again and show
// the clipboard message, which the empty script refuses). Posted when the grid reports
// the press, so after the window's own handling of it.
void AssetPreview::PressTwiceWhileThePreviewIsBuilt(frmAssets& w) {
  bool sawPreview = false;
  int listed = 0;
  bool posted = false;
  QObject::connect(w.VSFG1, &FlexGrid::MouseDown, &w, [&] {
    // Only the first press posts the second one, so the call cannot repeat itself.
    if (posted) return;
    posted = true;
    QMetaObject::invokeMethod(&w, [&] {
      sawPreview = w.Previewing();
      w.List1->addItem("during the preview");
      // The path cell is made current because a handled right press there would copy it and show
      // the message. The handler is then called directly, with 2 for the right button.
      w.VSFG1->Select(1, 2);
      w.VSFG1_MouseDown(2, 0, 0, 0);
      listed = w.List1->count();
      // Puts the current cell back on the name that the preview was started from.
      w.VSFG1->Select(1, 3);
    }, Qt::QueuedConnection);
  });
  ui::Script script;
  PressCell(w, 1, 3, Qt::LeftButton);
  // Without this the test would prove nothing: the posted call could have run after the preview
  // had ended.
  EXPECT_TRUE(sawPreview);
  // The outer press empties the list and the posted call adds one entry, so 1 means that the
  // second press returned early; handled, it would leave 0.
  EXPECT_EQ(listed, 1);
  EXPECT_TRUE(script.Shown().empty());
}

TEST_F(AssetPreview, APressWhileAPreviewIsBuiltIsIgnored) {
  // A large blueprint: its conversion on the worker takes long enough for the window's
  // events to run while the preview is built.
  std::string large = Blueprint("");
  // Some 150000 elements make the blueprint slow to convert without changing the outcome. They go
  // in just before the closing engine tag, so the XML stays well formed, and there is still no
  // GeometryID, so the preview ends at the no-picture image.
  std::string padding = "\t\t\t<Padding>\r\n";
  for (int i = 0; i < 150000; ++i)
    padding += "\t\t\t\t<e d:type=\"cDeltaString\">Veld\\Stock\\part" + std::to_string(i % 1000) + "</e>\r\n";
  large.insert(large.find("\t\t</cEngineBlueprint>"), padding + "\t\t\t</Padding>\r\n");
  MakeBinary(Asset("Veld\\Stock\\RailVehicles\\X\\nogeo.bin"), large);
  frmAssets& w = Open();
  Row(w, "RailVehicles\\X\\nogeo.bin", "No geometry");
  QApplication::processEvents();
  PressTwiceWhileThePreviewIsBuilt(w);
  EXPECT_TRUE(Shows(*w.Picture1, kNoPicture));
}

TEST_F(AssetPreview, APressWhileALargePictureIsConvertedIsIgnoredAndThePictureShown) {
  // A large thumbnail: read and written as the preview's bitmap on a worker, long enough
  // for the window's events to run meanwhile.
  const Look large{3000, 3000, QColor(255, 0, 0)};
  WritePicture(Program() / "Thumbnails" / "Large.jpg", large, "JPG");
  frmAssets& w = Open();
  // The name matches Large.jpg, and no blueprint is written for the path, so the thumbnail is the
  // only source.
  Row(w, "RailVehicles\\X\\nogeo.bin", "Large");
  QApplication::processEvents();
  PressTwiceWhileThePreviewIsBuilt(w);
  EXPECT_TRUE(Shows(*w.Picture1, large)) << w.Picture1->Image().width() << "x" << w.Picture1->Image().height();
}

// ---- the picture control and the counts ------------------------------------------------

TEST_F(AssetPreview, ZoomStepsByTenBetweenTenAndAThousand) {
  frmAssets& w = Open();
  ui::ZoomPicture& p = *w.Picture1;
  EXPECT_TRUE(p.QuickBar());
  // One step below the top: 990 plus 10 gives 1000, where zooming in is switched off.
  p.SetZoom(990);
  p.ZoomInButton()->click();
  EXPECT_EQ(p.Zoom(), 1000);
  EXPECT_FALSE(p.ZoomInAllowed());
  EXPECT_FALSE(p.ZoomInButton()->isEnabled());
  // Calls the handler directly, as the disabled button no longer passes a click on. The limit must
  // hold here as well.
  w.Picture1_ZoomIn();
  EXPECT_EQ(p.Zoom(), 1000);
  EXPECT_TRUE(p.ZoomOutAllowed());

  p.SetZoom(20);
  EXPECT_TRUE(p.ZoomOutAllowed()) << "on at 20";
  EXPECT_TRUE(p.ZoomInAllowed());
  // One step down from 20 lands on 10, the lower limit, which is then tried both through the
  // handler and through the button.
  p.ZoomOutButton()->click();
  EXPECT_EQ(p.Zoom(), 10);
  EXPECT_FALSE(p.ZoomOutAllowed()) << "off at 10";
  w.Picture1_ZoomOut();
  EXPECT_EQ(p.Zoom(), 10);
  p.ZoomOutButton()->click();
  EXPECT_EQ(p.Zoom(), 10);
}

TEST_F(AssetPreview, TheCountLabelsFollowTheRowsAndTheSelection) {
  frmAssets& w = Open();
  EXPECT_TRUE(w.Label5->text().isEmpty());
  for (const char* n : {"A", "B", "C"}) Row(w, "p", n);
  QApplication::processEvents();
  EXPECT_EQ(S(w.Label5->text()), "3");
  // Row 2 in the grid's counting is the second data row, "B", so two rows remain.
  w.VSFG1->RemoveItem(2);
  QApplication::processEvents();
  EXPECT_EQ(S(w.Label5->text()), "2");

  PressCell(w, 1, 0, Qt::LeftButton);
  EXPECT_EQ(S(w.Label11->text()), "1");
  // Control adds the second row to the selection, and the same press again takes it out, so the
  // count goes 1, 2, 1.
  PressCell(w, 2, 0, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(S(w.Label11->text()), "2");
  PressCell(w, 2, 0, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(S(w.Label11->text()), "1");
  // One row leaves just the heading, which the label does not count.
  w.VSFG1->SetRows(1);
  QApplication::processEvents();
  EXPECT_EQ(S(w.Label5->text()), "0");
}

// ---- as a new user tries it --------------------------------------------------------------

TEST_F(AssetPreview, OnTheDemoFolderAClickOnAnEnginesNameShowsItsTexture) {
  demo::Generate(Sim(), 1.0, fs::path(VELDANE_PROGRAM_DIR) / "serz.exe");
  // SetUp has already written a small NoPicture.jpg, so the copy must be allowed to overwrite it;
  // by default copy_file fails on an existing target.
  fs::copy_file(fs::path(VELDANE_PROGRAM_DIR) / "NoPicture.jpg", Program() / "NoPicture.jpg",
                fs::copy_options::overwrite_existing);
  frmAssets& w = Open();
  {
    // The script covers only the message that ends the scan, and is gone before the preview is
    // pressed.
    ui::Script script;
    script.Answer(ui::vbOK, "added to the grid");
    w.Command1_Click();
  }
  // Finds the first engine by the type in column 6, starting below the heading. It stays at -1 if
  // the scan found none, which the assertion then catches before the row is used.
  long engine = -1;
  for (long r = 1; r < w.VSFG1->Rows() && engine < 0; ++r)
    if (w.VSFG1->TextMatrix(r, 6) == "EngineBlueprint") engine = r;
  ASSERT_GT(engine, 0);
  // The engine may lie below the visible rows, and PressCell can only press a cell that is in
  // view.
  w.VSFG1->ShowCell(engine, 3);
  PressCell(w, engine, 3, Qt::LeftButton);
  ASSERT_FALSE(w.Picture1->Image().isNull());
  EXPECT_EQ(w.Picture1->Image().size(), QSize(4, 4)) << "the engine's texture, not the no-picture image";
  EXPECT_EQ(S(w.windowTitle()), "Assets Listing DXT1 ARGB ( 4x 4x 4)");
}

}  // namespace
