#include "resultgrid/ResultGridShared.h"
#include "routetools/RouteScans.h"

#include <QWidget>
#include <algorithm>
#include <cctype>
#include <optional>

#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/FlexGrid.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/WorkFolder.h"
#include "resultgrid/frmListRS.h"
#include "routetools/RouteScanText.h"
#include "routetools/RouteToolsShared.h"
#include "routetools/RouteWork.h"
#include "platform/Worker.h"

using namespace routescan;

namespace {

constexpr const char* kWindow = "frmDelRoute";

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A file pattern with "*" and "?", letter case ignored as the file list does.
bool Matches(const std::string& name, const std::string& pattern) {
  const std::string n = Lower(name), p = Lower(pattern);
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

// The folder to scan, without a trailing "\"; empty when it is not there. Only reading
// is needed, so a route the user may not write to is scanned all the same.
std::string ScanFolder(const std::string& folder) {
  std::string f = folder;
  while (f.size() > 1 && f.back() == '\\') f.pop_back();
  return paths::InternalPath(f).IsFolder() ? f : std::string();
}

// A name in the route window's work folder ("Scenery\" gives its Scenery folder).
std::string WorkFile(const std::string& name) { return paths::Join(workfolder::Path(kRouteWorkFolder), name); }
std::string Assets() { return paths::Join(SimulatorPath, "Assets"); }

// A blueprint file is present as written or, failing that, in its decoded form; the
// path is left decoded when the first test fails.
bool Present(std::string& path) {
  if (FileExists(path)) return true;
  DecodeXmlTextInPlace(path);
  return FileExists(path);
}

// The whole working file; a missing or empty one reads as "".
std::string ReadWhole(const std::string& path) {
  std::string text;
  try {
    ReadTextFile(path, text);
  } catch (const RuntimeError&) {
    text.clear();
  }
  return text;
}

void DeleteIfThere(const std::string& path) {
  RunStep(kWindow, [&] {
    if (FileExists(path)) fileops::DeleteFile(path);
  });
}

// The XML of a scan's tiles, in their order. With the built-in codec each tile is read
// and decoded in memory ahead of its turn, several at once on the shared pool, while the
// window's thread goes through the ones before it; a converter program converts each
// one into its working file when its turn comes.
class TileTexts {
 public:
  TileTexts(const std::string& folder, const std::vector<std::string>& files)
      : folder_(folder), files_(files), ahead_(converter::CurrentKind() == converter::Kind::Native) {}

  bool InMemory() const { return ahead_; }

  // The XML of tile `index` (taken in order) through `workXml`; false when the tile
  // could not be converted.
  bool Next(std::size_t index, const std::string& workXml, std::string& xml) {
    if (!ahead_) {
      converter::ToXml(paths::Join(folder_, files_[index]), workXml);
      if (!FileExists(workXml)) return false;
      xml = ReadWhole(workXml);
      return true;
    }
    while (queued_ < files_.size() && pieces_.Pending() < kAhead) {
      pieces_.Add([path = paths::Join(folder_, files_[queued_])](const work::StopFlag&) {
        std::optional<std::string> text;
        std::string binary;
        try {
          ReadTextFile(path, binary);
        } catch (const RuntimeError&) {
          return text;
        }
        std::string decoded;
        if (converter::DecodeInMemory(binary, decoded)) text = std::move(decoded);
        return text;
      });
      ++queued_;
    }
    std::optional<std::optional<std::string>> next = pieces_.Next();
    if (!next || !*next) return false;
    xml = std::move(**next);
    return true;
  }

 private:
  static constexpr std::size_t kAhead = 32;
  std::string folder_;
  const std::vector<std::string>& files_;
  bool ahead_;
  std::size_t queued_ = 0;
  work::InOrder<std::optional<std::string>> pieces_{kAhead};
};

// A tile's XML kept as its working file, as a converter program leaves it.
void KeepWorkFile(const std::string& path, const std::string& xml) {
  RunStep(kWindow, [&] { fileops::ReplaceFileBytes(paths::ToNative(path), xml); });
}

void Grow(VbArray<std::string>& list, long index, long step) {
  if (!list.Dimensioned()) list.ReDim(0, index + step);
  else if (index > list.UBound()) list.ReDimPreserve(index + step);
}

// The growth rule of AssetPaths: past its end it grows to AssetCount + 500.
void GrowAssets(long index) {
  auto& paths = DelRouteWindowState().AssetPaths;
  if (!paths.Dimensioned()) paths.ReDim(0, index + 500);
  else if (index > paths.UBound()) paths.ReDimPreserve(index + 500);
}

}  // namespace

RouteScans::RouteScans(const RouteWindowControls& controls) : c_(controls) {}

void RouteScans::CloseResultWindow() {
  if (!frmListRS::IsLoaded()) return;
  frmListRS* w = frmListRS::Instance();
  w->close();
  delete w;  // at once, not at the next event loop turn, so the next touch loads anew
}

std::vector<std::string> RouteScans::TileFiles(const std::string& folder) const {
  std::vector<std::string> names;
  for (std::string& name : paths::InternalPath(folder).FileNames())
    if (Matches(name, FilePattern)) names.push_back(std::move(name));
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string la = Lower(a), lb = Lower(b);
    return la != lb ? la < lb : a < b;
  });
  return names;
}

void RouteScans::Progress(long index, long count, const std::string& label, bool oneRowFull) {
  std::optional<int> percent = ProgressPercent(index, count);
  if (!percent && oneRowFull && count == 1) percent = 100;  // a walk of one row is complete
  if (!percent || !c_.el) return;
  c_.el->SetPercent(*percent);
  c_.el->SetCaption(label + std::to_string(*percent) + " %");
}

void RouteScans::Record(const std::string& path, bool positions) {
  RouteScanState& s = RouteScanValues();
  ++s.AssetCount;
  GrowAssets(s.AssetCount);
  DelRouteWindowState().AssetPaths(s.AssetCount) = path;
  if (positions) {
    const long upper = DelRouteWindowState().AssetPaths.UBound();
    for (auto* list : {&s.AssetTiles, &s.AssetX, &s.AssetZ, &s.AssetXOffset, &s.AssetZOffset})
      Grow(*list, s.AssetCount, upper - s.AssetCount);
  }
}

void RouteScans::AddResultRow(const std::string& row) { frmListRS::Instance()->List1->AddItem(row); }

// ---- the general scanner ------------------------------------------------------------------

void RouteScans::CheckForFiles(const std::string& folder, const std::string& itemKind) {
  const ProcedureScope procedure("CheckForFiles");
  const std::string f = ScanFolder(folder);
  if (f.empty()) return;
  RouteScanState& s = RouteScanValues();
  frmDelRouteState& w = DelRouteWindowState();
  s.TileHasMissing = false;
  const KindInfo kind = KindOf(itemKind);
  const std::vector<std::string> files = TileFiles(f);
  const long count = static_cast<long>(files.size());
  TileTexts texts(f, files);
  std::string lastPath;
  for (long i = 0; i < count; ++i) {
    Progress(i, count, kind.label);
    if (ScanAborted) return;
    const std::string& tile = files[i];
    s.CurrentTile = tile;
    s.TileHasMissing = false;
    ui::LetEventsRunWhileBusy();
    if (TileStarted) TileStarted(i, tile);
    RunStep(kWindow, [&] {
      const std::string work = WorkFile(kind.subfolder);
      std::string probe = work;
      if (!FolderExists(probe)) MakeFolderPath(work);
    });
    w.WorkStem = WorkFile(kind.subfolder + StemOf(tile));
    const std::string xml = w.WorkStem + "xml";
    std::string text;
    const bool converted = texts.Next(static_cast<std::size_t>(i), xml, text);
    ui::LetEventsRunWhileBusy();
    if (!converted) {
      // The working XML cannot be opened: the scan ends with the classic message.
      ui::MsgBox("Error line =  2\r\nStrpath = " + paths::DisplayText(paths::Join(f, tile)) +
                     "\r\nStrfull = " + (lastPath.empty() ? lastPath : paths::DisplayText(lastPath)),
                 ui::vbExclamation + ui::vbOKOnly);
      return;
    }
    const LineScan scan = ReadReferenceLines(text);
    for (const Reference& ref : scan.references) {
      std::string path = BlueprintFile(SimulatorPath, ref.provider, ref.product, ref.blueprintId);
      lastPath = path;
      if (Lower(path).find("transferpoints") != std::string::npos) {
        getTransfer(path, itemKind, tile);
      }
      if (!Present(path)) {
        AddResultRow(MissingRow(path, itemKind, tile));
        s.TileHasMissing = true;
      }
      Record(path, false);
    }
    if (scan.fault != LineScan::Fault::None)
      ui::MsgBox(FaultMessage(scan.fault, kind.label, tile), ui::vbExclamation + ui::vbOKOnly);
    ui::LetEventsRunWhileBusy();
    if (!s.TileHasMissing) DeleteIfThere(xml);
    else if (texts.InMemory()) KeepWorkFile(xml, text);
  }
}

void RouteScans::getTransfer(const std::string& blueprintPath, const std::string& itemKind,
                             const std::string& tile) {
  const ProcedureScope procedure("getTransfer");
  RouteScanState& s = RouteScanValues();
  const std::string name = paths::NameOf(blueprintPath);
  const std::string working = WorkFile(name.substr(0, name.size() >= 3 ? name.size() - 3 : 0) + "xml");
  converter::ToXml(blueprintPath, working);
  ui::LetEventsRunWhileBusy();
  for (const Reference& ref : ReadTransferReferences(ReadWhole(working))) {
    ui::LetEventsRunWhileBusy();
    std::string path = BlueprintFile(SimulatorPath, ref.provider, ref.product, ref.blueprintId);
    if (!Present(path)) {
      AddResultRow(MissingRow(path, itemKind, tile));
      s.TileHasMissing = true;
    } else {
      Record(path, false);
    }
  }
  // The transfer point's working XML stays in the work folder.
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
  RouteScanState& s = RouteScanValues();
  frmDelRouteState& w = DelRouteWindowState();
  const KindInfo kind = KindOf(itemKind);
  const std::vector<std::string> files = TileFiles(f);
  const long count = static_cast<long>(files.size());
  for (long i = 0; i < count; ++i) {
    Progress(i, count, kind.label);
    if (ScanAborted) return;
    const std::string& tile = files[i];
    s.CurrentTile = tile;
    bool missing = false;
    ui::LetEventsRunWhileBusy();
    if (TileStarted) TileStarted(i, tile);
    w.WorkStem = WorkFile(kind.subfolder + StemOf(tile));
    const std::string xml = w.WorkStem + "xml";
    converter::ToXml(paths::Join(f, tile), xml);
    ui::LetEventsRunWhileBusy();
    for (const PlacedItem& item : ReadPlacedItems(ReadWhole(xml), element)) {
      std::string path = BlueprintFile(SimulatorPath, item.ref.provider, item.ref.product, item.ref.blueprintId);
      if (!Present(path)) {
        ReportText += PlacedReportLine(path, itemKind, tile, item);
        missing = true;
        continue;
      }
      Record(path, true);
      s.AssetTiles(s.AssetCount) = tile;
      s.AssetX(s.AssetCount) = item.x;
      s.AssetZ(s.AssetCount) = item.z;
    }
    ui::LetEventsRunWhileBusy();
    if (!missing) DeleteIfThere(xml);
  }
}

void RouteScans::CheckForFiles5(const std::string& folder, const std::string& itemKind) {
  const ProcedureScope procedure("CheckForFiles5");
  const std::string f = ScanFolder(folder);
  if (f.empty()) return;
  RouteScanState& s = RouteScanValues();
  frmDelRouteState& w = DelRouteWindowState();
  const KindInfo kind = KindOf(itemKind);
  const std::string tile = "Tracks.bin";
  s.CurrentTile = tile;
  w.WorkStem = WorkFile(kind.subfolder + StemOf(tile));
  const std::string xml = w.WorkStem + "xml";
  routework::ToXmlWhileBusy(paths::Join(f, tile), xml);  // the whole track network: a large file
  ui::LetEventsRunWhileBusy();
  bool missing = false;
  for (const TrackRibbon& ribbon : ReadTrackRibbons(ReadWhole(xml))) {
    for (const Reference& ref : ribbon.items) {
      std::string path = BlueprintFile(SimulatorPath, ref.provider, ref.product, ref.blueprintId);
      if (!Present(path)) {
        ReportText += TrackReportLine(path, itemKind, ribbon);
        missing = true;
        break;  // the ribbon's later items are not examined
      }
      Record(path, true);
      s.AssetTiles(s.AssetCount) = tile;
      s.AssetX(s.AssetCount) = ribbon.xTile;
      s.AssetZ(s.AssetCount) = ribbon.zTile;
      s.AssetXOffset(s.AssetCount) = ribbon.xOffset;
      s.AssetZOffset(s.AssetCount) = ribbon.zOffset;
    }
  }
  ui::LetEventsRunWhileBusy();
  if (!missing) DeleteIfThere(xml);
}

void RouteScans::CheckForFiles6(const std::string& folder, const std::string& itemKind, const std::string& provider,
                                const std::string& product) {
  const ProcedureScope procedure("CheckForFiles6");
  const std::string f = ScanFolder(folder);
  if (f.empty()) return;
  RouteScanState& s = RouteScanValues();
  frmDelRouteState& w = DelRouteWindowState();
  s.TileHasMissing = false;
  const KindInfo kind = KindOf(itemKind);
  const std::vector<std::string> files = TileFiles(f);
  const long count = static_cast<long>(files.size());
  TileTexts texts(f, files);
  for (long i = 0; i < count; ++i) {
    Progress(i, count, kind.label);
    if (ScanAborted) return;
    const std::string& tile = files[i];
    s.CurrentTile = tile;
    s.TileHasMissing = false;
    ui::LetEventsRunWhileBusy();
    if (TileStarted) TileStarted(i, tile);
    w.WorkStem = WorkFile(kind.subfolder + StemOf(tile));
    const std::string xml = w.WorkStem + "xml";
    std::string text;
    const bool converted = texts.Next(static_cast<std::size_t>(i), xml, text);
    ui::LetEventsRunWhileBusy();
    bool holdsNames = false;
    const std::vector<std::string> ids = ReadProductItems(text, provider, product, &holdsNames);
    if (!holdsNames) {
      // Passed over at once; its working XML stays.
      if (converted && texts.InMemory()) KeepWorkFile(xml, text);
      continue;
    }
    for (const std::string& id : ids) {
      std::string path = BlueprintFile(SimulatorPath, provider, product, id);
      if (!FileExists(path)) DecodeXmlTextInPlace(path);  // listed whether it exists or not
      Record(path, false);
    }
    ui::LetEventsRunWhileBusy();
    if (!s.TileHasMissing) DeleteIfThere(xml);
    else if (texts.InMemory()) KeepWorkFile(xml, text);
  }
}

// ---- geometry -------------------------------------------------------------------------------

void RouteScans::FindGeopcdx() { FindGeometry(true); }
void RouteScans::FindGeopcdx2() { FindGeometry(false); }

void RouteScans::FindGeometry(bool toList) {
  const char* name = toList ? "FindGeopcdx" : "FindGeopcdx2";
  const ProcedureScope procedure(name);
  if (!toList) GeometryFiles.ReDim(0, 500);
  FlexGrid* grid = c_.List3;
  const long rows = grid ? grid->Rows() : 0;
  for (long i = 0; i < rows; ++i) {
    Progress(i, grid->Rows(), "Finding GeoPcDx/XSec Files ", true);
    if (ScanAborted) return;
    grid->Select(i, 0);
    const std::string p = grid->TextMatrix(i, 0);
    if (!FileExists(p)) continue;
    const std::string stem = StemOf(paths::NameOf(p));
    frmDelRouteState& w = DelRouteWindowState();
    RunStep(kWindow, [&] {
      fileops::CopyFile(p, WorkFile(stem + "bin"));
    });
    ui::LetEventsRunWhileBusy();
    w.WorkStem = WorkFile(stem);
    converter::ToXml(w.WorkStem + "bin", w.WorkStem + "xml");
    ui::LetEventsRunWhileBusy();
    const GeometrySlots found = ReadGeometry(ReadWhole(w.WorkStem + "xml"), Assets());
    for (const std::string* slot : found.InOrder()) {
      if (slot->empty() || !FileExists(*slot)) continue;
      if (toList) {
        AddResultRow(*slot);
      } else {
        GeometryFiles(GeometryFileCount) = *slot;
        ++GeometryFileCount;
        if (GeometryFileCount > GeometryFiles.UBound()) GeometryFiles.ReDimPreserve(GeometryFileCount + 100);
      }
    }
    ui::LetEventsRunWhileBusy();
  }
  if (!toList) {
    --GeometryFileCount;
    if (GeometryFileCount > 1) GeometryFiles.ReDimPreserve(GeometryFileCount);
  }
  ui::LetEventsRunWhileBusy();
}

// ---- audio -----------------------------------------------------------------------------------

void RouteScans::AddSound(const std::string& path) {
  RouteScanState& s = RouteScanValues();
  auto& sounds = DelRouteWindowState().UsedSounds;
  ++s.UsedSoundCount;
  if (!sounds.Dimensioned()) sounds.ReDim(1, s.UsedSoundCount + 500);
  else if (s.UsedSoundCount > sounds.UBound()) sounds.ReDimPreserve(s.UsedSoundCount + 500);
  sounds(s.UsedSoundCount) = path;
}

void RouteScans::GetAudio(const std::string& blueprintPath) {
  const ProcedureScope procedure("GetAudio");
  frmDelRouteState& w = DelRouteWindowState();
  // The previous conversion's XML goes first, so nothing of it can be read again.
  if (!w.WorkStem.empty()) DeleteIfThere(w.WorkStem + "xml");
  ui::LetEventsRunWhileBusy();
  // A blueprint that does not exist is passed over: the route check lists it already.
  if (!FileExists(blueprintPath)) return;
  const std::string stem = StemOf(paths::NameOf(blueprintPath));
  RunStep(kWindow, [&] {
    fileops::CopyFile(blueprintPath, WorkFile(stem + "bin"));
  });
  ui::LetEventsRunWhileBusy();
  w.WorkStem = WorkFile(stem);
  converter::ToXml(w.WorkStem + "bin", w.WorkStem + "xml");
  ui::LetEventsRunWhileBusy();
  const AudioReferences audio = ReadAudio(ReadWhole(w.WorkStem + "xml"));
  const std::string assets = Assets();
  auto proxyPath = [&](const std::string& name, std::string& proxy) {
    proxy = paths::Join(assets, name + ".proxyxml");
    if (Present(proxy)) return true;
    ReportText += CalledByLine(proxy, blueprintPath);
    return false;
  };
  auto soundFiles = [&](const std::string& proxy, bool skipEmpty) {
    for (const std::string& name : ReadProxyFiles(ReadWhole(proxy), skipEmpty)) {
      const std::string file = paths::Join(assets, name);
      if (FileExists(file)) AddSound(file);
      else ReportText += CalledByLine(file, blueprintPath);
    }
  };
  for (const std::string& name : audio.componentProxies) {
    std::string proxy;
    if (!proxyPath(name, proxy)) continue;
    AddSound(proxy);
    soundFiles(proxy, false);
  }
  for (const std::string& name : audio.trackProxies) {
    if (name.empty()) continue;
    std::string proxy;
    if (!proxyPath(name, proxy)) continue;
    soundFiles(proxy, true);  // the proxy itself is not listed here
  }
  ui::LetEventsRunWhileBusy();
  DeleteIfThere(w.WorkStem + "xml");
  ui::LetEventsRunWhileBusy();
  DeleteIfThere(w.WorkStem + "bin");
  ui::LetEventsRunWhileBusy();
}
