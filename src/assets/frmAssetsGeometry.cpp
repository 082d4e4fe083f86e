// The asset editor's geometry edits: "Change LODs" rescales the level-of-detail values
// of the shape each selected blueprint names, "Zero EmissiveAsVec" clears its emissive
// colours. The blueprint is only read; its shape (.GeoPcDx) is converted into the
// window's work folder under its own name, edited as text, converted back and put in
// place with a backup. What could not be done is listed in the report window.
#include <QAction>
#include <QLineEdit>
#include <QTextEdit>
#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <memory>
#include <optional>

#include "assets/AssetsShared.h"
#include "assets/BlueprintFieldEdits.h"
#include "assets/RollingStockEdit.h"
#include "assets/frmAssets.h"
#include "foundation/Converter.h"
#include "foundation/FailedFiles.h"
#include "foundation/SharedState.h"
#include "foundation/frmReport.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/PlainName.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"
#include "platform/Worker.h"

using assets::EditPlan;
using assets::RollingStockEdit;
using assets::StockRow;

namespace {

std::string Text(int number) { return RollingStockEdit::Text(number); }

// The edit of one geometry text; false leaves the file untouched. A note for the report
// goes into `note`.
using GeometryEdit = std::function<bool(std::string& geometry, std::string& note)>;

void ShowReport(const std::string& text) {
  frmReport* report = frmReport::Instance();
  report->RTB1->setVisible(true);
  report->SetText(text);
  report->show();
}

// A geometry a blueprint names, found below Assets; a blueprint naming none, or one the
// command passes over, adds its line to `report` (or none).
struct ShapeOf {
  bool found = false;
  std::string path;  // <Assets>\<name>.GeoPcDx
  std::string name;  // the name the blueprint gives, below Assets
};
// The shape a blueprint names, not yet looked for (no path: it names none, or one outside
// the Assets folder, whose line `report` then has).
ShapeOf NamedShape(const StockRow& row, const std::string& blueprintXml, const std::string& assetsFolder,
                   std::string& report) {
  const assets::GeometryReference geometry = assets::GeometryOf(blueprintXml);
  if (!geometry.found) return {};
  if (!geometry.plain) {
    report += "\r\nThe geometry \"" + geometry.reference + "\" named by " + paths::DisplayText(row.blueprintPath) +
              " does not lie inside the Assets folder; it was skipped.";
    return {};
  }
  return {false, paths::Join(assetsFolder, geometry.name + ".GeoPcDx"), geometry.name};
}
// Looks for the shape named: found when it is there inside the Assets folder; one reached
// through a link out of it adds its line to `report`.
enum class Look { Missing, Outside, Found };
Look LookFor(ShapeOf& shape, const std::string& assetsFolder, std::string& report) {
  shape.found = false;
  if (shape.path.empty() || !FileExists(shape.path)) return Look::Missing;
  if (!paths::ResolvesInside(shape.path, assetsFolder)) {
    report += "\r\n" + paths::DisplayText(shape.path) + ": " + RollingStockEdit::OutsideText();
    return Look::Outside;
  }
  shape.found = true;
  return Look::Found;
}
ShapeOf FindShape(const StockRow& row, const std::string& blueprintXml, const std::string& assetsFolder,
                  std::string& report) {
  ShapeOf shape = NamedShape(row, blueprintXml, assetsFolder, report);
  LookFor(shape, assetsFolder, report);
  return shape;
}

std::string NotConvertedBack(const StockRow& row) { return "\r\nSerz.exe could not convert file " + row.stem + ".GeoPcDx"; }

// What the rows' shapes made ahead share until their turns: a new shape is staged beside
// its shape (its staging name) ahead only by the first row that reaches it; a later row
// naming the same shape keeps its new file in memory. Every write to a staging name,
// ahead or in a turn, and every replace of the shape hold the shape's lock (`Staging`),
// so a row's replace never meets another row's file half written; a row's look for its
// shape and its read share it, so they never fall between the two renames of another
// row's replace (the shape briefly not there); a row whose shape was replaced, or staged
// anew by another row, since it was read works it again in its turn. Rows naming other
// shapes hold other locks, so their shapes are replaced at once.
class ShapesAhead {
 public:
  ShapesAhead() = default;
  ShapesAhead(const ShapesAhead&) = delete;
  ShapesAhead& operator=(const ShapesAhead&) = delete;
  // A shape staged ahead for a row whose turn never came (Stop, a failure) goes.
  ~ShapesAhead() {
    for (const auto& [turn, path] : staged_) paths::InternalPath(converter::StagingName(path)).Remove();
  }

  // Whether the row of `turn` is the one that stages `file` ahead (the first to ask).
  bool Claim(const paths::InternalPath::DiskIdentity& file, long turn) {
    const std::lock_guard lock(mutex_);
    return claims_.try_emplace(file, Claimed{turn, false}).first->second.turn == turn;
  }
  // The row of `turn` staged `path` ahead; its turn takes it (Taken) or it goes at the end.
  void Staged(long turn, const std::string& path) {
    const std::lock_guard lock(mutex_);
    staged_[turn] = path;
  }
  void Taken(long turn) {
    const std::lock_guard lock(mutex_);
    staged_.erase(turn);
  }
  // A row other than the one that stages `file` ahead writes to its staging name: what
  // was staged there is no longer that row's.
  void Spoil(const std::optional<paths::InternalPath::DiskIdentity>& file, long turn) {
    if (!file) return;
    const std::lock_guard lock(mutex_);
    const auto it = claims_.find(*file);
    if (it != claims_.end() && it->second.turn != turn) it->second.spoiled = true;
  }
  bool Spoiled(const std::optional<paths::InternalPath::DiskIdentity>& file) {
    if (!file) return false;
    const std::lock_guard lock(mutex_);
    const auto it = claims_.find(*file);
    return it != claims_.end() && it->second.spoiled;
  }

  // What names the shape at `path` among the files the rows write: its file name in small
  // letters, the same for each spelling of it and each folder link on the way to it (two
  // shapes of one name in different folders share it, and so keep their rows' order).
  static std::string Key(const std::string& path) { return cp1252::Lower(paths::NameOf(path)); }
  // The lock of the shape at `path` (of every shape sharing its key, and a few others).
  std::shared_mutex& Staging(const std::string& path) {
    return locks_[std::hash<std::string>{}(Key(path)) % locks_.size()];
  }
  // Every shape's lock, shared: no shape is staged or replaced while it is held. A look
  // that found no shape, or a read that failed, is made again under it, as another name of
  // the same file (a link) is replaced under a lock of its own.
  class NoneReplaced {
   public:
    explicit NoneReplaced(ShapesAhead& shapes) : shapes_(shapes) {
      for (std::shared_mutex& lock : shapes_.locks_) lock.lock_shared();
    }
    ~NoneReplaced() {
      for (std::shared_mutex& lock : shapes_.locks_) lock.unlock_shared();
    }
    NoneReplaced(const NoneReplaced&) = delete;
    NoneReplaced& operator=(const NoneReplaced&) = delete;

   private:
    ShapesAhead& shapes_;
  };

 private:
  struct Claimed {
    long turn;
    bool spoiled;
  };
  std::mutex mutex_;
  std::map<long, std::string> staged_;
  std::map<paths::InternalPath::DiskIdentity, Claimed> claims_;
  std::array<std::shared_mutex, 256> locks_;
};

// One row's shape as made ahead, for its turn.
struct ShapeMade {
  bool ready = false;  // edited and converted back: to be put in place
  ShapeOf shape;
  fileops::FileStamp read;  // the shape as it was read
  std::string binary;       // the new shape (kept when staged too: a turn may stage it again)
  bool staged = false;      // staged beside the shape
  std::optional<paths::InternalPath::DiskIdentity> file;
  bool placed = false;             // put in place before the row's turn, `replace` saying how
  converter::ReplaceResult replace;
};

// The shape made ahead put in place off the window's thread, in the rows' order, before
// the row's turn: only while it is still the shape the row read and its new file is the
// row's own. False leaves it to the turn: a shape changed since it was read (worked again
// there), one with no free backup name (the user is asked there), one that could not be
// staged (said there).
bool PlaceAhead(ShapeMade& made, ShapesAhead& shapes, long turn) {
  if (!made.ready) return true;
  const std::string& path = made.shape.path;
  if (made.read != fileops::StampOf(path) || (made.staged && shapes.Spoiled(made.file))) return false;
  const std::lock_guard held(shapes.Staging(path));
  if (!made.staged) {
    shapes.Spoil(made.file, turn);
    if (!converter::StageBinary(made.binary, path)) return false;
  }
  made.replace = converter::ReplaceWithBackup(path, converter::StagingName(path));
  if (made.staged) {
    shapes.Taken(turn);
    made.staged = false;
  }
  if (made.replace.noBackupName) {
    paths::InternalPath(converter::StagingName(path)).Remove();
    return false;
  }
  made.placed = true;
  return true;
}

// The shape round trip of one row in its turn: each problem adds a line to `report` (or,
// for a file not put in place, to the frame's closing list). `staging` is held while the
// new shape is staged and put in place.
bool ShapeRoundTrip(RollingStockEdit& frame, StockRow& row, const ShapeOf& shape, const GeometryEdit& edit,
                    std::string& report, std::shared_mutex* staging = nullptr) {
  auto passOver = [&row] {
    row.passOver = true;
    return false;
  };
  // The shape's own name, without folders, names its work files.
  const std::string fileName = shape.name.substr(shape.name.rfind('\\') + 1);
  const std::string workName = paths::PlainWorkName(fileName, "Geometry");
  const std::string work = RollingStockEdit::WorkFolder();
  const std::string workXml = paths::Join(work, workName + ".xml");
  const converter::Kind kind = converter::CurrentKind();
  // With the built-in codec the shape, often many megabytes, is read, edited and
  // converted back on a worker under the frame's busy guard, so the window stays painted
  // through the row's turn; a converter program runs here, waiting for itself.
  const auto aside = [kind](auto step) {
    const work::StopFlag never{false};
    return kind == converter::Kind::Native ? work::OffThread(step) : step(never);
  };
  std::string text;
  std::string note;
  bool changed = false;
  const converter::Result toXml = aside([&](const work::StopFlag&) {
    converter::Result read = converter::ToXmlText(kind, shape.path, workXml, text);
    if (read) changed = edit(text, note);
    return read;
  });
  if (!toXml) {
    report += "\r\n" + paths::DisplayText(shape.path) + " could not be converted to XML; it was left as it was.";
    return passOver();
  }
  if (!note.empty()) report += "\r\n" + paths::DisplayText(shape.path) + note;
  if (!changed) return passOver();

  const std::string workBin =
      kind == converter::Kind::Native ? converter::StagingName(shape.path) : paths::Join(work, workName + ".bin");
  // With the built-in codec the new shape is staged beside the shape as the system names
  // it, whatever letters the blueprint spells its name in, so the replace renames it.
  auto convertBack = [&] {
    if (kind != converter::Kind::Native) return converter::ToBinFromText(kind, text, workXml, workBin, toXml.kept);
    std::string binary;
    const converter::Result toBin = converter::ToBinary(text, binary, toXml.kept);
    return toBin ? converter::StageBinary(binary, shape.path) : toBin;
  };
  std::unique_lock<std::shared_mutex> held;
  if (staging) held = std::unique_lock(*staging);
  if (const converter::Result toBin = aside([&](const work::StopFlag&) { return convertBack(); }); !toBin) {
    report += NotConvertedBack(row);
    return passOver();
  }
  const bool replaced = frame.ReplaceOther(shape.path, workBin);
  if (held) held.unlock();
  // The work files go once the shape is in place.
  if (replaced) {
    for (const std::string& file : {workXml, paths::Join(work, workName + ".bin")}) {
      if (FileExists(file)) fileops::DeleteFile(file);
    }
  }
  return replaced;
}

// The row's turn for a shape made ahead: its report lines (`lines`) and its new file put
// in place, or the shape worked again here when another row replaced or staged it since
// it was read (the note of that edit then the one reported).
void ShapeTurn(RollingStockEdit& frame, StockRow row, ShapeMade& made, const std::string& lines,
               const GeometryEdit& edit, ShapesAhead& shapes, std::string& report) {
  if (made.staged) shapes.Taken(row.turn);
  bool replaced = false;
  if (made.placed) {
    // Put in place ahead, in its order: its lines and, when the replace failed, its files.
    report += lines;
    replaced = made.replace.replaced;
    if (!replaced) frame.NoteFailure(made.shape.path, made.replace.problem);
  } else if (made.read != fileops::StampOf(made.shape.path) || (made.staged && shapes.Spoiled(made.file))) {
    if (made.staged) {
      const std::lock_guard held(shapes.Staging(made.shape.path));
      paths::InternalPath(converter::StagingName(made.shape.path)).Remove();
    }
    shapes.Spoil(made.file, row.turn);
    replaced = ShapeRoundTrip(frame, row, made.shape, edit, report, &shapes.Staging(made.shape.path));
    if (!replaced && row.passOver) return;
  } else {
    report += lines;
    const std::lock_guard held(shapes.Staging(made.shape.path));
    if (!made.staged) {
      shapes.Spoil(made.file, row.turn);
      // Written on a worker under the frame's guard: the new shape may be many megabytes.
      if (!work::OffThread([&](const work::StopFlag&) { return converter::StageBinary(made.binary, made.shape.path); })) {
        report += NotConvertedBack(row);
        return;
      }
    }
    replaced = frame.ReplaceOther(made.shape.path, converter::StagingName(made.shape.path));
  }
  // A shape not put in place leaves its blueprint's row named as not edited, too.
  if (!replaced) frame.NoteFailure(row.blueprintPath, "It was not edited.");
}

// The shape of one row read, edited and converted back in memory ahead of the row's turn
// (or in it, the same way); what its turn is to add to the report and put in place is
// kept in `reports`, in order. Touches no widget and no shared value.
void ShapeAheadOf(RollingStockEdit& frame, const StockRow& row, const std::string& blueprintXml,
                  const GeometryEdit& edit, const std::string& assetsFolder, ShapesAhead& shapes,
                  assets::EditReports& reports, std::string& report) {
  std::string lines;  // the row's report lines, in the order its turn adds them
  auto tell = [&] {
    if (!lines.empty()) reports.InTurn([&report, lines] { report += lines; });
  };
  auto made = std::make_shared<ShapeMade>();
  made->shape = NamedShape(row, blueprintXml, assetsFolder, lines);
  std::string text;
  bool decoded = false;
  serz::Kept kept;
  auto lookAndRead = [&] {
    const Look look = LookFor(made->shape, assetsFolder, lines);
    if (look == Look::Found) {
      made->read = fileops::StampOf(made->shape.path);
      converter::Result toXml = converter::ToXmlText(converter::Kind::Native, made->shape.path, {}, text);
      decoded = toXml.ok;
      kept = std::move(toXml.kept);
    }
    return look != Look::Outside && !decoded;
  };
  if (!made->shape.path.empty()) {
    bool again = false;
    {
      const std::shared_lock reading(shapes.Staging(made->shape.path));
      again = lookAndRead();
    }
    if (again) {
      const ShapesAhead::NoneReplaced none(shapes);
      lookAndRead();
    }
  }
  const ShapeOf& shape = made->shape;
  if (!shape.found) return tell();
  if (!decoded) {
    lines += "\r\n" + paths::DisplayText(shape.path) + " could not be converted to XML; it was left as it was.";
    return tell();
  }
  std::string note;
  const bool changed = edit(text, note);
  if (!note.empty()) lines += "\r\n" + paths::DisplayText(shape.path) + note;
  std::string binary;
  if (changed && !converter::ToBinary(text, binary, kept)) {
    lines += NotConvertedBack(row);
    return tell();
  }
  if (changed) {
    made->file = paths::InternalPath(shape.path).Identity();
    bool failed = false;
    if (made->file && shapes.Claim(*made->file, row.turn)) {
      const std::lock_guard held(shapes.Staging(shape.path));
      made->staged = static_cast<bool>(converter::StageBinary(binary, shape.path));
      if (made->staged) shapes.Staged(row.turn, shape.path);
      else lines += NotConvertedBack(row);
      failed = !made->staged;
    }
    if (!failed) made->binary = std::move(binary);
    made->ready = made->staged || !made->binary.empty();
  }
  if (!made->ready) return tell();
  // Its step waits only for the rows before it that may write the same shape.
  reports.InOrder([&shapes, made, turn = row.turn] { return PlaceAhead(*made, shapes, turn); },
                  {ShapesAhead::Key(shape.path)});
  reports.InTurn([&frame, &edit, &shapes, &report, row, made, lines] {
    ShapeTurn(frame, row, *made, lines, edit, shapes, report);
  });
}

// Runs a geometry edit over the selected rows, the frame's confirmation and selection
// test done; `doneText` ends a run with nothing to report (empty: nothing is shown).
// With the built-in codec each row's shape is read, edited and converted back ahead on
// the worker pool and put in place there, a shape several rows name in the rows' order and
// the others at once; its report lines come in its turn. Stop lets the rows already on their way finish: each shape is then either replaced
// with its backup or untouched, and the report names the rows handled.
void RunGeometryEdit(RollingStockEdit& frame, const GeometryEdit& edit, const std::string& doneText) {
  frame.FillRowList();
  std::string report;
  ShapesAhead shapes;
  const std::string assetsFolder = paths::Join(SimulatorPath, "Assets");
  const bool native = converter::CurrentKind() == converter::Kind::Native;
  EditPlan plan;
  plan.refusedKeyText = 0;
  plan.nameRefusedKeys = true;
  plan.deleteCache = false;
  plan.progress = true;
  plan.placeAhead = true;
  plan.rewriteBlueprint = false;
  // A saved list's heading row is no blueprint.
  plan.acceptKey = [](const std::string& key) { return !(key.size() == 21 && vb::InStr(1, key, "Provider\\Product\\Path", vb::Compare::Text) == 1); };
  plan.editAhead = [&](StockRow& row, std::string& xml, assets::EditReports& reports) {
    if (native) {
      ShapeAheadOf(frame, row, xml, edit, assetsFolder, shapes, reports, report);
      return true;
    }
    // A converter program works the row's shape here, in its turn.
    const ShapeOf shape = FindShape(row, xml, assetsFolder, report);
    if (!shape.found) {
      row.passOver = true;
      return false;
    }
    return ShapeRoundTrip(frame, row, shape, edit, report);
  };
  plan.finish = [&](const FailedFiles& failed, bool stopped) {
    if (!failed.Empty())
      report += "\r\n" + failed.Text("These " + std::to_string(failed.Count()) + " file(s) were left as they were:");
    if (stopped) report += "\r\n" + frame.StoppedText();
    if (!report.empty()) ShowReport(report);
    else if (!doneText.empty()) ui::MsgBox(doneText, ui::vbOKOnly + ui::vbInformation);
  };
  frame.Run(plan);
}

bool Confirmed(const std::string& message) {
  return ui::MsgBox(message, ui::vbOKCancel + ui::vbExclamation) == ui::vbOK;
}

}  // namespace

void frmAssets::ConnectGeometryEdits() {
  connect(Entry("mnuLod"), &QAction::triggered, this, [this] { mnuLod_Click(); });
  connect(Entry("mnuZero"), &QAction::triggered, this, [this] { mnuZero_Click(); });
}

void frmAssets::FindMinMax(const VbArray<double>& values, double& smallest, double& largest,
                           int32_t& smallestPosition, int32_t& largestPosition) const {
  if (values.Count() <= 0) return;
  std::vector<double> list;
  for (long i = values.LBound(); i <= values.UBound(); ++i) list.push_back(values(i));
  assets::FindMinMax(list, smallest, largest, smallestPosition, largestPosition);
  smallestPosition += static_cast<int32_t>(values.LBound());
  largestPosition += static_cast<int32_t>(values.LBound());
}

void frmAssets::mnuLod_Click() {
  RollingStockEdit frame(*this, "mnuLod_Click");
  if (!frame.Started()) return;
  if (!Confirmed(Text(474) + "\r\n" + Text(475))) return;
  const std::string minText = cp1252::FromQString(Text3->text());
  const std::string maxText = cp1252::FromQString(Text4->text());
  if (minText.empty() || maxText.empty()) {
    ui::MsgBox(Text(476), ui::vbOKOnly + ui::vbExclamation);
    return;
  }
  if (!frame.HasSelection(466)) return;
  RunGeometryEdit(
      frame,
      [&](std::string& geometry, std::string& note) {
        const assets::LodOutcome outcome = assets::RescaleLods(geometry, minText, maxText);
        if (outcome.overLimit)
          note = " holds more than " + std::to_string(assets::kMostLodValues) +
                 " level-of-detail values: only the first " + std::to_string(assets::kMostLodValues) +
                 " were rescaled.";
        return outcome.values > 0;
      },
      "");
}

void frmAssets::mnuZero_Click() {
  RollingStockEdit frame(*this, "mnuZero_Click");
  if (!frame.Started()) return;
  if (!Confirmed(Text(493) + "\r\n" + Text(494) + "\r\n" + Text(475))) return;
  if (!frame.HasSelection(466)) return;
  RunGeometryEdit(
      frame,
      [](std::string& geometry, std::string&) {
        assets::ZeroEmissive(geometry);
        return true;
      },
      "Requested changes have been made.");
}
