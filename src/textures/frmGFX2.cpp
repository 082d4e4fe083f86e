/*
 * A window that shows one picture at a time, chosen through the drive, folder and file lists, the
 * path box or the Open dialog. Each of these ways leads to ConvertPicture, which reads the file on
 * a worker into picture_ and info_ and writes a temporary bitmap, and then to
 * SuperPicCtl1_DblClick, which hands CurrentPicture to the zoom control. The Image menu changes
 * that same picture, and printing and saving take it from there too. Command3_Click sends a
 * texture through the converter and MakeDdsPair and shows the DDS file that results. The controls
 * must exist before the menus, the event connections and Form_Load, which fills them.
 */
#include "textures/frmGFX2.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>
#include <charconv>
#include <functional>
#include <utility>

#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/Language.h"
#include "foundation/PictureFiles.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/DirListBox.h"
#include "platform/FileOps.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/Pictures.h"
#include "platform/Ui.h"
#include "platform/WorkFolder.h"
#include "platform/Worker.h"
#include "platform/widgets/ZoomPicture.h"
#include "textures/TextureCommands.h"

namespace {

const char* const kModule = "frmGFX2";
// Serves both as the first filter of the file list and as the filter of the Open dialog.
constexpr const char* kPatterns = "*.TgPcDx;*.dds;*.png;*.tga";
constexpr int kZoomStep = 10;
constexpr int kZoomMax = 1000;
// Equal to the step, so zooming out goes from 20 to 10 and stops there, never reaching 0.
constexpr int kZoomMin = 10;
constexpr int kEventLines = 10;

using cp1252::Q;
using cp1252::S8;

// The viewer's own work folder, for the XML of a texture it shows.
std::string WorkFolder() {
  constexpr const char* kOwner = "PictureViewer";
  // The folder is ensured on each call, so it comes back if it was deleted while the window was
  // open. A failure is not told here, and the path is returned all the same.
  RunQuietly([] { workfolder::Ensure(kOwner); });
  return workfolder::Path(kOwner);
}

// A coordinate as the event log writes it: no blank, a decimal point only for a
// fraction.
std::string Number(float value) {
  char text[32];
  // to_chars writes the shortest text that reads back as the same float, whatever the locale: 12.0
  // gives "12" and 0.5 gives "0.5". That text fits in 32 characters for any float, so the error
  // code is not looked at.
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// A picture and what its reading told of it, handed back from the worker.
struct Converted {
  // Null when the file could not be read; `info` may then hold the reason as its refusal.
  QImage image;
  pictures::ImageInfo info;
};

}  // namespace

frmGFX2::frmGFX2() : QMainWindow(nullptr) {
  setObjectName("frmGFX2");
  setWindowTitle("PicView");
  BuildControls();
  BuildMenus();
  ConnectPictureEvents();
  resize(ui::TwipsToPixels(17055), ui::TwipsToPixels(12255));
  // Runs last because it sets captions, paths and modes on the controls and menu entries made
  // above, and its changes rely on the handlers already being connected.
  Form_Load();
}

// ---- building ---------------------------------------------------------------------------

void frmGFX2::BuildControls() {
  auto* central = new QWidget(this);
  central->setObjectName("C1Elastic1");
  setCentralWidget(central);
  auto named = [](QWidget* w, const char* name) {
    w->setObjectName(name);
    return w;
  };

  // Every control gets a parent, so Qt deletes them together with the window and no destructor
  // code is needed for them.
  Drive1 = new ui::DriveListBox(central);
  Dir1 = new ui::DirListBox(central);
  File1 = new ui::FileListBox(central);
  Text1 = new QLineEdit(central);
  Text2 = new QLineEdit(central);
  Text3 = new QLineEdit(central);
  txtZoomLevel = new QLineEdit(central);
  cmdIn = new QPushButton("+", central);
  cmdOut = new QPushButton("-", central);
  chkPanMode = new QCheckBox("Panning Mode", central);
  chkUseQuickBar = new QCheckBox("Enable Quick Bar", central);
  // Ticked before its signal is connected, so no handler runs; Form_Load switches the quick bar on
  // to match.
  chkUseQuickBar->setChecked(true);
  Command1 = new QPushButton("Clear Screen", central);
  Command2 = new QPushButton("&Exit", central);
  Command3 = new QPushButton(central);
  lstEvents = new QListWidget(central);
  SuperPicCtl1 = new ui::ZoomPicture(central);
  for (auto [w, name] : std::initializer_list<std::pair<QWidget*, const char*>>{
           {Drive1, "Drive1"}, {Dir1, "Dir1"}, {File1, "File1"}, {Text1, "Text1"}, {Text2, "Text2"},
           {Text3, "Text3"}, {txtZoomLevel, "txtZoomLevel"}, {cmdIn, "cmdIn"}, {cmdOut, "cmdOut"},
           {chkPanMode, "chkPanMode"}, {chkUseQuickBar, "chkUseQuickBar"}, {Command1, "Command1"},
           {Command2, "Command2"}, {Command3, "Command3"}, {lstEvents, "lstEvents"},
           {SuperPicCtl1, "SuperPicCtl1"}})
    named(w, name);

  // The conversion button is tall, its caption on several lines.
  Command3Caption = new QLabel(
      "If TgPcDx file appears covered by a grid click here to convert to a viewable picture", Command3);
  Command3Caption->setWordWrap(true);
  Command3Caption->setAlignment(Qt::AlignCenter);
  // Lets clicks on the label fall through to the button beneath it; otherwise most of the button's
  // face would not react.
  Command3Caption->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* captionLayout = new QVBoxLayout(Command3);
  captionLayout->addWidget(Command3Caption);
  Command3->setMinimumHeight(ui::TwipsToPixels(1200));

  // A column of browsing controls on the left, the picture to the right, the path box
  // and the event log along the bottom; everything grows with the window.
  auto* left = new QVBoxLayout;
  left->addWidget(Drive1);
  left->addWidget(Dir1, 3);
  left->addWidget(File1, 4);
  auto* boxes = new QHBoxLayout;
  boxes->addWidget(Text1);
  boxes->addWidget(Text2);
  left->addLayout(boxes);
  auto* zoom = new QHBoxLayout;
  zoom->addWidget(txtZoomLevel);
  zoom->addWidget(cmdIn);
  zoom->addWidget(cmdOut);
  left->addLayout(zoom);
  left->addWidget(chkPanMode);
  left->addWidget(chkUseQuickBar);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Command1);
  buttons->addWidget(Command2);
  left->addLayout(buttons);
  left->addWidget(Command3);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(Text3, 3, Qt::AlignTop);
  bottom->addWidget(lstEvents, 2);
  lstEvents->setMaximumHeight(ui::TwipsToPixels(1800));
  auto* right = new QVBoxLayout;
  right->addWidget(SuperPicCtl1, 1);
  right->addLayout(bottom);

  auto* outer = new QHBoxLayout(central);
  outer->addLayout(left, 1);
  outer->addLayout(right, 3);

  // From here on, changes made by code run the handlers as well. Form_Load depends on this:
  // setting the folder or the pattern there updates the file list through Dir1_Change and
  // Text1_Change.
  connect(Drive1, &QComboBox::currentIndexChanged, this, [this] { Drive1_Change(); });
  Dir1->OnChange = [this] { Dir1_Change(); };
  File1->OnClick = [this] { File1_Click(); };
  connect(Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });
  connect(Text3, &QLineEdit::textChanged, this, [this] { Text3_Change(); });
  connect(cmdIn, &QPushButton::clicked, this, [this] { cmdIn_Click(); });
  connect(cmdOut, &QPushButton::clicked, this, [this] { cmdOut_Click(); });
  // clicked, unlike toggled, is sent only when the user acts, so setChecked in code does not run
  // these handlers.
  connect(chkPanMode, &QCheckBox::clicked, this, [this] { chkPanMode_Click(); });
  connect(chkUseQuickBar, &QCheckBox::clicked, this, [this] { chkUseQuickBar_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  // The Exit button and the Exit menu entry share one handler.
  connect(Command2, &QPushButton::clicked, this, [this] { mnuFileExit_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
}

void frmGFX2::BuildMenus() {
  // Returns the action so that it can be kept in a member, through which Form_Load replaces the
  // designed caption. The lambda copies the handler's pointer, since the parameter is gone once
  // this call ends.
  auto entry = [this](QMenu* menu, const char* name, const char* caption, void (frmGFX2::*handler)()) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    return action;
  };
  mnuFile = menuBar()->addMenu("&File");
  mnuFile->setObjectName("mnuFile");
  mnuFileOpen = entry(mnuFile, "mnuFileOpen", "&Open...", &frmGFX2::mnuFileOpen_Click);
  mnuSA = entry(mnuFile, "mnuSA", "Save As", &frmGFX2::mnuSA_Click);
  mnuFile->addSeparator()->setObjectName("mnuFileBar0");
  mnuFilePrint = entry(mnuFile, "mnuFilePrint", "&Print...", &frmGFX2::mnuFilePrint_Click);
  mnuFile->addSeparator()->setObjectName("mnuFileBar1");
  mnuFileExit = entry(mnuFile, "mnuFileExit", "E&xit", &frmGFX2::mnuFileExit_Click);
  mnuImage = menuBar()->addMenu("Image");
  mnuImage->setObjectName("mnuImage");
  grey = entry(mnuImage, "grey", "Greyscale", &frmGFX2::grey_Click);
  flip = entry(mnuImage, "flip", "Flip", &frmGFX2::flip_Click);
  rot = entry(mnuImage, "rot", "Rotate 90 degrees", &frmGFX2::rot_Click);
}

// Every event of the picture control adds its line to the event log.
void frmGFX2::ConnectPictureEvents() {
  ui::ZoomPicture* p = SuperPicCtl1;
  // The helpers below are captured by copy in the connections, because these locals end with this
  // method while the connections last as long as the window.
  auto log = [this](const std::string& line) { AddEvent(line); };
  auto keys = [](const char* event, int code, int shift) {
    return std::string(event) + "(" + std::to_string(code) + ", " + std::to_string(shift) + ")";
  };
  auto mouse = [](const char* event, int button, int shift, float x, float y) {
    return std::string(event) + "(" + std::to_string(button) + ", " + std::to_string(shift) + ", " + Number(x) +
           ", " + Number(y) + ")";
  };
  connect(p, &ui::ZoomPicture::Click, this, [log] { log("Click()"); });
  // Logs no line here, because SuperPicCtl1_DblClick adds its own.
  connect(p, &ui::ZoomPicture::DblClick, this, [this] { SuperPicCtl1_DblClick(); });
  connect(p, &ui::ZoomPicture::GotFocus, this, [log] { log("GotFocus()"); });
  connect(p, &ui::ZoomPicture::LostFocus, this, [log] { log("LostFocus()"); });
  connect(p, &ui::ZoomPicture::Painted, this, [log] { log("Paint()"); });
  connect(p, &ui::ZoomPicture::KeyDown, this, [=](int code, int shift) { log(keys("KeyDown", code, shift)); });
  connect(p, &ui::ZoomPicture::KeyUp, this, [=](int code, int shift) { log(keys("KeyUp", code, shift)); });
  connect(p, &ui::ZoomPicture::KeyPress, this,
          [log](int ascii) { log("KeyPress(" + std::to_string(ascii) + ")"); });
  connect(p, &ui::ZoomPicture::MouseDown, this,
          [=](int b, int s, float x, float y) { log(mouse("MouseDown", b, s, x, y)); });
  connect(p, &ui::ZoomPicture::MouseMove, this,
          [=](int b, int s, float x, float y) { log(mouse("MouseMove", b, s, x, y)); });
  connect(p, &ui::ZoomPicture::MouseUp, this,
          [=](int b, int s, float x, float y) { log(mouse("MouseUp", b, s, x, y)); });
  connect(p, &ui::ZoomPicture::ZoomChanged, this, [this](int zoom) { SuperPicCtl1_ZoomChanged(zoom); });
  // A zoom request from the picture itself goes through the button's handler, so the same step and
  // limits apply to both.
  connect(p, &ui::ZoomPicture::ZoomInRequested, this, [this] {
    AddEvent("ZoomIn()");
    cmdIn_Click();
  });
  connect(p, &ui::ZoomPicture::ZoomOutRequested, this, [this] {
    AddEvent("ZoomOut()");
    cmdOut_Click();
  });
}

// ---- loading and browsing ------------------------------------------------------------------

void frmGFX2::Form_Load() {
  const ProcedureScope procedure("Form_Load");
  // Each caption on its own: a text the table lacks is reported and its control keeps
  // its designed caption.
  const std::pair<std::function<void(const QString&)>, long> captions[] = {
      {[this](const QString& t) { mnuFile->setTitle(t); }, 1},
      {[this](const QString& t) { mnuFileOpen->setText(t); }, 147},
      {[this](const QString& t) { mnuFilePrint->setText(t); }, 8},
      {[this](const QString& t) { mnuFileExit->setText(t); }, 9},
      {[this](const QString& t) { mnuImage->setTitle(t); }, 148},
      {[this](const QString& t) { grey->setText(t); }, 149},
      {[this](const QString& t) { flip->setText(t); }, 150},
      {[this](const QString& t) { rot->setText(t); }, 151},
      {[this](const QString& t) { Command1->setText(t); }, 414},
      {[this](const QString& t) { Command2->setText(t); }, 9},
      {[this](const QString& t) { chkPanMode->setText(t); }, 417},
      {[this](const QString& t) { chkUseQuickBar->setText(t); }, 418},
      {[this](const QString& t) { Command3Caption->setText(t); }, 419},
  };
  for (const auto& caption : captions) RunStep(kModule, [&] { caption.first(Q(LangText(caption.second))); });

  // The folder list starts in the current folder; the drive list shows its drive.
  RunStep(kModule, [&] { Dir1->SetPath(ui::CurrentFolder()); });
  // The first two characters of the path are the drive, such as "C:". If this changes the drive
  // list, Drive1_Change sends the folder list to that drive's root, which is why the Assets folder
  // is set only afterwards.
  RunStep(kModule, [&] { Drive1->SetDrive(Dir1->Path().substr(0, 2)); });
  RunStep(kModule, [&] { Dir1->SetPath(paths::Join(SimulatorPath, "Assets")); });
  // Setting the text runs Text1_Change, which passes the patterns on to the file list.
  RunStep(kModule, [&] { Text1->setText(kPatterns); });
  RunStep(kModule, [&] { SuperPicCtl1->SetQuickBar(true); });
  // The control's panning follows its check box from the start.
  SuperPicCtl1->SetPanningMode(chkPanMode->isChecked());
  TempBitmapPath = paths::ProgramFile("Temp.bmp");
}

void frmGFX2::Drive1_Change() {
  const ProcedureScope procedure("Drive1_Change");
  // The backslash matters: "C:" alone means the current folder of that drive on Windows, not its
  // root.
  RunStep(kModule, [&] { Dir1->SetPath(Drive1->Drive() + "\\"); });
  // Reads the folder back from the list instead of using the drive, so the box shows the folder
  // the list really has, even when the step before failed.
  RunStep(kModule, [&] { Text2->setText(paths::Display(Dir1->Path())); });
}

void frmGFX2::Dir1_Change() {
  const ProcedureScope procedure("Dir1_Change");
  RunStep(kModule, [&] { Text2->setText(paths::Display(Dir1->Path())); });
  // The file list follows the folder list only through this line, so each change of folder must
  // pass through this handler.
  RunStep(kModule, [&] { File1->SetPath(Dir1->Path()); });
}

void frmGFX2::Text1_Change() {
  const ProcedureScope procedure("Text1_Change");
  if (Text1->text().isEmpty()) {
    Text1->setText("*.*");  // runs this handler again
    // The nested call has already set the pattern "*.*"; going on would only set it a second time.
    return;
  }
  File1->SetPattern(S8(Text1->text()));
}

void frmGFX2::File1_Click() {
  const ProcedureScope procedure("File1_Click");
  for (int i = 0; i < File1->count(); ++i) {
    if (!File1->item(i)->isSelected()) continue;
    // The folder comes from the file list itself, so the path fits the names the list holds at
    // this moment.
    const std::string path = paths::Join(File1->Path(), File1->List(i));
    // Set before the conversion, so Command3_Click can still work on this file when it cannot be
    // shown as a picture.
    CurrentPicturePath = path;
    RunStep(kModule, [&] {
      ConvertPicture(path);
      // Part of the same step as the conversion, so an error there leaves the old title standing.
      setWindowTitle(Q(CaptionFor(info_)));
    });
    // Only the first selected file counts.
    break;
  }
  // Also runs when nothing is selected, which shows the current picture again.
  SuperPicCtl1_DblClick();
}

// Setting the text runs Text3_Change, which does the loading. QLineEdit sends no signal when the
// text stays the same, so handing over the path already in the box loads nothing again.
void frmGFX2::ShowPath(const std::string& path) { Text3->setText(paths::Display(path)); }

void frmGFX2::Text3_Change() {
  const ProcedureScope procedure("Text3_Change");
  // The box holds the display form of a path, so it is turned back before use. This runs on each
  // change of the text, whether typed or set by ShowPath.
  const std::string path = paths::FromDisplayText(S8(Text3->text()));
  CurrentPicturePath = path;
  RunStep(kModule, [&] { ConvertPicture(path); });
  SuperPicCtl1_DblClick();
}

void frmGFX2::mnuFileOpen_Click() {
  const ProcedureScope procedure("mnuFileOpen_Click");
  std::string chosen;
  RunStep(kModule, [&] {
    // `chosen` is declared outside the step, so both a cancelled dialog and a failed one leave it
    // empty and end at the check below.
    chosen = ui::OpenFileDialog("Open", std::string("All Graphics (") + kPatterns + ")|" + kPatterns);
  });
  if (chosen.empty()) return;
  RunStep(kModule, [&] { ConvertPicture(chosen); });
  SuperPicCtl1_DblClick();
  setWindowTitle(Q(CaptionFor(info_)));
}

// ---- the picture -------------------------------------------------------------------------

std::string frmGFX2::CaptionFor(const pictures::ImageInfo& info) { return "PicView - " + pictures::CaptionText(info); }

std::string frmGFX2::BitmapPath() {
  // While no path is set, this gives the same Temp.bmp that Form_Load names, so callers get a file
  // name either way.
  return TempBitmapPath.empty() ? paths::ProgramFile("Temp.bmp") : TempBitmapPath;
}

bool frmGFX2::ConvertPicture(const std::string& source) {
  const std::string bitmap = BitmapPath();
  // This variable does not hide the namespace of the same name: before "::" C++ looks only for
  // namespaces and types, so work::Run below still compiles.
  const std::string work = WorkFolder();
  const converter::Kind kind = converter::CurrentKind();
  ui::BusyScope busy;
  // The bitmap, the work folder and the converter kind are settled before the worker starts. The
  // lambda refers to these locals, which is sound because Run hands back its result before they
  // end.
  Converted out = work::Run(busy, [&](const work::StopFlag&) {
    Converted c;
    // The old bitmap goes first: a picture that cannot be read leaves none.
    RunQuietly([&] { paths::InternalPath(bitmap).Remove(); });
    c.image = pictures::ReadPicture(kind, source, c.info, work);
    // A failed read writes nothing, so after it neither the old bitmap nor a new one is left to be
    // taken for the picture.
    if (!c.image.isNull()) pictures::WriteBitmap(c.image, bitmap);
    return c;
  });
  // Replaced even when the image is null: a file that cannot be read clears the previous picture
  // instead of leaving it under a new name.
  picture_ = std::move(out.image);
  info_ = std::move(out.info);
  // Set after a failure too, so CurrentPicture then returns the null image and does not go looking
  // for the bitmap.
  ownsPicture_ = true;
  // A null image that comes without a reason gets no message; callers can still tell from the
  // returned false.
  if (picture_.isNull() && !info_.refusal.empty())
    ui::MsgBox(paths::DisplayText(source) + " is not shown:\r\n" + info_.refusal + ".", ui::vbExclamation,
               ui::kProgramTitle);
  return !picture_.isNull();
}

QImage frmGFX2::CurrentPicture() {
  // The bitmap file is read only while this window has not yet converted or changed a picture;
  // after that, the copy in memory is the one that counts.
  if (ownsPicture_) return picture_;
  const std::string bitmap = BitmapPath();
  ui::BusyScope busy;
  return work::Run(busy, [&](const work::StopFlag&) {
    pictures::ImageInfo ignored;
    return pictures::ReadImageFile(bitmap, ignored);
  });
}

void frmGFX2::SuperPicCtl1_DblClick() {
  // Other methods call this to refresh the picture, so the log also gets this line when nobody
  // double-clicked.
  AddEvent("DblClick()");
  SuperPicCtl1->ShowImage(CurrentPicture());
}

// The operation works on the current picture, so calls build on each other: Greyscale and then
// Flip gives a flipped grey picture. Without a picture only the refresh at the end runs.
void frmGFX2::ApplyOperation(QImage (*operation)(const QImage&)) {
  const QImage source = CurrentPicture();
  if (!source.isNull()) {
    const std::string bitmap = BitmapPath();
    ui::BusyScope busy;
    // picture_ is assigned only once both the operation and the bitmap are done, so an error on
    // the way leaves the former picture in place.
    picture_ = work::Run(busy, [&](const work::StopFlag&) {
      QImage changed = operation(source);
      // Keeps the temporary bitmap in step with picture_.
      pictures::WriteBitmap(changed, bitmap);
      return changed;
    });
    ownsPicture_ = true;
  }
  SuperPicCtl1_DblClick();
}

void frmGFX2::grey_Click() {
  const ProcedureScope procedure("grey_Click");
  RunStep(kModule, [&] { ApplyOperation(&pictures::Greyscale); });
}

void frmGFX2::flip_Click() {
  const ProcedureScope procedure("flip_Click");
  RunStep(kModule, [&] { ApplyOperation(&pictures::Flip); });
}

void frmGFX2::rot_Click() {
  const ProcedureScope procedure("rot_Click");
  RunStep(kModule, [&] { ApplyOperation(&pictures::Rotate90); });
}

void frmGFX2::mnuFilePrint_Click() {
  const ProcedureScope procedure("mnuFilePrint_Click");
  const QImage picture = CurrentPicture();
  // Checked before the printer dialog, so with no picture the user is not asked anything.
  if (picture.isNull()) return;
  QPrinter printer(QPrinter::HighResolution);
  if (!ui::PrintDialog(&printer)) return;  // cancelled: nothing is printed
  pictures::PrintPicture(picture, printer);
}

void frmGFX2::mnuSA_Click() {
  const std::string file = ui::SaveFileDialog("Save Graphic format files",
                                              "Graphics Files (*.jpg;*.png;*.tga)|*.jpg;*.png;*.tga",
                                              paths::Join(SimulatorPath, "Content\\Routes"));
  if (file.empty()) return;  // cancelled: nothing is written
  // The format follows from the end of the file name. It is settled before the picture is fetched,
  // so an ending that cannot be saved costs no reading.
  const int code = pictures::SaveFormatOf(file);
  if (code == pictures::kSaveNone) {
    ui::MsgBox("Pictures are saved only as files whose names end in\r\n\"jpg\", \"png\" or \"tga\" (in lower case).\r\n"
               "Nothing was saved.",
               ui::vbExclamation + ui::vbOKOnly, ui::kProgramTitle);
    return;
  }
  const QImage picture = CurrentPicture();
  // Stays false when there is no picture, so that case ends in the same message as a failed write.
  bool saved = false;
  if (!picture.isNull()) {
    ui::BusyScope busy;
    saved = work::Run(busy, [&](const work::StopFlag&) { return pictures::SavePicture(picture, file, code); });
  }
  if (!saved)
    ui::MsgBox("The picture could not be saved as\r\n" + paths::DisplayText(file), ui::vbExclamation + ui::vbOKOnly,
               ui::kProgramTitle);
}

// ---- zoom, pan and the event log ------------------------------------------------------------

void frmGFX2::cmdIn_Click() {
  // The limit is tested before the step: from 990 this goes to 1000, and a further click does
  // nothing.
  if (SuperPicCtl1->Zoom() < kZoomMax) SuperPicCtl1->SetZoom(SuperPicCtl1->Zoom() + kZoomStep);
}

void frmGFX2::cmdOut_Click() {
  if (SuperPicCtl1->Zoom() > kZoomMin) SuperPicCtl1->SetZoom(SuperPicCtl1->Zoom() - kZoomStep);
}

void frmGFX2::SuperPicCtl1_ZoomChanged(int zoom) {
  AddEvent("ZoomChanged(" + std::to_string(zoom) + ")");
  // These use the same limits as the two buttons, so at 1000 the control itself refuses zooming
  // in, and at 10 zooming out.
  SuperPicCtl1->SetZoomInAllowed(zoom < kZoomMax);
  SuperPicCtl1->SetZoomOutAllowed(zoom > kZoomMin);
  txtZoomLevel->setText(QString::number(zoom) + "%");
}

void frmGFX2::chkPanMode_Click() { SuperPicCtl1->SetPanningMode(chkPanMode->isChecked()); }

void frmGFX2::chkUseQuickBar_Click() { SuperPicCtl1->SetQuickBar(chkUseQuickBar->isChecked()); }

// Only the control is emptied. picture_ stays, so a double-click brings the picture back, and it
// can still be saved or printed.
void frmGFX2::Command1_Click() { SuperPicCtl1->Clear(); }

void frmGFX2::mnuFileExit_Click() {
  const ProcedureScope procedure("mnuFileExit_Click");
  close();
}

void frmGFX2::AddEvent(const std::string& line) {
  lstEvents->addItem(Q(line));
  // Lines are added at the end and trimmed from the top, so the eleventh line pushes out the
  // oldest. takeItem passes ownership to the caller, which is why each item taken is deleted.
  TrimEventLog();
}

void frmGFX2::TrimEventLog() {
  while (lstEvents->count() > kEventLines) delete lstEvents->takeItem(0);
  // Making the newest line current scrolls it into view.
  lstEvents->setCurrentRow(lstEvents->count() - 1);
}

// ---- the texture conversion ----------------------------------------------------------

void frmGFX2::Command3_Click() {
  const ProcedureScope procedure("Command3_Click");
  // A copy, so the path stays the same through all the steps below, even if another file is chosen
  // in the meantime.
  const std::string texture = CurrentPicturePath;
  // This window takes letter case into account: the ending is "TgPcDx" exactly.
  if (texture.size() < 6 || texture.compare(texture.size() - 6, 6, "TgPcDx") != 0) {
    ui::MsgBox("This does not appear to be a .TgPcDx texture file?", ui::vbExclamation + ui::vbOKOnly,
               ui::kProgramTitle);
    return;
  }
  const std::string name = paths::NameOf(texture);
  // Cutting the six letters of "TgPcDx" leaves the dot, so endings are simply added:
  // Engine_Cab.TgPcDx gives TempDDS\Engine_Cab. and from it Engine_Cab.bin, Engine_Cab.xml and
  // Engine_Cab.dds.
  const std::string work = paths::Join(textures::TempDdsFolder(), name.substr(0, name.size() - 6));
  const converter::Kind kind = converter::CurrentKind();
  converter::Result converted;
  std::string xml;
  textures::DdsFromTexture made;
  bool ran = false;
  {
    // The inner block ends the busy state before any message box appears and before ConvertPicture
    // opens a scope of its own.
    ui::BusyScope busy;
    const bool copied = RunStep(kModule, [&] {
      fileops::MakeFolder(textures::TempDdsFolder());
      // The copy left by an earlier run goes first, so if copying fails, no older texture of the
      // same stem stays behind to be converted.
      fileops::DeleteFile(work + "bin");
      fileops::CopyFile(texture, work + "bin");
    });
    if (!copied) return;
    // The converter removes an older XML of the stem first: nothing older is converted.
    ran = RunStep(kModule, [&] {
      converted = work::Run(busy, [&](const work::StopFlag&) {
        converter::Result r = converter::ToXmlWith(kind, work + "bin", work + "xml");
        if (r) {
          std::optional<std::string> text = fileops::ReadFileBytes(work + "xml");
          if (text) xml = std::move(*text);
        }
        return r;
      });
    });
    // Needs both that the step ran without error and that the converter succeeded. `true` asks for
    // the tags in exactly the converter's letter case, and `ran` now tells how this step went.
    if (ran && converted) ran = RunStep(kModule, [&] { made = textures::MakeDdsPair(busy, xml, true, work, texture); });
  }
  // Covers an error in either step; a converter or a DDS conversion that merely said no is told by
  // the messages below.
  if (!ran) return;
  if (!converted) {
    ui::MsgBox("Serz.exe was unable to convert this texture to XML.\r\n\r\n" + paths::DisplayText(texture) +
                   "\r\n\r\n" + converted.Details(),
               ui::vbCritical + ui::vbOKOnly, ui::kProgramTitle);
    return;
  }
  if (!made) {
    // The window keeps the picture it shows.
    ui::MsgBox(made.refusal, ui::vbExclamation + ui::vbOKOnly, ui::kProgramTitle);
    return;
  }
  RunStep(kModule, [&] {
    // Shows the DDS file without touching CurrentPicturePath, so the texture stays the chosen file
    // and another click converts it again.
    ConvertPicture(work + "dds");
    setWindowTitle(Q(CaptionFor(info_)));
  });
  SuperPicCtl1_DblClick();
}
