/*
 * Fills a grid from the stock index file while the window is being constructed, then sorts it by
 * its first column. A click on the grid has no further effect unless UseIndexPick is set; then the
 * hidden button's handler turns the last selected row into a StockIndexPick. The pick reaches the
 * scenario editor through its State(), and only while that editor is open.
 */
#include "scenarios/frmIndex.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/StockIndex.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"
#include "scenarios/ScenarioEditorShared.h"
#include "scenarios/ScenariosShared.h"
#include "scenarios/frmCorvistan.h"

namespace {
constexpr const char* kModule = "frmIndex";
}

frmIndex::frmIndex() : QWidget(nullptr) {
  setWindowTitle("Rolling-Stock index");
  auto* layout = new QGridLayout(this);
  VSFG1 = new FlexGrid(this);
  VSFG1->SetCols(stockindex::kColumnCount);
  VSFG1->SetFixedRows(1);
  // One row, and that one fixed: until a file is loaded the grid holds its headings and no data.
  VSFG1->SetRows(1);
  VSFG1->SetFixedCols(0);
  for (int c = 0; c < stockindex::kColumnCount; ++c) VSFG1->SetTextMatrix(0, c, stockindex::kHeadings[static_cast<size_t>(c)]);
  Command1 = new QPushButton("Command1", this);
  Command1->setVisible(false);
  layout->addWidget(VSFG1, 0, 0);
  connect(VSFG1, &FlexGrid::Click, this, [this] { VSFG1_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  resize(ui::TwipsToPixels(12000), ui::TwipsToPixels(7000));
  Form_Load();
}

void frmIndex::Form_Load() {
  const ProcedureScope procedure("Form_Load");
  const std::string file = paths::ProgramFile(stockindex::kFileName);
  if (!FileExists(file)) {
    ui::MsgBox("You do not appear to have generated an Index.csv file.", ui::vbExclamation);
    return;
  }
  ui::BusyScope busy;
  VSFG1->SetGridSelectionMode(FlexGrid::SelectionListBox);
  VSFG1->SetShowsPathsNatively(true);
  RunStep(kModule, [&] { stockindex::Load(*VSFG1, file); });
  // The file's first line is its heading row: it stays the grid's heading.
  VSFG1->SetFixedRows(1);
  // Only widens: an index with fewer columns still gets a cell for each field the pick reads, and
  // one with more keeps its extra columns.
  if (VSFG1->Cols() < stockindex::kColumnCount) VSFG1->SetCols(stockindex::kColumnCount);
  // Row 0 is the heading, so there is something to sort only from two rows on.
  if (VSFG1->Rows() > 1) {
    VSFG1->SetCol(0);
    VSFG1->SetColSel(0);
    VSFG1->Sort(FlexGrid::SortStringAscending);
  }
}

void frmIndex::VSFG1_Click() {
  if (UseIndexPick) Command1_Click();
}

// The last selected row becomes the stock-pick values, each cell trimmed, and the
// editor shows the blueprint's file.
void frmIndex::Command1_Click() {
  const ProcedureScope procedure("Command1_Click");
  // -1 stands for "no data row". Heading rows are passed over and a later hit replaces an earlier
  // one: rows 0, 3 and 5 selected in that order give 5; row 0 alone leaves -1 and brings the
  // message.
  long picked = -1;
  for (long i = 0; i < VSFG1->SelectedRows(); ++i) {
    const long row = VSFG1->SelectedRow(i);
    if (row >= VSFG1->FixedRows()) picked = row;
  }
  if (picked < 0) {
    ui::MsgBox("You do not appear to have selected any rolling stock", ui::vbExclamation);
    return;
  }
  auto cell = [&](int col) { return vb::Trim(VSFG1->TextMatrix(picked, col)); };
  const StockIndexPick pick{cell(stockindex::kProvider), cell(stockindex::kProduct), cell(stockindex::kName),
                            cell(stockindex::kPath), cell(stockindex::kCategory)};
  // The pick is the editor's: its swaps take it while "Use Index File" holds.
  if (frmCorvistan* editor = ui::OpenWindow<frmCorvistan>()) {
    editor->State().IndexPick = pick;
    // Built from the trimmed cells, since a stray blank would become part of a folder name.
    const paths::InternalPath file =
        paths::InternalPath(SimulatorPath) / "Assets" / pick.provider / pick.product / pick.blueprintPath;
    editor->Label5->setText(cp1252::ToQString(file.Display()));
  }
}
