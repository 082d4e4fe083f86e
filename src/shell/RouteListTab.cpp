#include "shell/RouteListTab.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/fEZPrint.h"
#include "foundation/PeopleFiles.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Fonts.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"
#include "shell/RouteIndexFile.h"

namespace {

// The next field of the route index, read as sequential input reads it into a string;
// reading past the end is error 62.
std::string NextField(vb::InputFields& fields) {
  const std::optional<vb::InputFields::Field> field = fields.Next();
  if (!field) throw RuntimeError(errnum::kInputPastEnd);
  return field->Value();
}

}  // namespace

RouteListTab::RouteListTab(const RouteListControls& controls, RouteListActions actions)
    : QObject(controls.VSFG1), c_(controls), actions_(std::move(actions)) {
  FlexGrid* grid = c_.VSFG1;
  grid->SetCols(2);
  grid->SetFixedRows(1);
  grid->SetFixedCols(0);
  grid->SetRows(1);
  grid->SetTextMatrix(0, 0, "Route Name");
  grid->SetTextMatrix(0, 1, "Folder Name");
  grid->SetColWidth(0, 4500);
  grid->SetColWidth(1, 4500);
  grid->setFont(ui::fonts::Text());
  fEZPrint::RegisterGrid(fEZPrint::kRouteGrid, grid);
  if (c_.Label5) c_.Label5->setText("Sort on either column by clicking column header.");
  emptyNote_ = new QLabel(grid->View()->viewport());
  emptyNote_->setObjectName("lblEmptyRouteList");
  emptyNote_->setWordWrap(true);
  emptyNote_->setTextFormat(Qt::PlainText);
  emptyNote_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  emptyNote_->setMargin(8);
  emptyNote_->hide();
  grid->View()->viewport()->installEventFilter(this);

  connect(grid->View()->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
    if (headerSort_) HeaderClicked(column);
  });
  connect(c_.Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
  connect(c_.Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
  connect(c_.Command10, &QPushButton::clicked, this, [this] { Command10_Click(); });
}

void RouteListTab::HeaderClicked(int column) {
  if (c_.VSFG1->Rows() <= 1) return;
  // A second click on the same header sorts the other way round.
  sortedDescending_ = column == sortedColumn_ && !sortedDescending_;
  sortedColumn_ = column;
  c_.VSFG1->SetCol(column);
  c_.VSFG1->SetColSel(column);
  c_.VSFG1->Sort(sortedDescending_ ? FlexGrid::SortStringDescending : FlexGrid::SortStringAscending);
}

std::string RouteListTab::EmptyReason() const {
  if (c_.VSFG1->Rows() > 1) return {};
  const std::string index = routeindex::FilePath();
  if (!FileExists(index))
    return "There is no route list yet. This page lists the simulator's routes (each route's name and folder) as "
           "the route index " + paths::DisplayText(index) + " names them; that file does not exist yet. The AP "
           "Content Editor (Assets/Content menu) builds it: Files, Build Route Index.";
  return "The route index " + paths::DisplayText(index) + " lists no routes.";
}

void RouteListTab::UpdateEmptyNote() {
  if (!emptyNote_) return;
  const std::string reason = EmptyReason();
  emptyNote_->setText(cp1252::ToQString(reason));
  emptyNote_->setGeometry(emptyNote_->parentWidget()->rect());
  emptyNote_->setVisible(!reason.empty());
  // The buttons that act on listed routes wait for a list.
  const bool listed = c_.VSFG1->Rows() > 1;
  if (c_.Command8) c_.Command8->setEnabled(listed);
  if (c_.Command10) c_.Command10->setEnabled(listed);
}

bool RouteListTab::eventFilter(QObject* watched, QEvent* event) {
  // The note covers the grid's empty area whatever its size.
  if (event->type() == QEvent::Resize && emptyNote_ && watched == emptyNote_->parentWidget())
    emptyNote_->setGeometry(emptyNote_->parentWidget()->rect());
  return QObject::eventFilter(watched, event);
}

void RouteListTab::ShowRoutePage() {
  c_.VSFG1->Clear(FlexGrid::ClearScrollable);
  c_.VSFG1->SetRows(1);
  Command9_Click();
}

void RouteListTab::Command9_Click() {
  headerSort_ = true;  // sorting by a click on a column header

  const std::string indexPath = routeindex::FilePath();
  struct Note {
    RouteListTab* tab;
    ~Note() { tab->UpdateEmptyNote(); }
  } note{this};
  if (!FileExists(indexPath)) return;
  FlexGrid* grid = c_.VSFG1;
  // The rows appear as they are read (the window repaints at a bounded rate); the
  // user's input waits meanwhile.
  ui::BusyScope busy;
  try {
    std::string text;
    ReadPeopleFile(indexPath, text);
    vb::InputFields fields(std::move(text));
    while (!fields.AtEnd()) {  // events: the index's routes listed, at a bounded rate
      const std::string folder = NextField(fields);
      const std::string name = NextField(fields);
      const long row = grid->Rows();
      grid->SetRows(row + 1);
      grid->SetTextMatrix(row, 0, name);
      grid->SetTextMatrix(row, 1, folder);
      busy.LetEventsRunEvery();
    }
  } catch (const RuntimeError&) {
    // A malformed record or an unreadable file ends the loading quietly; the rows read
    // so far stay.
    return;
  }
  grid->SetCol(0);
  grid->SetColSel(0);
  grid->Sort(FlexGrid::SortStringAscending);
}

RouteListTab::Opener RouteListTab::OpenerFor(const std::string& extension) {
  const std::string e = cp1252::Lower(extension);
  if (e == ".bin" || e == ".xsec" || e == ".geopcdx" || e == ".proxybin") return Opener::SimulatorFile;
  if (e == ".xml" || e == ".cost" || e == ".tgt" || e == ".proxyxml" || e == ".txt") {
    return Opener::XmlFile;
  }
  if (e == ".tgpcdx") return Opener::Texture;
  return Opener::None;
}

void RouteListTab::Command8_Click() {
  RunStep("frmEditor", [&] {
    FlexGrid* grid = c_.VSFG1;
    const long top = std::min(grid->Row(), grid->RowSel());
    const long bottom = std::max(grid->Row(), grid->RowSel());
    std::string startFolder;
    bool pickedRow = false;
    for (long row = 1; row < grid->Rows(); ++row) {
      const bool selected = grid->IsSelected(row) || (top >= 1 && row >= top && row <= bottom);
      if (!selected) continue;
      grid->SetRow(row);
      grid->SetCol(1);
      const std::string folder = grid->Text();
      if (!folder.empty()) startFolder = (paths::InternalPath(SimulatorPath) / "Content" / "Routes" / folder).Text();
      pickedRow = true;
      break;
    }
    // Without a route there is no folder to open: the user is told why, and no file
    // dialog opens somewhere else.
    if (!pickedRow) {
      const std::string reason = EmptyReason();
      ui::MsgBox(reason.empty() ? std::string("No route is selected. Select a route in the list first.") : reason,
                 ui::vbInformation + ui::vbOKOnly);
      return;
    }

    const std::string chosen = ui::OpenFileDialog("Open TrainSim file", "", startFolder);
    const long dot = vb::InStrRev(chosen, ".");
    const std::string extension = dot > 0 ? vb::Mid(chosen, dot) : "";
    if (actions_.showEditorPage) actions_.showEditorPage();

    std::function<void(const std::string&)> opener;
    switch (OpenerFor(extension)) {
      case Opener::SimulatorFile: opener = actions_.openSimulatorFile; break;
      case Opener::XmlFile: opener = actions_.openXmlFile; break;
      case Opener::Texture: opener = actions_.openTexture; break;
      case Opener::None: break;
    }
    // The opener takes the chosen file without a dialog of its own.
    if (opener) opener(chosen);
  });
}

void RouteListTab::Command10_Click() {
  RunStep("frmEditor", [&] {
    fEZPrint::Show({.source = fEZPrint::kRouteGrid});
  });
}
