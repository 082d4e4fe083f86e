#include "resultgrid/ResultGridShared.h"
#include "routetools/RouteScans.h"

#include <QWidget>
#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/CommandLookups.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/WorkFolder.h"
#include "resultgrid/frmListRS.h"
#include "routetools/RouteScanText.h"
#include "routetools/RouteToolsShared.h"
#include "routetools/RouteWork.h"
#include "routetools/ScanJob.h"
#include "platform/JobAhead.h"
#include "platform/Worker.h"

using namespace routescan;

namespace {

constexpr const char* kWindow = "frmDelRoute";

// A file pattern with "*" and "?", letter case ignored as the file list does.
bool Matches(const std::string& name, const std::string& pattern) {
  const std::string n = cp1252::Lower(name), p = cp1252::Lower(pattern);
  std::size_t i = 0, j = 0, star = std::string::npos, mark = 0;
  while (i < n.size()) {
    if (j < p.size() && (p[j] == '?' || p[j] == n[i])) {
      ++i;
      ++j;
    } else if (j < p.size() && p[j] == '*') {
      star = j++;
      mark = i;
    } else if (star != std::string::npos) {
      j = star + 1;
      i = ++mark;
    } else {
      return false;
    }
  }
  while (j < p.size() && p[j] == '*') ++j;
  return j == p.size();
}

// The folder to scan, without a trailing "\", spelt as it is on disk, so the thousands
// of tile paths made from it are found as written, never name by name without regard to
// case; empty when it is not there. Only reading is needed, so a route the user may not
// write to is scanned all the same.
std::string ScanFolder(const std::string& folder) {
  std::string f = folder;
  while (f.size() > 1 && f.back() == '\\') f.pop_back();
  const paths::InternalPath path(f);
  return path.IsFolder() ? paths::InternalPath::FromNative(path.Native()).Text() : std::string();
}

std::string Assets() { return paths::Join(SimulatorPath, "Assets"); }

void DeleteIfThere(scanjob::Link& link, const std::string& path) {
  link.Try(kWindow, nullptr, [&] {
    if (FileExists(path)) fileops::DeleteFile(path);
  });
}

// A blueprint file a scan tests (BlueprintFile: the file its reference names), whether
// it is there, and whether it is a transfer point (whose own blueprints are read as well).
struct BlueprintFound {
  std::string path;
  bool present = false, transfer = false;
};

// The blueprint files a scan tests, each asked of the file system once: a route names
// the same few hundred blueprints in thousands of tiles. The pool's pieces share it; an
// entry stays in place for the scan's life.
class BlueprintPresence {
 public:
  const BlueprintFound& Test(std::string path) {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      if (const auto it = known_.find(path); it != known_.end()) return it->second;
    }
    BlueprintFound found;
    found.path = path;
    found.present = FileExists(path);
    found.transfer = cp1252::Lower(path).find("transferpoints") != std::string::npos;
    const std::lock_guard<std::mutex> hold(lock_);
    return known_.emplace(std::move(path), std::move(found)).first->second;
  }

 private:
  std::mutex lock_;
  std::unordered_map<std::string, BlueprintFound> known_;
};

// One tile of a scan: its XML and what the scanner's look at it found.
struct TileText {
  enum class State { Read, Failed, Stopped };
  State state = State::Failed;  // Stopped: the guard's Abort dropped it before it was read
  std::string xml;
  // The general scanner's look: the blueprint file each reference names, in order, and
  // how the reading of the references ended.
  std::vector<const BlueprintFound*> blueprints;
  LineScan::Fault fault = LineScan::Fault::None;
  // The pack scanner's look: whether the tile names the pack at all.
  bool holdsNames = false;
  // The placed-item scanners' look: the items, each with its blueprint in `blueprints`.
  std::vector<PlacedItem> placed;
};

// The XML of a scan's tiles, in their order, for the scan's job. With the built-in codec
// each tile is read and decoded in memory ahead of its turn, several at once on the
// shared pool, while the job goes through the ones before it; a converter program
// converts each one into its working file on the window's thread when its turn comes.
// `look` (no widget, no shared value) reads what the scanner needs from each tile's XML,
// on the pool with the decoding.
class TileTexts {
 public:
  using Look = std::function<void(TileText&)>;
  TileTexts(scanjob::Link& link, const std::string& folder, const std::vector<std::string>& files, Look look = {})
      : link_(link),
        folder_(folder),
        files_(files),
        look_(std::move(look)),
        ahead_(link.Kind() == converter::Kind::Native),
        pieces_(link.Stop()) {}

  bool InMemory() const { return ahead_; }

  // Tile `index` (taken in order), converted through `workXml` by a converter program.
  TileText Next(std::size_t index, const std::string& workXml) {
    TileText tile;
    if (!ahead_) {
      if (!link_.ToXml(paths::Join(folder_, files_[index]), workXml)) {
        tile.state = TileText::State::Stopped;
        return tile;
      }
      if (!FileExists(workXml)) return tile;
      tile.xml = ReadTextFileOrEmpty(workXml);
      tile.state = TileText::State::Read;
      if (look_) look_(tile);
      return tile;
    }
    if (taken_ == group_.size()) {
      // The next group of tiles, and more groups queued behind it.
      while (queued_ < files_.size() && pieces_.Pending() < kGroupsAhead) {
        std::vector<std::string> paths;
        for (; queued_ < files_.size() && paths.size() < kGroup; ++queued_)
          paths.push_back(paths::Join(folder_, files_[queued_]));
        pieces_.Add([paths = std::move(paths), look = look_, stop = &link_.Stop()] {
          std::vector<TileText> read(paths.size());
          std::size_t k = 0;
          for (; k < paths.size() && !*stop; ++k) {
            const std::optional<std::string> binary = fileops::ReadFileBytes(paths[k]);
            if (!binary || !converter::DecodeInMemory(*binary, read[k].xml)) continue;
            read[k].state = TileText::State::Read;
            if (look) look(read[k]);
          }
          // The tiles a stop left unread are dropped, as a stop drops a piece not begun.
          for (; k < paths.size(); ++k) read[k].state = TileText::State::Stopped;
          return read;
        });
      }
      std::optional<std::vector<TileText>> next;
      if (pieces_.Pending() > 0) next = pieces_.Next();
      group_ = next ? std::move(*next) : std::vector<TileText>();
      taken_ = 0;
      if (group_.empty()) {
        tile.state = TileText::State::Stopped;  // a piece is dropped only by a stop
        return tile;
      }
    }
    return std::move(group_[taken_++]);
  }

 private:
  // Tiles are read in groups, so the pool's threads are woken once for several tiles.
  static constexpr std::size_t kGroup = 8;
  static constexpr std::size_t kGroupsAhead = 32;
  scanjob::Link& link_;
  std::string folder_;
  const std::vector<std::string>& files_;
  Look look_;
  bool ahead_;
  std::size_t queued_ = 0;
  std::vector<TileText> group_;  // the group being taken
  std::size_t taken_ = 0;
  work::JobAhead<std::vector<TileText>> pieces_;  // last: its pieces end before the rest goes
};

// A tile's XML kept as its working file, as a converter program leaves it.
void KeepWorkFile(scanjob::Link& link, const std::string& path, const std::string& xml) {
  link.Try(kWindow, nullptr, [&] { fileops::ReplaceFileBytes(paths::ToNative(path), xml); });
}

// Copies `source` into the work folder `work` under its own stem (a failed copy is
// reported) and converts it there; the stem, which becomes the window's `windowStem`.
std::string ConvertWorkCopy(scanjob::Link& link, const std::string& source, const std::string& work,
                            std::string& windowStem) {
  const std::string stem = StemOf(paths::NameOf(source));
  link.Try(kWindow, nullptr, [&] { fileops::CopyFile(source, paths::Join(work, stem + "bin")); });
  const std::string workStem = paths::Join(work, stem);
  link.Window([&windowStem, workStem] {
    windowStem = workStem;
    return true;
  });
  link.ToXml(workStem + "bin", workStem + "xml");
  return workStem;
}

// The XML of the blueprint `source`, which is only read. The built-in codec reads and
// decodes it in memory, as its own conversion would lay it out: no work copy is written
// (a finder may read one blueprint per placed item). A converter program converts a work
// copy in `work` (ConvertWorkCopy), whose files go once they are read. Empty when it
// cannot be read or converted.
std::string BlueprintXml(scanjob::Link& link, const std::string& source, const std::string& work,
                         std::string& windowStem) {
  std::string xml;
  if (link.Kind() == converter::Kind::Native) {
    converter::LayOutFileInMemory(source, xml);
    return xml;
  }
  const std::string workStem = ConvertWorkCopy(link, source, work, windowStem);
  xml = ReadTextFileOrEmpty(workStem + "xml");
  DeleteIfThere(link, workStem + "xml");
  DeleteIfThere(link, workStem + "bin");
  return xml;
}

// The guard's Abort (the user's "&Abort" or a close) ended the scan before a tile was
// read: the scan ends as at an abort, nothing failed.
void EndAsAborted(scanjob::Link& link) {
  link.Window([] {
    ScanAborted = true;
    return true;
  });
}

// Makes the work folder when it is not there.
void EnsureFolder(scanjob::Link& link, const std::string& folder) {
  link.Try(kWindow, nullptr, [&] {
    std::string probe = folder;
    if (!FolderExists(probe)) MakeFolderPath(folder);
  });
}

// The working XML files a scan may find in its work folder: those there as it starts and
// those it keeps. With the built-in codec a tile's XML is written only when kept, so a
// tile without a missing blueprint has an earlier XML to delete only when its name is
// among these; a converter program writes every tile's (`listed` false: every name may be
// there).
class WorkFilesLeft {
 public:
  WorkFilesLeft(const std::string& folder, bool listed) : listed_(listed) {
    if (!listed_) return;
    const paths::InternalPath path(folder);
    if (path.IsFolder())
      for (const std::string& name : path.FileNames()) names_.insert(cp1252::Lower(name));
  }
  bool MayHold(const std::string& file) const { return !listed_ || names_.count(cp1252::Lower(paths::NameOf(file))); }
  void Kept(const std::string& file) {
    if (listed_) names_.insert(cp1252::Lower(paths::NameOf(file)));
  }

 private:
  bool listed_;
  std::unordered_set<std::string> names_;
};

// The work files of a tile walk: a tile's XML kept as its work file (the built-in codec
// writes it; a converter program wrote it already), or an earlier scan's deleted.
class TileWork {
 public:
  TileWork(scanjob::Link& link, const TileTexts& texts, const std::string& folder, bool ownFolder)
      : link_(link), inMemory_(texts.InMemory()), folder_(folder), left_(folder, inMemory_ && ownFolder) {}
  void Keep(const std::string& xml, const std::string& text) {
    if (!inMemory_) return;
    EnsureFolder(link_, folder_);
    KeepWorkFile(link_, xml, text);
    left_.Kept(xml);
  }
  void Drop(const std::string& xml) {
    if (left_.MayHold(xml)) DeleteIfThere(link_, xml);
  }

 private:
  scanjob::Link& link_;
  bool inMemory_;
  std::string folder_;
  WorkFilesLeft left_;
};

// The walk the tile scanners share: for each tile of `files`, `turn(index, tile, stem)`
// hands its turn to the window (false ends the walk); its text is then taken (a converter
// program writing it in `work`, made first when `ensure`) and handed to
// `onTile(tile, xml, text)`, which returns false to end the walk. A tile a stop dropped
// ends the walk as at an abort.
template <typename Turn, typename OnTile>
void WalkTiles(scanjob::Link& link, TileTexts& texts, const std::vector<std::string>& files, const std::string& work,
               bool ensure, Turn&& turn, OnTile&& onTile) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& tile = files[i];
    const std::string stem = work + StemOf(tile);
    if (!turn(static_cast<long>(i), tile, stem)) return;
    if (ensure && !texts.InMemory()) EnsureFolder(link, work);
    const std::string xml = stem + "xml";
    const TileText text = texts.Next(i, xml);
    if (text.state == TileText::State::Stopped) return EndAsAborted(link);
    if (!onTile(tile, xml, text)) return;
  }
}

void Grow(VbArray<std::string>& list, long index, long step) {
  if (!list.Dimensioned()) list.ReDim(0, index + step);
  else if (index > list.UBound()) list.ReDimPreserve(index + step);
}

// The growth rule of AssetPaths: past its end it grows to AssetCount + 500.
void GrowAssets(VbArray<VbValue>& paths, long index) {
  if (!paths.Dimensioned()) paths.ReDim(0, index + 500);
  else if (index > paths.UBound()) paths.ReDimPreserve(index + 500);
}

}  // namespace

RouteScans::RouteScans(RouteWindow& window) : RouteScans(window.Controls(), window.State(), window.ScanState()) {}

RouteScans::RouteScans(const RouteWindowControls& controls, frmDelRouteState& window, RouteScanState& scan)
    : c_(controls), window_(window), scan_(scan) {}

bool RouteScans::AbortSeen() {
  if (const ui::BusyScope* busy = ui::BusyScope::Current(); busy && busy->AbortRequested()) ScanAborted = true;
  return ScanAborted;
}

void RouteScans::CloseResultWindow() {
  if (!frmListRS::IsLoaded()) return;
  frmListRS* w = frmListRS::Instance();
  w->close();
  delete w;  // at once, not at the next event loop turn, so the next touch loads anew
}

std::vector<std::string> RouteScans::TileFiles(const std::string& folder) const {
  // Listed and sorted off the window's thread under the open guard (a route's folder of
  // tens of thousands of tiles held the window half a second), in place with none open.
  return work::OffThread([&folder, pattern = FilePattern](const work::StopFlag&) {
    // Sorted ignoring letter case, then letter for letter; each name's key folded once.
    std::vector<std::pair<std::string, std::string>> keyed;  // (key, name)
    for (std::string& name : paths::InternalPath(folder).FileNames())
      if (Matches(name, pattern)) keyed.emplace_back(cp1252::Lower(name), std::move(name));
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::string> names;
    names.reserve(keyed.size());
    for (auto& [key, name] : keyed) names.push_back(std::move(name));
    return names;
  });
}

void RouteScans::Progress(long index, long count, const std::string& label, bool oneRowFull) {
  std::optional<int> percent = ProgressPercent(index, count);
  if (!percent && oneRowFull && count == 1) percent = 100;  // a walk of one row is complete
  if (!percent || !c_.el) return;
  c_.el->SetPercent(*percent);
  c_.el->SetCaption(label + std::to_string(*percent) + " %");
}

void RouteScans::Record(std::string&& path, bool positions) {
  RouteScanState& s = scan_;
  ++s.AssetCount;
  GrowAssets(window_.AssetPaths, s.AssetCount);
  window_.AssetPaths(s.AssetCount) = std::move(path);
  if (positions) {
    const long upper = window_.AssetPaths.UBound();
    for (auto* list : {&s.AssetTiles, &s.AssetX, &s.AssetZ, &s.AssetXOffset, &s.AssetZOffset})
      Grow(*list, s.AssetCount, upper - s.AssetCount);
  }
}

void RouteScans::AddResultRow(const std::string& row) { frmListRS::Instance()->List1->AddItem(row); }

// ---- the general scanner ------------------------------------------------------------------

// What a tile's look found, for the window: missing-blueprint rows and recorded paths,
// each in the order found.
struct RouteScans::Finds {
  std::vector<std::string> rows, recorded;
  bool missing = false;  // the tile has a missing blueprint
  // A placed item's blueprint with its tile and position (and its ribbon's offsets).
  struct Placed {
    std::string path{}, tile{}, x{}, z{}, xOffset{}, zOffset{};
    bool offsets = false;
  };
  std::vector<Placed> placed;
  std::string report;  // lines for ReportTo
};

bool RouteScans::TileTurn(scanjob::Link& link, long index, long count, const std::string& label,
                          const std::string& tile, const std::string& stem) {
  link.Window([this, index, count, label, tile, stem] {
    Progress(index, count, label);
    if (ScanAborted) return false;
    scan_.CurrentTile = tile;
    scan_.TileHasMissing = false;
    if (TileStarted) TileStarted(index, tile);
    window_.WorkStem = stem;
    // The guard's Abort (a close of the window) meanwhile ends the scan before the tile
    // is read; a flag the hook set lets this tile finish first.
    if (const ui::BusyScope* busy = ui::BusyScope::Current(); !busy || !busy->AbortRequested()) return true;
    ScanAborted = true;
    return false;
  });
  if (!link.Stopped()) return true;
  EndAsAborted(link);
  return false;
}

void RouteScans::Hand(scanjob::Link& link, Finds finds) {
  // The texts were made in the job: the window's thread moves them into its lists.
  link.Window([this, finds = std::move(finds)]() mutable {
    for (const std::string& row : finds.rows) AddResultRow(row);
    for (std::string& path : finds.recorded) Record(std::move(path), false);
    if (finds.missing) scan_.TileHasMissing = true;
    if (ReportTo) *ReportTo += finds.report;
    RouteScanState& s = scan_;
    for (Finds::Placed& p : finds.placed) {
      Record(std::move(p.path), true);
      s.AssetTiles(s.AssetCount) = std::move(p.tile);
      s.AssetX(s.AssetCount) = std::move(p.x);
      s.AssetZ(s.AssetCount) = std::move(p.z);
      if (!p.offsets) continue;
      s.AssetXOffset(s.AssetCount) = std::move(p.xOffset);
      s.AssetZOffset(s.AssetCount) = std::move(p.zOffset);
    }
    return true;
  });
}

void RouteScans::Transfer(scanjob::Link& link, const Place& place, const std::string& blueprintPath,
                          const std::string& itemKind, const std::string& tile, Finds& finds) {
  const std::string name = paths::NameOf(blueprintPath);
  const std::string working = paths::Join(place.work, name.substr(0, name.size() >= 3 ? name.size() - 3 : 0) + "xml");
  if (!link.ToXml(blueprintPath, working)) return;
  for (const Reference& ref : ReadTransferReferences(ReadTextFileOrEmpty(working))) {
    const std::string path = BlueprintFile(place.simulator, ref.provider, ref.product, ref.blueprintId);
    if (!FileExists(path)) {
      finds.rows.push_back(MissingRow(path, itemKind, tile));
      finds.missing = true;
    } else {
      finds.recorded.push_back(path);
    }
  }
  // The transfer point's working XML stays in the work folder.
}

RouteScans::Place RouteScans::Here() { return {SimulatorPath, workfolder::Path(kRouteWorkFolder)}; }

// ---- the general scanner ------------------------------------------------------------------

void RouteScans::CheckForFiles(const std::string& folder, const std::string& itemKind) {
  const ProcedureScope procedure("CheckForFiles");
  const std::string f = ScanFolder(folder);
  if (f.empty()) return;
  scan_.TileHasMissing = false;
  const KindInfo kind = KindOf(itemKind);
  const std::vector<std::string> files = TileFiles(f);
  const long count = static_cast<long>(files.size());
  const Place place = Here();
  const std::string work = paths::Join(place.work, kind.subfolder);
  scanjob::Run(files.size(), [&](scanjob::Link& link) {
    // Each tile's references and whether their blueprints are there, found on the pool.
    TileTexts texts(link, f, files,
                    [simulator = place.simulator, presence = std::make_shared<BlueprintPresence>()](TileText& t) {
                      const LineScan scan = ReadReferenceLines(t.xml);
                      t.fault = scan.fault;
                      bool kept = false;  // the tile's XML may become its kept work file
                      for (const Reference& ref : scan.references) {
                        const BlueprintFound& b =
                            presence->Test(BlueprintFile(simulator, ref.provider, ref.product, ref.blueprintId));
                        t.blueprints.push_back(&b);
                        kept = kept || !b.present || b.transfer;
                      }
                      if (!kept) std::string().swap(t.xml);  // not needed again: let go of it here
                    });
    const auto turn = [&](long i, const std::string& tile, const std::string& stem) {
      return TileTurn(link, i, count, kind.label, tile, stem);
    };
    TileWork kept(link, texts, work, !kind.subfolder.empty());
    std::string lastPath;
    // A converter program writes each tile's XML in the work folder; the built-in codec
    // writes only the tiles kept.
    WalkTiles(link, texts, files, work, true, turn, [&](const std::string& tile, const std::string& xml, const TileText& text) {
      if (text.state == TileText::State::Failed) {
        // The working XML cannot be opened: the scan ends with the classic message.
        link.Ask([&] {
          return ui::MsgBox("Error line =  2\r\nStrpath = " + paths::DisplayText(paths::Join(f, tile)) +
                                "\r\nStrfull = " + (lastPath.empty() ? lastPath : paths::DisplayText(lastPath)),
                            ui::vbExclamation + ui::vbOKOnly);
        });
        return false;
      }
      Finds finds;
      for (const BlueprintFound* b : text.blueprints) {
        lastPath = b->path;
        if (b->transfer) Transfer(link, place, b->path, itemKind, tile, finds);
        if (!b->present) {
          finds.rows.push_back(MissingRow(b->path, itemKind, tile));
          finds.missing = true;
        }
        finds.recorded.push_back(b->path);
      }
      const bool missing = finds.missing;
      Hand(link, std::move(finds));
      if (text.fault != LineScan::Fault::None)
        link.Ask([&] { return ui::MsgBox(FaultMessage(text.fault, kind.label, tile), ui::vbExclamation + ui::vbOKOnly); });
      if (missing) kept.Keep(xml, text.xml);
      else kept.Drop(xml);
      return true;
    });
  });
}

void RouteScans::getTransfer(const std::string& blueprintPath, const std::string& itemKind,
                             const std::string& tile) {
  const ProcedureScope procedure("getTransfer");
  const Place place = Here();
  scanjob::Run(1, [&](scanjob::Link& link) {
    Finds finds;
    Transfer(link, place, blueprintPath, itemKind, tile, finds);
    Hand(link, std::move(finds));
  });
}

// ---- element scanners --------------------------------------------------------------------

void RouteScans::CheckForFiles2(const std::string& folder, const std::string& itemKind) {
  const ProcedureScope procedure("CheckForFiles2");
  ScanPlaced(folder, itemKind, "<cDynamicEntity");
}
void RouteScans::CheckForFiles3(const std::string& folder, const std::string& itemKind) {
  const ProcedureScope procedure("CheckForFiles3");
  ScanPlaced(folder, itemKind, "<Network-cLoftRibbon");
}
void RouteScans::CheckForFiles4(const std::string& folder, const std::string& itemKind) {
  const ProcedureScope procedure("CheckForFiles4");
  ScanPlaced(folder, itemKind, "<Network-cRoadRibbon");
}

void RouteScans::ScanPlaced(const std::string& folder, const std::string& itemKind, const std::string& element) {
  const std::string f = ScanFolder(folder);
  if (f.empty()) return;
  const KindInfo kind = KindOf(itemKind);
  const std::vector<std::string> files = TileFiles(f);
  const long count = static_cast<long>(files.size());
  const Place place = Here();
  const std::string work = paths::Join(place.work, kind.subfolder);
  scanjob::Run(files.size(), [&](scanjob::Link& link) {
    // Each tile's placed items and whether their blueprints are there, found on the pool.
    TileTexts texts(link, f, files,
                    [simulator = place.simulator, element, presence = std::make_shared<BlueprintPresence>()](TileText& t) {
                      bool missing = false;  // the tile's XML stays as its work file
                      t.placed = ReadPlacedItems(t.xml, element);
                      for (const PlacedItem& item : t.placed) {
                        const BlueprintFound& b = presence->Test(
                            BlueprintFile(simulator, item.ref.provider, item.ref.product, item.ref.blueprintId));
                        t.blueprints.push_back(&b);
                        missing = missing || !b.present;
                      }
                      if (!missing) std::string().swap(t.xml);  // not needed again: let go of it here
                    });
    const auto turn = [&](long i, const std::string& tile, const std::string& stem) {
      return TileTurn(link, i, count, kind.label, tile, stem);
    };
    TileWork kept(link, texts, work, !kind.subfolder.empty());
    WalkTiles(link, texts, files, work, false, turn, [&](const std::string& tile, const std::string& xml, const TileText& text) {
      Finds finds;
      bool missing = false;
      for (std::size_t k = 0; k < text.placed.size(); ++k) {
        const PlacedItem& item = text.placed[k];
        const BlueprintFound& b = *text.blueprints[k];
        if (!b.present) {
          finds.report += PlacedReportLine(b.path, itemKind, tile, item);
          missing = true;
          continue;
        }
        finds.placed.push_back({.path = b.path, .tile = tile, .x = item.x, .z = item.z});
      }
      Hand(link, std::move(finds));
      if (missing) kept.Keep(xml, text.xml);
      else kept.Drop(xml);
      return true;
    });
  });
}

void RouteScans::CheckForFiles5(const std::string& folder, const std::string& itemKind) {
  const ProcedureScope procedure("CheckForFiles5");
  const std::string f = ScanFolder(folder);
  if (f.empty()) return;
  const KindInfo kind = KindOf(itemKind);
  const std::string tile = "Tracks.bin";
  const Place place = Here();
  const std::string stem = paths::Join(place.work, kind.subfolder + StemOf(tile));
  scanjob::Run([&](scanjob::Link& link) {
    link.Window([this, tile, stem] {
      scan_.CurrentTile = tile;
      window_.WorkStem = stem;
      return true;
    });
    // The whole track network: a large file, converted and read in the job.
    const std::string xml = stem + "xml";
    if (!link.ToXml(paths::Join(f, tile), xml)) return;
    Finds finds;
    bool missing = false;
    BlueprintPresence presence;
    for (const TrackRibbon& ribbon : ReadTrackRibbons(ReadTextFileOrEmpty(xml))) {
      for (const Reference& ref : ribbon.items) {
        const BlueprintFound& b = presence.Test(BlueprintFile(place.simulator, ref.provider, ref.product, ref.blueprintId));
        if (!b.present) {
          finds.report += TrackReportLine(b.path, itemKind, ribbon);
          missing = true;
          break;  // the ribbon's later items are not examined
        }
        finds.placed.push_back({.path = b.path,
                                .tile = tile,
                                .x = ribbon.xTile,
                                .z = ribbon.zTile,
                                .xOffset = ribbon.xOffset,
                                .zOffset = ribbon.zOffset,
                                .offsets = true});
      }
    }
    Hand(link, std::move(finds));
    if (!missing) DeleteIfThere(link, xml);
  });
}

void RouteScans::CheckForFiles6(const std::string& folder, const std::string& itemKind, const std::string& provider,
                                const std::string& product) {
  const ProcedureScope procedure("CheckForFiles6");
  const std::string f = ScanFolder(folder);
  if (f.empty()) return;
  scan_.TileHasMissing = false;
  const KindInfo kind = KindOf(itemKind);
  const std::vector<std::string> files = TileFiles(f);
  const long count = static_cast<long>(files.size());
  const Place place = Here();
  const std::string work = paths::Join(place.work, kind.subfolder);
  scanjob::Run(files.size(), [&](scanjob::Link& link) {
    // Each tile's items of the pack and their blueprint files, found on the pool.
    TileTexts texts(link, f, files,
                    [simulator = place.simulator, provider, product,
                     presence = std::make_shared<BlueprintPresence>()](TileText& t) {
                      for (const std::string& id : ReadProductItems(t.xml, provider, product, &t.holdsNames))
                        t.blueprints.push_back(&presence->Test(BlueprintFile(simulator, provider, product, id)));
                      if (t.holdsNames) std::string().swap(t.xml);  // not kept: let go of it here
                    });
    const auto turn = [&](long i, const std::string& tile, const std::string& stem) {
      return TileTurn(link, i, count, kind.label, tile, stem);
    };
    TileWork kept(link, texts, work, !kind.subfolder.empty());
    WalkTiles(link, texts, files, work, false, turn, [&](const std::string&, const std::string& xml, const TileText& text) {
      if (!text.holdsNames) {
        // Passed over at once; its working XML stays.
        if (text.state == TileText::State::Read) kept.Keep(xml, text.xml);
        return true;
      }
      // Each blueprint is listed whether it exists or not.
      Finds finds;
      for (const BlueprintFound* b : text.blueprints) finds.recorded.push_back(b->path);
      Hand(link, std::move(finds));
      // No item of this scan is missing: the tile's working XML goes.
      kept.Drop(xml);
      return true;
    });
  });
}

// ---- geometry -------------------------------------------------------------------------------

void RouteScans::FindGeopcdx() { FindGeometry(true); }
void RouteScans::FindGeopcdx2() { FindGeometry(false); }

void RouteScans::FindGeometry(bool toList) {
  const char* name = toList ? "FindGeopcdx" : "FindGeopcdx2";
  const ProcedureScope procedure(name);
  if (!toList) GeometryFiles.ReDim(0, 500);
  FlexGrid* grid = c_.List3;
  std::vector<std::string> listed;
  for (long i = 0; grid && i < grid->Rows(); ++i) listed.push_back(grid->TextMatrix(i, 0));
  const long rows = static_cast<long>(listed.size());
  const std::string work = workfolder::Path(kRouteWorkFolder), assets = Assets();
  // A blueprint placed many times is read once: its rows list the same files. The files
  // and folders are asked of the system once for the whole command.
  const paths::CommandLookups lookups;
  std::unordered_map<std::string, std::vector<std::string>> filesOf;
  const bool whole = scanjob::Run(listed.size(), [&](scanjob::Link& link) {
    for (long i = 0; i < rows; ++i) {
      link.Window([this, i, rows] {
        Progress(i, rows, "Finding GeoPcDx/XSec Files ", true);
        if (AbortSeen()) return false;
        c_.List3->Select(i, 0);
        return true;
      });
      if (link.Stopped()) return;
      const std::string& p = listed[static_cast<std::size_t>(i)];
      if (!FileExists(p)) continue;
      auto known = filesOf.find(p);
      if (known == filesOf.end()) {
        const GeometrySlots found = ReadGeometry(BlueprintXml(link, p, work, window_.WorkStem), assets);
        std::vector<std::string> files;
        for (const std::string* slot : found.InOrder())
          if (!slot->empty() && FileExists(*slot)) files.push_back(*slot);
        known = filesOf.emplace(p, std::move(files)).first;
      }
      std::vector<std::string> files = known->second;
      link.Window([this, toList, files = std::move(files)] {
        for (const std::string& file : files) {
          if (toList) {
            AddResultRow(file);
          } else {
            GeometryFiles(GeometryFileCount) = file;
            ++GeometryFileCount;
            if (GeometryFileCount > GeometryFiles.UBound()) GeometryFiles.ReDimPreserve(GeometryFileCount + 100);
          }
        }
        return true;
      });
    }
  });
  if (!whole) return;  // ended by "&Abort" or a close
  if (!toList) {
    --GeometryFileCount;
    if (GeometryFileCount > 1) GeometryFiles.ReDimPreserve(GeometryFileCount);
  }
}

// ---- audio -----------------------------------------------------------------------------------

void RouteScans::AddSound(const std::string& path) {
  RouteScanState& s = scan_;
  auto& sounds = window_.UsedSounds;
  ++s.UsedSoundCount;
  if (!sounds.Dimensioned()) sounds.ReDim(1, s.UsedSoundCount + 500);
  else if (s.UsedSoundCount > sounds.UBound()) sounds.ReDimPreserve(s.UsedSoundCount + 500);
  sounds(s.UsedSoundCount) = path;
}

void RouteScans::GetAudio(const std::string& blueprintPath) { GetAudio(std::vector<std::string>{blueprintPath}); }

void RouteScans::GetAudio(const std::vector<std::string>& blueprints) {
  const ProcedureScope procedure("GetAudio");
  // Each conversion's XML goes before the next, so nothing of it can be read again.
  const std::string first = window_.WorkStem;
  const std::string work = workfolder::Path(kRouteWorkFolder), assets = Assets();
  scanjob::Run(blueprints.size(), [&](scanjob::Link& link) {
    std::string previous = first;
    for (const std::string& blueprintPath : blueprints) {
      if (link.Stopped()) return;
      if (!previous.empty()) DeleteIfThere(link, previous + "xml");
      // A blueprint that does not exist is passed over: the route check lists it already.
      if (!FileExists(blueprintPath)) continue;
      const std::string workStem = ConvertWorkCopy(link, blueprintPath, work, window_.WorkStem);
      previous = workStem;
      const AudioReferences audio = ReadAudio(ReadTextFileOrEmpty(workStem + "xml"));
      std::vector<std::string> sounds;
      std::string report;
      auto proxyPath = [&](const std::string& name, std::string& proxy) {
        proxy = paths::Join(assets, XmlTextShown(name) + ".proxyxml");
        if (FileExists(proxy)) return true;
        report += CalledByLine(proxy, blueprintPath);
        return false;
      };
      auto soundFiles = [&](const std::string& proxy, bool skipEmpty) {
        for (const std::string& name : ReadProxyFiles(ReadTextFileOrEmpty(proxy), skipEmpty)) {
          const std::string file = paths::Join(assets, XmlTextShown(name));
          if (FileExists(file)) sounds.push_back(file);
          else report += CalledByLine(file, blueprintPath);
        }
      };
      for (const std::string& name : audio.componentProxies) {
        std::string proxy;
        if (!proxyPath(name, proxy)) continue;
        sounds.push_back(proxy);
        soundFiles(proxy, false);
      }
      for (const std::string& name : audio.trackProxies) {
        if (name.empty()) continue;
        std::string proxy;
        if (!proxyPath(name, proxy)) continue;
        soundFiles(proxy, true);  // the proxy itself is not listed here
      }
      link.Window([this, sounds = std::move(sounds), report = std::move(report)] {
        if (ReportTo) *ReportTo += report;
        for (const std::string& sound : sounds) AddSound(sound);
        return true;
      });
      DeleteIfThere(link, workStem + "xml");
      DeleteIfThere(link, workStem + "bin");
    }
  });
}
