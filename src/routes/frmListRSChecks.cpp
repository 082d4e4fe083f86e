// The routes folder's commands on the result grid: its checks of listed stock and its
// edits of a route's files (attached by RoutesLaunchers.cpp): missing
// files of the selected stock, the list reduced to its missing assets, an item
// substituted, removed or emptied in every tile of the route, and the route's preload
// list rebuilt from the grid's providers and products.
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTextEdit>
#include <QPushButton>
#include <chrono>

#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/RandomId.h"
#include "foundation/SharedState.h"
#include "foundation/frmReport.h"
#include "foundation/myfile.h"
#include "platform/CommandLookups.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/PlainName.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"
#include "platform/WorkFolder.h"
#include "platform/Worker.h"
#include "resultgrid/ResultGridShared.h"
#include "routes/RoutesShared.h"
#include "routes/StockChecks.h"
#include "routes/TileEdits.h"
#include "routes/dlgMissShape.h"
#include "routes/frmListRSChecks.h"
#include "resultgrid/frmListRS.h"
#include "routetools/RouteToolsShared.h"
#include "routetools/frmDelRoute.h"
#include "shell/EditorDocument.h"


namespace {

constexpr uint32_t kMissingColour = 0x00FFFFC0;  // RGB(192, 255, 255) as 0x00BBGGRR
constexpr const char* kChangesMade = "The requested changes have been made.";
constexpr const char* kSubstitutionFailed = "Substitution failed - no changes have been made to the original file.";

void Message(const std::string& text, int icon) { ui::MsgBox(text, icon + ui::vbOKOnly); }

// The run's progress before tile i of count (i > 0), as a whole percent.
void ShowTileProgress(ListProgressPanel& progress, QLabel& label2, size_t i, size_t count) {
  const int percent = static_cast<int>(vb::BankersRound(static_cast<double>(i) / (count - 1) * 100));
  progress.SetPercent(percent);
  progress.SetCaption(std::to_string(percent) + " %");
  label2.clear();
}

// The tile edits (substitution, removal) as a job: the tiles of `folders` listed and
// edited by `edit` on a worker, the conversions of a converter program and the question
// of a tile without a free backup name run on the window's thread when the job asks;
// the window shows each folder's progress as the job reports it. A failed tile (one that
// could not be read, converted back or replaced) ends the run, and so does the panel's
// Cancel (or a close of the window), after the tile being edited; the run's message
// names the failed tile and why. True when every tile was handled.
bool RunTileEdits(frmListRS& w, const std::vector<std::string>& folders, const std::string& work,
                  const std::function<int(std::string&)>& edit) {
  struct Tile {
    std::size_t index = 0, count = 0;  // count without a tile: a folder of `count` tiles begins
    std::string tile{};
    tileedit::TileResult result = tileedit::TileResult::Unchanged;
    std::string problem{};
  };
  ui::BusyScope& busy = *ui::BusyScope::Current();
  struct CancelWhileEditing {
    QMetaObject::Connection connection;
    ~CancelWhileEditing() { QObject::disconnect(connection); }
  } cancel{QObject::connect(w.el->CancelButton, &QPushButton::clicked, &w, [&busy] { busy.RequestAbort(); })};
  const converter::Kind kind = converter::CurrentKind();  // read here: the job reads no setting
  const bool cancelledBefore = w.el->CancelRequested();      // a Cancel while the dialogs were up
  std::optional<Tile> failed;
  const bool complete = work::RunJob<Tile>(
      busy,
      [&](work::Channel<Tile>& out) {
        tileedit::TileSteps steps;
        steps.inMemory = kind == converter::Kind::Native;
        steps.toXml = [&out, kind](const std::string& in, const std::string& xml) {
          if (kind == converter::Kind::Native) return converter::ToXmlWith(kind, in, xml);
          // A converter program runs on the window's thread, which shows its wait window.
          converter::Result result;
          out.Ask([&] { return (result = converter::ToXml(in, xml)).ok ? 1 : 0; });
          return result;
        };
        steps.toBin = [&out, kind](const std::string& xml, const std::string& bin, const serz::Kept& kept) {
          if (kind == converter::Kind::Native) return converter::ToBinWith(kind, xml, bin, kept);
          converter::Result result;
          out.Ask([&] { return (result = converter::ToBin(xml, bin, kept)).ok ? 1 : 0; });
          return result;
        };
        steps.ask = [&out](const std::string& question) {
          return out.Ask([&] { return AskInMessageBox(question) ? 1 : 0; }) == 1;
        };
        long workIndex = 0;
        for (const std::string& folder : folders) {
          const std::vector<std::string> tiles = tileedit::TileFiles(folder);
          out.Report({0, tiles.size()});
          for (std::size_t i = 0; i < tiles.size(); ++i) {
            if (cancelledBefore || out.Stopped()) return false;
            Tile t{i, tiles.size(), tiles[i]};
            t.result = tileedit::EditTile(tiles[i], work, ++workIndex, edit, &t.problem, steps);
            // A step the stop kept from running left the tile as it was.
            if (t.result == tileedit::TileResult::Failed && out.Stopped()) return false;
            const bool ends = t.result == tileedit::TileResult::Failed;
            out.Report(std::move(t));
            if (ends) return false;
          }
        }
        return true;
      },
      [&](std::vector<Tile>& tiles) {
        for (Tile& t : tiles) {
          if (t.tile.empty()) {
            w.el->SetPercent(0);
            w.el->SetCaption("");
            w.el->show();
            continue;
          }
          // The progress before the next tile.
          if (t.index + 1 < t.count) ShowTileProgress(*w.el, *w.Label2, t.index + 1, t.count);
          if (t.result == tileedit::TileResult::Failed) failed = std::move(t);
        }
        if (w.el->CancelRequested()) busy.RequestAbort();
      });
  if (failed) {
    w.unsetCursor();
    Message(std::string(kSubstitutionFailed) + "\r\n" + paths::DisplayText(failed->tile) +
                (failed->problem.empty() ? "" : "\r\n" + failed->problem) +
                "\r\nThe tiles handled before it keep their changes; the tiles after it were not looked at.",
            ui::vbCritical);
    return false;
  }
  if (!complete) {
    w.unsetCursor();
    Message("Stopped: the tiles handled so far keep their changes; the others were not looked at.",
            ui::vbInformation);
    return false;
  }
  return true;
}

// A work folder of the command's own below TempFiles, emptied.
std::string FreshWorkFolder(const std::string& name) { return workfolder::Fresh(name); }

// The route selected in the route window, found by the folder in its row; nothing (and
// a message) when none is selected or its folder is not one plain folder name.
std::optional<RouteWindow::Route> RouteOfRouteWindow() {
  std::optional<RouteWindow::Route> route;
  if (frmDelRoute::IsLoaded()) route = frmDelRoute::Instance()->Logic().SelectedRoute();
  if (!route) {
    Message("Please select the route in the route window first: no tile has been changed.", ui::vbExclamation);
    return std::nullopt;
  }
  if (!paths::IsPlainName(route->folder)) {
    Message("The route's folder name \"" + route->folder + "\" is not a plain folder name: no tile has been changed.",
            ui::vbExclamation);
    return std::nullopt;
  }
  return route;
}

// The scenario folders the route window's scenario grid lists (its second column; the
// part after a tab when it holds one), plain names only.
std::vector<std::string> ListedScenarioFolders() {
  std::vector<std::string> folders;
  if (!frmDelRoute::IsLoaded()) return folders;
  const FlexGrid* list3 = frmDelRoute::Instance()->Controls().List3;
  for (long row = 0; row < list3->Rows(); ++row) {
    if (list3->Cols() < 2) break;
    std::string name = list3->TextMatrix(row, 1);
    const size_t tab = name.find('\t');
    if (tab != std::string::npos) name = name.substr(tab + 1);
    if (paths::IsPlainName(name)) folders.push_back(name);
  }
  return folders;
}

// Makes the row's first cell the current cell without changing which rows are selected.
void MakeCurrent(FlexGrid* grid, long row) {
  grid->SetRow(row);
  grid->SetCol(0);
}

bool FolderThere(const std::string& folder) { return paths::InternalPath(folder).IsFolder(); }

}  // namespace

RouteListChecks::RouteListChecks(frmListRS& window) : QObject(&window), w_(window) {}

void RouteListChecks::Attach(frmListRS& window) {
  auto* checks = new RouteListChecks(window);
  struct Entry {
    QPushButton* button;
    void (RouteListChecks::*handler)();
  };
  for (const Entry& e : {Entry{window.Command3, &RouteListChecks::Command3_Click}, Entry{window.Command6, &RouteListChecks::Command6_Click},
                         Entry{window.Command8, &RouteListChecks::Command8_Click}, Entry{window.Command10, &RouteListChecks::Command10_Click},
                         Entry{window.Command11, &RouteListChecks::Command11_Click},
                         Entry{window.Command23, &RouteListChecks::Command23_Click}}) {
    e.button->setEnabled(true);
    QObject::connect(e.button, &QPushButton::clicked, checks, [checks, h = e.handler] { (checks->*h)(); });
  }
}

RouteListChecks* RouteListChecks::Of(frmListRS& window) { return window.findChild<RouteListChecks*>(); }

// Runs a long command under the busy guard: the window's other buttons are disabled, the
// user's input waits except on the progress panel's Cancel and in the dialogs the
// command shows, and every way out restores the pointer and the buttons. The command
// keeps its own pointer: a dialog it shows gets the ordinary one.
bool RouteListChecks::RunCheckCommand(const std::function<void()>& body) {
  if (w_.CheckCommandRunning()) return false;
  w_.SetCheckCommandRunning(true);
  ui::BusyScope::Options guard;
  guard.waitCursor = false;
  guard.allowed = {w_.el->CancelButton};
  ui::BusyScope busy(guard);
  std::vector<std::pair<QPushButton*, bool>> states;
  for (QPushButton* b : w_.findChildren<QPushButton*>()) {
    if (b == w_.el->CancelButton) continue;
    states.emplace_back(b, b->isEnabled());
    b->setEnabled(false);
  }
  w_.el->ResetCancel();
  w_.el->CancelButton->show();
  auto restore = [&] {
    for (auto& [b, enabled] : states) b->setEnabled(enabled);
    w_.el->CancelButton->hide();
    w_.el->hide();
    w_.unsetCursor();
    w_.SetCheckCommandRunning(false);
  };
  try {
    body();
  } catch (const RuntimeError& e) {
    restore();
    ReportError("frmListRS", e);
    return true;
  } catch (const std::exception& e) {
    // A failure of the file system (a folder that cannot be listed and the like): the
    // tiles handled so far keep their changes, the rest stay as they were.
    restore();
    ReportError("frmListRS", CurrentProcedureName, 0, e.what());
  }
  restore();
  return true;
}

// ---- missing stock -----------------------------------------------------------------------

void RouteListChecks::Command3_Click() {
  const ProcedureScope procedure("Command3_Click");
  const int mode = w_.Mode();
  if (mode != 4 && mode != 6 && mode != 9 && mode != 10) {
    Message("Check for Missing Stock checks the lists of stock and assets the route tools make.\r\n"
            "This list is not one of them: nothing was checked.",
            ui::vbInformation);
    return;
  }
  ui::BusyScope busy;
  // The files are tested by a job on a worker, from the last row up; the window removes
  // or colours each row as its answer comes.
  enum class Found { There, Decoded, Missing };
  struct Tested {
    long row = 0;
    Found found = Found::Missing;
  };
  struct Listed {
    long row;
    std::string path, providerShown;  // providerShown: empty when there is no second file
  };
  std::vector<Listed> files;
  for (long row = w_.List1->Rows() - 1; row >= 1; --row) {
    const std::string cell = w_.List1->TextMatrix(row, 0);
    files.push_back({row, stockcheck::MissingStockPath(mode, SimulatorPath, cell),
                     stockcheck::MissingStockPathProviderShown(mode, SimulatorPath, cell)});
  }
  work::RunJob<Tested>(
      busy,
      [&](work::Channel<Tested>& out) {
        for (const Listed& listed : files) {
          Found found = Found::Missing;
          if (FileExists(listed.path)) found = Found::There;
          else if (!listed.providerShown.empty() && FileExists(listed.providerShown)) found = Found::Decoded;
          out.Report({listed.row, found});
        }
      },
      [&](std::vector<Tested>& tested) {
        for (const Tested& t : tested) {
          MakeCurrent(w_.List1, t.row);
          if (t.found == Found::There) {
            w_.List1->RemoveItem(t.row);
          } else if (t.found == Found::Missing) {
            // (one found under its decoded name stays, uncoloured)
            w_.List1->SetCellBackColor(t.row, 0, kMissingColour);
            w_.Label1->show();
          }
        }
      });
  if (mode == 9) w_.Label4->setText(QString::number(w_.List1->Rows() - 1));
}

// ---- selected stock file check -------------------------------------------------------------

void RouteListChecks::Command10_Click() {
  RunCheckCommand([this] {
    const ProcedureScope procedure("mnuCheckLoco_Click");
    w_.setCursor(Qt::WaitCursor);
    if (w_.List1->SelectedRows() == 0) {
      w_.unsetCursor();
      Message("You do not appear to have selected any Assets to check", ui::vbExclamation);
      return;
    }
    // The rows are read first; a job on a worker checks each one (conversions and file
    // tests), and the window shows each row's progress and report lines in order.
    struct Row {
      long row = -1;
      long processed = 0;        // the row's number among those counted
      std::string relative{};    // empty: nothing to check
    };
    std::vector<Row> rows;
    for (long i = 0; i < w_.List1->SelectedRows(); ++i) rows.push_back({w_.List1->SelectedRow(i)});
    const long counted = static_cast<long>(rows.size());
    long processed = 0;
    for (Row& r : rows) {
      if (r.row < 0) continue;
      r.processed = ++processed;
      if (w_.List1->IsSelected(r.row)) r.relative = vb::Trim(w_.List1->TextMatrix(r.row, 0));
    }
    const std::string work = FreshWorkFolder("StockCheck");
    const std::string prefix = SimulatorPath + "\\Assets\\";
    w_.el->SetPercent(0);
    w_.el->SetCaption("");
    w_.el->show();
    struct Checked {
      std::size_t index = 0;
      std::string lines;
    };
    const converter::Kind kind = converter::CurrentKind();  // read here: the job reads no setting
    ui::BusyScope& busy = *ui::BusyScope::Current();
    processed = 0;
    long shownProcessed = 0;  // the row the progress panel shows
    bool stopped = false;
    // Blueprints of one family name the same files: each is asked of the system once.
    const paths::CommandLookups lookups;
    // The rows' report lines go into the report window as they come (hidden until the
    // end), so the box is all but full when the last row is checked.
    frmReport::Filling report;
    work::RunJob<Checked>(
        busy,
        [&](work::Channel<Checked>& out) {
          const stockcheck::ToXmlFile toXml = [&out, kind](const std::string& in, const std::string& xml) {
            if (kind == converter::Kind::Native) return converter::ToXmlWith(kind, in, xml).ok;
            // A converter program runs on the window's thread, which shows its wait window.
            return out.Ask([&] { return converter::ToXml(in, xml).ok ? 1 : 0; }) == 1;
          };
          stockcheck::BlueprintChecker checker;  // one blueprint's room kept for the next
          for (std::size_t i = 0; i < rows.size() && !out.Stopped(); ++i) {
            Checked c{i, {}};
            if (!rows[i].relative.empty()) {
              const std::string blueprint = prefix + rows[i].relative;
              c.lines = stockcheck::RowReport(blueprint, checker.Check(prefix, rows[i].relative, work, rows[i].processed,
                                                                       toXml, kind == converter::Kind::Native));
            }
            out.Report(std::move(c));
          }
        },
        [&](std::vector<Checked>& checked) {
          // The panel takes the rows' progress whenever the window is next painted: before
          // events run and once the rows handed over are taken. (The bar repaints itself
          // at each new value: a hundred repaints held up a short list's check.)
          const auto showProgress = [&] {
            if (processed == shownProcessed) return;
            shownProcessed = processed;
            const int percent = static_cast<int>(vb::BankersRound(processed * 100.0 / static_cast<double>(counted)));
            w_.el->SetPercent(percent);
            w_.el->SetCaption("Processed " + std::to_string(percent) + " %");
          };
          for (Checked& c : checked) {  // events: each checked row shown, at a bounded rate
            if (stopped) break;
            const Row& r = rows[c.index];
            if (r.row < 0) continue;
            processed = r.processed;
            if (std::chrono::steady_clock::now() >= busy.EventsDue(work::kEventsEvery)) showProgress();
            busy.LetEventsRunEvery(work::kEventsEvery);
            MakeCurrent(w_.List1, r.row);
            if (r.relative.empty()) continue;
            report.Add(c.lines);
            if (w_.el->CancelRequested()) {
              stopped = true;
              busy.RequestAbort();  // the job stops before its next row
            }
          }
          showProgress();
        });
    w_.el->hide();
    w_.unsetCursor();
    frmReport* window = frmReport::Instance();
    window->RTB1->setVisible(true);
    if (stopped)
      report.Finish("Stopped after " + std::to_string(processed) + " of " + std::to_string(counted) +
                    " selected rows.\r\n");
    else report.Finish(report.Empty() ? "No errors found" : "");
    ui::ShowModal<frmReport>();
  });
}

// ---- substitution ----------------------------------------------------------------------------

void RouteListChecks::Command6_Click() {
  RunCheckCommand([this] {
    const ProcedureScope procedure("Command6_Click");
    if (!frmListRS::Carried().duplicatesRemoved) {
      Message("You must click the 'Remove Duplicates' button\r\nbefore using this option.", ui::vbExclamation);
      return;
    }
    w_.setCursor(Qt::WaitCursor);
    bool found = false;
    // The last selected row gives the item; an unknown kind label keeps the kind of the
    // last known one.
    dlgMissShape::Request listed;
    for (long row = 1; row < w_.List1->Rows(); ++row) {
      if (!w_.List1->IsSelected(row)) continue;
      found = true;
      MakeCurrent(w_.List1, row);
      const std::string cell = w_.List1->TextMatrix(row, 0);
      w_.List1->SetIsSelected(row, false);
      if (const std::optional<tileedit::Item> item = tileedit::ParseItemCell(cell)) {
        listed.provider = item->provider;
        listed.product = item->product;
        listed.blueprintId = item->blueprintId;
        if (const int kind = tileedit::KindOfLabel(item->kindLabel)) listed.kind = kind;
      } else {
        // A row that names no item leaves no values of an earlier item behind.
        listed.provider.clear();
        listed.product.clear();
        listed.blueprintId.clear();
      }
    }
    if (!found) {
      w_.unsetCursor();
      Message("You do not appear to have selected an item to substitute?", ui::vbExclamation);
      return;
    }
    w_.unsetCursor();
    const dlgMissShape::Result answer = ui::ShowModalFor<dlgMissShape>(std::move(listed));
    if (!answer.accepted) return;
    if (answer.trackItem) {
      Message("The missing object is an interactive object or track section and\r\n"
              "can not be substituted by this program. Item should be deleted\r\n"
              "from the World Editor manually.",
              ui::vbExclamation);
      return;
    }
    if (answer.itemProvider.empty() || answer.itemProduct.empty() || answer.itemBlueprintId.empty()) return;
    if (answer.substituteProvider.empty() || answer.substituteProduct.empty() || answer.substituteBlueprintId.empty()) {
      if (ui::MsgBox("As you have not included a new Provider, Product or Path, then is it\r\n"
                     "correct that you wish the items to be removed from your route?",
                     ui::vbExclamation + ui::vbYesNo) != ui::vbYes)
        return;
    }
    const std::optional<RouteWindow::Route> route = RouteOfRouteWindow();
    if (!route) return;
    // Made fresh at once: the thousands of work files of a run before are removed on a
    // job thread, not while the window waits.
    const std::string work = workfolder::FreshAtOnce("TileEdits");
    const tileedit::Item item{vb::Trim(answer.itemProvider), vb::Trim(answer.itemProduct),
                              vb::Trim(answer.itemBlueprintId), ""};
    const tileedit::Item substitute{answer.substituteProvider, answer.substituteProduct, answer.substituteBlueprintId, ""};
    w_.setCursor(Qt::WaitCursor);

    std::vector<std::string> folders;
    if (FolderThere(route->path + answer.tileFolder)) folders.push_back(route->path + answer.tileFolder);
    else return;  // the route has no tiles of this kind
    for (const std::string& scenario : ListedScenarioFolders()) {
      const std::string scenery = (paths::InternalPath(route->path) / "Scenarios" / scenario / "Scenery").Text();
      if (FolderThere(scenery)) folders.push_back(scenery);
    }
    if (!RunTileEdits(w_, folders, work, [&](std::string& xml) { return tileedit::Substitute(xml, item, substitute); }))
      return;
    w_.unsetCursor();
    Message(kChangesMade, ui::vbInformation);
  });
}

// ---- removal -------------------------------------------------------------------------------

void RouteListChecks::Command8_Click() { RemoveItems(true); }
void RouteListChecks::Command23_Click() { RemoveItems(false); }

void RouteListChecks::RemoveItems(bool scenery) {
  RunCheckCommand([this, scenery] {
    const ProcedureScope procedure(scenery ? "Command8_Click" : "Command23_Click");
    if (scenery && !frmListRS::Carried().duplicatesRemoved) {
      Message("You must click the 'Remove Duplicates' button\r\nbefore using this option.", ui::vbExclamation);
      return;
    }
    w_.setCursor(Qt::WaitCursor);
    std::vector<tileedit::Item> items;
    for (long row = 1; row < w_.List1->Rows(); ++row) {
      if (!w_.List1->IsSelected(row)) continue;
      MakeCurrent(w_.List1, row);
      const std::string cell = w_.List1->TextMatrix(row, 0);
      if (vb::Trim(cell).empty()) continue;
      // A row that names no item is passed over, never searched with another row's values.
      if (const std::optional<tileedit::Item> item = tileedit::ParseItemCell(cell)) items.push_back(*item);
    }
    const std::string tileFolder = scenery ? "\\Scenery" : "\\Networks\\Loft Tiles";
    w_.NoteTilesEdited();
    const std::optional<RouteWindow::Route> route = RouteOfRouteWindow();
    if (!route) return;
    const std::string folder = route->path + tileFolder;
    if (!FolderThere(folder)) return;
    const std::string work = workfolder::FreshAtOnce("TileEdits");
    const auto edit = [&](std::string& xml) {
      int changed = 0;
      for (const tileedit::Item& item : items)
        changed += scenery ? tileedit::RemoveEntities(xml, item) : tileedit::EmptyReferences(xml, item);
      return changed;
    };
    if (!RunTileEdits(w_, {folder}, work, edit)) return;
    w_.unsetCursor();
    Message(kChangesMade, ui::vbInformation);
  });
}

// ---- preload list ---------------------------------------------------------------------------

void RouteListChecks::Command11_Click() {
  const ProcedureScope procedure("Command11_Click");
  if (RoutePath.empty()) {
    Message("No route is open in this list: RouteProperties.xml has not been changed.", ui::vbExclamation);
    return;
  }
  const std::string routes = cp1252::Lower(SimulatorPath + "\\Content\\Routes\\");
  const std::string route = RoutePath.back() == '\\' ? RoutePath.substr(0, RoutePath.size() - 1) : RoutePath;
  const std::string below = cp1252::Lower(route).compare(0, routes.size(), routes) == 0 ? route.substr(routes.size())
                                                                                       : std::string();
  if (!paths::IsPlainName(below)) {
    Message("The route folder " + paths::DisplayText(RoutePath) + " is not a route of the simulator: nothing has been changed.",
            ui::vbExclamation);
    return;
  }
  const std::string file = paths::Join(route, "RouteProperties.xml");
  std::string properties;
  if (FileExists(file)) ReadTextFile(file, properties);
  const std::string templateFile = paths::ProgramFile("Templates\\ProvHeader.txt");
  std::string entry;
  if (FileExists(templateFile)) ReadTextFile(templateFile, entry);
  if (entry.empty()) {
    Message("The template " + paths::DisplayText(templateFile) + " is missing: nothing has been changed.", ui::vbExclamation);
    return;
  }
  std::vector<std::string> rows;
  for (long row = 1; row < w_.List1->Rows(); ++row) rows.push_back(w_.List1->TextMatrix(row, 0));
  const std::optional<std::string> rebuilt = properties.empty()
                                                 ? std::nullopt
                                                 : tileedit::RebuildPreload(properties, entry, rows, [] {
                                                     return NewRandomIdentifier(RandomIdForm::EightDigitsSpaced);
                                                   });
  if (!rebuilt) {
    Message("Cannot find the preload list (<RBlueprintSetPreLoad> … </RBlueprintSetPreLoad>) in\r\n" + paths::DisplayText(file) +
                "\r\nNothing has been changed.",
            ui::vbExclamation);
    return;
  }
  const std::string work = paths::Join(FreshWorkFolder("RouteProperties"), "RouteProperties.xml");
  if (!WriteTextFile(work, *rebuilt) || !converter::ReplaceWithBackupOrAsk(file, work).replaced) {
    Message("RouteProperties.xml could not be replaced; it has not been changed:\r\n" + paths::DisplayText(file), ui::vbCritical);
    return;
  }
  w_.Command1_Click();
  Message("Your RouteProperties.xml file has been modified as requested.", ui::vbInformation);
}
