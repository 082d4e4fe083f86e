// The route window's rolling-stock commands: the stock of the listed scenarios, of one
// scenario with wagon numbers, of selected scenarios with their scenery's assets, and of
// every route; and the two scanners the packager and the all-routes list use.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>
#include <cctype>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/CommandLookups.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/InternalPath.h"
#include "platform/JobAhead.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/VbHelpers.h"
#include "platform/WorkFolder.h"
#include "platform/Worker.h"
#include "resultgrid/ResultGridShared.h"
#include "resultgrid/frmListRS.h"
#include "routetools/RouteListing.h"
#include "routetools/RouteScanText.h"
#include "routetools/RouteScans.h"
#include "routetools/RouteStock.h"
#include "routetools/RouteText.h"
#include "routetools/RouteToolsShared.h"
#include "routetools/StockScan.h"
#include "shell/MainEditor.h"

namespace {

constexpr const char* kWindow = "frmDelRoute";

using cp1252::Q;

// A name in the route window's work folder ("Scenery\" gives its Scenery folder).
std::string WorkFile(const std::string& name) { return paths::Join(workfolder::Path(kRouteWorkFolder), name); }

void EnsureFolder(std::string folder) {
  RunStep(kWindow, [&] {
    if (!FolderExists(folder)) MakeFolderPath(folder);
  });
}

// Copies `source` to <working>bin (`working` ends in ".") and converts it to
// <working>xml; the XML text, or an empty text when the converter gave none. A failing
// copy (a missing source: 53) throws. The converter deletes its old output first, so an
// earlier file's XML is never read in place of this one's. Touches no shared value.
std::string WorkingCopyText(converter::Kind kind, const std::string& source, const std::string& working) {
  fileops::CopyFile(source, working + "bin");
  std::string text;
  if (converter::ToXmlWith(kind, working + "bin", working + "xml")) ReadTextFile(working + "xml", text);
  return text;
}

// The same into the route window's work folder as <stem>bin (stem ends in "."), for the
// caller's handler; the window's `workStem` becomes that copy's. With the built-in codec
// the file work runs off the window's thread under the open busy guard; a converter
// program runs here, as it shows its wait window.
std::string ConvertWorkingCopy(std::string& workStem, const std::string& source, const std::string& stem) {
  EnsureFolder(workfolder::Path(kRouteWorkFolder));
  workStem = WorkFile(stem);
  const std::string working = workStem;
  const converter::Kind kind = converter::CurrentKind();
  if (kind == converter::Kind::Native)
    return work::OffThread([&](const work::StopFlag&) { return WorkingCopyText(kind, source, working); });
  return WorkingCopyText(kind, source, working);
}

// The converted text of a scenario's Scenario.bin; a failure is reported and gives "".
std::string ConvertScenario(std::string& workStem, const std::string& scenarioBin) {
  std::string text;
  RunStep(kWindow, [&] { text = ConvertWorkingCopy(workStem, scenarioBin, "Scenario."); });
  return text;
}

std::string CutAtTab(const std::string& text) {
  const std::size_t tab = text.find('\t');
  return tab == std::string::npos ? text : text.substr(0, tab);
}

// A cell of the scenario grid, read by making it the current cell; the rows the user
// selected stay as they are.
std::string Cell(FlexGrid* grid, long row, long col) {
  grid->SetRow(row);
  grid->SetCol(col);
  return grid->Text();
}

// The result grid, loaded (when it is not open) or set for the showing to come in `mode`.
frmListRS* Result(int16_t mode) { return frmListRS::InMode(mode); }

void ShowResultModal(const RouteWindowStep& show) {
  if (show) show();
  else frmListRS::ShowModal();
  // Unloaded now, so the next list loads a fresh window with the mode of its moment.
  RouteScans::CloseResultWindow();
}

void Guarded(const std::function<void()>& body) { RunStep(kWindow, body); }

// ---- the walks' jobs ------------------------------------------------------------------------------

// What a walk's job hands the window, in walk order: a step starting (a route of the
// all-routes list, a scenario row of the listed scenarios), a route folder without
// scenarios, or what one scenario gave (its rows, or the failure met reading it).
struct WalkItem {
  long step = -1;       // >= 0: this step starts
  long scenario = -1;   // >= 0: the scenario read (its row, or its route's step)
  bool noScenarios = false;  // the route of `scenario` has no Scenarios folder
  std::vector<std::string> rows{};
  std::vector<stockscan::VehicleEntry> vehicles{};  // read, not yet turned into rows
  std::optional<RuntimeError> failure{};
  std::optional<std::string> unread{};  // a text the window reads (its failures reported there)
};

// Scenarios read ahead of the one being handed over.
constexpr std::size_t kAhead = 32;

// The XML of a scenario's Scenario.bin for a walk's job. The built-in codec decodes it in
// memory (on the pool; an undecodable file gives ""); a converter program converts the
// working copy on the window's thread, asked by the job, as it shows its wait window, and
// reports its own failures there under `procedure`, the window's `workStem` its copy's.
std::string ScenarioText(converter::Kind kind, const std::string& bin, work::Channel<WalkItem>& out,
                         const char* procedure, std::string& workStem) {
  std::string xml;
  if (kind == converter::Kind::Native) {
    std::string binary;
    ReadTextFile(bin, binary);
    converter::DecodeInMemory(binary, xml);
    return xml;
  }
  out.Ask([&] {
    const ProcedureScope scope(procedure);
    xml = ConvertScenario(workStem, bin);
    return 1;
  });
  return xml;
}

// A scenario's item with its vehicles (none when the file is not there). A failure
// reading the file is handed back for the window to report; so is a text whose vehicles
// cannot all be read here, for the window to read with its reports.
WalkItem ReadScenario(converter::Kind kind, const std::string& bin, long scenario, work::Channel<WalkItem>& out,
                      const char* procedure, std::string& workStem) {
  WalkItem item;
  item.scenario = scenario;
  try {
    std::string xml = ScenarioText(kind, bin, out, procedure, workStem);
    std::optional<std::vector<stockscan::VehicleEntry>> vehicles = stockscan::ReadVehicleEntriesQuietly(xml);
    if (!vehicles) {
      item.unread = std::move(xml);
      return item;
    }
    item.vehicles = std::move(*vehicles);
  } catch (const RuntimeError& e) {
    item.failure = e;
  }
  return item;
}

// Hands the walk's items over in order, keeping at most `keep` scenarios read ahead,
// each made ready by `prepare` first (its vehicles into rows); a route without scenarios
// is told through a question, so the walk waits for its message.
void HandOver(work::JobAhead<WalkItem>& ahead, work::Channel<WalkItem>& out, std::size_t keep,
              const std::function<void(WalkItem&)>& prepare,
              const std::function<void(const WalkItem&)>& noScenarios = {}) {
  while (ahead.Pending() > keep) {
    std::optional<WalkItem> item = ahead.Next();
    if (!item || out.Stopped()) continue;
    if (item->noScenarios) {
      noScenarios(*item);
      continue;
    }
    prepare(*item);
    out.Report(std::move(*item));
  }
}

// A walk whose items carry their rows already.
void NoPreparing(WalkItem&) {}

// What an all-routes entry is made of, as one key in `key`: the provider, product and
// identifier as written, each but the last led by its length so no two vehicles share a
// key.
const std::string& VehicleKey(const stockscan::VehicleEntry& entry, std::string& key) {
  key.clear();
  key += std::to_string(entry.provider.size());
  key += ':';
  key += entry.provider;
  key += std::to_string(entry.product.size());
  key += ':';
  key += entry.product;
  key += entry.value;
  return key;
}

// The window's side of a walk: `items` in order until it is stopped ("&Abort", or a
// close of the window, which asks the guard's Abort). A step shows its progress
// (`progress`), calls `stepStarted`, and unless that is the moment the stop lands,
// `started`; every other item goes to `scenario`. The job hands its items over in
// batches, so the steps of routes after the stop may already be here: each is looked at
// against the stop before it is taken.
template <typename Progress, typename Started, typename ScenarioRead>
void TakeWalk(const RouteIndexStep& stepStarted, std::vector<WalkItem>& items, Progress&& progress, Started&& started,
              ScenarioRead&& scenario) {
  for (WalkItem& item : items) {
    if (RouteScans::AbortSeen()) return;
    if (item.step < 0) {
      scenario(item);
      continue;
    }
    progress(item.step);
    if (stepStarted) stepStarted(item.step);
    if (RouteScans::AbortSeen()) return;
    started(item.step);
  }
}

// ---- the packager's stock rows -------------------------------------------------------------------

namespace stockrows {

// What the walk needs, read on the window's thread before it starts.
struct Work {
  converter::Kind kind = converter::Kind::Native;
  std::string scenarioBin, assets, workFolder;
  shared::Hook<std::error_code(const std::string&)> readFailure{};  // the window's RouteStock::BlueprintReadFailure
  std::string* workStem = nullptr;  // the window's WorkStem, written on the window's thread only
};

// What the walk hands the window, in the scenario's order: a failure to report (the
// scenario's conversion, a blueprint's copy) and, for each vehicle entry, its row.
struct Item {
  std::optional<RuntimeError> failure{};
  bool row = false;        // a vehicle's row (else only the failure)
  bool converted = false;  // its blueprint was converted: its working copy is the WorkStem
  std::string stem{}, provider{}, product{}, value{}, suffix{};
  std::string source{};    // its blueprint file (empty: not read)
  bool repeat = false;     // the same blueprint was read for an earlier row
  stockscan::LampOutputs lamps{};
  std::optional<std::string> unread{};  // a blueprint the window reads for lamps, with its reports
};

// Rows read ahead of the one being handed over.
constexpr std::size_t kAhead = 64;

std::string UpperAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The lamps of a vehicle from its blueprint's text, read here; where the quiet read gives
// up, the text goes to the window, which reads it again and reports as it goes.
void ReadLamps(std::string text, Item& item) {
  if (stockscan::ReadLampsQuietly(text, item.suffix, item.lamps)) return;
  item.lamps = {};
  item.unread = std::move(text);
}

// A blueprint read here instead of through its working copy: its bytes, or with `whole`
// false only whether it opens. It fails as that copy does: 53 when it is missing, and
// 75 naming the working copy <stem>.bin when it is there but cannot be read.
std::optional<std::string> ReadBlueprint(const Work& work, const Item& item, bool whole) {
  fileops::RequireFile(item.source);
  std::error_code failure = work.readFailure ? work.readFailure(item.source) : std::error_code();
  std::optional<std::string> bytes;
  if (!failure && whole) bytes = fileops::ReadFileBytes(item.source);
  if (!failure && !bytes) failure = fileops::ReadFailure(item.source);
  if (failure || (whole && !bytes))
    throw fileops::CopyFailure(paths::Join(work.workFolder, item.stem + ".bin"), failure);
  return bytes;
}

// Hands the rows over in order until at most `keep` are pending. A repeated blueprint's
// row takes what the first row of that blueprint gave (its failure reported again).
void HandOver(work::JobAhead<Item>& ahead, work::Channel<Item>& out, std::size_t keep,
              std::unordered_map<std::string, Item>& reads, std::size_t& handed, std::size_t total) {
  while (ahead.Pending() > keep) {
    std::optional<Item> item = ahead.Next();
    if (!item || out.Stopped()) continue;
    if (item->repeat) {
      const auto first = reads.find(item->source);
      if (first == reads.end()) continue;  // dropped by a stop
      item->failure = first->second.failure;
      item->lamps = first->second.lamps;
      item->unread = first->second.unread;
    } else if (!item->source.empty()) {
      reads.emplace(item->source, *item);
    }
    out.Report(std::move(*item));
    if (total > 0) out.Progress(static_cast<int>(++handed * 100 / total));
  }
}

// A vehicle's row with its blueprint converted through the working copy <stem>. now: on
// this thread with the built-in codec, else on the window's thread through a question.
Item ConvertInTurn(const Work& work, work::Channel<Item>& out, const std::string& source, Item item) {
  item.converted = true;
  std::string text;
  try {
    if (work.kind == converter::Kind::Native) {
      text = WorkingCopyText(work.kind, source, paths::Join(work.workFolder, item.stem + "."));
    } else {
      out.Ask([&] {
        try {
          text = ConvertWorkingCopy(*work.workStem, source, item.stem + ".");
        } catch (const RuntimeError& e) {
          item.failure = e;
        }
        return 0;
      });
    }
  } catch (const RuntimeError& e) {
    item.failure = e;
  }
  ReadLamps(std::move(text), item);
  return item;
}

// The walk: the scenario converted through its working copy, its vehicle entries read,
// and each one's row with the lamps of its blueprint. With the built-in codec the
// blueprints are read ahead on the pool, each file once; only the last existing
// blueprint of each working name is copied and converted into the work folder, so the
// working files end as a walk that converts every vehicle leaves them. A converter
// program converts each vehicle's working copy on the window's thread, asked by the
// job, as it shows its wait window. A reference whose provider cannot be cut here is
// read by the window's reader, which reports it, once the rows before it are shown.
void Walk(const Work& work, work::Channel<Item>& out) {
  const bool native = work.kind == converter::Kind::Native;
  std::string xml;
  if (native) {
    try {
      xml = WorkingCopyText(work.kind, work.scenarioBin, paths::Join(work.workFolder, "Scenario."));
    } catch (const RuntimeError& e) {
      out.Report(Item{.failure = e});
    }
  } else {
    out.Ask([&] {
      xml = ConvertScenario(*work.workStem, work.scenarioBin);
      return 0;
    });
  }
  std::vector<std::size_t> unread;
  std::vector<stockscan::VehicleEntry> entries = stockscan::ReadVehicleEntriesQuietly(xml, unread);
  std::vector<bool> providerUnread(entries.size(), false);
  for (const std::size_t i : unread) providerUnread[i] = true;

  // The blueprint of each entry read here, and of each working name the last one that exists.
  const auto sourceOf = [&](const stockscan::VehicleEntry& e, const stockscan::IdentifierParts& parts) {
    return (paths::InternalPath(work.assets) / e.provider / e.product / (parts.base + ".bin")).Text();
  };
  std::unordered_map<std::string, std::string> writer;  // upper-case stem -> source
  if (native) {
    std::unordered_map<std::string, bool> exists;
    for (std::size_t i = 0; i < entries.size() && !out.Stopped(); ++i) {
      const stockscan::IdentifierParts parts = stockscan::SplitIdentifier(entries[i].value);
      if (providerUnread[i] || stockscan::IsExcludedSuffix(parts.suffix)) continue;
      const std::string source = sourceOf(entries[i], parts);
      auto [at, added] = exists.emplace(source, false);
      if (added) at->second = paths::InternalPath(source).IsFile();
      if (at->second) writer[UpperAscii(parts.stem)] = source;
    }
  }

  std::unordered_map<std::string, Item> reads;
  std::unordered_map<std::string, bool> queued;
  std::mutex writing;
  std::size_t handed = 0;
  {
    work::JobAhead<Item> ahead(out.Stop());
    for (std::size_t i = 0; i < entries.size() && !out.Stopped(); ++i) {
      stockscan::VehicleEntry& entry = entries[i];
      if (providerUnread[i]) {
        // The rows before it are shown first, so the reports come in the scenario's order.
        HandOver(ahead, out, 0, reads, handed, entries.size());
        out.Ask([&] {
          routetext::GetProvider(entry.position, entry.provider, entry.product, xml);
          return 0;
        });
      }
      const stockscan::IdentifierParts parts = stockscan::SplitIdentifier(entry.value);
      Item item{.row = true, .stem = parts.stem, .provider = entry.provider, .product = entry.product,
                .value = entry.value, .suffix = parts.suffix};
      if (stockscan::IsExcludedSuffix(parts.suffix)) {
        ahead.AddReady(std::move(item));
      } else if (!native || providerUnread[i]) {
        // Converted here in its turn, as a walk without look-ahead does: no read ahead
        // names the same working copy meanwhile.
        ahead.AddReady(ConvertInTurn(work, out, sourceOf(entry, parts), std::move(item)));
      } else {
        item.source = sourceOf(entry, parts);
        if (!queued.emplace(item.source, true).second) {
          item.repeat = true;
          item.converted = true;
          ahead.AddReady(std::move(item));
        } else {
          const auto w = writer.find(UpperAscii(parts.stem));
          const bool writes = w != writer.end() && w->second == item.source;
          ahead.Add([&work, &writing, writes, item = std::move(item)]() mutable {
            item.converted = true;
            std::string text;
            try {
              if (writes) {
                // Decoded here in memory; the working copies are written by one piece at
                // a time, so the work folder's cached listing follows each new file
                // instead of being read again. A file the codec cannot decode in memory
                // goes through the converter's working copy as before.
                const std::optional<std::string> bytes = ReadBlueprint(work, item, true);
                const bool decoded = converter::DecodeInMemory(*bytes, text);
                const std::string working = paths::Join(work.workFolder, item.stem + ".");
                const std::lock_guard<std::mutex> hold(writing);
                if (!decoded) {
                  text = WorkingCopyText(work.kind, item.source, working);
                } else {
                  fileops::CopyFile(item.source, working + "bin");
                  if (!converter::WriteXml(text, working + "xml")) text.clear();
                }
              } else {
                // Only a lamp code's blueprint is read whole; any other vehicle's only opened.
                const bool lamps = stockscan::IsLampSuffix(item.suffix);
                if (const std::optional<std::string> bytes = ReadBlueprint(work, item, lamps); lamps)
                  converter::DecodeInMemory(*bytes, text);
              }
            } catch (const RuntimeError& e) {
              item.failure = e;
            }
            ReadLamps(std::move(text), item);
            return item;
          });
        }
      }
      HandOver(ahead, out, kAhead, reads, handed, entries.size());
    }
    HandOver(ahead, out, 0, reads, handed, entries.size());
  }
}

}  // namespace stockrows

}  // namespace

RouteStock::RouteStock(RouteWindow& window) : window_(window), c_(window.Controls()) {}

void RouteStock::Attach() {
  struct Entry {
    int number;
    void (RouteStock::*handler)();
  };
  for (const Entry& e : {Entry{3, &RouteStock::Command3_Click}, Entry{15, &RouteStock::Command15_Click},
                         Entry{19, &RouteStock::Command19_Click}, Entry{21, &RouteStock::Command21_Click}}) {
    QPushButton* button = c_.Command[static_cast<size_t>(e.number)];
    button->setEnabled(true);
    QObject::connect(button, &QPushButton::clicked, c_.window, [this, h = e.handler] { (this->*h)(); });
  }
}

// ---- start and end ----------------------------------------------------------------------------

bool RouteStock::Begin(bool scan) {
  if (running_ || window_.Busy() || ui::BusyScope::Active()) return false;
  running_ = true;
  scan_ = scan;
  // A stray "&Abort" of an earlier scan never ends this command.
  ScanAborted = false;
  if (scan) {
    buttons_.Begin(c_);
    c_.el->SetPercent(0);
    c_.el->SetCaption("");
    c_.el->show();
  }
  return true;
}

void RouteStock::EndScan() {
  if (scan_) buttons_.End(c_);
  scan_ = false;
}

void RouteStock::End() {
  EndScan();
  ScanAborted = false;
  running_ = false;
}

void RouteStock::Progress(long index, long count, const std::string& label) {
  const std::optional<int> percent = routescan::ProgressPercent(index, count);
  if (!percent) return;
  c_.el->SetPercent(*percent);
  c_.el->SetCaption(label + std::to_string(*percent) + " %");
}

std::string RouteStock::ScenariosFolder() const {
  return paths::Join(window_.State().ListedRoutePath, "Scenarios");
}

// ---- List Stock used by all scenarios -----------------------------------------------------------

void RouteStock::Command15_Click() {
  if (!Begin(true)) return;
  const ProcedureScope procedure("Command15_Click");
  ui::BusyScope busy({.allowed = {c_.Command[10]}});  // only "&Abort" takes input
  c_.Label[5]->show();
  for (int hidden : {2, 8, 18}) c_.Command[static_cast<size_t>(hidden)]->hide();

  RouteScans::CloseResultWindow();
  FlexGrid* grid = Result(6)->List1;
  Guarded([&] {
    grid->Clear(FlexGrid::ClearScrollable);
    grid->SetRows(1);
  });
  window_.ScanState().AssetCount = 0;
  long count = 0;
  c_.Label[5]->setText("0");

  // The scenario rows are read first; the job reads each scenario's vehicles (decoded
  // ahead on the pool with the built-in codec) and hands its rows over in walk order.
  // The window takes each row's step (its progress) and the rows as they come.
  FlexGrid* scenarios = c_.List3;
  const long rows = scenarios->Rows();
  struct Scenario {
    std::string name, folder, bin;
  };
  std::vector<Scenario> listed;
  for (long i = 0; i < rows; ++i) {
    Scenario row;
    Guarded([&] {
      row.folder = Cell(scenarios, i, 1);
      row.name = Cell(scenarios, i, 0);
      if (!row.folder.empty()) row.bin = (paths::InternalPath(ScenariosFolder()) / row.folder / "Scenario.bin").Text();
    });
    listed.push_back(std::move(row));
  }
  mainEditor::DropHandedFile();
  const converter::Kind kind = converter::CurrentKind();
  std::string& stem = window_.State().WorkStem;  // a converter program's copies, on the window's thread
  Guarded([&] {
    work::RunJob<WalkItem>(
        busy,
        [&](work::Channel<WalkItem>& out) {
          work::JobAhead<WalkItem> ahead(out.Stop(), kind != converter::Kind::Native);
          for (long i = 0; i < rows && !out.Stopped(); ++i) {
            ahead.AddReady(WalkItem{.step = i});
            const Scenario& row = listed[static_cast<std::size_t>(i)];
            if (row.bin.empty()) continue;
            ahead.Add([kind, &row, i, &out, &stem]() -> WalkItem {
              // A scenario without Scenario.bin (Quick Drive) is passed over silently: the
              // built-in codec's read finds no file and gives no vehicles.
              if (kind != converter::Kind::Native && !FileExists(row.bin)) return WalkItem{};
              WalkItem item = ReadScenario(kind, row.bin, i, out, "Command15_Click", stem);
              for (const stockscan::VehicleEntry& e : item.vehicles)
                item.rows.push_back(stockscan::ScenarioStockRow(e, row.name, row.folder));
              item.vehicles.clear();
              return item;
            });
            HandOver(ahead, out, kAhead, NoPreparing);
          }
          HandOver(ahead, out, 0, NoPreparing);
        },
        [&](std::vector<WalkItem>& items) {
          TakeWalk(
              StepStarted, items, [&](long step) { Progress(step, rows, "Scenarios "); }, [](long) {},
              [&](WalkItem& item) {
                if (item.scenario < 0) return;
                const Scenario& row = listed[static_cast<std::size_t>(item.scenario)];
                if (item.failure)
                  ReportError(kWindow, "Command15_Click", item.failure->Number(), item.failure->Description());
                if (item.unread)
                  for (const stockscan::VehicleEntry& entry : stockscan::ReadVehicleEntries(*item.unread))
                    item.rows.push_back(stockscan::ScenarioStockRow(entry, row.name, row.folder));
                for (const std::string& line : item.rows) {
                  grid->AddItem(line);
                  ++count;
                }
                if (!item.rows.empty()) c_.Label[5]->setText(QString::number(count));
              });
        });
  });
  if (ScanAborted || busy.AbortRequested()) {
    // Nothing half-listed stays behind.
    RouteScans::CloseResultWindow();
    End();
    return;
  }
  Progress(rows - 1, rows, "Scenarios ");

  frmListRS* r = Result(6);
  r->Command6->hide();
  r->Command1->show();
  r->Command3->show();
  Guarded([&] {
    grid->SetTextMatrix(0, 0, "Rolling Stock Used in " + window_.State().ListedRouteName);
    grid->SetTextMatrix(0, 1, "Scenario");
    grid->SetTextMatrix(0, 2, "Folder");
    grid->SetTextMatrix(0, 3, "");
  });
  r->setWindowTitle(Q("Rolling Stock Used in " + window_.State().ListedRouteName));
  Guarded([&] {
    if (grid->Rows() > 1) grid->Select(1, 0);
  });
  ui::ShowModeless<frmListRS>();
  End();
}

// ---- List Stock used with wagon numbers --------------------------------------------------------

void RouteStock::Command19_Click() {
  if (!Begin(false)) return;
  const ProcedureScope procedure("Command19_Click");
  Guarded([&] {
    FlexGrid* scenarios = c_.List3;
    if (scenarios->SelectedRows() == 0) {
      TellNothingSelected();
      return;
    }
    const long row = scenarios->SelectedRow(0);
    scenarios->SetIsSelected(row, false);
    const std::string folder = Cell(scenarios, row, 1);
    const std::string bin = (paths::InternalPath(ScenariosFolder()) / folder / "Scenario.bin").Text();
    if (folder.empty() || !FileExists(bin)) {
      ui::MsgBox("There is no scenario.bin file in this folder.\r\noperation aborted.", ui::vbCritical,
                 ui::kProgramTitle);
      return;
    }
    ui::BusyScope busy;
    mainEditor::DropHandedFile();
    std::string text = ConvertScenario(window_.State().WorkStem, bin);
    // Loaded anew, so its load lists this scenario's vehicles.
    RouteScans::CloseResultWindow();
    frmListRS* list = frmListRS::Load(frmListRS::Request{.mode = 7, .scenarioStockText = std::move(text)});
    list->show();
    list->raise();
    list->activateWindow();
  });
  End();
}

// ---- List items used by selected Scenario ------------------------------------------------------

void RouteStock::Command3_Click() {
  if (!Begin(false)) return;
  const ProcedureScope procedure("Command3_Click");
  FlexGrid* scenarios = c_.List3;
  if (scenarios->SelectedRows() == 0) {
    TellNothingSelected();
    End();
    return;
  }
  ui::BusyScope busy;
  frmDelRouteState& w = window_.State();
  RouteScanState& s = window_.ScanState();
  s.AssetCount = 0;
  std::vector<long> selected;
  for (long i = 0; i < scenarios->SelectedRows(); ++i) selected.push_back(scenarios->SelectedRow(i));
  // The scenario's asset list is emptied once it has been shown (or dropped).
  const auto forgetAssets = [&] {
    Guarded([&] {
      for (long k = 1; k <= s.AssetCount && k <= w.AssetPaths.UBound(); ++k) w.AssetPaths(k) = std::string();
    });
    s.AssetCount = 0;
  };

  for (const long r : selected) {
    if (r == -1) {
      s.AssetCount = 0;
      continue;
    }
    const std::string folder = Cell(scenarios, r, 1);
    const std::string bin = (paths::InternalPath(ScenariosFolder()) / folder / "Scenario.bin").Text();
    if (folder.empty() || !FileExists(bin)) {
      ui::MsgBox("This appears to be a Quick Drive scenario, as such there\r\nis no rolling stock listed for the route.",
                 ui::vbExclamation, ui::kProgramTitle);
      break;
    }
    std::string scenery = (paths::InternalPath(ScenariosFolder()) / folder / "Scenery").Text();
    const std::string scenarioName = CutAtTab(Cell(scenarios, r, 0));
    mainEditor::DropHandedFile();
    std::string text = ConvertScenario(window_.State().WorkStem, bin);

    // The stock window: its load in mode 6 lists the scenario's vehicles.
    RouteScans::CloseResultWindow();
    frmListRS::Load(
        frmListRS::Request{.mode = 6, .scenarioStockText = std::move(text), .reportRouteName = scenarioName})
        ->setWindowTitle(Q("Rolling-stock used in " + scenarioName));
    ShowResultModal(ShowResultWindow);

    // The asset window.
    Guarded([&] {
      FlexGrid* grid = Result(9)->List1;
      grid->Clear(FlexGrid::ClearScrollable);
      grid->SetRows(1);
    });
    if (FolderExists(scenery)) {
      EnsureFolder(workfolder::Path(kRouteWorkFolder));
      EnsureFolder(paths::Join(workfolder::Path(kRouteWorkFolder), "Scenery"));
      Guarded([&] {
        RouteScans scans(window_);
        scans.TileStarted = [this](long, const std::string& tile) {
          if (TileStarted) TileStarted(tile);
        };
        scans.CheckForFiles(scenery, "(Scenery Item)");
      });
    }
    // The scanner stops at a stray abort; this command has none of its own.
    ScanAborted = false;
    if (busy.AbortRequested()) {
      // The window was closed while the walk ran: no half-made list is shown, and the
      // scenarios after this one are not listed.
      RouteScans::CloseResultWindow();
      forgetAssets();
      break;
    }
    Guarded([&] {
      FlexGrid* grid = Result(9)->List1;
      if (s.AssetCount == 0) grid->AddItem("There was no Scenery file with this scenario");
      for (long k = 1; k <= s.AssetCount; ++k) {
        const auto* path = std::get_if<std::string>(&w.AssetPaths(k));
        grid->AddItem((path ? *path : std::string()) + "\t");
      }
    });
    Result(9)->setWindowTitle(Q("Assets used in " + scenarioName));
    ShowResultModal(ShowResultWindow);
    forgetAssets();
  }
  End();
}

// ---- List ALL rolling stock used by all routes -------------------------------------------------

void RouteStock::Command21_Click() {
  if (!Begin(true)) return;
  const ProcedureScope procedure("Command21_Click");
  ui::BusyScope busy({.allowed = {c_.Command[10]}});  // only "&Abort" takes input
  frmDelRouteState& w = window_.State();

  // The scenario grid and its hidden folder list empty: the scenario commands need a
  // route listed again afterwards.
  for (long row = c_.List3->Rows() - 1; row >= 0; --row) {
    c_.List3->RemoveItem(row);
    if (row < c_.List4->count()) delete c_.List4->takeItem(static_cast<int>(row));
  }
  entries_.clear();

  // The route rows are read first; the job lists each route's scenarios, reads their
  // vehicles (decoded ahead on the pool with the built-in codec) and hands them over in
  // walk order. The window takes each route's
  // step (its progress, and the route it lists) and the entries as they come.
  struct Route {
    std::string folder, path;
  };
  std::vector<Route> routes;
  const int count = window_.RouteRowCount();
  for (int i = 0; i < count; ++i) {
    std::string name, folder;
    Guarded([&] { routelisting::SplitRouteRow(window_.RouteRow(i), name, folder); });
    folder = vb::Trim(folder);
    std::string path;
    if (!folder.empty()) path = (paths::InternalPath(SimulatorPath) / "content\\Routes" / folder).Text();
    routes.push_back({folder, path});
  }
  mainEditor::DropHandedFile();
  const converter::Kind kind = converter::CurrentKind();
  std::string& stem = window_.State().WorkStem;  // a converter program's copies, on the window's thread
  const std::string simulator = SimulatorPath;
  // Thousands of vehicle entries name a few dozen blueprints: each is asked of the
  // system once for the whole walk.
  const paths::CommandLookups lookups;
  const auto entryOf = [simulator](const stockscan::VehicleEntry& entry) {
    return stockscan::AllRoutesStockEntry(entry, simulator, [](const std::string& p) { return FileExists(p); });
  };
  // The job turns the vehicles into entries as it hands them over, each distinct vehicle
  // made once: an entry depends on its provider, product and identifier alone.
  std::unordered_map<std::string, std::string> made;
  std::string key;
  // A failure making one gives the scenario no rows and is reported, as one reading it.
  const auto entriesOf = [&made, &key, &entryOf](WalkItem& item) {
    item.rows.reserve(item.vehicles.size());
    try {
      for (const stockscan::VehicleEntry& entry : item.vehicles) {
        auto it = made.find(VehicleKey(entry, key));
        if (it == made.end()) it = made.emplace(key, entryOf(entry)).first;
        item.rows.push_back(it->second);
      }
    } catch (const RuntimeError& e) {
      item.rows.clear();
      item.failure = e;
    }
    item.vehicles.clear();
  };
  Guarded([&] {
    work::RunJob<WalkItem>(
        busy,
        [&](work::Channel<WalkItem>& out) {
          const auto tell = [&](const WalkItem& item) {
            const std::string& folder = routes[static_cast<std::size_t>(item.scenario)].folder;
            out.Ask([&] {
              ui::MsgBox("There are no scenarios in:-\r\n" + paths::DisplayText(folder), ui::vbExclamation,
                         ui::kProgramTitle);
              return 0;
            });
          };
          {
            // The routes' folder as the disk spells it ("content" is "Content" there): each
            // route's folders are then asked for as they are, not looked up name by name.
            const paths::InternalPath routesFolder(
                paths::SpeltAsOnDisk((paths::InternalPath(simulator) / "content\\Routes").Text()));
            work::JobAhead<WalkItem> ahead(out.Stop(), kind != converter::Kind::Native);
            for (std::size_t i = 0; i < routes.size() && !out.Stopped(); ++i) {
              const long route = static_cast<long>(i);
              ahead.AddReady(WalkItem{.step = route});
              if (routes[i].folder.empty()) continue;
              std::string scenarios = (routesFolder / routes[i].folder / "Scenarios").Text();
              if (!FolderExists(scenarios)) {
                ahead.AddReady(WalkItem{.scenario = route, .noScenarios = true});
                continue;
              }
              // Each scenario's file is asked for as the disk spells its folders.
              scenarios = paths::SpeltAsOnDisk(scenarios);
              for (const std::string& sub : routelisting::FolderListing(scenarios)) {
                if (out.Stopped()) break;
                // A scenario without Scenario.bin (Quick Drive) adds nothing and is not reported.
                const std::string bin = (paths::InternalPath(scenarios) / paths::NameOf(sub) / "Scenario.bin").Text();
                // The built-in codec's read finds no file and gives no vehicles.
                ahead.Add([kind, bin, route, &out, &stem] {
                  if (kind != converter::Kind::Native && !FileExists(bin)) return WalkItem{.scenario = route};
                  return ReadScenario(kind, bin, route, out, "GetStock", stem);
                });
                HandOver(ahead, out, kAhead, entriesOf, tell);
              }
            }
            HandOver(ahead, out, 0, entriesOf, tell);
          }
        },
        [&](std::vector<WalkItem>& items) {
          TakeWalk(
              StepStarted, items, [&](long step) { Progress(step, count, "Routes "); },
              [&](long step) {
                const Route& route = routes[static_cast<std::size_t>(step)];
                if (!route.folder.empty()) w.ListedRoutePath = route.path;
              },
              [&](WalkItem& item) {
                if (item.failure) ReportError(kWindow, "GetStock", item.failure->Number(), item.failure->Description());
                for (std::string& entry : item.rows) entries_.push_back(std::move(entry));
                if (item.unread) {
                  const ProcedureScope scope("GetStock");
                  for (const stockscan::VehicleEntry& entry : stockscan::ReadVehicleEntries(*item.unread))
                    entries_.push_back(entryOf(entry));
                }
              });
        });
  });
  if (ScanAborted || busy.AbortRequested()) {
    End();
    return;
  }
  Progress(count - 1, count, "Routes ");

  // The entries lent to the worker while it sorts (the guard lets no command of this
  // window run meanwhile), and kept as the command's afterwards.
  std::vector<std::string> entries = std::move(entries_);
  frmListRS::Request list{.mode = 10, .stockList = work::OffThread([&](const work::StopFlag&) {
    return stockscan::DistinctStock(entries);
  })};
  entries_ = std::move(entries);

  // The walk is over: "&Abort" goes and the buttons come back before the list shows.
  EndScan();
  RouteScans::CloseResultWindow();
  frmListRS::Load(std::move(list));
  ShowResultModal(ShowResultWindow);
  End();
}

// ---- the scanners -------------------------------------------------------------------------------

void RouteStock::GetStock(const std::string& ScenarioBinPath) {
  const ProcedureScope procedure("GetStock");
  mainEditor::DropHandedFile();
  // A scenario without Scenario.bin (Quick Drive) adds nothing and is not reported.
  std::string text;
  if (FileExists(ScenarioBinPath)) text = ConvertScenario(window_.State().WorkStem, ScenarioBinPath);
  Guarded([&] {
    for (const stockscan::VehicleEntry& entry : stockscan::ReadVehicleEntries(text))
      entries_.push_back(
          stockscan::AllRoutesStockEntry(entry, SimulatorPath, [](const std::string& p) { return FileExists(p); }));
  });
}

bool RouteStock::CheckStock(const std::string& ScenarioFolder) {
  const ProcedureScope procedure("CheckStock");
  const std::string bin = paths::Join(ScenarioFolder, "Scenario.bin");
  mainEditor::ShowInPathBox(paths::DisplayText(bin));
  mainEditor::DropHandedFile();
  frmDelRouteState& w = window_.State();
  const bool lightPackBefore = LightPackNeeded;
  std::vector<QListWidgetItem*> added;
  bool stopped = false;
  {
    ScanButtons buttons;
    buttons.Begin(c_);
    ScanAborted = false;
    ui::BusyScope busy({.allowed = {c_.Command[10]}, .progress = [this](int p) { c_.el->SetPercent(p); }});
    c_.el->SetPercent(0);
    c_.el->SetCaption("");
    c_.el->show();
    EnsureFolder(workfolder::Path(kRouteWorkFolder));
    w.WorkStem = WorkFile("Scenario.");
    const stockrows::Work work{.kind = converter::CurrentKind(),
                               .scenarioBin = bin,
                               .assets = (paths::InternalPath(SimulatorPath) / "Assets").Text(),
                               .workFolder = workfolder::Path(kRouteWorkFolder),
                               .readFailure = BlueprintReadFailure,
                               .workStem = &w.WorkStem};
    const auto aborted = [&] { return ScanAborted || busy.AbortRequested(); };
    long taken = 0;
    Guarded([&] {
      work::RunJob<stockrows::Item>(
          busy, [&](work::Channel<stockrows::Item>& out) { stockrows::Walk(work, out); },
          [&](std::vector<stockrows::Item>& items) {
            for (stockrows::Item& item : items) {
              if (aborted()) return;
              if (item.converted) w.WorkStem = WorkFile(item.stem + ".");
              if (item.failure) ReportError(kWindow, *item.failure);
              if (!item.row) continue;
              if (item.unread) stockscan::HasItLights(*item.unread, item.suffix, item.lamps);
              else if (stockscan::IsLampSuffix(item.suffix)) LightPackNeeded = true;
              if (StepStarted) StepStarted(taken);
              ++taken;
              if (aborted()) return;
              auto* row = new QListWidgetItem(
                  Q(stockscan::StockRow(item.provider, item.product, item.value, item.lamps)));
              c_.List5->addItem(row);
              added.push_back(row);
            }
          });
    });
    stopped = aborted();
    buttons.End(c_);
    ScanAborted = false;
  }
  if (stopped) {
    // A stopped scenario leaves the packager's list and light-pack flag as they were.
    for (QListWidgetItem* row : added) delete row;
    LightPackNeeded = lightPackBefore;
  }
  return !stopped;
}
