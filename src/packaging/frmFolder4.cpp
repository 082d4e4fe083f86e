/*
 * Lets the user pick a reskin folder and the base folder it came from, then builds a package of
 * the reskin without the files that equal their base files. Clicks in the two folder lists end up
 * in text1Path_ and text2Path_, and Process goes by those two strings, not by where the lists
 * stand. Process checks the folders, copies the reskin through a batch, compares the copy with the
 * base on a worker, writes the install lines, read-me and installer, and offers the zip window.
 * The package name and the lines of the reskins processed so far stay in S, so several runs in one
 * opening fill one package.
 */
#include "packaging/frmFolder4.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <tuple>

#include "foundation/ErrorModule.h"
#include "foundation/Language.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "packaging/PackageBatch.h"
#include "packaging/PackageText.h"
#include "packaging/PackagingShared.h"
#include "packaging/ReskinPackage.h"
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
#include "platform/Worker.h"
#include "routetools/RouteToolsShared.h"

namespace {

constexpr char kWindow[] = "frmFolder4";

void Warn(const std::string& text) { ui::MsgBox(text, ui::vbOKOnly + ui::vbExclamation, ui::kProgramTitle); }

// Appends `text` to the file (made with its folder when missing).
void WriteWhole(const std::string& file, const std::string& text) {
  // The folder has to exist before the write. The bytes replace what the file held, so writing the
  // same text twice leaves the same file.
  fileops::MakeFolder(paths::FolderOf(file));
  fileops::ReplaceFileBytes(paths::ToNative(file), text);
}

std::string SimulatorFolderName() {
  // Works on a copy, as SimulatorPath is shared. Trailing backslashes go first so that LastName
  // gets a path that ends in a name: "C:\Games\Sim\" becomes "C:\Games\Sim". An empty path and a
  // lone "\" pass through the loop unchanged.
  std::string sim = SimulatorPath;
  while (sim.size() > 1 && sim.back() == '\\') sim.pop_back();
  return packaging::LastName(sim);
}

}  // namespace

// Form_Load runs last because it needs the lists, labels and button made here. The signals are
// connected by then, which is why Form_Load has to block those of Drive1.
frmFolder4::frmFolder4(const Request& request) : QWidget(nullptr), request_(request) {
  // Qt deletes the window once a close is accepted, so it must be created on the heap, and a
  // pointer to it is no good after the close.
  setAttribute(Qt::WA_DeleteOnClose);
  ui::WindowSlot<frmFolder4>() = this;
  setObjectName(kWindow);
  setWindowTitle("Select Folder containing your Assets");
  Drive1 = new ui::DriveListBox(this);
  Drive1->setObjectName("Drive1");
  Label1 = new QLabel("Folder to be Packaged", this);
  Label1->setObjectName("Label1");
  Dir1 = new ui::DirListBox(this);
  Dir1->setObjectName("Dir1");
  Text1 = new QLineEdit(this);
  Text1->setObjectName("Text1");
  Text1->setReadOnly(true);
  Label2 = new QLabel("Reskinned from:-", this);
  Label2->setObjectName("Label2");
  Dir2 = new ui::DirListBox(this);
  Dir2->setObjectName("Dir2");
  Text2 = new QLineEdit(this);
  Text2->setObjectName("Text2");
  Text2->setReadOnly(true);
  Command5 = new QPushButton("Process", this);
  Command5->setObjectName("Command5");
  Command2 = new QPushButton("Exit", this);
  Command2->setObjectName("Command2");
  // A fixed layout, in twips: the reskin's list on the left, the base's on the right.
  ui::PlaceTwips(Drive1, 240, 180, 4200, 315);
  ui::PlaceTwips(Label1, 240, 600, 4200, 255);
  ui::PlaceTwips(Dir1, 240, 900, 4200, 3600);
  ui::PlaceTwips(Text1, 240, 4620, 4200, 315);
  ui::PlaceTwips(Label2, 4680, 600, 4200, 255);
  ui::PlaceTwips(Dir2, 4680, 900, 4200, 3600);
  ui::PlaceTwips(Text2, 4680, 4620, 4200, 315);
  ui::PlaceTwips(Command5, 240, 5160, 1800, 420);
  ui::PlaceTwips(Command2, 7080, 5160, 1800, 420);
  setFixedSize(ui::TwipsToPixels(9120), ui::TwipsToPixels(5820));

  connect(Drive1, &QComboBox::currentIndexChanged, this, [this] { Drive1_Change(); });
  connect(Dir1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    // The list is rebuilt when a folder opens: leave the click's own handling first.
    const std::string path = cp1252::FromQString(item->data(Qt::UserRole).toString());
    // The path is captured by value, since the item it came from may be gone when the queued call
    // runs. With this window as the context, Qt drops the call if the window is destroyed first.
    QMetaObject::invokeMethod(this, [this, path] { Dir1_Click(path); }, Qt::QueuedConnection);
  });
  connect(Dir2, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    const std::string path = cp1252::FromQString(item->data(Qt::UserRole).toString());
    QMetaObject::invokeMethod(this, [this, path] { Dir2_Click(path); }, Qt::QueuedConnection);
  });
  // A folder the user opens in a list itself (double click, Enter): its box follows it.
  Dir1->OnOpened = [this] { Dir1_Click(Dir1->Path()); };
  // Only the box is set here: the list already stands on the opened folder, and Dir2_Click returns
  // at once for the path its list already has.
  Dir2->OnOpened = [this] { ShowInText2(Dir2->Path()); };
  connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
  ui::ClosesItsWindow(Command2);
  Form_Load();
}

// The box shows the display form of the path, so the internal form is kept beside it for the
// comparisons and for Process.
void frmFolder4::ShowInText1(const std::string& path) {
  text1Path_ = path;
  Text1->setText(paths::Display(path));
}

void frmFolder4::ShowInText2(const std::string& path) {
  text2Path_ = path;
  Text2->setText(paths::Display(path));
}

void frmFolder4::Form_Load() {
  const ProcedureScope procedure("Form_Load");
  RunStep(kWindow, [this] { SetCaptions({{this, 144}, {Command5, 408}, {Label1, 409}, {Label2, 410}}); });
  RunStep(kWindow, [this] {
    // The change signal would run Drive1_Change, which fills both boxes, and Process could then no
    // longer tell that no folder had been chosen.
    Drive1->blockSignals(true);
    // The first two characters are the drive: "D:\Sim" gives "D:".
    Drive1->SetDrive(SimulatorPath.empty() ? std::string("C:") : SimulatorPath.substr(0, 2));
    Drive1->blockSignals(false);
    // The lists open on the drive's folder; the two boxes stay empty until the user
    // clicks a folder in each, so Process names the folder not yet chosen.
    const std::string folder = ui::DriveCurrentFolder(Drive1->Drive());
    Dir1->SetPath(folder);
    Dir2->SetPath(folder);
    if (!SimulatorPath.empty() && request_.assetsFolderMode) {
      Dir1->SetPath(paths::Join(SimulatorPath, "Assets"));
      Dir2->SetPath(paths::Join(SimulatorPath, "Assets"));
    }
  });
  S.AssetsRoot = paths::Join(SimulatorPath, "Assets");
  // Every opening makes a package of its own, named by its first Process.
  S.Package.clear();
  S.PackagedReskins.clear();
  RunStep(kWindow, [] { workfolder::Ensure(kPackagingWorkFolder); });
}

// Moves both lists to the new drive's folder and, unlike the opening, fills both boxes. Both then
// name the same folder, a pair that FoldersWillDo refuses until the user has picked two separate
// ones.
void frmFolder4::Drive1_Change() {
  try {
    const std::string folder = ui::DriveCurrentFolder(Drive1->Drive());
    Dir1->SetPath(folder);
    Dir2->SetPath(folder);
    ShowInText1(Dir1->Path());
    ShowInText2(Dir2->Path());
  } catch (const RuntimeError& e) {
    // The error ends here as a message. Since the boxes are set after the lists, a failure while a
    // list moves leaves the earlier choices in them.
    Warn("Error " + e.Description() + " occurred in Drive1_change");
  }
}

void frmFolder4::Dir1_Click(const std::string& clickedPath) {
  const ProcedureScope procedure("Dir1_Click");
  PackagerFolder& last = ReskinPackageFolder;
  // Both must match before a click is ignored. Just after the opening the list can stand on a
  // folder while the box is still empty, and a click on that folder must count as the choice.
  if (cp1252::EqualsNoCase(clickedPath, text1Path_) && cp1252::EqualsNoCase(clickedPath, Dir1->Path())) return;
  // This comes before the list, the box or the remembered folder is touched, so a path that is not
  // a folder leaves the earlier choice in force.
  if (!paths::InternalPath(clickedPath).IsFolder()) {
    Warn("strasset = " + paths::DisplayText(last.path) + "\r\nstritem = " + last.relative);
    return;
  }
  if (!cp1252::EqualsNoCase(clickedPath, Dir1->Path())) Dir1->SetPath(clickedPath);
  ShowInText1(Dir1->Path());
  // ReskinPackageFolder is shared state that outlives the window. Its relative part is left empty
  // when the folder does not lie below the simulator's.
  last.path = Dir1->Path();
  last.relative = packaging::BelowSimulator(last.path, SimulatorPath).value_or("");
  // The base list moves to the reskin, so that the user walks from there to the base.
  Dir2->SetPath(last.path);
}

void frmFolder4::Dir2_Click(const std::string& clickedPath) {
  const ProcedureScope procedure("Dir2_Click");
  // Compares with the list alone. Dir1_Click moves this list without touching the box, so list and
  // box can name different folders until the next click here; Process uses the one in the box.
  if (cp1252::EqualsNoCase(clickedPath, Dir2->Path())) return;
  if (!paths::InternalPath(clickedPath).IsFolder()) {
    const PackagerFolder& last = ReskinPackageFolder;
    Warn("strasset = " + paths::DisplayText(last.path) + "\r\nstritem = " + last.relative);
    return;
  }
  Dir2->SetPath(clickedPath);
  ShowInText2(Dir2->Path());
}

bool frmFolder4::FoldersWillDo(const std::string& reskin, const std::string& base) {
  const std::string assets = paths::Join(SimulatorPath, "Assets");
  // Command5_Click later dereferences the result of this same call for the reskin without testing
  // it, so this check must stay ahead of that use.
  if (!packaging::BelowSimulator(reskin, SimulatorPath)) {
    Warn("The folder of your ReSkinned object must lie inside the simulator's Assets folder " +
         paths::DisplayText(assets) + ":\r\n" + paths::DisplayText(reskin));
    return false;
  }
  if (!packaging::BelowSimulator(base, SimulatorPath)) {
    Warn("The folder of your Original object must lie inside the simulator's Assets folder " +
         paths::DisplayText(assets) + ":\r\n" + paths::DisplayText(base));
    return false;
  }
  // Nesting is tested both ways: Assets\A and Assets\A\B are refused whichever of the two is the
  // reskin.
  if (cp1252::EqualsNoCase(reskin, base) || packaging::InsideFolder(base, reskin) ||
      packaging::InsideFolder(reskin, base)) {
    Warn("The folder of your Original object must be another folder than your ReSkinned object's, neither "
         "inside it nor around it (every file would equal itself):\r\n" +
         paths::DisplayText(reskin) + "\r\n" + paths::DisplayText(base));
    return false;
  }
  return true;
}

// Goes through three stages: checks that change nothing, then the copy and comparison under one
// BusyScope, then the messages and the zip offer. S receives the package name only after the last
// check, so a refused folder does not settle the name.
void frmFolder4::Command5_Click() {
  const ProcedureScope procedure("Command5_Click");
  if (text1Path_.empty()) {
    Warn("You do not appear to have selected the folder of your ReSkinned object.");
    return;
  }
  if (text2Path_.empty()) {
    Warn("You do not appear to have selected the folder of your Original object.");
    return;
  }
  const std::string reskin = text1Path_, base = text2Path_;
  if (!FoldersWillDo(reskin, base)) return;
  // The first run names the package after its reskin folder, say "RedVan". A later run on
  // "BlueVan" in the same opening still goes into "RedVan".
  const std::string package = S.Package.empty() ? packaging::LastName(reskin) : S.Package;
  if (!paths::IsPlainName(package)) {
    Warn("The reskin folder's name cannot name a package folder: " + package);
    return;
  }
  const std::string simName = SimulatorFolderName();
  const std::string packagePath = paths::Join(paths::ProgramFolder(), package);
  // The target repeats the reskin's place in the simulator's tree, starting with the simulator
  // folder's own name. The comparison below looks for the copies under that same name, so the two
  // must agree.
  const std::optional<std::string> line =
      packaging::XcopyLine(reskin, paths::Join(packagePath, *packaging::BelowSimulator(reskin, SimulatorPath)));
  if (!line) {
    Warn("The reskin folder's path cannot be written into a copy batch (it holds a double quote or a line "
         "break):\r\n" + paths::DisplayText(reskin));
    return;
  }
  S.Package = package;
  S.PackagePath = packagePath;
  RunStep(kWindow, [&] { MakeFolderPath(paths::Join(packagePath, simName)); });
  std::string work;
  if (!RunStep(kWindow, [&work] { work = workfolder::Ensure(kPackagingWorkFolder); })) return;
  const std::string batchFile = paths::Join(work, "do_read.bat");
  packaging::CopyRun run;
  packaging::ReskinResult result;
  bool stopped = false;
  {
    ui::BusyScope busy;
    // The copy has to end before the comparison starts, because DropUnchanged works on the copied
    // files in the package.
    run = packaging::RunCopyBatch(busy, batchFile, *line + "\r\n", {packagePath, work});
    RunQuietly([&batchFile] { fileops::DeleteFile(batchFile); });
    // A close of the window stops the copies: the package is left as far as it got,
    // without its install lines, read-me and installer, and offered for nothing.
    stopped = run.stopped || busy.AbortRequested();
    const packaging::ReskinWalk walk{reskin, S.AssetsRoot, (paths::InternalPath(packagePath) / simName / "Assets").Text()};
    std::vector<packaging::WalkFailure> failures;
    packaging::BaseTree tree;
    if (!stopped) {
      // Emptied before the walks, so that a close during them leaves no tree or lines of an
      // earlier run in S.
      S.BaseFiles.clear();
      S.CopyLines.clear();
      S.ReskinText = reskin;
      const std::string assetsRoot = S.AssetsRoot;
      // The base tree is listed first because DropUnchanged needs it. Both calls watch one stop
      // flag and add to one list of failures, which this function reads after the worker has
      // returned.
      std::tie(tree, result) = work::Run(busy, [&](const work::StopFlag& stop) {
        packaging::BaseTree listed = packaging::ListBaseTree(base, assetsRoot, stop, failures);
        packaging::ReskinResult dropped = packaging::DropUnchanged(walk, listed, stop, failures);
        return std::make_pair(std::move(listed), std::move(dropped));
      });
      // A close while the base is compared stops there too: nothing is written.
      stopped = busy.AbortRequested();
    }
    if (!stopped) {
      S.BaseFiles = std::move(tree.files);
      S.CopyLines = result.copyLines;
      for (const packaging::WalkFailure& f : failures) ReportError(kWindow, f.procedure, f.number, f.description);
      // Written whole: InstallMe.bat holds the lines of each reskin of the package once
      // (those of its last Process), ReadMe.txt the instructions once; so a second Process
      // of a reskin makes the same files, not longer ones.
      auto packaged = std::find_if(S.PackagedReskins.begin(), S.PackagedReskins.end(),
                                   [&reskin](const auto& p) { return cp1252::EqualsNoCase(p.first, reskin); });
      // A reskin processed again replaces its own lines in place. Runs on A, B and A again give
      // the new lines of A followed by those of B.
      if (packaged == S.PackagedReskins.end()) S.PackagedReskins.emplace_back(reskin, S.CopyLines);
      else packaged->second = S.CopyLines;
      std::string installLines;
      for (const auto& [folder, lines] : S.PackagedReskins) installLines += lines + "\r\n";
      RunStep(kWindow, [&] { WriteWhole(paths::Join(walk.packageAssets, "InstallMe.bat"), installLines); });
      RunStep(kWindow, [&] {
        WriteWhole(paths::Join(packagePath, "ReadMe.txt"), std::string(packaging::kReadMeText) + "\r\n");
      });
      RunStep(kWindow, [&] {
        fileops::CopyFile(paths::ProgramFile("Quarnel.exe"), paths::Join(packagePath, "Pellowin.exe"));
      });
    }
  }
  // Stands outside the block so that the BusyScope has ended before a message opens. A stopped run
  // has its failed lines shown as well.
  packaging::ShowFailedLines(run, batchFile);
  if (stopped) {
    packaging::TellStopped(packagePath);
    return;
  }
  if (!result.kept.empty()) {
    std::string text = "These files equal their base files but stay in the package: their paths cannot be written "
                       "into InstallMe.bat (a double quote or a line break):";
    for (const std::string& k : result.kept) text += "\r\n" + paths::DisplayText(k);
    Warn(text);
  }
  packaging::OfferZip("Your Reskins are now saved in ", packagePath, S.Package);
}

void frmFolder4::Command2_Click() { close(); }
