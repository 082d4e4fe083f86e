#include "routes/frmMKRE.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <string_view>
#include <tuple>
#include <vector>

#include "foundation/Converter.h"
#include "foundation/ElementText.h"
#include "foundation/ErrorModule.h"
#include "foundation/Language.h"
#include "foundation/SharedState.h"
#include "foundation/TypedNumber.h"
#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/batch/BatchRunner.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/PlainName.h"
#include "platform/SingleWindow.h"
#include "platform/widgets/TabColumns.h"
#include "platform/VbHelpers.h"
#include "platform/WorkFolder.h"
#include "platform/Worker.h"
#include "platform/WindowExit.h"
#include "routes/DevStringRoutes.h"
#include "routes/MarkerFiles.h"
#include "routes/RoutesShared.h"
#include "routetools/RouteListing.h"
#include "routetools/RouteToolsShared.h"

namespace {

const char* const kModule = "frmMKRE";
constexpr char kWorkFolder[] = "WorldEditorMarkers";
constexpr int kTabColumn = 40;  // where the identifier column starts, in characters

std::string TextOf(const QLineEdit* box) { return cp1252::FromQString(box->text()); }

// The value of the first element `tag` at or after `from`, letter case ignored: the
// text between the ">" after its opening tag and its closing tag. `from` moves to the
// closing tag; empty (and `from` npos) when the element is not there.
std::string ElementValue(const std::string& text, const std::string& lower, size_t& from, const std::string& tag) {
  const size_t open = from == std::string::npos ? from : lower.find("<" + tag, from);
  const size_t gt = open == std::string::npos ? open : lower.find('>', open);
  const size_t close = gt == std::string::npos ? gt : lower.find("</" + tag, gt);
  if (close == std::string::npos) {
    from = std::string::npos;
    return {};
  }
  from = close;
  return elementtext::StoredSlice(text, gt + 1, close - gt - 1);
}

// A value of the route's file as a person reads it and as the file system names it.
std::string Decoded(const std::string& text) { return XmlTextShown(text); }

}  // namespace

frmMKRE::frmMKRE() : QWidget(nullptr) {
  setAttribute(Qt::WA_DeleteOnClose);
  ui::WindowSlot<frmMKRE>() = this;
  setWindowTitle("Select Route");
  auto* grid = new QGridLayout(this);
  Label1 = new QLabel("Route Name", this);
  Label2 = new QLabel("Route Folder", this);
  List1 = new QListWidget(this);
  List1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  List2 = new QListWidget(this);
  List2->hide();
  List3 = new QListWidget(this);
  Label3 = new QLabel("Longitude", this);
  Label4 = new QLabel("Latitude", this);
  Label5 = new QLabel("Name", this);
  Label6 = new QLabel(this);
  Label6->setTextFormat(Qt::PlainText);
  Text1 = new QLineEdit(this);
  Text2 = new QLineEdit(this);
  Text3 = new QLineEdit(this);
  Command1 = new QPushButton("Copy Route to RailWorks", this);
  Command1->hide();
  Command3 = new QPushButton("Add to List", this);
  Command4 = new QPushButton("Save Markers", this);
  CancelButton = new QPushButton("Exit", this);
  // Each heading over its column: the route name from the rows' text start, the folder
  // where the rows' folder column starts.
  auto* headings = new QHBoxLayout;
  ui::HeadingsOverPaddedColumn(headings, List1, Label1, kTabColumn);
  headings->addWidget(Label1);
  headings->addWidget(Label2, 1);
  grid->addLayout(headings, 0, 0, 1, 4);
  grid->addWidget(List1, 1, 0, 1, 4);
  // Latitude first, as the world editor shows them.
  grid->addWidget(Label4, 2, 0);
  grid->addWidget(Text2, 2, 1);
  grid->addWidget(Label3, 3, 0);
  grid->addWidget(Text1, 3, 1);
  grid->addWidget(Label5, 4, 0);
  grid->addWidget(Text3, 4, 1);
  grid->addWidget(Command3, 4, 2);
  grid->addWidget(List3, 2, 3, 4, 1);
  grid->addWidget(Label6, 6, 0, 1, 4);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Command4);
  buttons->addWidget(CancelButton);
  grid->addLayout(buttons, 7, 0, 1, 4);
  grid->setRowStretch(1, 2);
  grid->setRowStretch(5, 1);
  setTabOrder(Text2, Text1);
  setTabOrder(Text1, Text3);
  setTabOrder(Text3, Command3);

  connect(List1, &QListWidget::itemClicked, this, [this] { Command1_Click(); });
  connect(Text3, &QLineEdit::returnPressed, this, [this] { Command3_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  ui::ClosesItsWindow(CancelButton);
  resize(720, 560);
  Form_Load();
}

void frmMKRE::Form_Load() {
  const ProcedureScope procedure("Form_Load");
  RunStep(kModule, [&] {
    SetCaptions({{this, 115}, {Label1, 214}, {Label2, 215}, {Label3, 112}, {Label4, 113}, {Label5, 216},
                 {Command3, 87}, {Command4, 217}, {CancelButton, 9}});
  });
  List1->clear();
  std::vector<devroutes::Route> routes;
  RunStep(kModule, [&] { routes = devroutes::List(SimulatorPath, false); });
  for (const devroutes::Route& route : routes) {
    // The item keeps the name as the file holds it; a person reads it decoded ("Smith & Sons").
    const std::string row = routelisting::RouteRow(route.name, route.identifier);
    const std::string shown = routelisting::RouteRow(Decoded(route.name), route.identifier);
    auto* item = new QListWidgetItem(cp1252::ToQString(routelisting::ShownRow(shown, kTabColumn)), List1);
    item->setData(Qt::UserRole, cp1252::ToQString(row));
    List2->addItem(cp1252::ToQString(route.identifier));
  }
}

// ---- choosing a route ---------------------------------------------------------------------

void frmMKRE::Command1_Click() {
  const ProcedureScope procedure("Command1_Click");
  const int i = List1->currentRow();
  if (i < 0 || i >= List2->count()) return;
  ui::BusyScope busy;
  frmMKREState& route = chosen_;
  std::string identifier;
  routelisting::SplitRouteRow(cp1252::FromQString(List1->item(i)->data(Qt::UserRole).toString()), route.RawName,
                              identifier);
  identifier = cp1252::FromQString(List2->item(i)->text());
  route.RouteFilePath =
      (paths::InternalPath(SimulatorPath) / "Content\\Routes" / identifier / "RouteProperties.xml").Text();
  route.MarkerSetName = Decoded(route.RawName);
  // The label names no control, so its text is shown as it stands ("Smith & Sons").
  Label6->setText(cp1252::ToQString("Adding Markers to " + route.MarkerSetName));
  std::string routeText;
  RunStep(kModule, [&] { ReadTextFile(route.RouteFilePath, routeText); });
  // The route's own blueprint names the product whose RouteMarkers receive the markers.
  const std::string lower = cp1252::Lower(routeText);
  size_t at = lower.find("<blueprintsetid>");
  route.RawProvider = ElementValue(routeText, lower, at, "provider");
  route.RawProduct = ElementValue(routeText, lower, at, "product");
  route.MarkerFolder.clear();
  route.Problem.clear();
  const std::string provider = Decoded(route.RawProvider), product = Decoded(route.RawProduct);
  if (route.RawProvider.empty() || route.RawProduct.empty()) {
    route.Problem = "The route's RouteProperties.xml names no provider and product of its own (<BlueprintSetID>).";
  } else if (!paths::IsPlainName(provider) || !paths::IsPlainName(product)) {
    route.Problem = "The route's provider \"" + provider + "\" or product \"" + product +
                    "\" cannot be a folder name.";
  } else {
    route.MarkerFolder = (paths::InternalPath(SimulatorPath) / "Assets" / provider / product / "RouteMarkers").Text();
    MakeFolderPath(route.MarkerFolder);
  }
  Text2->setFocus();
}

// ---- the marker list -----------------------------------------------------------------------

void frmMKRE::Command3_Click() {
  const ProcedureScope procedure("Command3_Click");
  const char* missing = Text1->text().isEmpty()   ? "You have not given a longitude"
                        : Text2->text().isEmpty() ? "You have not given a latitude"
                        : Text3->text().isEmpty() ? "You have not given a name"
                                                  : nullptr;
  if (missing) {
    ui::MsgBox(missing, ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  // The marker list's rows are "longitude,latitude,name": each number one plain decimal
  // of its range (a decimal comma would split the row), else refused and nothing added.
  for (const auto& [box, name, limit] : {std::tuple<QLineEdit*, const char*, double>{Text2, "Latitude", 90},
                                         {Text1, "Longitude", 180}}) {
    const typednumber::Reading typed = typednumber::Read(TextOf(box), name, -limit, limit);
    if (!typed.Usable()) {
      ui::MsgBox(typed.refusal + "\r\nNo marker was added.", ui::vbExclamation, ui::kProgramTitle);
      box->setFocus();
      return;
    }
  }
  List3->addItem(cp1252::ToQString(vb::Trim(TextOf(Text1)) + "," + vb::Trim(TextOf(Text2)) + "," + TextOf(Text3)));
  Text1->clear();
  Text2->clear();
  Text3->clear();
  Text2->setFocus();
}

// ---- saving ---------------------------------------------------------------------------------

void frmMKRE::Command4_Click() {
  const ProcedureScope procedure("Command4_Click");
  frmMKREState& route = chosen_;
  if (route.RouteFilePath.empty()) {
    ui::MsgBox("Choose the route the markers belong to in the list first.", ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  if (!route.Problem.empty() || !paths::IsPlainName(route.MarkerSetName)) {
    ui::MsgBox((route.Problem.empty() ? "The route's name \"" + route.MarkerSetName + "\" cannot be a file name."
                                      : route.Problem) +
                   "\r\nNo markers were saved.",
               ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  std::string failure;
  {
    ui::BusyScope busy;
    failure = SaveMarkers(route, busy);
  }
  if (!failure.empty()) {
    ui::MsgBox(failure, ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  ui::MsgBox("All selected Marker files have been converted to .csv files and are located\r\nin folder " +
                 paths::DisplayText(route.MarkerFolder),
             ui::vbInformation, ui::kProgramTitle);
}

std::string frmMKRE::SaveMarkers(frmMKREState& route, ui::BusyScope& busy) {
  // Its own work files only: other windows keep theirs in TempFiles.
  const std::string work = workfolder::Fresh(kWorkFolder);
  // Each row is "longitude,latitude,name" as typed; the list's text encodes the name.
  std::string rows;
  for (int i = 0; i < List3->count(); ++i) rows += cp1252::FromQString(List3->item(i)->text()) + "\r\n";
  markers::BuildRun run;
  RunStep(kModule, [&] { run.templates = markers::Templates::Read(); });

  // The stem: the marker set name, numbered when its list file is there already; the
  // number stays part of the name until a route is chosen again.
  const paths::InternalPath folder(route.MarkerFolder);
  if ((folder / (route.MarkerSetName + ".dcsv")).Exists()) {
    for (int n = 1; n <= 50; ++n) {
      if (!(folder / (route.MarkerSetName + std::to_string(n) + ".dcsv")).Exists()) {
        route.MarkerSetName += std::to_string(n);
        break;
      }
    }
  }
  const std::string stem = route.MarkerSetName;

  // The marker list: every row named, numbered from 2, the header without a line break.
  const std::string list = (folder / (stem + ".dcsv")).Text();
  const std::string staged = converter::StagingName(list);
  bool written = false;
  const std::string writeProblem = WriteTextFileProblem(staged, markers::MarkerListText(run, rows, true), written);
  converter::ReplaceResult putList;
  if (written) putList = converter::ReplaceWithBackupOrAsk(list, staged);
  else putList.problem = writeProblem;
  RunQuietly([&] { paths::InternalPath(staged).Remove(); });
  if (!putList) return paths::DisplayText(list) + " could not be written: " + putList.problem;

  // The blueprint names the raw, unnumbered list below Assets, as the route file spells it.
  const std::string reference = route.RawProvider + "\\" + route.RawProduct + "\\RouteMarkers\\" + route.RawName;
  const std::string blueprint = markers::FillPlaceholders(
      run.templates.blueprint, {{"aaaa", route.RawName}, {"bbbb", reference}, {"dddd", "0.0000"}, {"eeee", "0.0000"},
                                {"ffff", "0.0000"}, {"gggg", "0.0000"}, {"cccc", ""}});
  const std::string xml = paths::Join(work, "Temp.xml"), bin = paths::Join(work, "Temp.bin");
  bool xmlWritten = false;
  WriteTextFileProblem(xml, blueprint, xmlWritten);
  converter::Result converted;
  if (xmlWritten) converted = converter::ToBin(xml, bin);
  else converted.problem = "the blueprint template is empty";
  if (!converted)
    return "Serz.exe could not convert file " + stem + ".xml\r\nThis is a limitation of Serz.exe and out of my control.\r\n" +
           converted.Details();
  const std::string binDestination = (folder / (stem + ".bin")).Text();
  if (const converter::ReplaceResult put = converter::ReplaceWithBackupOrAsk(binDestination, bin); !put)
    return paths::DisplayText(binDestination) + " was not replaced: " + put.problem;

  // The blueprint caches of every product, so that the simulator reads the new markers.
  const std::string assets = paths::Join(SimulatorPath, "Assets");
  const std::string batchFile = paths::Join(assets, "del_blueprints.bat");
  bool cachesStopped = false;
  long cachesDeleted = 0;
  if (WriteTextFile(batchFile, "DEL Blueprints.PAK /S\r\n")) {
    // The walk over every product runs in a job; a question it asks is asked here, and a
    // close of the window stops it before its next folder.
    RunStep(kModule, [&] {
      work::RunJob<int>(
          busy,
          [&](work::Channel<int>& out) {
            batch::Options options;
            options.workingFolder = assets;
            options.changeableFolders = {assets};
            options.ask = [&out](const std::string& prompt, int style) {
              return out.Ask([&] { return ui::MsgBox(prompt, style, ui::kProgramTitle); });
            };
            options.stopped = [&out] { return out.Stopped(); };
            const batch::Result run = batch::RunBatchFile(batchFile, options);
            cachesStopped = run.stopped;
            // del /s names each file it deleted on a line of its own.
            constexpr std::string_view kDeleted = "Deleted file - ";
            for (size_t at = run.output.find(kDeleted); at != std::string::npos;
                 at = run.output.find(kDeleted, at + kDeleted.size()))
              ++cachesDeleted;
          },
          [](std::vector<int>&) {});
    });
    paths::InternalPath(batchFile).Remove();
  }
  // The markers are in place, but caches left behind would still show the old ones.
  if (cachesStopped)
    return "The markers were saved in folder " + paths::DisplayText(route.MarkerFolder) +
           ", but deleting the simulator's blueprint caches was stopped after " + std::to_string(cachesDeleted) +
           " Blueprints.PAK file(s): the others are still there, and the simulator may show the old markers until "
           "they are deleted too.";
  return {};
}

void frmMKRE::CancelButton_Click() { close(); }
