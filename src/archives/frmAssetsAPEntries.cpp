// The archive asset browser's archive grid and entry grid: a click on an archive lists
// its entries under the filter and "Rolling stock only"; a right press on the entry grid
// extracts the selected entries by their bare names into a fresh folder and classifies
// what arrived into the asset grid. Also the window's XML value readers.
#include <QLabel>
#include <QComboBox>
#include <QCheckBox>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "archives/ArchiveAssets.h"
#include "archives/ArchiveFinder.h"
#include "archives/frmAssetsAP.h"
#include "assets/AssetText.h"
#include "assets/AssetsShared.h"
#include "foundation/Converter.h"
#include "foundation/ElementText.h"
#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/cScanPath.h"
#include "foundation/myfile.h"
#include "platform/batch/BatchRunner.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/PlainName.h"
#include "platform/RuntimeError.h"
#include "platform/VbHelpers.h"
#include "platform/Worker.h"

namespace {

constexpr const char* kWindow = "frmAssetsAP";

using cp1252::Q;

void Report(const RuntimeError& e) { ReportError(kWindow, CurrentProcedureName, e.Number(), e.Description()); }

using cp1252::EndsWithNoCase;

void Renew(const std::string& folder) {
  RunStep(kWindow, [&] {
    DeleteFolder(folder);
    MakeFolderPath(folder);
  });
}

}  // namespace

// ---- the archive grid -------------------------------------------------------------------------------

void frmAssetsAP::VSFG3_Click() {
  const ProcedureScope procedure("VSFG3_Click");
  if (Working() || VSFG3->Rows() < 2) return;
  RowList.clear();
  SelectedNames.clear();
  for (long i = 0; i < VSFG3->SelectedRows(); ++i) {
    const long row = VSFG3->SelectedRow(i);
    if (row < VSFG3->FixedRows()) continue;
    RowList.push_back(static_cast<int32_t>(row));
    SelectedNames.push_back(VSFG3->TextMatrix(row, 1));
  }
  SelectedCount = static_cast<int32_t>(SelectedNames.size());
  if (SelectedNames.empty() || SelectedNames.front().empty()) {
    ui::MsgBox("Select an archive in the list first: its entries are listed then.", ui::vbInformation,
               ui::kProgramTitle);
    return;
  }
  ClearGrid(VSFG2, 0);
  RenewWorkFolder();
  ExtractFolder = ExtractedFolder();
  // Only the first selected archive is opened and listed.
  const std::string& path = SelectedNames.front();
  if (!OpenArchive(path)) return;
  const archives::ProviderProduct pp = archives::FromArchivePath(path);
  ArchiveProvider = pp.provider;
  ArchiveProduct = pp.product;
  FillEntryList();
  update();
}

void frmAssetsAP::FillEntryList() {
  const ProcedureScope procedure("FillEntryList");
  ClearGrid(VSFG2, 1);
  if (!zip_ || zip_->ClosedState()) return;
  const std::string extension = archives::FilterExtension(cp1252::FromQString(Text1->currentText()));
  const bool rollingStock = Check1->isChecked();
  long count = 0;
  const long n = zip_->EntryCount();
  for (long i = 0; i < n; ++i) {  // events: the archive's entries listed, at a bounded rate
    // Each row carries its own entry's index, so two entries of one name each extract
    // themselves.
    const archive::Entry& e = zip_->Entry(i);
    if (e.folder || !archives::ListsEntry(e.name, extension, rollingStock)) continue;
    VSFG2->AddItem(archives::Spaced(count) + "\t" + archives::Spaced(i) + "\t" + e.name);
    ++count;
    ui::LetEventsRunWhileBusy();
  }
  unsetCursor();
}

// ---- extraction and classification ------------------------------------------------------------------

std::vector<long> frmAssetsAP::SelectedEntryRows() {
  RowList.clear();
  SelectedNames.clear();
  std::vector<long> indexes;
  for (long i = 0; i < VSFG2->SelectedRows(); ++i) {
    const long row = VSFG2->SelectedRow(i);
    RowList.push_back(static_cast<int32_t>(row));
    // An empty index cell (the list's blank first row) counts as entry 0.
    indexes.push_back(static_cast<long>(vb::Val(VSFG2->TextMatrix(row, 1))));
    SelectedNames.push_back(VSFG2->TextMatrix(row, 2));
  }
  SelectedCount = static_cast<int32_t>(SelectedNames.size());
  return indexes;
}

archive::ExtractResult frmAssetsAP::Extract(const std::vector<long>& indexes, const std::string& folder,
                                            bool keepPaths) {
  std::vector<long> valid;
  for (long index : indexes)
    if (index >= 0 && index < zip_->EntryCount()) valid.push_back(index);
  ui::BusyScope* busy = ui::BusyScope::Current();
  auto run = [&](const work::StopFlag& stop) {
    archive::ExtractOptions options;
    options.replaceExisting = true;  // the window's own work folder
    options.progress = [&stop](const archive::Entry&) { return !stop.load(); };
    options.cancelled = [&stop] { return stop.load(); };
    return zip_->Extract(valid, folder, keepPaths, options);
  };
  const work::StopFlag never{false};
  return busy ? work::Run(*busy, run) : run(never);
}

void frmAssetsAP::TellNotExtracted(const archive::ExtractResult& result) {
  if (result.refused.empty() && result.failed.empty()) return;
  std::string text = "These entries were not extracted:";
  for (const auto* list : {&result.refused, &result.failed})
    for (const archive::Problem& p : *list) text += "\r\n" + p.name + ": " + p.reason;
  ui::MsgBox(text, ui::vbExclamation, ui::kProgramTitle);
}

void frmAssetsAP::MakeWritable(const std::string& target) {
  // As the command interpreter's ATTRIB -R: no extracted file stays read-only.
  const std::optional<std::string> text = paths::BatchPathText(target);
  if (!text) return;
  batch::Options options;
  options.workingFolder = paths::FolderOf(target);
  options.showUnsupported = false;
  // The walk over the extracted tree runs in a job under the open guard.
  RunStep(kWindow, [&] {
    const std::string line = "ATTRIB -R \"" + *text + "\" /s /d";
    work::OffThread([&](const work::StopFlag&) { return batch::RunCommandLine(line, options); });
  });
}

void frmAssetsAP::VSFG2_MouseDown(int button) {
  if (button != 2 || Working()) return;
  const ProcedureScope procedure("VSFG2_MouseDown");
  if (!zip_ || zip_->ClosedState()) {
    ui::MsgBox("You must Open an Archive before you can\r\n            Extract anything from it!", ui::vbExclamation,
               "Error");
    return;
  }
  const long rowsBefore = VSFG1->Rows();
  bool stopped = false;
  {
    WorkScope work(*this);
    // Each press classifies only what it extracts itself. Every entry keeps its own path
    // inside the folder, so entries of one file name in different folders of the
    // archive each arrive and each get their row.
    ExtractFolder = ExtractedFolder();
    Renew(ExtractFolder);
    const std::vector<long> indexes = SelectedEntryRows();
    archive::ExtractResult result;
    RunStep(kWindow, [&] { result = Extract(indexes, ExtractFolder, true); });
    unsetCursor();
    MakeWritable(ExtractFolder + "\\*.*");
    TellNotExtracted(result);
    GetStock();
    stopped = work.Busy().AbortRequested();
  }
  if (stopped) {
    // A close of the window stopped the extraction or the classifying: the grid holds
    // only the rows made before.
    ui::MsgBox("The listing was stopped: " + std::to_string(VSFG1->Rows() - rowsBefore) +
                   " item(s) had been added to the grid.",
               ui::vbExclamation + ui::vbOKOnly, ui::kProgramTitle);
    return;
  }
  ui::MsgBox("Selected items have been added to the grid.", ui::vbInformation + ui::vbOKOnly, ui::kProgramTitle);
}

void frmAssetsAP::GetStock() {
  const ProcedureScope procedure("GetStock");
  setCursor(Qt::WaitCursor);
  const std::string pattern = cp1252::FromQString(Text1->currentText());
  if (cp1252::EqualsNoCase(pattern, "*.bin")) BlueprintMode = true;
  else if (cp1252::EqualsNoCase(pattern, "*.TgPcDx") || cp1252::EqualsNoCase(pattern, "*.png"))
    BlueprintMode = false;
  MatchCounter = 0;
  // The extracted files are found first; then a job on a worker converts the blueprints
  // among them and the rows are made in the order found.
  std::vector<std::string> found;
  cScanPath SP;
  RunStep(kWindow, [&] { archives::UseFileScanSettings(SP, pattern); });
  SP.FileMatch = [&found](const std::string& name, const std::string& folder) { found.push_back(folder + name); };
  std::string folder = ExtractFolder;
  bool subFolders = true, sorted = false, masks = true, extended = false;
  RunStep(kWindow, [&] { SP.StartScan(folder, subFolders, sorted, masks, extended); });
  AddStockRows(found);
  Label5->setText(Q(archives::Spaced(VSFG1->Rows() - 1)));
  unsetCursor();
}

namespace {

bool IsShapeOrTexture(const std::string& file) {
  return EndsWithNoCase(file, ".TgPcDx") || EndsWithNoCase(file, ".GeoPcDx") || EndsWithNoCase(file, ".png");
}

// A found file's row, made by the job: empty when the file gets none (a blueprint that
// does not convert, or is not listed). The running number and the category filter are
// the window's after this file; what failed is told by the window in the file's turn.
struct FoundRow {
  std::string row;
  int32_t counter = 0;
  std::string categoryFilter;
  // What could not be read of the text, each with the reader that tells it.
  std::vector<std::pair<const char*, RuntimeError>> readFailures;
  std::optional<RuntimeError> failure;  // the converter's text unread, or the row unmade
};

// What the rows are made of, read on the window's thread before the job starts.
struct RowSource {
  std::string extractFolder, provider, product, language;
  std::vector<std::string> selectedNames;
  bool blueprints = false;
};

// The row of `full` as the window lists it; `xml` is a blueprint's text.
std::string RowOf(const RowSource& source, const std::string& full, const std::string& xml, std::string& categoryFilter,
                  int32_t& counter) {
  const std::string& folder = source.extractFolder;
  const std::string inside = full.size() > folder.size() + 1 &&
                                     cp1252::EqualsNoCase(full.substr(0, folder.size()), folder)
                                 ? full.substr(folder.size() + 1)
                                 : paths::NameOf(full);
  const archives::RowKey key{source.provider, source.product, archives::EntryPathAt(inside, source.selectedNames)};
  if (IsShapeOrTexture(full)) return archives::ThreeFieldRow(key);
  if (EndsWithNoCase(full, ".bin") && source.blueprints)
    return archives::BlueprintRow(xml, key, source.language, categoryFilter, counter);
  return archives::OtherFileRow(key, counter);
}

}  // namespace

void frmAssetsAP::AddStockRows(const std::vector<std::string>& found) {
  const converter::Kind kind = converter::CurrentKind();  // read here: the job reads no setting
  const RowSource source{ExtractFolder, ArchiveProvider, ArchiveProduct, LanguageName, SelectedNames, BlueprintMode};
  std::string categoryFilter = CategoryFilter;
  int32_t counter = MatchCounter;
  const auto addRow = [&](FoundRow& made) {
    const ProcedureScope procedure("SP_FileMatch");
    for (const auto& [reader, e] : made.readFailures) ReportError("frmAssets", reader, e.Number(), e.Description());
    MatchCounter = made.counter;
    if (CategoryFilter != made.categoryFilter) CategoryFilter = made.categoryFilter;
    if (made.failure) {
      ReportError(kWindow, CurrentProcedureName, made.failure->Number(), made.failure->Description());
      return;
    }
    if (!made.row.empty()) VSFG1->AddItem(made.row);
  };
  std::optional<ui::BusyScope> own;
  ui::BusyScope* busy = ui::BusyScope::Current();
  if (!busy) busy = &own.emplace();
  work::RunJob<FoundRow>(
      *busy,
      [&](work::Channel<FoundRow>& out) {
        // Each blueprint's file is read, and its text written, into the room the last
        // one left: the job hands over only the rows.
        std::string bytes, xml;
        converter::XmlBesideWriter beside;  // each folder's names read once
        for (std::size_t i = 0; i < found.size() && !out.Stopped(); ++i) {
          FoundRow made;
          const std::string& full = found[i];
          xml.clear();
          if (!IsShapeOrTexture(full) && EndsWithNoCase(full, ".bin") && source.blueprints) {
            // A blueprint that does not convert gets no row; its old XML is deleted first.
            // The XML beside it is the user's to open; the row is made from the text the
            // built-in codec laid out in memory, which that file holds.
            const std::string xmlPath = full.substr(0, full.size() - 3) + "xml";
            if (kind == converter::Kind::Native) {
              if (!converter::LayOutFileInMemory(full, xml, bytes) || !beside.Write(xml, xmlPath)) {
                xml.clear();
                std::error_code ec;  // one that cannot go is replaced at the next extraction
                paths::InternalPath(xmlPath).Remove(ec);
              }
            } else if (out.Ask([&] { return converter::ToXml(full, xmlPath).ok ? 1 : 0; }) == 1) {
              try {
                ReadTextFile(xmlPath, xml);
              } catch (const RuntimeError& e) {
                made.failure = e;
              }
            }
          }
          if (!made.failure) {
            // The readers of the row's values hand their failures over: the window tells them.
            const assets::DetailFailuresTo failures(
                [&made](const RuntimeError& e) { made.readFailures.emplace_back("GetDetail", e); },
                [](const RuntimeError&) {}, [&made](const RuntimeError& e) { made.readFailures.emplace_back("GetName", e); });
            RunStepWith([&made](const RuntimeError& e) { made.failure = e; },
                        [&] { made.row = RowOf(source, full, xml, categoryFilter, counter); });
          }
          made.counter = counter;
          made.categoryFilter = categoryFilter;
          out.Report(std::move(made));
        }
      },
      [&](std::vector<FoundRow>& handed) {
        for (FoundRow& made : handed) addRow(made);
        Label5->setText(Q(archives::Spaced(VSFG1->Rows() - 1)));
      });
}

// ---- XML values ---------------------------------------------------------------------------------

void frmAssetsAP::GetDetail(const std::string& xml, int32_t& position, const std::string& tag, std::string& value) {
  const ProcedureScope procedure("GetDetail");
  elementtext::ReadValue(xml, position, tag, value, Report);
}

void frmAssetsAP::PutDetail(std::string& xml, int32_t& position, const std::string& tag, const std::string& value) {
  const ProcedureScope procedure("PutDetail");
  PutDetailWith(xml, position, tag, value, Report);
}

void frmAssetsAP::PutDetailWith(std::string& xml, int32_t& position, const std::string& tag, const std::string& value,
                                const std::function<void(const RuntimeError&)>& failed) {
  // The position moves to the closing tag in the changed text, where a following call
  // that starts there finds the next element.
  int32_t at = position;
  std::string old;
  elementtext::ReadValue(xml, at, tag, old, [](const RuntimeError&) {});
  elementtext::ReplaceValue(xml, position, tag, value, failed);
  if (position > 0) position += static_cast<int32_t>(value.size()) - static_cast<int32_t>(old.size());
}
