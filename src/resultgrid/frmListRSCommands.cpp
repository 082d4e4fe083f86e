// The result grid's own commands: duplicate removal, save and exit, providers and
// products, print, find, sort and the cell read-out.
#include "resultgrid/ResultGridShared.h"
#include "resultgrid/frmListRS.h"
#include "resultgrid/ListWindowSteps.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <functional>

#include "foundation/ErrorModule.h"
#include "foundation/GridListFiles.h"
#include "foundation/Language.h"
#include "foundation/fEZPrint.h"
#include "foundation/myfile.h"
#include "foundation/SharedState.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/SingleWindow.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"
#include "platform/Worker.h"
namespace {

using namespace listwindow;

// A number as the classic Str shows it: a leading blank where a minus would stand.
std::string Str(long n) { return n < 0 ? std::to_string(n) : " " + std::to_string(n); }

}  // namespace

// ---- duplicate removal ------------------------------------------------------------------------

void frmListRS::Command1_Click() {
  const ProcedureScope procedure("Command1_Click");
  // The user's input waits until the list is done; a long list's sort and fold let the
  // window repaint while their pieces run.
  ui::BusyScope busy;
  setCursor(Qt::WaitCursor);
  Reported([&] { List1->Sort(FlexGrid::SortGenericAscending); });
  Reported([&] { Label2->setText(Q(LangText(268))); });
  // Of a run of equal first columns (without regard to case) the topmost row stays, with
  // its first two cells. A long list is worked out off the window's thread, in a few
  // ranges of rows at once (the cells are only read there); the grid is refilled in one
  // step.
  const long n = std::max(0L, List1->Rows() - 1);
  const bool twoColumns = List1->Cols() > 1;
  std::vector<std::vector<std::string>> parts =
      work::InPieces(static_cast<size_t>(n), [&](size_t begin, size_t end) {
        std::vector<std::string> rows;
        // The first row below the heading is compared with nothing.
        std::string_view above;
        if (begin > 0) above = List1->TextMatrix(static_cast<long>(begin), 0);
        for (long i = static_cast<long>(begin) + 1; i <= static_cast<long>(end); ++i) {
          const std::string& here = List1->TextMatrix(i, 0);
          if (!here.empty() && !cp1252::EqualUpper(here, above)) {
            const std::string_view second = twoColumns ? std::string_view(List1->TextMatrix(i, 1)) : std::string_view();
            std::string row;
            row.reserve(here.size() + 1 + second.size());
            row.append(here).append(1, '\t').append(second);
            rows.push_back(std::move(row));
          }
          above = here;
        }
        return rows;
      });
  std::vector<std::string> kept = std::move(parts.front());
  for (size_t p = 1; p < parts.size(); ++p)
    kept.insert(kept.end(), std::make_move_iterator(parts[p].begin()), std::make_move_iterator(parts[p].end()));
  Reported([&] {
    // A first row that is no heading is emptied, not dropped.
    if (List1->FixedRows() == 0) List1->Clear(FlexGrid::ClearScrollable);
    List1->ReplaceRowsFrom(1, kept);
  });
  unsetCursor();
  Reported([&] { Label2->setText(Q(LangText(269))); });
  Reported([&] { List1->Select(0, 0); });
  Label1->show();
  const long count = List1->Rows() - 1;
  Label2->setText(Q(Str(count)));
  ShowCount(count);
  carried_.duplicatesRemoved = true;
}

// ---- save and exit ----------------------------------------------------------------------------

void frmListRS::Command7_Click() {
  const ProcedureScope procedure("Command7_Click");
  Reported([&] {
    std::string folder = ReportsFolder();
    if (!FolderExists(folder)) fileops::MakeFolder(ReportsFolder());
  });
  if (mode_ == 12 && request_.saveAsBatch) SaveBatch();
  else SaveGridFile();
}

void frmListRS::SaveGridFile() {
  if (mode_ == 4 || mode_ == 8) dialogFileName_ = reportFile_;
  const std::string file = ui::SaveFileDialog(
      "Save Grid as File",
      "Comma Separated (*.csv)|*.csv|Excel file (*.xls)|*.xls|Tabbed text file (*.txt)|*.txt",
      ReportsFolder(), dialogFileName_);
  if (file.empty()) return;
  dialogFileName_ = file;
  const std::string ending = vb::Right(file, 3);
  if (ending == "csv") gridlist::SaveGridTo(*List1, file, FlexGrid::FileCommaText);
  else if (ending == "txt" || ending == "tab") gridlist::SaveGridTo(*List1, file, FlexGrid::FileTabText);
  else if (ending == "xls") gridlist::SaveGridTo(*List1, file, FlexGrid::FileExcel);
}

// The deletion list as a batch file, replacing the chosen file. Grid text is
// never written as it stands: each row must be one "DEL " of one file below the
// simulator folder and is written quoted; other rows are left out and counted.
void frmListRS::SaveBatch() {
  const std::string file = ui::SaveFileDialog("Save Grid as Batch File", "Batch file (*.bat)|*.bat",
                                              ReportsFolder(), dialogFileName_);
  if (file.empty()) return;
  dialogFileName_ = file;
  std::string lines;
  long leftOut = 0;
  for (long r = 1; r < List1->Rows(); ++r) {
    const std::string line = BatchDeleteLine(List1->TextMatrix(r, 0));
    if (line.empty()) ++leftOut;
    else lines += line + "\r\n";
  }
  // The file is this list whole: a file chosen again is replaced, never added to.
  Reported([&] { fileops::ReplaceFileBytes(paths::ToNative(file), lines); });
  if (leftOut > 0)
    ui::MsgBox(std::to_string(leftOut) + (leftOut == 1 ? " row was" : " rows were") +
                   " left out of the batch file.\r\nOnly rows \"DEL <file>\" naming one file below "
                   "the simulator folder are written.",
               ui::vbExclamation + ui::vbOKOnly);
}

void frmListRS::Command2_Click() {
  const ProcedureScope procedure("Command2_Click");
  unsetCursor();
  close();
}

// ---- providers and products, print -------------------------------------------------------------

void frmListRS::Command5_Click() {
  const ProcedureScope procedure("Command5_Click");
  ui::BusyScope busy;
  setCursor(Qt::WaitCursor);
  Reported([&] { List1->Sort(FlexGrid::SortGenericAscending); });
  Reported([&] { Label2->setText(Q(LangText(268))); });
  const long n = std::max(0L, List1->Rows() - 1);
  std::vector<std::string> entry(static_cast<size_t>(n) + 1);
  for (long i = 1; i <= n; ++i) {
    const std::string s = List1->TextMatrix(i, 0);
    if (!s.empty()) {
      Reported([&] {
        const long found = vb::InStr(s, "Assets\\");
        const long k = found ? found + 7 : 1;
        const long a = vb::InStr(k, s, "\\");
        const long b = a ? vb::InStr(a + 1, s, "\\") : 0;
        if (b == 0) throw RuntimeError(errnum::kInvalidProcedureCall);
        entry[static_cast<size_t>(i)] = vb::Mid(s, k, b - k);
      });
    }
  }
  Reported([&] {
    List1->Clear(FlexGrid::ClearScrollable);
    List1->SetRows(1);
  });
  std::string last;
  for (long i = n; i >= 2; --i) {  // events: the providers listed, at a bounded rate
    const std::string& e = entry[static_cast<size_t>(i)];
    if (entry[static_cast<size_t>(i - 1)] != e && !e.empty()) {
      List1->AddItem(e);
      last = e;
      ShowCount(List1->Rows() - 1);
    }
    ui::LetEventsRunWhileBusy();
  }
  if (n >= 1 && !entry[1].empty() && entry[1] != last) {
    List1->AddItem(entry[1]);
    ShowCount(List1->Rows() - 1);
  }
  Command11->show();
  unsetCursor();
  Reported([&] { List1->Sort(FlexGrid::SortGenericAscending); });
}

void frmListRS::Command4_Click() {
  const ProcedureScope procedure("Command4_Click");
  fEZPrint* preview = fEZPrint::Instance();
  preview->Take({.source = fEZPrint::kResultGrid});
  ui::RunModal(preview);
}

// ---- find, sort, read-out and clipboard -------------------------------------------------------

void frmListRS::Command9_Click() {
  const ProcedureScope procedure("Command9_Click");
  const std::string s = cp1252::FromQString(Text1->text());
  std::string upper = s, lower = s;
  if (!s.empty()) {
    upper[0] = static_cast<char>(cp1252::ToUpper(static_cast<unsigned char>(s[0])));
    lower[0] = static_cast<char>(cp1252::ToLower(static_cast<unsigned char>(s[0])));
  }
  const std::string pattern = "(" + s + ")|(" + upper + ")|(" + lower + ")";
  // The column searched is the first: the program never lets the user choose another.
  const long r = List1->FindRowRegex(pattern, carried_.findStartRow, 0);
  if (r >= 0) Quiet([&] { List1->SetTopRow(r); });
  carried_.findStartRow = static_cast<int32_t>(r + 1);
}

void frmListRS::Text1_KeyDown(int keyCode) {
  if (keyCode == 13) Command9_Click();
}

void frmListRS::mnuSF_Click() {
  Quiet([&] {
    List1->Select(0, 0);
    List1->Sort(FlexGrid::SortStringAscending);
  });
}

void frmListRS::mnuSD_Click() {
  Quiet([&] {
    List1->Select(0, 1);
    List1->Sort(FlexGrid::SortNumericDescending);
  });
}

void frmListRS::List1_MouseDown(int button, int /*shift*/, int /*x*/, int /*y*/) {
  CellReadOut(button, List1->MouseRow(), List1->MouseCol());
}

void frmListRS::CellReadOut(int button, long mouseRow, long mouseCol) {
  if (button != 2) return;
  if (mouseRow >= List1->FixedRows() && mouseCol >= List1->FixedCols() && mouseRow < List1->Rows() &&
      mouseCol < List1->Cols()) {
    List1->Select(mouseRow, mouseCol);
    txtScroll->setText(Q(List1->Text()));
    PositionScrollBox();
    txtScroll->show();
    txtScroll->setFocus();
  }
  if (List1->Col() == 0 && List1->Row() >= 0) {
    QApplication::clipboard()->setText(Q(vb::Trim(List1->Text())));
    ui::MsgBox("Data has been sent to clipboard.", ui::vbInformation + ui::vbOKOnly);
  }
}

void frmListRS::List1_AfterScroll() { txtScroll->hide(); }

void frmListRS::List1_AfterUserResize() {
  if (txtScroll->isVisible()) PositionScrollBox();
}

void frmListRS::txtScroll_LostFocus() { txtScroll->hide(); }

void frmListRS::PositionScrollBox() {
  const int arrow = ui::PixelsToTwips(style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  ui::PlaceTwips(txtScroll, List1->CellLeft(), List1->CellTop(), List1->CellWidth() + arrow,
                 List1->CellHeight() - ui::kTwipsPerPixel);
}
