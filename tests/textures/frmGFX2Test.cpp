// The picture viewer opened from "TgPcDx/DDS Viewer": its load and file list, the
// pictures it shows (by pixels and caption), the path box, the operations, zoom, the
// event log, Save As and Print.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include "platform/widgets/DirListBox.h"
#include "platform/Dialogs.h"
#include "platform/Pictures.h"
#include "platform/widgets/ZoomPicture.h"
#include "support/DdsFiles.h"
#include "textures/TexturesFixture.h"

namespace fs = std::filesystem;
using picture_checks::Blocks;
using picture_checks::ExpectPixels;
using picture_checks::Gradient;
using picture_checks::Pixels;
using picture_checks::Rgba;

namespace {

// Brings widget text into the program's Windows-1252 strings, so the tests can compare it with
// plain literals and internal paths.
std::string S(const QString& text) { return cp1252::FromQString(text); }

// Names come in row order, so a comparison checks the sorting as well as the pattern. The order
// body, Cab, SIGN, sky ignores case; a byte order would put the capitals first.
std::vector<std::string> Listed(const frmGFX2& w) {
  std::vector<std::string> names;
  for (int i = 0; i < w.File1->count(); ++i) names.push_back(w.File1->List(i));
  return names;
}

// Clicks the file list's entry `name`, as the user does.
void Choose(frmGFX2& w, const std::string& name) {
  // setCurrentRow does not emit itemClicked, so the signal is sent by hand, after the row is
  // current. Only the first match is clicked. A missing name adds a failure but does not stop the
  // test, which then goes on with the picture it had before.
  for (int i = 0; i < w.File1->count(); ++i) {
    if (w.File1->List(i) != name) continue;
    w.File1->setCurrentRow(i);
    emit w.File1->itemClicked(w.File1->item(i));
    return;
  }
  ADD_FAILURE() << name << " is not listed";
}

// The same picture without transparency: the bitmap file keeps no alpha.
Pixels Opaque(Pixels px) {
  // The pixels are taken by value, so the caller's copy keeps its alpha and can still be compared
  // with the viewer's own picture.
  for (Rgba& p : px.p) p.a = 255;
  return px;
}

// Whether one of the event log's last `n` lines is `line`.
bool LoggedLately(const frmGFX2& w, const std::string& line, int n = 3) {
  // The start is clamped at row 0 for a log shorter than `n`. With ten lines and n = 3 it looks at
  // rows 7, 8 and 9.
  for (int i = std::max(0, w.lstEvents->count() - n); i < w.lstEvents->count(); ++i)
    if (cp1252::FromQString(w.lstEvents->item(i)->text()) == line) return true;
  return false;
}

// The picture the bitmap file holds.
QImage Bitmap() {
  // The file is read afresh at each call, so the result is what the disk holds now and not what
  // the viewer keeps in memory.
  pictures::ImageInfo info;
  return pictures::ReadImageFile(frmGFX2::BitmapPath(), info);
}

// The fixture starts the main window but leaves the viewer closed, so each test can put its files
// in place before it calls OpenViewer.
class PictureViewerTest : public TexturesTest {};

}  // namespace

TEST_F(PictureViewerTest, OpensFromTheMenuOnTheAssetsFolderAndConvertsNothing) {
  // The content is one letter in each file, so only the names can decide what is listed.
  for (const char* name : {"body.TgPcDx", "SIGN.DDS", "Cab.png", "sky.tga", "photo.jpg", "notes.txt", "noext"})
    TempFolders::WriteFile(Assets() / name, "x");
  fs::create_directories(Assets() / "Kuju.dds");  // a folder is no file
  TempFolders::WriteFile(Program() / "Temp.bmp", "left by another window");

  frmGFX2& w = OpenViewer();
  EXPECT_EQ(S(w.windowTitle()), "PicView");
  EXPECT_EQ(w.Dir1->Path(), Internal(Assets()));
  EXPECT_EQ(S(w.Text2->text()), S(paths::Display(Internal(Assets()))));
  EXPECT_EQ(S(w.Text1->text()), "*.TgPcDx;*.dds;*.png;*.tga");
  // The patterns ignore letter case, as the file list of the old system did.
  EXPECT_EQ(Listed(w), (std::vector<std::string>{"body.TgPcDx", "Cab.png", "SIGN.DDS", "sky.tga"}));
  EXPECT_TRUE(w.SuperPicCtl1->QuickBar());
  EXPECT_TRUE(w.chkUseQuickBar->isChecked());
  EXPECT_FALSE(w.chkPanMode->isChecked());
  EXPECT_FALSE(w.SuperPicCtl1->PanningMode());
  EXPECT_TRUE(w.SuperPicCtl1->Image().isNull());
  // The marker text is still there, so opening the viewer neither rewrote nor deleted the shared
  // bitmap.
  EXPECT_EQ(TempFolders::ReadFile(Program() / "Temp.bmp"), "left by another window");
  EXPECT_EQ(TempBitmapPath, Internal(Program() / "Temp.bmp"));
  EXPECT_TRUE(w.Text3->text().isEmpty());
  EXPECT_TRUE(w.Command3->isEnabled());

  // Captions from the language table; the window's title, Save As and the zoom buttons
  // keep theirs.
  EXPECT_EQ(S(w.mnuFile->title()), "text 1");
  EXPECT_EQ(S(w.mnuFileOpen->text()), "text 147");
  EXPECT_EQ(S(w.mnuSA->text()), "Save As");
  EXPECT_EQ(S(w.mnuImage->title()), "text 148");
  EXPECT_EQ(S(w.rot->text()), "text 151");
  EXPECT_EQ(S(w.Command1->text()), "text 414");
  EXPECT_EQ(S(w.Command2->text()), "text 9");
  EXPECT_EQ(S(w.Command3Caption->text()), "text 419");
  EXPECT_EQ(S(w.chkPanMode->text()), "text 417");
  EXPECT_EQ(S(w.cmdIn->text()), "+");

  // An emptied pattern becomes "*.*": every file.
  w.Text1->clear();
  EXPECT_EQ(S(w.Text1->text()), "*.*");
  // The seven files written above, with "noext" and "notes.txt" among them; the folder Kuju.dds
  // stays out although its name matches.
  EXPECT_EQ(Listed(w).size(), 7u);
  w.Text1->setText("*.TGA");
  EXPECT_EQ(Listed(w), (std::vector<std::string>{"sky.tga"}));

  // The menu entry of an open viewer brings it forward: still the same window.
  EXPECT_TRUE(Menu("mnuTgpcdx"));
  // Comparing the addresses proves that no second window took the first one's place.
  EXPECT_EQ(ui::OpenWindow<frmGFX2>(), &w);
  EXPECT_EQ(CurrentProcedureName, "mnuTgpcdx_Click");
}

TEST_F(PictureViewerTest, ShowsEveryKindOfPictureByItsPixelsAndCaption) {
  struct Case {
    std::string file;
    Pixels expected;
    std::string caption;
  };
  // The files are all written before the viewer opens, so its first listing already holds them.
  // The formats alone give 5 x 2 headers x 2 level counts = 20 files.
  std::vector<Case> cases;
  using dds_files::Header;
  using dds_files::Kind;
  // A flag of 0 marks an uncompressed format and selects Plain instead of Compress below. The
  // "rgb" row leaves info and bits blank because they depend on the header and are worked out in
  // the loop.
  struct Format {
    const char* name;
    Kind kind;
    int flag;
    const char* info;
    int bits;
  };
  const Format formats[] = {{"dxt1", Kind::Dxt1, squish::kDxt1, "DDS DXT1", 4},
                            {"dxt3", Kind::Dxt3, squish::kDxt3, "DDS DXT3", 8},
                            {"dxt5", Kind::Dxt5, squish::kDxt5, "DDS DXT5", 8},
                            {"rgb", Kind::Rgb888, 0, "", 0},
                            {"argb", Kind::Argb8888, 0, "DDS ARGB", 32}};
  for (const Format& f : formats)
    for (Header header : {Header::TextureTools, Header::Usual})
      for (int levels : {1, 3}) {
        Pixels top = f.flag ? Blocks(16, 8, f.kind == Kind::Dxt1) : Gradient(16, 8);
        // Alpha is set before the data is made, so the file and the expected pixels agree
        // whichever number of bytes per pixel the header variant has.
        if (f.kind == Kind::Rgb888)
          for (Rgba& p : top.p) p.a = 255;
        const int bytes = dds_files::PlainBytes(f.kind, header);
        std::vector<std::vector<uint8_t>> data;
        for (int k = 0; k < levels; ++k) {
          // Each further level halves both sides: 16x8, 8x4, 4x2. A viewer that showed a level
          // other than the top one would fail on the size alone.
          const Pixels level = k == 0 ? top : Gradient(16 >> k, 8 >> k);
          data.push_back(f.flag ? texture_xml::Compress(level, f.flag) : texture_xml::Plain(level, bytes));
        }
        const std::string name = std::string(f.name) + (header == Header::Usual ? "-usual" : "-tools") +
                                 std::to_string(levels) + ".dds";
        TempFolders::WriteFile(Assets() / name, dds_files::Dds(f.kind, 16, 8, data, header));
        // The same colours are captioned by how the header stores them: "DDS RGB" with 24 bits for
        // the usual header, "DDS ARGB" with 32 for the other. A finished caption reads "PicView -
        // DDS DXT1 ( 16x 8x 4)".
        const bool rgbUsual = f.kind == Kind::Rgb888 && header == Header::Usual;
        const std::string info = f.kind == Kind::Rgb888 ? (rgbUsual ? "DDS RGB" : "DDS ARGB") : f.info;
        const int bits = f.kind == Kind::Rgb888 ? (rgbUsual ? 24 : 32) : f.bits;
        cases.push_back({name, top, "PicView - " + info + " ( 16x 8x " + std::to_string(bits) + ")"});
      }
  // A TGA the viewer's own Save As wrote, a PNG, a texture through the converter.
  const Pixels tga = Gradient(9, 5);
  ASSERT_TRUE(pictures::SavePicture(picture_checks::ToImage(tga), Internal(Assets() / "saved.tga"), pictures::kSaveTga));
  cases.push_back({"saved.tga", tga, "PicView - TGA ( 9x 5x 32)"});
  const Pixels png = Gradient(7, 6);
  Picture(Assets() / "shot.png", picture_checks::ToImage(png));
  cases.push_back({"shot.png", png, "PicView - PNG ( 7x 6x 32)"});
  Texture(Assets() / "loco.TgPcDx", 16, 8);
  cases.push_back({"loco.TgPcDx", Blocks(16, 8, true), "PicView - DXT1 ARGB ( 16x 8x 4)"});

  frmGFX2& w = OpenViewer();
  // One window shows all the cases in turn, so each one also checks that the picture before it was
  // fully replaced.
  for (const Case& c : cases) {
    Choose(w, c.file);
    ExpectPixels(w.Picture(), c.expected, c.file);
    ExpectPixels(w.SuperPicCtl1->Image(), c.expected, c.file + " on screen");
    // The viewer's own picture and the control keep the alpha, the bitmap file does not, so only
    // this comparison uses the opaque pixels.
    ExpectPixels(Bitmap(), Opaque(c.expected), c.file + " in the bitmap");
    EXPECT_EQ(S(w.windowTitle()), c.caption) << c.file;
    EXPECT_EQ(w.CurrentPicturePath, Internal(Assets() / c.file));
    // The newest log line is the selected one. Nobody double-clicked here, so the entry can only
    // come from the conversion.
    EXPECT_EQ(w.lstEvents->currentItem()->text(), "DblClick()") << "each conversion runs the reload";
  }

  // A JPEG (lossy: a plain colour comes back nearly as it was), through File > Open,
  // which leaves the path the conversion button works on.
  QImage solid(16, 16, QImage::Format_RGB32);
  solid.fill(qRgb(200, 100, 50));
  Picture(Sim() / "photo.jpg", solid);
  // This is still the path of the last case, loco.TgPcDx, and it must outlive the File > Open
  // below.
  const std::string before = w.CurrentPicturePath;
  {
    // The answer is queued before the action is triggered, and the block ends this script before
    // the next one is made.
    ui::Script script;
    script.File(Internal(Sim() / "photo.jpg"));
    w.mnuFileOpen->trigger();
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].filter, "All Graphics (*.TgPcDx;*.dds;*.png;*.tga)|*.TgPcDx;*.dds;*.png;*.tga");
  }
  EXPECT_EQ(S(w.windowTitle()), "PicView - JPEG ( 16x 16x 24)");
  // This has to stop the test on failure: pixel(8, 8) below is only valid inside a picture of at
  // least 9x9.
  ASSERT_EQ(w.Picture().size(), QSize(16, 16));
  const QRgb middle = w.Picture().pixel(8, 8);
  EXPECT_NEAR(qRed(middle), 200, 4);
  EXPECT_NEAR(qGreen(middle), 100, 4);
  EXPECT_NEAR(qBlue(middle), 50, 4);
  EXPECT_EQ(w.CurrentPicturePath, before);
  // A cancelled open changes nothing.
  {
    ui::Script script;
    script.File("");
    w.mnuFileOpen->trigger();
  }
  EXPECT_EQ(w.Picture().size(), QSize(16, 16));
}

TEST_F(PictureViewerTest, APictureThatCannotBeReadLeavesTheDisplayEmpty) {
  Picture(Assets() / "good.png", picture_checks::ToImage(Gradient(4, 4)));
  TempFolders::WriteFile(Assets() / "broken.png", "not a picture");
  TempFolders::WriteFile(Assets() / "broken.TgPcDx", "not a texture");
  frmGFX2& w = OpenViewer();
  for (const char* bad : {"broken.png", "broken.TgPcDx"}) {
    // A good picture comes first in each round, so the emptiness checked afterwards is the work of
    // the failed load and not of a fresh window.
    Choose(w, "good.png");
    ASSERT_FALSE(w.SuperPicCtl1->Image().isNull());
    Choose(w, bad);
    EXPECT_TRUE(w.Picture().isNull()) << bad;
    EXPECT_TRUE(w.SuperPicCtl1->Image().isNull()) << bad << ": never the picture before";
    // The bitmap has to go as well, because a viewer without a picture of its own falls back on
    // that file, and grey would then bring an old picture back.
    EXPECT_FALSE(fs::exists(Program() / "Temp.bmp")) << bad;
    // An operation then has nothing to work on.
    w.grey->trigger();
    EXPECT_TRUE(w.SuperPicCtl1->Image().isNull()) << bad;
  }
}

TEST_F(PictureViewerTest, OperationsAddUpOnTheShownPictureAndLeaveItsFile) {
  // The source is opaque because the result is also compared with the bitmap file, which would
  // lose any transparency.
  const Pixels source = Opaque(Gradient(6, 4));
  const fs::path file = Picture(Assets() / "wall.png", picture_checks::ToImage(source));
  const std::string fileBefore = TempFolders::ReadFile(file);
  frmGFX2& w = OpenViewer();
  Choose(w, "wall.png");

  w.rot->trigger();
  w.grey->trigger();
  // The expected picture comes from the same picture functions, so this checks that the operations
  // are chained in order, not how each one computes. A quarter turn makes 6x4 into 4x6.
  const QImage expected = pictures::Greyscale(pictures::Rotate90(picture_checks::ToImage(source)));
  ASSERT_EQ(w.Picture().size(), QSize(4, 6));
  // Both sides are brought to ARGB32 because QImage's comparison also looks at the storage format,
  // which may differ between a file reader and an operation.
  EXPECT_EQ(w.Picture().convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
  EXPECT_EQ(Bitmap().convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
  EXPECT_EQ(w.SuperPicCtl1->Image().size(), QSize(4, 6));
  EXPECT_EQ(TempFolders::ReadFile(file), fileBefore) << "the source is never written";

  // Another window writes its preview to the same bitmap meanwhile: the viewer's next
  // operation works on its own picture, not on that preview.
  ASSERT_TRUE(pictures::WriteBitmap(picture_checks::ToImage(Blocks(8, 8, true)), frmGFX2::BitmapPath()));
  // Had the viewer read the bitmap again, the result would be 8x8 instead of the turned grey 4x6.
  w.flip->trigger();
  EXPECT_EQ(w.Picture().convertToFormat(QImage::Format_ARGB32),
            pictures::Flip(expected).convertToFormat(QImage::Format_ARGB32));
  // A double click shows the viewer's picture again.
  w.SuperPicCtl1->Clear();
  // Clear empties the control alone, so the 4x6 picture that comes back must be the one the window
  // kept.
  emit w.SuperPicCtl1->DblClick();
  EXPECT_EQ(w.SuperPicCtl1->Image().size(), QSize(4, 6));

  // Choosing the file again starts from the file.
  Choose(w, "wall.png");
  // The size is 6x4 again and the colours are back, so the turn, the grey and the flip were all
  // dropped.
  ExpectPixels(w.Picture(), source, "chosen again");

  // Clear Screen empties the display only.
  w.Command1->click();
  EXPECT_TRUE(w.SuperPicCtl1->Image().isNull());
  ExpectPixels(Bitmap(), source, "the bitmap after Clear Screen");
}

TEST_F(PictureViewerTest, BeforeItsFirstPictureTheViewerWorksOnWhatTheBitmapHolds) {
  frmGFX2& w = OpenViewer();
  const Pixels left = Opaque(Gradient(3, 2));
  // The bitmap is written after the viewer opened and no file is chosen, so this is the only
  // picture the flip can find.
  ASSERT_TRUE(pictures::WriteBitmap(picture_checks::ToImage(left), frmGFX2::BitmapPath()));
  w.flip->trigger();
  Pixels flipped = left;
  // The pixels lie row by row, so in a 3x2 picture x is in the top row and 3 + x in the bottom
  // one. Swapping 0 with 3, 1 with 4 and 2 with 5 is a flip from top to bottom.
  for (int x = 0; x < 3; ++x) std::swap(flipped.p[x], flipped.p[3 + x]);
  ExpectPixels(w.SuperPicCtl1->Image(), flipped, "the flipped bitmap");
}

TEST_F(PictureViewerTest, ThePathBoxShowsAPictureOnceForOnePath) {
  const fs::path file = Picture(Assets() / "one.png", picture_checks::ToImage(Gradient(5, 3)));
  frmGFX2& w = OpenViewer();
  w.ShowPath(Internal(file));
  EXPECT_EQ(S(w.Text3->text()), S(paths::Display(Internal(file))));
  EXPECT_EQ(w.CurrentPicturePath, Internal(file));
  ASSERT_EQ(w.Picture().size(), QSize(5, 3));
  EXPECT_EQ(S(w.windowTitle()), "PicView") << "the path box leaves the caption";
  // The turn serves as a marker: 5x3 becomes 3x5, and a second conversion of the file would show
  // as 5x3 again.
  w.rot->trigger();
  // The same path again converts nothing: the turned picture stays.
  w.ShowPath(Internal(file));
  EXPECT_EQ(w.Picture().size(), QSize(3, 5));
  // A path typed in the program's own form is taken too.
  const fs::path other = Picture(Assets() / "two.png", picture_checks::ToImage(Gradient(2, 2)));
  // Setting the text is enough to load the picture; ShowPath is not called here.
  w.Text3->setText(QString::fromStdString(Internal(other)));
  EXPECT_EQ(w.Picture().size(), QSize(2, 2));
}

TEST_F(PictureViewerTest, ZoomStaysWithinItsBoundsAndTheLogKeepsTenLines) {
  frmGFX2& w = OpenViewer();
  ui::ZoomPicture& p = *w.SuperPicCtl1;
  // The limit is tested on the zoom before the step of 10, and the result is not clamped: 995 goes
  // to 1005 and 15 to 5, while 1000 and 10 stay where they are.
  const struct {
    int from;
    // The handlers are called through member pointers, not by clicking, so a disabled button could
    // not hide what they do at the limits.
    void (frmGFX2::*button)();
    int to;
  } steps[] = {{1000, &frmGFX2::cmdIn_Click, 1000}, {10, &frmGFX2::cmdOut_Click, 10},
               {995, &frmGFX2::cmdIn_Click, 1005}, {15, &frmGFX2::cmdOut_Click, 5},
               {100, &frmGFX2::cmdIn_Click, 110},  {100, &frmGFX2::cmdOut_Click, 90}};
  for (const auto& s : steps) {
    p.SetZoom(s.from);
    (w.*s.button)();
    EXPECT_EQ(p.Zoom(), s.to) << s.from;
  }
  p.SetZoom(1000);
  EXPECT_FALSE(p.ZoomInAllowed());
  EXPECT_TRUE(p.ZoomOutAllowed());
  EXPECT_EQ(S(w.txtZoomLevel->text()), "1000%");
  p.SetZoom(10);
  EXPECT_TRUE(p.ZoomInAllowed());
  EXPECT_FALSE(p.ZoomOutAllowed());
  EXPECT_EQ(S(w.txtZoomLevel->text()), "10%");
  EXPECT_EQ(S(w.lstEvents->currentItem()->text()), "ZoomChanged(10)");
  // The quick bar asks the window for a step.
  p.SetZoom(250);
  p.ZoomInButton()->click();
  EXPECT_EQ(p.Zoom(), 260);
  // The request is logged before the zoom change it causes, so it stands one line above the end.
  EXPECT_EQ(S(w.lstEvents->item(w.lstEvents->count() - 2)->text()), "ZoomIn()");

  // Panning mode and the quick bar follow their boxes.
  w.chkPanMode->click();
  EXPECT_TRUE(p.PanningMode());
  w.chkUseQuickBar->click();
  EXPECT_FALSE(p.QuickBar());

  // Mouse and key events of the picture are logged; ten lines stay, the newest selected.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 30.5), QPointF(20, 30.5), Qt::RightButton,
                    Qt::RightButton, Qt::ShiftModifier);
  // A scroll area receives its mouse events at the viewport, so the press is sent there. The
  // logged values are the button (2, right), the modifier (1, Shift) and the position.
  QApplication::sendEvent(p.viewport(), &press);
  EXPECT_TRUE(LoggedLately(w, "MouseDown(2, 1, 20, 30.5)"));
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QApplication::sendEvent(&p, &key);
  // One key press gives both lines: KeyPress carries the character code of "a", 97, and KeyDown
  // the key code, 65, with 0 for no modifier.
  EXPECT_TRUE(LoggedLately(w, "KeyPress(97)"));
  EXPECT_TRUE(LoggedLately(w, "KeyDown(65, 0)"));
  for (int i = 1; i <= 12; ++i) w.AddEvent("line " + std::to_string(i));
  ASSERT_EQ(w.lstEvents->count(), 10);
  EXPECT_EQ(S(w.lstEvents->item(0)->text()), "line 3");
  EXPECT_EQ(w.lstEvents->currentRow(), 9);
  // On an empty log, trimming must select nothing; -1 is Qt's value for no current row.
  w.lstEvents->clear();
  w.TrimEventLog();
  EXPECT_EQ(w.lstEvents->currentRow(), -1);
}

TEST_F(PictureViewerTest, SaveAsWritesTheShownPictureOnlyUnderTheThreeEndings) {
  const Pixels source = Gradient(6, 4);
  Picture(Assets() / "wall.png", picture_checks::ToImage(source));
  frmGFX2& w = OpenViewer();
  Choose(w, "wall.png");
  w.rot->trigger();
  const fs::path routes = Sim() / "Content" / "Routes";
  fs::create_directories(routes);
  auto saveAs = [&](const std::string& file) {
    ui::Script script;
    script.File(file.empty() ? "" : Internal(routes / file));
    // The message box appears only for a refused ending, so its answer is queued only then.
    // Expecting it for an accepted name would describe a dialog that is not shown.
    if (!file.empty() && pictures::SaveFormatOf(file) == pictures::kSaveNone)
      script.Answer(ui::vbOK, "\"jpg\", \"png\" or \"tga\"");
    w.mnuSA->trigger();
    // The file dialog is always the first thing shown; a refusal's message can only follow it.
    EXPECT_EQ(script.Shown()[0].text, "Save Graphic format files");
    EXPECT_EQ(script.Shown()[0].start, Internal(routes));
    EXPECT_EQ(script.Shown()[0].filter, "Graphics Files (*.jpg;*.png;*.tga)|*.jpg;*.png;*.tga");
  };
  saveAs("");
  EXPECT_TRUE(fs::is_empty(routes)) << "a cancelled dialog writes nothing";
  // "a.JPG" is refused although "jpg" is accepted, so the letter case of the ending counts.
  for (const char* refused : {"a.JPG", "a.jpeg", "a.bmp"}) {
    saveAs(refused);
    EXPECT_FALSE(fs::exists(routes / refused)) << refused;
  }
  for (const char* name : {"turned.png", "turned.tga", "turned.jpg"}) {
    saveAs(name);
    pictures::ImageInfo info;
    const QImage saved = pictures::ReadImageFile(Internal(routes / name), info);
    EXPECT_EQ(saved.size(), QSize(4, 6)) << name << ": the picture as shown";
    // JPEG is lossy, so only its size is checked; PNG and TGA must return each pixel, alpha
    // included.
    if (std::string(name) != "turned.jpg") {
      EXPECT_EQ(saved.convertToFormat(QImage::Format_ARGB32),
                w.Picture().convertToFormat(QImage::Format_ARGB32))
          << name;
    }
  }
}

TEST_F(PictureViewerTest, PrintsTheShownPictureToPdf) {
  Picture(Assets() / "wall.png", picture_checks::ToImage(Gradient(40, 20)));
  frmGFX2& w = OpenViewer();
  Choose(w, "wall.png");
  w.grey->trigger();
  const fs::path pdf = folders_.Root() / "printed.pdf";
  {
    ui::Script script;
    // The cancelled dialog carries the same path as the accepted one below, so a file found there
    // would prove that it printed anyway.
    script.Print(false, Internal(pdf));
    w.mnuFilePrint->trigger();
  }
  EXPECT_FALSE(fs::exists(pdf)) << "a cancelled print dialog prints nothing";
  {
    ui::Script script;
    script.Print(true, Internal(pdf));
    w.mnuFilePrint->trigger();
  }
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(PdfPageCount(pdf), 1);
  // A PDF marks an embedded picture with the name /Image, so finding it shows that the page is not
  // blank.
  EXPECT_NE(TempFolders::ReadFile(pdf).find("/Image"), std::string::npos);
  EXPECT_EQ(CurrentProcedureName, "mnuFilePrint_Click");
}

TEST_F(PictureViewerTest, ExitUnloadsTheWindow) {
  frmGFX2& w = OpenViewer();
  // The text marks this window: an empty box after reopening shows that a new one was made and not
  // the old one shown again.
  w.Text3->setText("anything");
  w.Command2->click();
  // Closing leaves the deletion to the event loop, so the window is gone only after Settle. From
  // here on `w` refers to a destroyed object and must not be used.
  Settle();
  EXPECT_EQ(ui::OpenWindow<frmGFX2>(), nullptr);
  frmGFX2& again = OpenViewer();
  EXPECT_TRUE(again.Text3->text().isEmpty());
  // The second round leaves through the menu, so both ways out are covered.
  again.mnuFileExit->trigger();
  Settle();
  EXPECT_EQ(ui::OpenWindow<frmGFX2>(), nullptr);
}
