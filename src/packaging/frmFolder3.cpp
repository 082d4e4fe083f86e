/*
 * Lets the user browse to asset folders, collects them as copy lines and runs those lines as one
 * batch to build a package. Opening a folder in Dir1 makes it the source through TakeFolder, which
 * stores it in the shared AssetPackageFolder; Command1_Click turns that source into an entry of S
 * and a row of List1. Command3_Click then copies the entries in list order, adds the installer and
 * its data file, and offers the zip window. Rows of List1 and elements of S.Entries must stay in
 * step, since removal finds an entry by its row number.
 */
#include "packaging/frmFolder3.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

#include "foundation/ErrorModule.h"
#include "foundation/Language.h"
#include "foundation/SharedState.h"
#include "packaging/PackageBatch.h"
#include "packaging/PackageText.h"
#include "packaging/PackagingShared.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/PlainName.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/Ui.h"
#include "platform/WindowExit.h"
#include "platform/WorkFolder.h"
#include "routetools/RouteToolsShared.h"

namespace {

constexpr char kWindow[] = "frmFolder3";
// Design sizes, in twips, of what the layout leaves unchanged.
constexpr int kBoxHeight = 315;
constexpr int kButtonWidth = 2400, kButtonHeight = 375;

using cp1252::Q;

}  // namespace

frmFolder3::frmFolder3(const Request& request) : QWidget(nullptr), request_(request) {
  setAttribute(Qt::WA_DeleteOnClose);
  ui::WindowSlot<frmFolder3>() = this;
  setObjectName(kWindow);
  setWindowTitle("Select Folder containing your Assets");
  Drive1 = new ui::DriveListBox(this);
  Drive1->setObjectName("Drive1");
  Text2 = new QLineEdit(this);
  Text2->setObjectName("Text2");
  Dir1 = new ui::DirListBox(this);
  Dir1->setObjectName("Dir1");
  File1 = new ui::FileListBox(this);
  File1->setObjectName("File1");
  Text1 = new QLineEdit(this);
  Text1->setObjectName("Text1");
  List1 = new QListWidget(this);
  List1->setObjectName("List1");
  List1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  Text3 = new QLineEdit(this);
  Text3->setObjectName("Text3");
  Command1 = new QPushButton("Add to Package", this);
  Command1->setObjectName("Command1");
  Command4 = new QPushButton("Remove from Package", this);
  Command4->setObjectName("Command4");
  Command3 = new QPushButton("Process", this);
  Command3->setObjectName("Command3");
  Command2 = new QPushButton("Exit", this);
  Command2->setObjectName("Command2");
  // The buttons' design places; the layout moves only their top.
  int left = 250;
  // The loop order is the order on screen: the buttons start at 250, 2800, 5350 and 7900 twips.
  // Form_Resize reads these left edges back from the buttons, so a change here lasts through
  // resizing.
  for (QPushButton* b : {Command1, Command4, Command3, Command2}) {
    ui::PlaceTwips(b, left, 0, kButtonWidth, kButtonHeight);
    left += kButtonWidth + 150;
  }
  ui::PlaceTwips(Drive1, 250, 200, 3000, kBoxHeight);
  ui::PlaceTwips(Text1, 250, 0, 6000, kBoxHeight);
  ui::PlaceTwips(Text3, 250, 0, 6000, kBoxHeight);

  connect(Drive1, &QComboBox::currentIndexChanged, this, [this] { Drive1_Change(); });
  Dir1->OnChange = [this] { ShowFolder(); };
  connect(Dir1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    // The list is rebuilt when a folder opens: leave the click's own handling first.
    const std::string path = cp1252::FromQString(item->data(Qt::UserRole).toString());
    // The path was copied out of the item beforehand because the item may be gone when the queued
    // call runs. With the window as context, Qt drops the call if the window is destroyed first.
    QMetaObject::invokeMethod(this, [this, path] { Dir1_Click(path); }, Qt::QueuedConnection);
  });
  // A folder the user opens in the list itself becomes the source as a click does.
  Dir1->OnOpened = [this] { TakeFolder(); };
  connect(Text2, &QLineEdit::textChanged, this, [this] { Text2_Change(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  ui::ClosesItsWindow(Command2);
  // Qt delivers the resize event of a hidden widget before it is first shown, so Form_Resize has
  // laid out the controls by the time the user sees them.
  resize(ui::TwipsToPixels(10500), ui::TwipsToPixels(8400));
  Form_Load();
}

void frmFolder3::Form_Load() {
  const ProcedureScope procedure("Form_Load");
  RunStep(kWindow, [this] {
    SetCaptions({{this, 144}, {Command1, 145}, {Command4, 146}, {Command3, 131}, {Command2, 9}});
  });
  // Every opening starts with an empty package of its own: what the list shows is what
  // Process copies, into the package the first folder added names (never one another
  // packager named earlier).
  S = frmFolder3State{};
  List1->clear();
  RunStep(kWindow, [this] {
    // Blocked signals keep Drive1_Change from opening the drive's current folder here; the lines
    // below choose the starting folder themselves.
    Drive1->blockSignals(true);
    Drive1->SetDrive(SimulatorPath.empty() ? std::string("C:") : SimulatorPath.substr(0, 2));
    Drive1->blockSignals(false);
    if (!SimulatorPath.empty() && request_.assetsFolderMode) Dir1->SetPath(paths::Join(SimulatorPath, "Assets"));
    else Dir1->SetPath(ui::DriveCurrentFolder(Drive1->Drive()));
  });
  Text2->setText("*.*");
  // setText raises textChanged only when the text really changes, so the direct call makes sure
  // the pattern is applied even if the box already read *.*.
  Text2_Change();
  RunStep(kWindow, [] { workfolder::Ensure(kPackagingWorkFolder); });
}

void frmFolder3::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Form_Resize();
}

// Stacks the rows from the top down, each placed from the height of the one above, with a third of
// the window's height for each of the two list rows. At 10,500 twips wide a box gets 4,750, the
// second column starts at 5,150 and the full-width rows are 9,650. At 8,400 high with 315-twip
// boxes, the rows start at 200, 615, 3,515, 3,930, 6,830 and 7,245.
void frmFolder3::Form_Resize() {
  // Below 1,000 twips wide the drive list would have no width left: the layout then keeps
  // the 1,000-twip plan and the window clips it.
  const int width = std::max(ui::PixelsToTwips(this->width()), 1000);
  const int height = ui::PixelsToTwips(this->height());
  auto twips = [](int pixels) { return ui::PixelsToTwips(pixels); };
  const int boxWidth = width / 2 - 500;
  ui::PlaceTwips(Drive1, 250, 200, boxWidth, twips(Drive1->height()));
  ui::PlaceTwips(Text2, 250 + boxWidth + 150, 200, boxWidth, twips(Drive1->height()));
  const int listTop = 200 + twips(Drive1->height()) + 100;
  ui::PlaceTwips(Dir1, 250, listTop, boxWidth, height / 3);
  ui::PlaceTwips(File1, 250 + boxWidth + 150, listTop, boxWidth, height / 3);
  const int text1Top = listTop + height / 3 + 100;
  ui::PlaceTwips(Text1, 250, text1Top, 2 * boxWidth + 150, twips(Text1->height()));
  const int list1Top = text1Top + twips(Text1->height()) + 100;
  ui::PlaceTwips(List1, 250, list1Top, 2 * boxWidth + 150, height / 3);
  const int text3Top = list1Top + height / 3 + 100;
  ui::PlaceTwips(Text3, 250, text3Top, 2 * boxWidth + 150, twips(Text3->height()));
  const int buttonTop = text3Top + twips(Text3->height()) + 100;
  for (QPushButton* b : {Command1, Command2, Command3, Command4})
    ui::PlaceTwips(b, twips(b->x()), buttonTop, twips(b->width()), twips(b->height()));
}

// Display only: the source for Add to Package is changed by TakeFolder, not here.
void frmFolder3::ShowFolder() {
  Text1->setText(paths::Display(Dir1->Path()));
  File1->SetPath(Dir1->Path());
}

void frmFolder3::Drive1_Change() {
  const ProcedureScope procedure("Drive1_Change");
  try {
    Dir1->SetPath(ui::DriveCurrentFolder(Drive1->Drive()));
  } catch (const RuntimeError& e) {
    ui::MsgBox("Error " + e.Description() + " occurred in Drive1_change", ui::vbExclamation, ui::kProgramTitle);
  }
}

void frmFolder3::Dir1_Click(const std::string& clickedPath) {
  const ProcedureScope procedure("Dir1_Click");
  const PackagerFolder& last = AssetPackageFolder;
  // A click on the folder already open stops here, before TakeFolder, so the source stays what it
  // was. Case is ignored in the comparison.
  if (cp1252::EqualsNoCase(clickedPath, Dir1->Path())) return;
  // The folder may have disappeared since the list was filled. The message then shows the previous
  // source, which is kept.
  if (!paths::InternalPath(clickedPath).IsFolder()) {
    ui::MsgBox("strasset = " + paths::DisplayText(last.path) + "\r\nstritem = " + last.relative, ui::vbExclamation,
               ui::kProgramTitle);
    return;
  }
  Dir1->SetPath(clickedPath);
  TakeFolder();
}

// Path and relative path are set together, so they describe the same folder. With the simulator in
// C:\Sim, the folder C:\Sim\Assets\Rock gets the relative path Sim\Assets\Rock; an empty relative
// path is what makes Command1_Click refuse the folder.
void frmFolder3::TakeFolder() {
  PackagerFolder& last = AssetPackageFolder;
  last.path = Dir1->Path();
  // Outside the simulator's Assets the folder has no place in a package: no relative path.
  last.relative = packaging::BelowSimulator(last.path, SimulatorPath).value_or("");
}

void frmFolder3::Text2_Change() {
  if (Text2->text().isEmpty()) {
    Text2->setText("*.*");  // raises this handler again
    // The nested call has already set the pattern to *.*; going on would set it a second time.
    return;
  }
  File1->SetPattern(cp1252::FromQString(Text2->text()));
}

void frmFolder3::Command1_Click() {
  const ProcedureScope procedure("Command1_Click");
  const PackagerFolder& last = AssetPackageFolder;
  if (last.relative.empty()) {
    ui::MsgBox("Only a folder inside the simulator's Assets folder can be added to a package:\r\n" +
                   (last.path.empty() ? std::string("no folder has been clicked yet.") : paths::DisplayText(last.path)),
               ui::vbOKOnly + ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  // The first folder added names the package and later ones join it. If C:\Sim\Assets\Rock comes
  // first, the package is Rock and the folder is copied to Rock\Sim\Assets\Rock below the program
  // folder.
  const std::string package = S.Package.empty() ? packaging::LastName(last.path) : S.Package;
  if (!paths::IsPlainName(package)) {
    ui::MsgBox("The folder's name cannot name a package folder: " + package, ui::vbOKOnly + ui::vbExclamation,
               ui::kProgramTitle);
    return;
  }
  const std::optional<std::string> line = packaging::XcopyLine(
      last.path, paths::Join(paths::Join(paths::ProgramFolder(), package), last.relative));
  if (!line) {
    ui::MsgBox("This folder's path cannot be written into a copy batch (it holds a double quote or a line break):\r\n" +
                   paths::DisplayText(last.path),
               ui::vbOKOnly + ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  // S changes only after every check has passed, so a refused folder neither names the package nor
  // leaves an entry. The entry and its row are added together to keep their positions equal.
  // Duplicates are not filtered: a folder added twice has two rows and two copy lines.
  S.Package = package;
  S.Entries.push_back({last.relative, *line});
  List1->addItem(Q(last.relative));
}

// Going backwards keeps the remaining row numbers valid: with rows 1 and 3 selected, removing 3
// first leaves row 1 in place. The package name stays even when the list becomes empty, so the
// next folder added still goes into the same package.
void frmFolder3::Command4_Click() {
  const ProcedureScope procedure("Command4_Click");
  // From the last entry to the first; each entry's copy line goes with it.
  for (int i = List1->count() - 1; i >= 0; --i) {
    if (!List1->item(i)->isSelected()) continue;
    // takeItem hands ownership to the caller, so the item has to be deleted here.
    delete List1->takeItem(i);
    if (static_cast<size_t>(i) < S.Entries.size()) S.Entries.erase(S.Entries.begin() + i);
  }
}

void frmFolder3::Command3_Click() {
  const ProcedureScope procedure("Command3_Click");
  if (S.Entries.empty() || S.Package.empty()) {
    ui::MsgBox("Nothing has been added to the package: add an asset folder with \"Add to Package\" first.",
               ui::vbOKOnly + ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  const std::string package = paths::Join(paths::ProgramFolder(), S.Package);
  std::string text;
  for (const PackageEntry& e : S.Entries) text += e.line;
  text += "\r\n";
  std::string work;
  // Without a work folder there is nowhere to write the batch, so the method ends before anything
  // is copied.
  if (!RunStep(kWindow, [&work] { work = workfolder::Ensure(kPackagingWorkFolder); })) return;
  const std::string batchFile = paths::Join(work, "do_read.bat");
  packaging::CopyRun run;
  bool stopped = false;
  {
    ui::BusyScope busy;
    run = packaging::RunCopyBatch(busy, batchFile, text, {package, work});
    // A close of the window stops the copies: the package is left as far as it got,
    // without its installer, and offered for nothing.
    stopped = run.stopped || busy.AbortRequested();
    if (!stopped) {
      RunStep(kWindow, [&package] {
        fileops::MakeFolder(package);
        fileops::CopyFile(paths::ProgramFile("Quarnel.exe"), paths::Join(package, "Pellowin.exe"));
      });
      // The data line comes from the folder last clicked, below the simulator folder; the
      // window's own values stay as they are.
      if (const std::optional<std::string> below = packaging::BelowSimulator(AssetPackageFolder.path, SimulatorPath)) {
        // Cuts off the simulator folder's own name: Sim\Assets\Rock becomes Assets\Rock. Without a
        // backslash, npos + 1 wraps to 0 and the text is kept whole.
        const std::string assets = below->substr(below->find('\\') + 1);
        // When no data line can be made from the path, Pellowin.ggg is not written.
        if (const std::optional<std::string> line = packaging::DataFileLine(assets)) {
          RunStep(kWindow, [&package, &line] {
            fileops::ReplaceFileBytes(paths::ToNative(paths::Join(package, "Pellowin.ggg")), *line + "\r\n");
          });
        }
      }
    }
  }
  // Runs for a stopped copy too, so lines that failed before the stop are still reported.
  packaging::ShowFailedLines(run, batchFile);
  if (stopped) packaging::TellStopped(package);
  else packaging::OfferZip("Your Assets are now saved in ", package, S.Package);
}

// Because of WA_DeleteOnClose an accepted close also destroys the window and the package list in
// S, while AssetPackageFolder lives on.
void frmFolder3::Command2_Click() { close(); }
