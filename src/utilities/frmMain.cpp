/*
 * Finds the blueprint files of one name below a folder and lists where each belongs and what it
 * calls itself. cmdScan_Click checks the input and forms blueprintName_, then Scan walks the tree
 * and each hit comes back through SP_FileMatch, which converts the file and adds a row. scan_
 * points at the walk while it runs: it turns the scan button into a stop and lets Exit and the
 * destructor end the walk. Exit during a walk only sets closeAfterScan_, and Scan closes the
 * window once the walk has returned. GetName, GetCategory and PlaceOf use none of the window's
 * fields.
 */
#include "utilities/frmMain.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "foundation/Converter.h"
#include "foundation/ElementText.h"
#include "foundation/ErrorModule.h"
#include "foundation/Language.h"
#include "foundation/SharedState.h"
#include "foundation/TypedText.h"
#include "foundation/cScanPath.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/VbHelpers.h"
#include "platform/WindowExit.h"
#include "platform/WorkFolder.h"

namespace {

constexpr const char* kModule = "frmMain";
constexpr const char* kWorkFolder = "Identify";

using cp1252::EndsWithNoCase;

}  // namespace

frmMain::frmMain() : QWidget(nullptr) {
  setAttribute(Qt::WA_DeleteOnClose);
  ui::WindowSlot<frmMain>() = this;
  setObjectName("frmMain");
  setWindowTitle("Search For Assets Details");
  auto* grid = new QGridLayout(this);
  Label4 = new QLabel(this);
  Label4->setObjectName("Label4");
  Label4->setWordWrap(true);
  Label1 = new QLabel("Assets Folder", this);
  Label1->setObjectName("Label1");
  txtPath = new QLineEdit(this);
  txtPath->setObjectName("txtPath");
  cmdBrowse = new QPushButton("...", this);
  cmdBrowse->setObjectName("cmdBrowse");
  Label2 = new QLabel("Asset Name", this);
  Label2->setObjectName("Label2");
  txtAsset = new QLineEdit(this);
  txtAsset->setObjectName("txtAsset");
  cboMask = new QComboBox(this);
  cboMask->setObjectName("cboMask");
  cmdScan = new QPushButton("Scan", this);
  cmdScan->setObjectName("cmdScan");
  lstFiles = new FlexGrid(this);
  lstFiles->setObjectName("lstFiles");
  Command2 = new QPushButton("Clear", this);
  Command2->setObjectName("Command2");
  Command1 = new QPushButton("Exit", this);
  Command1->setObjectName("Command1");

  grid->addWidget(Label4, 0, 0, 1, 4);
  grid->addWidget(Label1, 1, 0);
  grid->addWidget(txtPath, 1, 1, 1, 2);
  grid->addWidget(cmdBrowse, 1, 3);
  grid->addWidget(Label2, 2, 0);
  grid->addWidget(txtAsset, 2, 1);
  grid->addWidget(cboMask, 2, 2);
  grid->addWidget(cmdScan, 2, 3);
  grid->addWidget(lstFiles, 3, 0, 1, 4);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Command2);
  buttons->addWidget(Command1);
  grid->addLayout(buttons, 4, 0, 1, 4);
  grid->setRowStretch(3, 1);
  grid->setColumnStretch(1, 1);

  lstFiles->SetCols(5);
  lstFiles->SetFixedRows(1);
  lstFiles->SetRows(1);
  // This order is also that of the tab-separated fields SP_FileMatch joins into a row, so a column
  // moved here must be moved there as well.
  const char* headings[] = {"Provider", "Product", "Path", "Display Name", "Category"};
  const int widths[] = {1500, 1500, 4500, 2505, 1500};
  for (int c = 0; c < 5; ++c) {
    lstFiles->SetTextMatrix(0, c, headings[c]);
    lstFiles->SetColWidth(c, widths[c]);
  }

  connect(cmdBrowse, &QPushButton::clicked, this, [this] { cmdBrowse_Click(); });
  connect(cmdScan, &QPushButton::clicked, this, [this] { cmdScan_Click(); });
  connect(txtAsset, &QLineEdit::returnPressed, this, [this] { txtAsset_KeyDown(13); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  // Exit stops a running scan itself and closes the window when it has ended.
  ui::ExitOfWindow(Command1);
  resize(900, 520);
  Form_Load();
}

frmMain::~frmMain() {
  if (scan_) scan_->StopScan();
}

void frmMain::Form_Load() {
  const ProcedureScope procedure("Form_Load");
  RunStep(kModule, [&] {
    SetCaptions({{this, 361}, {Label1, 362}, {Label2, 363}, {cmdScan, 364}, {Command2, 152}, {Command1, 9}});
    Label4->setText(cp1252::ToQString(LangText(365) + LangText(366)));
  });
  cboMask->addItem("*.bin");
  // With no simulator folder set the field starts empty, and cmdScan_Click then asks for a folder
  // instead of searching.
  txtPath->setText(cp1252::ToQString(paths::DisplayText(SimulatorPath.empty() ? "" : paths::Join(SimulatorPath, "Assets"))));
}

void frmMain::cmdBrowse_Click() {
  const ProcedureScope procedure("cmdBrowse_Click");
  // The field holds a path in its display form. It must be turned back with FromDisplayText before
  // use as a real path, here and in cmdScan_Click, and a chosen path goes the other way.
  const std::string start = paths::FromDisplayText(cp1252::FromQString(txtPath->text()));
  const std::string chosen = ui::FolderDialog("Scan Path:", start);
  // A cancelled dialog leaves the folder as it was.
  if (!chosen.empty()) txtPath->setText(cp1252::ToQString(paths::DisplayText(chosen)));
}

void frmMain::txtAsset_KeyDown(int keyCode) {
  const ProcedureScope procedure("txtAsset_KeyDown");
  if (keyCode == 13) cmdScan_Click();
}

void frmMain::cmdScan_Click() {
  const ProcedureScope procedure("cmdScan_Click");
  if (scan_) {  // a scan runs: this press is its Stop
    scan_->StopScan();
    return;
  }
  const std::string asset = cp1252::FromQString(txtAsset->text().trimmed());
  // Letter case does not matter, so "CLASS66.XML" is accepted. The size test refuses a bare "xml",
  // which would leave no name in front of the ending.
  if (!EndsWithNoCase(asset, "xml") || asset.size() <= 3) {
    ui::MsgBox("Enter the blueprint's name as the simulator's files name it, ending in .xml (for example "
               "Class66.xml). Nothing was searched.",
               ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  std::string folder = paths::FromDisplayText(cp1252::FromQString(txtPath->text().trimmed()));
  // FolderExists gets a copy, so `folder`, needed for the message and the scan, stays as it is
  // whatever the call does to its argument.
  std::string probe = folder;
  if (folder.empty() || !FolderExists(probe)) {
    ui::MsgBox(folder.empty() ? std::string("Choose the folder to search first. Nothing was searched.")
                              : "The folder\r\n" + paths::DisplayText(folder) +
                                    "\r\ncannot be found. Nothing was searched.",
               ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  // Only the last three letters are exchanged and the dot stays: "Class66.xml" has 11 characters,
  // the first 8 are "Class66.", and the result is "Class66.bin". The typed letter case is kept,
  // since later comparisons raise both sides to upper case.
  blueprintName_ = asset.substr(0, asset.size() - 3) + "bin";
  Scan(folder);
}

void frmMain::Scan(const std::string& start) {
  cScanPath scan;
  scan.SetArchive(true);
  scan.SetCompressed(true);
  scan.SetHidden(false);
  scan.SetNormal(true);
  scan.SetReadOnly(false);
  scan.SetSystem(false);
  scan.SetFilter("*.bin");
  // Only files of the blueprint's name are examined; the handler changes nothing in the
  // tree, so the walk need not wait for it.
  scan.SetFileTest([wanted = cp1252::Upper(blueprintName_)](const std::string&, const std::string& name) {
    return cp1252::Upper(name) == wanted;
  });
  scan.SetWalksAhead(true);
  scan.FileMatch = [this](const std::string& name, const std::string& folder) { SP_FileMatch(name, folder); };
  // From here a press of the scan button means Stop and Exit waits for the walk. The pointer leads
  // to a local object, so it must be null again before this method returns.
  scan_ = &scan;
  const QString caption = cmdScan->text();
  cmdScan->setText("Stop");
  {
    // Only the two buttons that can end the walk are listed as allowed. The inner block ends the
    // busy state before the caption is put back and before a delayed close.
    ui::BusyScope busy(ui::BusyScope::Options{.allowed = {cmdScan, Command1}, .stop = [&scan] { scan.StopScan(); }});
    std::string folder = start;
    // Of the four switches only subFolders is on.
    bool subFolders = true, sorted = false, masks = false, extended = false;
    RunStep(kModule, [&] { scan.StartScan(folder, subFolders, sorted, masks, extended); });
  }
  // Cleared before the close below, so that neither the destructor nor a button handler can reach
  // a walk that has ended.
  scan_ = nullptr;
  cmdScan->setText(caption);
  // Stands last because closing leads to the window's deletion (WA_DeleteOnClose), after which no
  // field may be touched.
  if (closeAfterScan_) close();
}

void frmMain::SP_FileMatch(const std::string& name, const std::string& folder) {
  const ProcedureScope procedure("SP_FileMatch");
  if (cp1252::Upper(name) != cp1252::Upper(blueprintName_)) return;
  // The two parts are joined with nothing between them, so `folder` has to arrive with its closing
  // backslash.
  const std::string path = folder + name;
  const AssetPlace place = PlaceOf(path);
  // Declared outside the step, so a conversion that ends early leaves both empty and the row is
  // still added with its place in the tree.
  std::string displayName, category;
  RunStep(kModule, [&] {
    // Each hit is read from where it lies; with a converter program its XML goes
    // through this window's work folder.
    const std::string work = workfolder::Ensure(kWorkFolder);
    std::string xml;
    // The XML name is formed by exchanging the last three letters, "Class66.bin" giving
    // "Class66.xml". The cut cannot run out of range, because the name has just matched
    // blueprintName_, which ends in "bin".
    const converter::Result r =
        converter::ToXmlText(converter::CurrentKind(), path, paths::Join(work, name.substr(0, name.size() - 3) + "xml"),
                             xml);
    // A hit that cannot be converted keeps its row, with neither name nor category.
    if (!r || xml.empty()) return;
    displayName = GetName(xml, LanguageName.empty() ? std::string("English") : LanguageName);
    category = GetCategory(xml);
  });
  lstFiles->AddItem(place.provider + "\t" + place.product + "\t" + place.rest + "\t" + displayName + "\t" + category);
}

void frmMain::Command2_Click() {
  const ProcedureScope procedure("Command2_Click");
  txtAsset->clear();
  // Row 0 holds the headings, so one row left means an empty list. The folder field keeps its text
  // for the next search.
  lstFiles->SetRows(1);
}

void frmMain::Command1_Click() {
  const ProcedureScope procedure("Command1_Click");
  if (scan_) {  // stop the scan first; the window closes when it has ended
    closeAfterScan_ = true;
    scan_->StopScan();
    return;
  }
  close();
}

std::string frmMain::GetName(const std::string& xml, const std::string& language) {
  std::string name;
  RunStep(kModule, [&] {
    const elementtext::LanguageText found = elementtext::ReadLanguage(xml, 1, language);
    // An `open` of 0 means no element for this language. The return leaves only the lambda, so the
    // method gives back "", which keeps a missing element apart from an empty one ("No Name").
    if (found.open == 0) return;
    name = XmlTextShown(found.text);
    if (name.empty()) name = "No Name";
  });
  return name;
}

std::string frmMain::GetCategory(const std::string& xml) {
  // InStr counts from 1 and gives 0 for no match. The search ignores letter case, and the position
  // found is where ReadValue starts.
  int32_t at = static_cast<int32_t>(vb::InStr(1, xml, "<Category", vb::Compare::Text));
  if (at == 0) return "";
  std::string category;
  elementtext::ReadValue(xml, at, "Category", category,
                         [](const RuntimeError& e) { ReportError(kModule, "GetDetail", e.Number(), e.Description()); });
  // Just one small "e" at the front goes; a value that begins with a capital "E" is kept whole.
  if (!category.empty() && category[0] == 'e') category.erase(0, 1);
  return category;
}

frmMain::AssetPlace frmMain::PlaceOf(const std::string& path) {
  // The simulator's own Assets folder first (it may itself lie below a folder named
  // Assets), then the first whole folder of that name.
  const std::string upper = cp1252::Upper(path);
  const std::string simAssets = cp1252::Upper(SimulatorPath + "\\Assets\\");
  // Both branches give the index of the backslash before "Assets", and 8 is the length of
  // "\Assets\". With the simulator in "C:\RW" the prefix "C:\RW\ASSETS\" has 13 characters, so
  // `at` is 5. The index is found in the upper-case copy but used on `path`, so raising the case
  // must not change the length.
  const size_t at = !SimulatorPath.empty() && upper.compare(0, simAssets.size(), simAssets) == 0
                        ? simAssets.size() - 8
                        : upper.find("\\ASSETS\\");
  if (at == std::string::npos) return {};
  const std::string below = path.substr(at + 8);
  const size_t a = below.find('\\');
  if (a == std::string::npos) return {};
  const size_t b = below.find('\\', a + 1);
  // Two backslashes are needed below Assets. "Prov\Prod\Rail\a.bin" has them at 4 and 9 and gives
  // "Prov", "Prod" and "Rail\a.bin", while "Prov\a.bin" has only one and gives three empty parts,
  // which leaves those cells of the row blank.
  if (b == std::string::npos) return {};
  return {below.substr(0, a), below.substr(a + 1, b - a - 1), below.substr(b + 1)};
}
