// The result grid's text routines and the lists its load step builds (modes 6, 7, 10,
// 11 and 14).
#include "resultgrid/ResultGridShared.h"
#include "resultgrid/frmListRS.h"
#include "resultgrid/ListWindowSteps.h"
#include "resultgrid/ScenarioStockRows.h"
#include "resultgrid/ArchiveMeasures.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>

#include "foundation/ElementText.h"
#include "foundation/ErrorModule.h"
#include "foundation/Language.h"
#include "foundation/SharedState.h"
#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/batch/BatchRunner.h"
#include "platform/Cp1252.h"
#include "platform/FileOps.h"
#include "platform/InternalPath.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"
#include "platform/Worker.h"
namespace {

using namespace listwindow;

constexpr uint32_t kRed = 0x000000FF;  // RGB(255, 0, 0) as 0x00BBGGRR

// True when the archive at `path` lies in an Assets folder, as the finders judge it. The path is
// read below the simulator folder, so a simulator folder that itself lies in a folder
// named Assets judges its route archives by the route rule. A path outside the
// simulator folder counts when it holds "Assets" anywhere.
bool IsAssetArchive(const std::string& path) {
  std::string root = SimulatorPath;
  while (!root.empty() && root.back() == '\\') root.pop_back();
  if (!root.empty() && path.size() > root.size() + 1 && path[root.size()] == '\\' &&
      cp1252::EqualsNoCase(path.substr(0, root.size()), root))
    return cp1252::Upper(path.substr(root.size())).find("\\ASSETS\\") != std::string::npos;
  return path.find("Assets") != std::string::npos;
}

// A number rounded to no decimals, as "%.0f" writes it; a whole number of bytes (every
// size the lists show) is written by the integer conversion, which gives the same digits.
std::string WholeNumber(double n) {
  char buf[40];
  if (n >= 0 && !std::signbit(n) && n < 1e15 && n == std::floor(n)) {
    const std::to_chars_result end = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(n));
    return std::string(buf, end.ptr);
  }
  std::snprintf(buf, sizeof buf, "%.0f", n);
  return buf;
}

}  // namespace

// ---- text routines ------------------------------------------------------------------------

void frmListRS::GetDetail(const std::string& txt, int32_t& pos, const std::string& tag, std::string& value) {
  const ProcedureScope procedure("GetDetail");
  CutDetail(txt, pos, tag, value);
}

void frmListRS::CutDetail(const std::string& txt, int32_t& pos, const std::string& tag, std::string& value) {
  if (pos < 1) throw RuntimeError(errnum::kInvalidProcedureCall);
  const long p1 = vb::InStr(pos, txt, "<" + tag);
  if (p1 == 0) {
    pos = 0;
    return;
  }
  const long p2 = vb::InStr(p1, txt, ">");
  if (p2 == 0) throw RuntimeError(errnum::kInvalidProcedureCall);
  const long p3 = vb::InStr(p2, txt, "</" + tag);
  if (p3 == 0) throw RuntimeError(errnum::kInvalidProcedureCall);
  value = elementtext::StoredSlice(txt, static_cast<size_t>(p2), p3 - p2 - 1);
  pos = static_cast<int32_t>(p3);
}

void frmListRS::PutDetail(std::string& txt, int32_t& pos, const std::string& tag, const std::string& newValue) {
  const ProcedureScope procedure("PutDetail");
  if (pos < 1 || pos > static_cast<long>(txt.size()) + 1) {
    pos = 0;
    return;
  }
  const long p1 = vb::InStr(pos, txt, "<" + tag);
  const long p2 = p1 ? vb::InStr(p1, txt, ">") : 0;
  const long p3 = p2 ? vb::InStr(p2, txt, "</" + tag) : 0;
  if (p3 == 0) {
    pos = 0;
    return;
  }
  txt = vb::Left(txt, p2) + vb::Trim(newValue) + vb::Mid(txt, p3);
  pos = static_cast<int32_t>(p3);
}

namespace {

// GetProvider's reading, with no procedure name set (a job may call it): false where it
// fails, `provider` then already taken when only the product was missing.
bool ReadProvider(long pos, std::string& provider, std::string& product, const std::string& txt) {
  const std::string opening = "<Provider";
  // The last "<Provider" lying wholly within the first pos characters.
  const long within = std::min(pos, static_cast<long>(txt.size()));
  const long p = within >= 1 ? vb::InStrRev(txt, opening, within) : 0;
  if (p == 0) return false;
  const long a = vb::InStr(p, txt, ">");
  const long b = a ? vb::InStr(a, txt, "<") : 0;
  if (b == 0) return false;
  provider = elementtext::ShownSlice(txt, static_cast<size_t>(a), b - a - 1);
  const long q = vb::InStr(p, txt, "<Product");
  const long c = q ? vb::InStr(q, txt, ">") : 0;
  const long d = c ? vb::InStr(c, txt, "<") : 0;
  if (d == 0) return false;
  product = elementtext::ShownSlice(txt, static_cast<size_t>(c), d - c - 1);
  return true;
}

}  // namespace

void frmListRS::GetProvider(int32_t& pos, std::string& provider, std::string& product, const std::string& txt) {
  const ProcedureScope procedure("GetProvider");
  if (!ReadProvider(pos, provider, product, txt)) throw RuntimeError(errnum::kInvalidProcedureCall);
}

std::vector<std::string> ScenarioStockRows(const std::string& t, const work::StopFlag* stop) {
  std::vector<std::string> rows;
  // A reference whose provider cannot be read takes the last one read before it.
  std::string provider, product;
  long p = 1;
  while (!(stop && *stop)) {
    p = vb::InStr(p, t, "<BlueprintID d:type");
    if (p == 0) break;
    const long a = vb::InStr(p, t, ">");
    const long b = a ? vb::InStr(a, t, "<") : 0;
    if (b == 0) break;
    std::string name = elementtext::ShownSlice(t, static_cast<size_t>(a), b - a - 1);
    if (!name.empty()) {
      ReadProvider(p, provider, product, t);
      if (vb::Right(name, 3) == "xml") name = vb::Left(name, static_cast<long>(name.size()) - 3) + "bin";
      rows.push_back(provider + "\\" + product + "\\" + name);
    }
    p = b;
  }
  return rows;
}

void frmListRS::GetTime(const std::string& path) {
  carried_.fileDate = fileops::FileDateTime(path).date().toString("yyyyMMdd").toStdString();
}

void frmListRS::ShowFolderSize(const std::string& folder, double& size) {
  const long long bytes = paths::InternalPath(folder).BytesBelow();
  if (bytes >= 0) size = static_cast<double>(bytes);
}

std::string frmListRS::BatchDeleteLine(const std::string& row) {
  const std::string text = vb::Trim(row);
  if (text.rfind("DEL ", 0) != 0) return "";
  std::string path = vb::Trim(text.substr(4));
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
  if (path.empty()) return "";
  for (unsigned char ch : path)
    if (ch < 0x20 || ch == '*' || ch == '?') return "";
  std::string root = SimulatorPath;
  while (!root.empty() && root.back() == '\\') root.pop_back();
  if (root.empty() || path.size() <= root.size() + 1 || path[root.size()] != '\\' ||
      !cp1252::EqualsNoCase(path.substr(0, root.size()), root))
    return "";
  // One path below the folder: no step up out of it, no empty or dot names.
  const std::string below = path.substr(root.size() + 1);
  size_t start = 0;
  while (true) {
    const size_t end = below.find_first_of("\\/", start);
    const std::string name = below.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (name.empty() || name == "." || name == "..") return "";
    if (end == std::string::npos) break;
    start = end + 1;
  }
  const std::optional<std::string> quoted = batch::QuotedPath(path);
  return quoted ? "DEL " + *quoted : "";
}

// ---- the lists the load step builds ---------------------------------------------------------

void frmListRS::BuildScenarioStockList() {
  Command1->show();
  Command6->hide();
  Command3->show();
  Quiet([&] { List1->SetTextMatrix(0, 0, "Rolling Stock Used in " + request_.reportRouteName); });
  {
    // The scenario's text (tens of megabytes) is read on a worker while the window
    // stays painted; the rows then go into the list a batch at a time.
    ui::BusyScope busy;
    const std::string text = std::move(request_.scenarioStockText);
    request_.scenarioStockText.clear();
    const std::vector<std::string> rows =
        work::Run(busy, [&text](const work::StopFlag& stop) { return ScenarioStockRows(text, &stop); });
    for (const std::string& row : rows) {  // events: the rows read listed, at a bounded rate
      List1->AddItem(row);
      if (std::chrono::steady_clock::now() >= busy.EventsDue(std::chrono::milliseconds(15))) {
        ShowCount(List1->Rows() - 1);
        busy.LetEventsRunEvery();
      }
    }
  }
  ShowCount(List1->Rows() - 1);
  Command1_Click();
  Quiet([&] {
    List1->Select(0, 0);
    List1->Sort(FlexGrid::SortStringAscending);
  });
  setWindowTitle(Q("Rolling stock used in " + request_.reportRouteName));
}

void frmListRS::BuildWagonNumberList() {
  Quiet([&] { List1->SetRows(1); });
  const std::string t = request_.scenarioStockText;
  Command1->hide();
  Command6->hide();
  Command3->show();
  Quiet([&] { List1->SetTextMatrix(0, 0, "Rolling Stock Used in this Scenario:-"); });
  std::string number, name;
  long p = 1;
  while (true) {  // events: each number found listed, at a bounded rate
    p = vb::InStr(p, t, "<UniqueNumber");
    if (p == 0) break;
    int32_t at = static_cast<int32_t>(std::max(1L, p - 15));
    Quiet([&] { GetDetail(t, at, "UniqueNumber", number); });
    if (number.size() <= 9) {
      p = vb::InStr(p, t, "<Name");
      if (p == 0) break;
      at = static_cast<int32_t>(std::max(1L, p - 15));
      Quiet([&] { GetDetail(t, at, "Name", name); });
      List1->AddItem(number + "\t" + name);
      ShowCount(List1->Rows() - 1);
      ui::LetEventsRunWhileBusy();
    }
    p += 50;
  }
  Quiet([&] {
    List1->Select(0, 0);
    List1->Sort(FlexGrid::SortGenericAscending);
  });
  // Every pair of equal neighbouring numbers is marked, the last two rows included.
  for (long r = List1->Rows() - 1; r > List1->FixedRows(); --r)
    if (List1->TextMatrix(r, 0) == List1->TextMatrix(r - 1, 0)) {
      List1->SetCellForeColor(r, 0, kRed);
      List1->SetCellForeColor(r - 1, 0, kRed);
    }
  request_.scenarioStockText.clear();
}

void frmListRS::BuildStockList() {
  Quiet([&] { List1->SetRows(0); });
  Command1->show();
  Command6->hide();
  Command3->show();
  for (const std::string& row : request_.stockList) Quiet([&] { List1->AddItem(row); });
  Quiet([&] { List1->Select(0, 0); });
  ShowCount(List1->Rows());
}

void frmListRS::BuildArchiveList() {
  Quiet([&] { List1->SetRows(0); });
  struct Archive {
    std::string path, state;
  };
  // An entry past a list's bounds reads as empty.
  const auto entry = [](const VbArray<std::string>& list, long i) -> const std::string* {
    return list.Dimensioned() && i >= list.LBound() && i <= list.UBound() ? &list(i) : nullptr;
  };
  std::vector<Archive> archives;
  archives.reserve(static_cast<size_t>(std::max<long>(0, FoundArchiveCount + 1)));
  for (long i = 0; i <= FoundArchiveCount; ++i) {
    const std::string* f = entry(FoundArchives, i);
    if (!f || f->empty()) continue;
    const std::string* state = entry(FoundArchiveStates, i);
    archives.push_back({*f, state ? *state : std::string()});
  }
  // The sizes and dates are measured on the worker pool (resultgrid::ArchiveMeasures),
  // begun by the finder as its walk ended when it handed them over; each piece's rows
  // are listed while the next pieces are measured. A size or date that cannot be read
  // repeats the one before it, as the list always showed it.
  std::shared_ptr<resultgrid::ArchiveMeasures> measures = std::move(request_.archiveMeasures);
  request_.archiveMeasures.reset();
  if (!measures ||
      !measures->Holds(archives.size(), [&archives](size_t i) -> const std::string& { return archives[i].path; })) {
    measures = std::make_shared<resultgrid::ArchiveMeasures>();
    for (const Archive& a : archives) measures->Add(a.path);
  }
  double size = 0, folderSize = 0;
  std::string date = carried_.fileDate, row;
  size_t next = 0;
  using Measure = resultgrid::ArchiveMeasures::Measure;
  measures->TakeInOrder([&](std::vector<Measure>&& piece) {
    for (const Measure& m : piece) {  // events: each measured piece's archives listed, at a bounded rate
      Archive& a = archives[next++];
      if (m.size) size = *m.size;
      if (m.folderSize) folderSize = *m.folderSize;
      if (m.date) date = *m.date;
      carried_.fileDate = date;
      row.assign(a.path).append(1, '\t').append(date).append(1, '\t');
      row.append(WholeNumber(size)).append(1, '\t').append(WholeNumber(folderSize));
      List1->AddItem(row);
      if (a.state == "Not unpacked") {
        const bool underAssets = IsAssetArchive(a.path);
        if ((underAssets && 2 * size > folderSize) || (!underAssets && size + 100000 > folderSize))
          List1->SetCellForeColor(List1->Rows() - 1, 0, kRed);
      }
      ui::LetEventsRunWhileBusy();
    }
  });
  ShowCount(List1->Rows());
  Quiet([&] {
    List1->Select(0, 0);
    List1->Sort(FlexGrid::SortStringAscending);
  });
}

void frmListRS::BuildArchivePathList() {
  Quiet([&] { List1->SetRows(0); });
  for (long i = 0; i <= FoundArchiveCount; ++i) {  // events: the found archives listed, at a bounded rate
    std::string f;
    Quiet([&] { f = FoundArchives(i); });
    if (!f.empty()) List1->AddItem(f);
    ui::LetEventsRunWhileBusy();
  }
  ShowCount(List1->Rows());
  Quiet([&] {
    List1->Select(0, 0);
    List1->Sort(FlexGrid::SortStringAscending);
  });
}
