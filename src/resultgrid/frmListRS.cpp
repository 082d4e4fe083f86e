/*
 * Builds a single grid window with its buttons, labels and progress panel, and drives it from
 * creation to closing. The constructor makes and wires the controls, lets the attached commands
 * hook in and then runs the load step, so a caller gets the window with its list already loaded.
 * From there Qt events lead: activation and focus refresh the mode's buttons and rows, showing or
 * hiding a control lays the window out again, and closing stores the geometry, hands rows back and
 * empties the grid. mode_ selects the branch at each stage, and laying_ keeps layout passes from
 * nesting or starting too early.
 */
#include "resultgrid/ResultGridShared.h"
#include "resultgrid/frmListRS.h"
#include "resultgrid/ListWindowSteps.h"
#include "resultgrid/ArchiveMeasures.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <optional>
#include <functional>

#include "foundation/ErrorModule.h"
#include "foundation/Language.h"
#include "foundation/SharedState.h"
#include "foundation/fEZPrint.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/DirListBox.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"
namespace {

using namespace listwindow;

// The lookup runs in the same step as setText, so if it throws, the button keeps the caption it
// had, such as the English one from the constructor.
void SetCaption(QPushButton* button, long text) {
  Quiet([&] { button->setText(Q(LangText(text))); });
}

// Sizes stored as 16-bit twips: values beyond the range are clamped, not wrapped.
int16_t ClampTwips(long twips) { return static_cast<int16_t>(std::clamp(twips, -32768L, 32767L)); }

}  // namespace

// ---- progress panel ---------------------------------------------------------------------

ListProgressPanel::ListProgressPanel(QWidget* parent) : QWidget(parent) {
  // The panel floats over the grid, and a child widget paints no background of its own by default,
  // so without this the rows would show through.
  setAutoFillBackground(true);
  bar_ = new QProgressBar(this);
  bar_->setRange(0, 100);
  label_ = new QLabel(this);
  label_->setAlignment(Qt::AlignCenter);
  CancelButton = new QPushButton("Cancel", this);
  bar_->setGeometry(8, 8, 284, 22);
  label_->setGeometry(8, 34, 200, 22);
  CancelButton->setGeometry(212, 34, 80, 24);
  // The flag stays set until ResetCancel, so a running command can poll it between steps and a new
  // one has to clear it first.
  connect(CancelButton, &QPushButton::clicked, this, [this] { cancelRequested_ = true; });
  CancelButton->hide();  // shown by the commands that offer it
  resize(300, 64);
}

// Percent() gives back the number as it was passed, while the bar is held to its range: 130 is
// remembered as 130 and drawn as 100.
void ListProgressPanel::SetPercent(int percent) {
  percent_ = percent;
  bar_->setValue(std::clamp(percent, 0, 100));
}

void ListProgressPanel::SetCaption(const std::string& caption) {
  caption_ = caption;
  label_->setText(Q(caption));
}

// ---- life of the window -----------------------------------------------------------------

namespace {
// The list is a local static because Commands objects are themselves statics in other source
// files: it is created on first use, whichever of them is initialised first.
std::vector<frmListRS::Attach>& AttachedCommands() {
  static std::vector<frmListRS::Attach> attached;
  return attached;
}
}  // namespace

// The order of static initialisation across source files is not fixed, so no attach function may
// count on running before or after another.
frmListRS::Commands::Commands(Attach attach) { AttachedCommands().push_back(attach); }

frmListRS* frmListRS::Instance() { return ui::LoadWindow<frmListRS>(); }

frmListRS* frmListRS::Load(Request request) { return ui::LoadWindow<frmListRS>(std::move(request)); }

// The caller may get back a window that was not made for its request: when the open one refuses to
// close, it is returned with its old mode and rows, and the request is dropped.
frmListRS* frmListRS::Open(Request request) {
  if (frmListRS* open = ui::OpenWindow<frmListRS>()) {
    if (!open->close()) return open;  // a command of its own runs: it stays until that ends
    // An accepted close only schedules the deletion, because of WA_DeleteOnClose. Deleting here
    // also discards that pending event, so the object is not deleted twice.
    delete open;  // at once: the new window is made now, not at the next turn of the loop
  }
  return Load(std::move(request));
}

// On an open window only the mode number changes: the load step is not run again and the rest of
// its request stays. The new mode takes effect at the next activation, focus or unload.
frmListRS* frmListRS::InMode(int16_t mode) {
  if (frmListRS* open = ui::OpenWindow<frmListRS>()) {
    open->SetMode(mode);
    return open;
  }
  return Load(Request{.mode = mode});
}

bool frmListRS::IsLoaded() { return ui::OpenWindow<frmListRS>() != nullptr; }

// The modal path does not use the window passed in; it goes through Instance().
void frmListRS::Show(frmListRS* window, bool modal) {
  if (modal) {
    ShowModal();
    return;
  }
  window->show();
  window->raise();
  window->activateWindow();
}

// Blocks the caller in a nested event loop while the rest of the program keeps handling events. A
// window already visible is only brought forward, and the call then returns at once without
// waiting.
void frmListRS::ShowModal() {
  frmListRS* w = Instance();
  if (w->isVisible()) {
    w->raise();
    w->activateWindow();
    return;
  }
  // The window deletes itself on closing, possibly while the loop below runs, so it may be touched
  // afterwards only if this guard still holds it.
  QPointer<frmListRS> guard(w);
  w->setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  // Both signals are needed: the window can be hidden without being destroyed, and it can be
  // destroyed by a direct delete.
  connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
  connect(w, &frmListRS::Hidden, &loop, &QEventLoop::quit);
  w->show();
  // Showing the window runs handlers that may already hide or close it. A quit sent before exec
  // has no effect, so entering the loop then would leave it waiting for a signal that has already
  // passed.
  if (guard && w->isVisible()) loop.exec();
  if (guard) w->setWindowModality(Qt::NonModal);
}

// mode_ is read from request_, not from the parameter, which has been moved from by then. This
// relies on request_ being declared before mode_ in the class.
frmListRS::frmListRS(Request request) : QWidget(nullptr), request_(std::move(request)), mode_(request_.mode) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("Report");
  auto button = [this](const char* caption, bool visible, bool enabled) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setVisible(visible);
    b->setEnabled(enabled);
    // The filter lets eventFilter notice when a button is shown or hidden, so code that toggles
    // one need not ask for a new layout.
    b->installEventFilter(this);
    return b;
  };
  MenuBar = new QMenuBar(this);
  mnuSort = MenuBar->addMenu("Sort");
  mnuSF = mnuSort->addAction("Sort on File");
  mnuSD = mnuSort->addAction("Sort on Date");

  List1 = new FlexGrid(this);
  List1->SetCols(5);
  List1->SetRows(1);
  List1->SetFixedRows(1);
  const int widths[] = {12000, 1605, 1995, 1500, 1500};
  const char* headings[] = {"Path", "Tile", "X", "Z", ""};
  for (long c = 0; c < 5; ++c) {
    List1->SetColWidth(c, widths[c]);
    List1->SetTextMatrix(0, c, headings[c]);
  }
  List1->SetGridSelectionMode(FlexGrid::SelectionListBox);
  List1->SetShowsPathsNatively(true);
  laying_ = true;  // no layout pass until every control exists
  fEZPrint::RegisterGrid(fEZPrint::kResultGrid, List1);

  Text1 = new QLineEdit(this);
  Text1->installEventFilter(this);
  txtScroll = new QLineEdit(List1);
  txtScroll->hide();
  txtScroll->installEventFilter(this);
  Dir1 = new ui::DirListBox(this);
  Dir1->hide();
  el = new ListProgressPanel(this);

  // Buttons of commands other tools wire later stay disabled until then.
  Command1 = button("Remove dupes from list", true, true);
  Command2 = button("&Exit", true, true);
  Command3 = button("Check for Missing Stock", true, false);
  Command4 = button("&Print", true, true);
  Command5 = button("List Providers &&  Products Used", false, true);
  Command6 = button("Substitute existing scenery item", true, false);
  Command7 = button("&Save", true, true);
  Command8 = button("Remove Selected Scenery Items", true, false);
  Command9 = button("&Find", true, true);
  Command10 = button("Check Selected stock for missing files", true, false);
  Command11 = button("Fix Prov/Prod in RouteProperties.xml", false, false);
  Command12 = button("Delete Selected Folders", false, false);
  Command13 = button("Extract RouteProperties.xml for all routes and add route name.", false, false);
  Command14 = button("Unpack Selected .ap files with 7zip (normally use this option)", false, false);
  Command15 = button("Extract rolling-stock from all .ap files", false, false);
  Command16 = button("Extract scenarios from all .ap files", false, false);
  Command17 = button("Extract rolling-stock  from selected .ap files", false, false);
  Command18 = button("Extract scenarios from selected .ap files", false, false);
  Command19 = button("List files in .ap file", false, false);
  Command20 = button("Extract Loco .geopcdx files", false, false);
  Command21 = button("Extract RouteProperties.xml from selected", false, false);
  Command22 = button("Select all MainContent.ap files", false, false);
  Command23 = button("Remove selected loft items", false, false);
  Command24 = button("Extract rolling stock .bin files from selected .ap", false, false);

  auto label = [this](const char* caption, bool visible) {
    auto* l = new QLabel(QString::fromUtf8(caption), this);
    l->setVisible(visible);
    l->installEventFilter(this);
    return l;
  };
  // The legend of the rows the checks colour: shown by the modes and commands that colour
  // rows, never over a list where nothing is coloured.
  Label1 = label("Missing  items in Cyan", false);
  Label1->setStyleSheet("background-color: rgb(192, 255, 255);");
  Label2 = label("", true);
  Label2->setStyleSheet("background-color: rgb(192, 255, 255);");
  Label3 = label("Items in list", true);
  Label4 = label("", true);
  Label4->setStyleSheet("color: rgb(255, 0, 0); background-color: white;");
  Label4->setAlignment(Qt::AlignCenter);
  Label5 = label("Note: Items might list as missing because they are in unpacked .ap files", true);
  Label5->setStyleSheet("color: rgb(255, 0, 0);");
  Label6 = label("Items in red are not fully unpacked. Those in black are at least partially unpacked", false);
  Label6->setStyleSheet("color: rgb(255, 0, 0);");

  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
  connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
  connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
  connect(mnuSF, &QAction::triggered, this, [this] { mnuSF_Click(); });
  connect(mnuSD, &QAction::triggered, this, [this] { mnuSD_Click(); });
  connect(List1, &FlexGrid::MouseDown, this,
          [this](int b, int s, int x, int y) { List1_MouseDown(b, s, x, y); });
  connect(List1, &FlexGrid::AfterScroll, this, [this](long, long) { List1_AfterScroll(); });
  connect(List1, &FlexGrid::AfterUserResize, this, [this](long, long) { List1_AfterUserResize(); });

  // Runs after all controls exist and before the load step, with laying_ still set, so an attach
  // function can show or enable buttons without starting a layout pass for each.
  for (Attach attach : AttachedCommands()) attach(*this);
  laying_ = false;
  Form_Load();
}

frmListRS::~frmListRS() = default;

void frmListRS::Form_Load() {
  // Geometry, with the defaults for values never stored
  if (ListWindowLeft == 0) ListWindowLeft = 4000;
  // Zero counts as never stored, for a position as well: a window left exactly at the top edge of
  // the screen opens at 2000 twips next time.
  if (ListWindowTop == 0) ListWindowTop = 2000;
  if (ListWindowWidth == 0) ListWindowWidth = 19000;
  if (ListWindowHeight == 0) ListWindowHeight = 11000;
  move(ui::TwipsToPixels(ListWindowLeft), ui::TwipsToPixels(ListWindowTop));
  resize(ui::TwipsToPixels(ListWindowWidth), ui::TwipsToPixels(ListWindowHeight));
  // Captions
  SetCaption(Command1, 201);
  SetCaption(Command2, 9);
  SetCaption(Command3, 202);
  SetCaption(Command4, 8);
  SetCaption(Command6, 123);
  Quiet([&] { setWindowTitle(Q(LangText(564))); });
  Quiet([&] { Label5->setText(Q(LangText(565))); });
  SetCaption(Command12, 566);
  SetCaption(Command10, 567);
  SetCaption(Command8, 568);
  SetCaption(Command9, 11);
  Quiet([&] { Label1->setText(Q(LangText(569))); });
  // The order matters, because the text number is 570 plus the index: Command13 gets 570 and
  // Command21, at index 8, gets 578. A button inserted in the middle would shift the captions of
  // those after it.
  QPushButton* archive[] = {Command13, Command14, Command15, Command16, Command17,
                            Command18, Command19, Command20, Command21};
  for (int i = 0; i < 9; ++i) SetCaption(archive[i], 570 + i);
  // Saved reports
  if (request_.openCsvReport) {
    // Cleared before the dialog opens, so the request is served once, whether or not the user
    // picks a file.
    request_.openCsvReport = false;
    const std::string file =
        ui::OpenFileDialog("Open Report", "Comma Separated Files (*.csv)|*.csv", ReportsFolder());
    if (!file.empty()) Quiet([&] {
      // The heading check shares this step with the load: if the load throws, it is skipped and
      // does not work on a half-read grid.
      List1->LoadGrid(file, FlexGrid::FileCommaText);
      KeepFirstRowOfAListWithoutHeading();
    });
  }
  if (request_.openExcelReport) {
    request_.openExcelReport = false;
    const std::string file = ui::OpenFileDialog("Open Report", "Excel Files (*.xls)|*.xls", ReportsFolder());
    if (!file.empty()) Quiet([&] { List1->LoadGrid(file, FlexGrid::FileExcel); });
  }
  // The progress panel
  el->SetPercent(0);
  el->SetCaption("");
  el->hide();
  // The mode's own work, under the busy guard: the lists it builds let the window
  // repaint while the user's input waits.
  {
    ui::BusyScope busy;
    LoadModeWork();
  }
  // The grid shows its current cell by focus only and keeps long cells on one line.
  Form_Resize();
}

// A list of paths one a line (Reports\MissingAssets.csv) has no heading row: its first
// line is a path like the others, so it goes back among the rows under the list's own
// headings. A first row that names no file is the file's heading and stays one.
void frmListRS::KeepFirstRowOfAListWithoutHeading() {
  // Reading the cell at 0, 0 below needs at least one row and one column.
  if (List1->Rows() < 1 || List1->Cols() < 1) return;
  const std::string first = List1->TextMatrix(0, 0);
  if (first.find('\\') == std::string::npos && first.find('/') == std::string::npos) return;
  std::string row;
  // The cells are joined with tabs, which is how AddItem splits a row into columns. Three columns
  // holding a path and two blanks give the path followed by two tabs. The copy has to be taken
  // before the headings overwrite row 0.
  for (long c = 0; c < List1->Cols(); ++c) row += (c ? "\t" : "") + List1->TextMatrix(0, c);
  List1->AddItem(row, 1);
  const char* headings[] = {"Path", "Tile", "X", "Z", ""};
  // A file may have more columns than the list's five; those beyond the fifth get an empty
  // heading, so no value of the moved row stays up there.
  for (long c = 0; c < List1->Cols(); ++c) List1->SetTextMatrix(0, c, c < 5 ? headings[c] : "");
}

// Runs once, from Form_Load inside the constructor. Modes without a case here, such as 2, load no
// rows of their own at this point; mode 2 does its work in ActivateModeWork instead.
void frmListRS::LoadModeWork() {
  switch (mode_) {
    case 1:
      Command1->show();
      Command3->hide();
      SetCaption(Command6, 228);
      Command6->show();
      request_.scenarioStockText.clear();
      Command23->show();
      break;
    case 3:
      Quiet([&] { ClearToHeading(); });
      Command3->hide();
      SetCaption(Command6, 123);
      Command6->show();
      Command1_Click();
      Command1->hide();
      request_.scenarioStockText.clear();
      break;
    case 4:
      Command1->show();
      Command3->hide();
      SetCaption(Command6, 123);
      Command23->show();
      Command6->show();
      Label1->show();
      // The heading is a row of the grid too, so it is taken off: 41 rows show as 40 items. The
      // count is taken before Command1_Click folds duplicates.
      ShowCount(List1->Rows() - 1);
      Command1_Click();
      request_.scenarioStockText.clear();
      break;
    case 5:
      Command3->show();
      Command6->hide();
      Command1_Click();
      request_.scenarioStockText.clear();
      break;
    case 6:
      BuildScenarioStockList();
      break;
    case 7:
      BuildWagonNumberList();
      break;
    case 8:
      Command1->show();
      Command3->hide();
      SetCaption(Command6, 123);
      Command6->show();
      Label1->show();
      ShowCount(List1->Rows() - 1);
      Command1_Click();
      request_.scenarioStockText.clear();
      break;
    case 9:
      Quiet([&] { List1->Select(0, 0); });
      ShowCount(List1->Rows());
      break;
    case 10:
      BuildStockList();
      break;
    case 11:
      BuildArchiveList();
      break;
    case 12:
      Command1->show();
      Command3->hide();
      SetCaption(Command6, 123);
      Command6->show();
      Label1->show();
      ShowCount(List1->Rows() - 1);
      Command1_Click();
      break;
    case 14:
      BuildArchivePathList();
      break;
    default:
      break;
  }
}

// Runs each time the window becomes active. Command12 is set first because the archive modes hide
// it again in ActivateModeWork, and the sort check comes last because that step may change the
// rows.
void frmListRS::Form_Activate() {
  Command12->setVisible(invalidScenarioMode_);
  ActivateModeWork();
  // A list already in order is not sorted again each time the window comes to the front.
  if (List1->Changes() != sortedAt_) {
    Quiet([&] { SortCurrentColumnText(); });
    // The count is read again after sorting, so that any change the sort itself adds is included
    // and an untouched list compares equal at the next activation.
    sortedAt_ = List1->Changes();
  }
  Form_Resize();
}

void frmListRS::ActivateModeWork() {
  switch (mode_) {
    case 2:
      Command6->hide();
      Command1->show();
      Command3->show();
      Command1_Click();
      // The button goes away because the step it offers has just been run on the list.
      Command1->hide();
      request_.scenarioStockText.clear();
      break;
    case 4:
      Command1->show();
      SetCaption(Command6, 123);
      Command6->show();
      Command23->show();
      Command3->hide();
      Command1_Click();
      Label1->show();
      break;
    case 5:
      Command6->hide();
      Command8->hide();
      Command23->hide();
      Command1->show();
      Command3->show();
      Command1_Click();
      Command1->hide();
      request_.scenarioStockText.clear();
      break;
    case 6:
      Command1->show();
      Command6->hide();
      Command3->show();
      break;
    case 8:
      Command1->show();
      SetCaption(Command6, 123);
      Command6->show();
      Label1->show();
      break;
    case 9:
      Command1->show();
      // Replaces the caption Form_Load took from the language texts, and does so again at each
      // activation.
      Command3->setText("Check for Missing Assets");
      SetCaption(Command6, 123);
      Command6->show();
      Label1->show();
      break;
    case 11:
    case 14:
      // In the archive modes the commands on scenery and stock give way to those on .ap files.
      // Hidden buttons take no room, so the layout closes up around the new set.
      for (QPushButton* b : {Command12, Command1, Command10, Command3, Command8, Command23, Command5,
                             Command11, Command6})
        b->hide();
      for (QPushButton* b : {Command13, Command14, Command15, Command16, Command17, Command18, Command19,
                             Command20, Command21, Command22, Command24})
        b->show();
      Label5->hide();
      Label6->show();
      break;
    case 12:
      Command1->show();
      SetCaption(Command6, 123);
      Command6->show();
      Command3->hide();
      Command1_Click();
      Label1->show();
      break;
    default:
      break;
  }
}

// Reached when the window itself takes the focus; focus going to a child such as the grid or Text1
// is delivered to that child and does not lead here.
void frmListRS::Form_GotFocus() {
  if (mode_ == 8) Command1_Click();
}

void frmListRS::Form_Unload() {
  // A second close would otherwise find the grid already emptied and, in modes 8 and 12, overwrite
  // the handed-back list with the heading alone. Only closeEvent calls this in the window's own
  // code, so deleting the window without closing it hands nothing back.
  if (unloaded_) return;
  unloaded_ = true;
  // Position and size, for the preferences
  const QRect frame = frameGeometry();
  // Position is taken from the outer frame and size from the inner area, matching what move and
  // resize expect in Form_Load; mixing them would make the window drift or grow with each opening.
  // A width of 40000 twips is stored as 32767.
  ListWindowLeft = ClampTwips(ui::PixelsToTwips(frame.x()));
  ListWindowTop = ClampTwips(ui::PixelsToTwips(frame.y()));
  ListWindowWidth = ClampTwips(ui::PixelsToTwips(width()));
  ListWindowHeight = ClampTwips(ui::PixelsToTwips(height()));
  // What the mode hands back
  auto handBack = [this] {
    // Rows are copied with the heading at index 0, so a heading and three items give lastRow 3 and
    // indexes 0 to 3. This has to happen before the grid is cleared at the end of Form_Unload.
    const long rows = List1->Rows();
    result_->handedBack = true;
    result_->lastRow = static_cast<int32_t>(rows - 1);
    Quiet([&] {
      result_->rows.ReDim(0, rows - 1);
      for (long r = 0; r < rows; ++r) result_->rows(r) = List1->TextMatrix(r, 0);
    });
  };
  switch (mode_) {
    case 8:
      // Duplicates are folded first, so the opener receives the shortened list.
      Command1_Click();
      handBack();
      break;
    case 11:
    case 14:  // a later search must never show these finds again
      Quiet([&] {
        // The two arrays are checked separately, since either may be undimensioned or shorter than
        // the count. The count bounds this loop and is therefore reset only afterwards.
        for (long i = 0; i <= FoundArchiveCount; ++i) {
          if (FoundArchives.Dimensioned() && i <= FoundArchives.UBound()) FoundArchives(i).clear();
          if (FoundArchiveStates.Dimensioned() && i <= FoundArchiveStates.UBound()) FoundArchiveStates(i).clear();
        }
      });
      FoundArchiveCount = 0;
      break;
    case 12:
      handBack();
      break;
    default:
      Quiet([&] { ClearToHeading(); });
      break;
  }
  // Empties the grid in every mode, once whatever the mode hands back has been copied out of it.
  Quiet([&] { ClearToHeading(); });
}

bool frmListRS::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) Form_Activate();
  // The stock list of all scenarios gets its rows from its opener after the load counted
  // none: it counts them as it is shown.
  if (e->type() == QEvent::Show && mode_ == 6) ShowCount(List1->Rows() - 1);
  return QWidget::event(e);
}

bool frmListRS::eventFilter(QObject* watched, QEvent* e) {
  if (watched == Text1 && e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // The main Enter key and the one on the keypad both arrive as 13. Returning true ends the
      // event here, so the line edit does not handle the key as well.
      Text1_KeyDown(13);
      return true;
    }
  }
  if (watched == txtScroll && e->type() == QEvent::FocusOut) txtScroll_LostFocus();
  // These two events are sent even while the window itself is not on screen, so buttons toggled
  // during loading are laid out too. txtScroll is left out because it sits on the grid and has no
  // place in this layout.
  if ((e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent) && watched != txtScroll)
    Form_Resize();
  return QWidget::eventFilter(watched, e);
}

void frmListRS::closeEvent(QCloseEvent* e) {
  if (checkRunning_) {  // a check or tile edit runs: it stops after its current step
    el->CancelButton->click();
    // Ignoring the event makes close() return false, which is how Open learns that the window
    // stays.
    e->ignore();
    return;
  }
  // The unload step has to run while the grid still holds its rows; the window is deleted only
  // after the event has been accepted.
  Form_Unload();
  e->accept();
}

void frmListRS::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  Form_GotFocus();
}

void frmListRS::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  // Ends the waiting loop in ShowModal when the window is hidden without being destroyed.
  emit Hidden();
}

void frmListRS::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Form_Resize();
}

// The order here is the order on screen, left to right and row by row. A large button missing from
// this list would get no position from Form_Resize.
std::vector<QPushButton*> frmListRS::LargeButtons() const {
  return {Command1,  Command3,  Command6,  Command10, Command8,  Command23, Command5,
          Command11, Command12, Command13, Command14, Command15, Command16, Command17,
          Command18, Command19, Command20, Command21, Command22, Command24};
}

// The notes at the top, the grid, one line with the status, find, count, legend and the
// three small commands, then the large command buttons in rows, each as wide as its text.
// Buttons that are hidden take no place, so no two controls ever overlap.
void frmListRS::Form_Resize() {
  // List1 is still null if a resize arrives early in construction. The flag stops passes that
  // would start from within this one, so each way out further down has to clear it again.
  if (laying_ || !List1) return;
  laying_ = true;
  const int gap = 6;
  const int w = width();
  const int h = height();
  const int menuH = MenuBar->sizeHint().height();
  MenuBar->setGeometry(0, 0, w, menuH);
  int y = menuH + gap;
  const int labelH = std::max(Label5->sizeHint().height(), 18);
  int x = gap;
  for (QLabel* l : {Label5, Label6}) {
    // isHidden is true only for a control hidden on its own account. isVisible would be false for
    // all of them until the window is shown, and the layout done while loading would come out
    // empty.
    if (l->isHidden()) continue;
    const int lw = std::min(l->sizeHint().width() + 4, std::max(0, w - x - gap));
    l->setGeometry(x, y, lw, labelH);
    x += lw + gap * 2;
  }
  // The height is added even when both notes are hidden, so the top of the grid does not jump as
  // they come and go.
  y += labelH + gap;
  // Large buttons: rows from the bottom up.
  const int buttonH = std::max(Command1->sizeHint().height(), 30);
  std::vector<std::vector<QPushButton*>> rows(1);
  int rowWidth = gap;
  for (QPushButton* b : LargeButtons()) {
    if (b->isHidden()) continue;
    const int bw = std::max(b->sizeHint().width() + 12, 120);
    // With a width of 500 and buttons of 200, 200 and 150, the running width goes 6, 212, 418; the
    // third would need 574 and starts a new row. The check for an empty row lets a button wider
    // than the window still take a row of its own.
    if (rowWidth + bw + gap > w && !rows.back().empty()) {
      rows.emplace_back();
      rowWidth = gap;
    }
    rows.back().push_back(b);
    rowWidth += bw + gap;
  }
  // With no large button showing, the initial empty row is dropped so that no height is reserved
  // for it.
  if (rows.back().empty()) rows.pop_back();
  // For a height of 600, two rows and buttons 30 high this gives 522: the rows start at 528 and
  // 564, and the last ends at 594, one gap above the bottom edge.
  int by = h - gap - static_cast<int>(rows.size()) * (buttonH + gap);
  for (const auto& row : rows) {
    int bx = gap;
    for (QPushButton* b : row) {
      // Same width as in the row-breaking pass above, but cut to the space left, which matters for
      // a button wider than the window.
      const int bw = std::min(std::max(b->sizeHint().width() + 12, 120), std::max(0, w - bx - gap));
      b->setGeometry(bx, by + gap, bw, buttonH);
      bx += bw + gap;
    }
    by += buttonH + gap;
  }
  // The line above the large buttons.
  const int lineH = std::max({Command9->sizeHint().height(), Text1->sizeHint().height(), 26});
  const int lineY = h - gap - static_cast<int>(rows.size()) * (buttonH + gap) - lineH;
  int lx = gap;
  auto place = [&](QWidget* c, int cw) {
    c->setGeometry(lx, lineY, cw, lineH);
    lx += cw + gap;
  };
  place(Label2, 150);
  place(Text1, 160);
  place(Command9, std::max(Command9->sizeHint().width() + 8, 70));
  place(Label3, Label3->sizeHint().width() + 4);
  place(Label4, std::max(Label4->sizeHint().width() + 8, 60));
  if (!Label1->isHidden()) place(Label1, Label1->sizeHint().width() + 8);
  int rx = w - gap;
  // Placed from the right edge inwards, so Command2 stands at the far right. In a narrow window lx
  // is the limit, which keeps them from sliding left over the fields already placed.
  for (QPushButton* b : {Command2, Command7, Command4}) {
    const int bw = std::max(b->sizeHint().width() + 8, 75);
    rx -= bw;
    b->setGeometry(std::max(rx, lx), lineY, bw, lineH);
    rx -= gap;
  }
  // The grid takes the height left between the notes and the status line; the lower limit of zero
  // avoids a negative size in a very small window.
  List1->setGeometry(gap, y, std::max(0, w - 2 * gap), std::max(0, lineY - gap - y));
  el->move(std::max(0, (w - el->width()) / 2), std::max(0, y + (lineY - y - el->height()) / 2));
  laying_ = false;
}

// ---- helpers of the steps -----------------------------------------------------------------

void frmListRS::ClearToHeading() {
  // Clears the rows below the fixed heading and then cuts the grid to that one row, so the column
  // headings survive.
  List1->Clear(FlexGrid::ClearScrollable);
  List1->SetRows(1);
}

void frmListRS::SortCurrentColumnText() {
  // The sort works on the selected column. A negative column, meaning no current one, falls back
  // to the first.
  List1->Select(List1->Row(), std::max(0L, List1->Col()));
  List1->Sort(FlexGrid::SortStringAscending);
}

void frmListRS::ShowCount(long count) { Label4->setText(QString::number(count)); }
