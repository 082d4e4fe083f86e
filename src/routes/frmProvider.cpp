/*
 * Shows which of the installed product folders a route refers to and rewrites the route's provider
 * list from the user's ticks. Opening the window fills List1 with the routes and List3 with the
 * product folders found under Assets. A click on a route clears the ticks, reads its
 * RouteProperties.xml and ticks the matching rows; pairs without a row go into a report window.
 * The tick column of List3 is the state the buttons share, and Command2_Click turns it into a new
 * list, replaces the file and shows it again. routeFile_ and routeShown_ carry the chosen route
 * from the display to that update.
 */
#include "routes/frmProvider.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <algorithm>

#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/Language.h"
#include "foundation/RandomId.h"
#include "foundation/SharedState.h"
#include "foundation/fEZPrint.h"
#include "foundation/frmReport.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/Worker.h"
#include "platform/WindowExit.h"
#include "routes/DevStringRoutes.h"
#include "routes/ProviderList.h"
#include "routes/RoutesShared.h"
#include "routetools/RouteToolsShared.h"

namespace {

const char* const kModule = "frmProvider";
// The rows added by the scan follow this column order, with the tick cell left empty by a leading
// tab.
constexpr long kTickCol = 0, kProviderCol = 1, kProductCol = 2;

}  // namespace

// Ignores case, so a cell holding "x" counts as ticked too.
bool frmProvider::Ticked(const std::string& cell) { return cp1252::EqualsNoCase(cell, "X"); }

frmProvider::frmProvider() : QWidget(nullptr) {
  setAttribute(Qt::WA_DeleteOnClose);
  ui::WindowSlot<frmProvider>() = this;
  setWindowTitle("Select Route");
  auto* grid = new QGridLayout(this);
  List1 = new FlexGrid(this);
  List1->SetCols(2);
  List1->SetFixedRows(1);
  List1->SetFixedCols(0);
  // The single row is the heading, so data starts at row 1 and the loops over List3 begin there.
  List1->SetRows(1);
  List1->SetTextMatrix(0, 0, "Route Name");
  List1->SetTextMatrix(0, 1, "Folder Name");
  List1->SetColWidth(0, 4995);
  List1->SetColWidth(1, 4995);
  List1->SetGridSelectionMode(FlexGrid::SelectionByRow);
  List3 = new FlexGrid(this);
  List3->SetCols(3);
  List3->SetFixedRows(1);
  List3->SetFixedCols(0);
  List3->SetRows(1);
  List3->SetTextMatrix(0, kTickCol, "Used");
  List3->SetTextMatrix(0, kProviderCol, "Provider");
  List3->SetTextMatrix(0, kProductCol, "Product");
  List3->SetColWidth(kTickCol, 600);
  List3->SetColWidth(kProviderCol, 4245);
  List3->SetColWidth(kProductCol, 4245);
  // Makes the grid known to the print window under this key; closeEvent takes it back before the
  // grid is destroyed.
  fEZPrint::RegisterGrid(fEZPrint::kProviderGrid, List3);

  Command1 = new QPushButton("Show Providers", this);
  Command2 = new QPushButton("Update Providers", this);
  Command3 = new QPushButton("Display Providers", this);
  Command4 = new QPushButton("Select All", this);
  Command5 = new QPushButton("Clear All", this);
  Command6 = new QPushButton("Hide Unused", this);
  Command7 = new QPushButton("Print List", this);
  CancelButton = new QPushButton("Exit", this);
  // These two buttons stay hidden and out of the layout, but their handlers are in use:
  // List1_Click calls the first and Form_Load the second.
  Command1->hide();
  Command3->hide();
  el = new QProgressBar(this);
  el->setRange(0, 100);
  // %v stands for the value itself, so the text shows the same figure that setValue receives.
  el->setFormat("%v %");
  el->hide();
  grid->addWidget(List1, 0, 0);
  grid->addWidget(List3, 1, 0);
  grid->setRowStretch(0, 1);
  grid->setRowStretch(1, 2);
  grid->addWidget(el, 2, 0);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {Command2, Command4, Command5, Command6, Command7, CancelButton}) buttons->addWidget(b);
  grid->addLayout(buttons, 3, 0);

  connect(List1, &FlexGrid::Click, this, [this] { List1_Click(); });
  connect(List3, &FlexGrid::MouseDown, this, [this](int button, int, int, int) { List3_MouseDown(button); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
  connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
  connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
  ui::ClosesItsWindow(CancelButton);
  resize(760, 640);
  // The route listing and the folder scan both run inside this call, so the constructor returns
  // only when they have ended.
  Form_Load();
}

void frmProvider::Form_Load() {
  const ProcedureScope procedure("Form_Load");
  // On screen while it fills.
  show();
  RunStep(kModule, [&] {
    SetCaptions({{this, 115}, {Command2, 225}, {Command4, 207}, {Command5, 307}, {Command6, 357},
                 {Command7, 89}, {CancelButton, 9}, {Command1, 360}, {Command3, 359}});
  });
  // Declared outside the block so that it outlives the busy guard. If the listing fails it stays
  // empty and List1 shows just its heading.
  std::vector<devroutes::Route> routes;
  {
    ui::BusyScope busy;
    // Copied here so that the worker reads its own string and not the shared SimulatorPath.
    const std::string simulator = SimulatorPath;
    RunStep(kModule, [&] {
      routes = work::Run(busy, [&](const work::StopFlag&) { return devroutes::List(simulator, true); });
    });
  }
  // The identifier goes into column 1, where Command1_Click picks it up to build the path of the
  // route's file.
  for (const devroutes::Route& route : routes) List1->AddItem(route.name + "\t" + route.identifier);
  // Column and column end are set alike, so the sort goes by the route name alone.
  List1->SetCol(0);
  List1->SetColSel(0);
  List1->Sort(FlexGrid::SortStringNoCaseAscending);
  Command3_Click();
}

// ---- the product-folder scan ------------------------------------------------------------

void frmProvider::Command3_Click() {
  const ProcedureScope procedure("Command3_Click");
  const std::string assets = paths::Join(SimulatorPath, "Assets");
  // The bar is hidden at first and appears with the scan; once shown it stays.
  el->show();
  bool stopped = false;
  long listed = 0;
  RunStep(kModule, [&] {
    ui::BusyScope busy;
    // Counted before the walk because it is the total against which progress is worked out.
    const long providerCount = static_cast<long>(providers::ProviderFolders(assets).size());
    // The walk runs on a worker; the rows appear as they are found, and an Abort (the
    // window closed meanwhile) keeps those found so far.
    work::RunJob<providers::Product>(
        busy,
        [&](work::Channel<providers::Product>& out) {
          // Passing on the channel's stop flag is what lets a close of the window reach the walk.
          providers::ScanProducts(assets, [&](providers::Product p) { out.Report(std::move(p)); }, &out.Stop());
        },
        [&](std::vector<providers::Product>& found) {
          // Rows arrive in batches, and the grid is changed only in this callback, not in the one
          // that walks the folders.
          for (const providers::Product& p : found) {
            List3->AddItem("\t" + p.provider + "\t" + p.product);
            // Two counters: the kept one drives the bar and can carry over from an earlier
            // opening, while listed covers this scan alone and is the figure in the message.
            ++kept_.ProductFolderCount;
            ++listed;
          }
          // The figure goes on from an earlier opening, so it may pass 100: the bar stops there.
          el->setValue(std::min(100, providers::ProgressFigure(kept_.ProductFolderCount, providerCount)));
        });
    // Read before the lambda ends, because the guard goes with it.
    stopped = busy.AbortRequested();
  });
  if (stopped) {
    // Only a close of the window stops the scan: the user is told how far it got before
    // the window goes.
    ui::MsgBox("The window was closed during the listing of the product folders, which stopped it: " +
                   std::to_string(listed) + " product folder(s) had been listed.",
               ui::vbInformation + ui::vbOKOnly);
    return;
  }
  // A finished scan ends on 100 whatever figure the last batch gave.
  el->setValue(100);
  SortByProvider();
}

void frmProvider::SortByProvider() {
  List3->SetCol(kProviderCol);
  List3->SetColSel(kProviderCol);
  List3->Sort(FlexGrid::SortStringNoCaseAscending);
}

// ---- showing a route's providers --------------------------------------------------------

void frmProvider::List1_Click() {
  const ProcedureScope procedure("List1_Click");
  // The ticks of the route shown before must go first, since showing a route only adds ticks.
  Command5_Click();
  Command1_Click();
}

void frmProvider::Command1_Click() {
  const ProcedureScope procedure("Command1_Click");
  std::string identifier;
  const long row = List1->Row();
  // Row 0 is the heading and does not count as a route. Only a real row sets routeShown_, which
  // Command2_Click requires before it writes.
  if (row >= 1 && row < List1->Rows()) {
    identifier = List1->TextMatrix(row, 1);
    printHeading_ = List1->TextMatrix(row, 0);
    routeShown_ = true;
  }
  ShowProvidersOf((paths::InternalPath(SimulatorPath) / "Content\\Routes" / identifier / "RouteProperties.xml").Text());
}

// Adds ticks for the pairs in the file and clears none, so a caller who wants only this route's
// ticks clears the old ones first, as List1_Click does.
void frmProvider::ShowProvidersOf(const std::string& routeFile) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  routeFile_ = routeFile;
  std::string routeText;
  RunStep(kModule, [&] { ReadTextFile(routeFile, routeText); });
  const providers::NamedPairs named = providers::PairsOf(routeText);
  // Without a list there is nothing to match: the error is reported and the ticks stay as they
  // are.
  if (!named.hasList) {
    ReportError(kModule, RuntimeError(errnum::kInvalidProcedureCall));
  } else {
    std::vector<providers::Product> missing;
    for (const providers::Product& pair : named.pairs) {
      // The search goes on after a match, so if a pair stands in several rows, each of them is
      // ticked. A pair without a row is collected for the report.
      bool found = false;
      for (long r = 1; r < List3->Rows(); ++r) {
        if (cp1252::EqualsNoCase(List3->TextMatrix(r, kProviderCol), pair.provider) &&
            cp1252::EqualsNoCase(List3->TextMatrix(r, kProductCol), pair.product)) {
          List3->SetTextMatrix(r, kTickCol, "X");
          found = true;
        }
      }
      if (!found) missing.push_back(pair);
    }
    if (const std::string report = providers::MissingReport(missing); !report.empty()) {
      frmReport* window = frmReport::Instance();
      window->RTB1->setVisible(true);
      window->SetText(report);
      window->show();
    }
  }
  SortByProvider();
  // Qt keeps override cursors on a stack, so this must match the call at the top; a return added
  // in between would leave the wait cursor on.
  QApplication::restoreOverrideCursor();
}

// ---- rewriting the list ------------------------------------------------------------------

void frmProvider::Command2_Click() {
  const ProcedureScope procedure("Command2_Click");
  // A copy, so the whole update works on one file even if routeFile_ is set again meanwhile.
  const std::string routeFile = routeFile_;
  auto refuse = [](const std::string& why) {
    ui::MsgBox(why + "\r\nThe route's provider list was not changed.", ui::vbExclamation, ui::kProgramTitle);
  };
  if (!routeShown_ || routeFile.empty()) {
    refuse("No route is shown: click a route in the list first.");
    return;
  }
  // The file as it is now, not as it was read when the route was shown.
  std::string text, blockTemplate;
  if (!RunStep(kModule, [&] {
        ReadTextFile(routeFile, text);
        ReadTextFile(paths::ProgramFile("Templates\\ProvHeader.txt"), blockTemplate);
      }))
    return;
  std::vector<providers::Product> chosen;
  // Rows hidden by Command6_Click are included, so hiding does not change what is written.
  for (long r = 1; r < List3->Rows(); ++r)
    if (Ticked(List3->TextMatrix(r, kTickCol)))
      chosen.push_back({List3->TextMatrix(r, kProviderCol), List3->TextMatrix(r, kProductCol)});
  // The identifier maker is passed as a callback, so RebuildList can ask for a new one whenever it
  // needs it.
  const providers::Rebuilt rebuilt = providers::RebuildList(
      text, blockTemplate, chosen, [] { return NewRandomIdentifier(RandomIdForm::EightDigitsSpaced); });
  // Still nothing on disk has changed, so the refusal's words that the list was not changed hold.
  if (!rebuilt.problem.empty()) {
    refuse(rebuilt.problem);
    return;
  }
  // Written beside the file, then put in its place after its backup.
  const std::string staged = converter::StagingName(routeFile);
  bool written = false;
  const std::string problem = WriteTextFileProblem(staged, rebuilt.text, written);
  converter::ReplaceResult placed;
  // Tried only once the staged file has been written; a failed write therefore leaves the route's
  // file alone.
  if (written) placed = converter::ReplaceWithBackupOrAsk(routeFile, staged);
  // Tried after success and failure alike, so that a staged file is not left lying beside the
  // route's file.
  RunQuietly([&] { paths::InternalPath(staged).Remove(); });
  if (!written || !placed) {
    // The reason comes from the step that failed: the replacement if the staged file was written,
    // otherwise the writing itself.
    refuse(paths::DisplayText(routeFile) + " could not be written: " + (written ? placed.problem : problem));
    return;
  }
  // Reads the file back, so pairs in the new list that have no row would be reported again.
  ShowProvidersOf(routeFile);
}

// ---- ticks --------------------------------------------------------------------------------

void frmProvider::Command4_Click() {
  const ProcedureScope procedure("Command4_Click");
  // Compares with the exact "X", so a lower-case "x" is rewritten as "X". Hidden rows are ticked
  // as well.
  for (long r = 1; r < List3->Rows(); ++r)
    if (List3->TextMatrix(r, kTickCol) != "X") List3->SetTextMatrix(r, kTickCol, "X");
}

void frmProvider::Command5_Click() {
  const ProcedureScope procedure("Command5_Click");
  for (long r = 1; r < List3->Rows(); ++r)
    if (Ticked(List3->TextMatrix(r, kTickCol))) List3->SetTextMatrix(r, kTickCol, "");
}

void frmProvider::List3_MouseDown(int button) {
  if (button != 1) return;  // the left button only
  const long row = List3->MouseRow();
  // Uses the cell under the mouse and not the selected row; clicks on the heading, on other
  // columns or below the last row do nothing.
  if (List3->MouseCol() != kTickCol || row < 1 || row >= List3->Rows()) return;
  const std::string& cell = List3->TextMatrix(row, kTickCol);
  if (Ticked(cell)) List3->SetTextMatrix(row, kTickCol, "");
  else if (cell.empty()) List3->SetTextMatrix(row, kTickCol, "X");
}

void frmProvider::Command6_Click() {
  const ProcedureScope procedure("Command6_Click");
  // hiding_ tells what this press does and is flipped at the end. When true, the caption becomes
  // text 358 and the rows without a tick are hidden; when false, the caption goes back to 357 and
  // the rows are shown again.
  RunStep(kModule, [&] { SetCaptions({{Command6, hiding_ ? 358 : 357}}); });
  // Goes by the ticks at the moment of the press; a tick changed later does not hide or show its
  // row until the button is used again.
  for (long r = 1; r < List3->Rows(); ++r)
    List3->SetRowHidden(r, hiding_ && List3->TextMatrix(r, kTickCol).empty());
  hiding_ = !hiding_;
}

void frmProvider::Command7_Click() {
  const ProcedureScope procedure("Command7_Click");
  // Prints the grid registered in the constructor, headed by the name of the route last shown.
  fEZPrint::Show({.source = fEZPrint::kProviderGrid, .heading = printHeading_});
}

void frmProvider::CancelButton_Click() { close(); }

void frmProvider::closeEvent(QCloseEvent* event) {
  // The grid dies with this window, so the print window must not keep a pointer to it.
  fEZPrint::RegisterGrid(fEZPrint::kProviderGrid, nullptr);
  event->accept();
}
