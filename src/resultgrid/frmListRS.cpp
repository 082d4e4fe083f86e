#include "resultgrid/ResultGridShared.h"
#include "resultgrid/frmListRS.h"
#include "resultgrid/ScenarioStockRows.h"
#include "resultgrid/ArchiveMeasures.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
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
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>
#include <functional>

#include "foundation/ErrorModule.h"
#include "foundation/Language.h"
#include "foundation/SharedState.h"
#include "foundation/fEZPrint.h"
#include "foundation/myfile.h"
#include "platform/BatchRunner.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/DirListBox.h"
#include "platform/FileOps.h"
#include "platform/InternalPath.h"
#include "platform/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"
#include "platform/Worker.h"

namespace {

constexpr const char* kModule = "frmListRS";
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

QString Q(const std::string& text) { return cp1252::ToQString(text); }

std::string ReportsFolder() { return paths::ProgramFile("Reports"); }

// Runs one step; a failure skips the step silently (the load, activation, focus and
// unload steps go on with their next step).
void Quiet(const std::function<void()>& step) {
  try {
    step();
  } catch (const RuntimeError&) {
  } catch (const std::exception&) {
  }
}

// Runs one statement of a command; a failure is reported and the command goes on.
void Reported(const std::function<void()>& step) {
  RunStep(kModule, [&] {
    step();
  });
}

void SetCaption(QPushButton* button, long text) {
  Quiet([&] { button->setText(Q(LangText(text))); });
}

// A number as the classic Str shows it: a leading blank where a minus would stand.
std::string Str(long n) { return n < 0 ? std::to_string(n) : " " + std::to_string(n); }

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

// Sizes stored as 16-bit twips: values beyond the range are clamped, not wrapped.
int16_t ClampTwips(long twips) { return static_cast<int16_t>(std::clamp(twips, -32768L, 32767L)); }

}  // namespace

// ---- progress panel ---------------------------------------------------------------------

ListProgressPanel::ListProgressPanel(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  bar_ = new QProgressBar(this);
  bar_->setRange(0, 100);
  label_ = new QLabel(this);
  label_->setAlignment(Qt::AlignCenter);
  CancelButton = new QPushButton("Cancel", this);
  bar_->setGeometry(8, 8, 284, 22);
  label_->setGeometry(8, 34, 200, 22);
  CancelButton->setGeometry(212, 34, 80, 24);
  connect(CancelButton, &QPushButton::clicked, this, [this] { cancelRequested_ = true; });
  CancelButton->hide();  // shown by the commands that offer it
  resize(300, 64);
}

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
std::vector<frmListRS::Attach>& AttachedCommands() {
  static std::vector<frmListRS::Attach> attached;
  return attached;
}
}  // namespace

frmListRS::Commands::Commands(Attach attach) { AttachedCommands().push_back(attach); }

frmListRS* frmListRS::Instance() { return ui::LoadWindow<frmListRS>(); }

frmListRS* frmListRS::Load(Request request) { return ui::LoadWindow<frmListRS>(std::move(request)); }

frmListRS* frmListRS::Open(Request request) {
  if (frmListRS* open = ui::OpenWindow<frmListRS>()) {
    if (!open->close()) return open;  // a command of its own runs: it stays until that ends
    delete open;  // at once: the new window is made now, not at the next turn of the loop
  }
  return Load(std::move(request));
}

frmListRS* frmListRS::InMode(int16_t mode) {
  if (frmListRS* open = ui::OpenWindow<frmListRS>()) {
    open->SetMode(mode);
    return open;
  }
  return Load(Request{.mode = mode});
}

bool frmListRS::IsLoaded() { return ui::OpenWindow<frmListRS>() != nullptr; }

void frmListRS::Show(frmListRS* window, bool modal) {
  if (modal) {
    ShowModal();
    return;
  }
  window->show();
  window->raise();
  window->activateWindow();
}

void frmListRS::ShowModal() {
  frmListRS* w = Instance();
  if (w->isVisible()) {
    w->raise();
    w->activateWindow();
    return;
  }
  QPointer<frmListRS> guard(w);
  w->setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
  connect(w, &frmListRS::Hidden, &loop, &QEventLoop::quit);
  w->show();
  if (guard && w->isVisible()) loop.exec();
  if (guard) w->setWindowModality(Qt::NonModal);
}

frmListRS::frmListRS(Request request) : QWidget(nullptr), request_(std::move(request)), mode_(request_.mode) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("Report");
  auto button = [this](const char* caption, bool visible, bool enabled) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setVisible(visible);
    b->setEnabled(enabled);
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
  Label1 = label("Missing  items in Cyan", true);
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

  for (Attach attach : AttachedCommands()) attach(*this);
  laying_ = false;
  Form_Load();
}

frmListRS::~frmListRS() = default;

void frmListRS::Form_Load() {
  // Geometry, with the defaults for values never stored
  if (ListWindowLeft == 0) ListWindowLeft = 4000;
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
  QPushButton* archive[] = {Command13, Command14, Command15, Command16, Command17,
                            Command18, Command19, Command20, Command21};
  for (int i = 0; i < 9; ++i) SetCaption(archive[i], 570 + i);
  // Saved reports
  if (request_.openCsvReport) {
    request_.openCsvReport = false;
    const std::string file =
        ui::OpenFileDialog("Open Report", "Comma Separated Files (*.csv)|*.csv", ReportsFolder());
    if (!file.empty()) Quiet([&] {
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
  if (List1->Rows() < 1 || List1->Cols() < 1) return;
  const std::string first = List1->TextMatrix(0, 0);
  if (first.find('\\') == std::string::npos && first.find('/') == std::string::npos) return;
  std::string row;
  for (long c = 0; c < List1->Cols(); ++c) row += (c ? "\t" : "") + List1->TextMatrix(0, c);
  List1->AddItem(row, 1);
  const char* headings[] = {"Path", "Tile", "X", "Z", ""};
  for (long c = 0; c < List1->Cols(); ++c) List1->SetTextMatrix(0, c, c < 5 ? headings[c] : "");
}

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

void frmListRS::Form_Activate() {
  Command12->setVisible(InvalidScenarioMode);
  ActivateModeWork();
  // A list already in order is not sorted again each time the window comes to the front.
  if (List1->Changes() != sortedAt_) {
    Quiet([&] { SortCurrentColumnText(); });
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
      Command3->setText("Check for Missing Assets");
      SetCaption(Command6, 123);
      Command6->show();
      Label1->show();
      break;
    case 11:
    case 14:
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

void frmListRS::Form_GotFocus() {
  if (mode_ == 8) Command1_Click();
}

void frmListRS::Form_Unload() {
  if (unloaded_) return;
  unloaded_ = true;
  // Position and size, for the preferences
  const QRect frame = frameGeometry();
  ListWindowLeft = ClampTwips(ui::PixelsToTwips(frame.x()));
  ListWindowTop = ClampTwips(ui::PixelsToTwips(frame.y()));
  ListWindowWidth = ClampTwips(ui::PixelsToTwips(width()));
  ListWindowHeight = ClampTwips(ui::PixelsToTwips(height()));
  // What the mode hands back
  auto handBack = [this] {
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
      Command1_Click();
      handBack();
      break;
    case 11:
    case 14:  // a later search must never show these finds again
      Quiet([&] {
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
      Text1_KeyDown(13);
      return true;
    }
  }
  if (watched == txtScroll && e->type() == QEvent::FocusOut) txtScroll_LostFocus();
  if ((e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent) && watched != txtScroll)
    Form_Resize();
  return QWidget::eventFilter(watched, e);
}

void frmListRS::closeEvent(QCloseEvent* e) {
  if (checkRunning_) {  // a check or tile edit runs: it stops after its current step
    el->CancelButton->click();
    e->ignore();
    return;
  }
  Form_Unload();
  e->accept();
}

void frmListRS::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  Form_GotFocus();
}

void frmListRS::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  emit Hidden();
}

void frmListRS::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Form_Resize();
}

std::vector<QPushButton*> frmListRS::LargeButtons() const {
  return {Command1,  Command3,  Command6,  Command10, Command8,  Command23, Command5,
          Command11, Command12, Command13, Command14, Command15, Command16, Command17,
          Command18, Command19, Command20, Command21, Command22, Command24};
}

// The notes at the top, the grid, one line with the status, find, count, legend and the
// three small commands, then the large command buttons in rows, each as wide as its text.
// Buttons that are hidden take no place, so no two controls ever overlap.
void frmListRS::Form_Resize() {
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
    if (l->isHidden()) continue;
    const int lw = std::min(l->sizeHint().width() + 4, std::max(0, w - x - gap));
    l->setGeometry(x, y, lw, labelH);
    x += lw + gap * 2;
  }
  y += labelH + gap;
  // Large buttons: rows from the bottom up.
  const int buttonH = std::max(Command1->sizeHint().height(), 30);
  std::vector<std::vector<QPushButton*>> rows(1);
  int rowWidth = gap;
  for (QPushButton* b : LargeButtons()) {
    if (b->isHidden()) continue;
    const int bw = std::max(b->sizeHint().width() + 12, 120);
    if (rowWidth + bw + gap > w && !rows.back().empty()) {
      rows.emplace_back();
      rowWidth = gap;
    }
    rows.back().push_back(b);
    rowWidth += bw + gap;
  }
  if (rows.back().empty()) rows.pop_back();
  int by = h - gap - static_cast<int>(rows.size()) * (buttonH + gap);
  for (const auto& row : rows) {
    int bx = gap;
    for (QPushButton* b : row) {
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
  for (QPushButton* b : {Command2, Command7, Command4}) {
    const int bw = std::max(b->sizeHint().width() + 8, 75);
    rx -= bw;
    b->setGeometry(std::max(rx, lx), lineY, bw, lineH);
    rx -= gap;
  }
  List1->setGeometry(gap, y, std::max(0, w - 2 * gap), std::max(0, lineY - gap - y));
  el->move(std::max(0, (w - el->width()) / 2), std::max(0, y + (lineY - y - el->height()) / 2));
  laying_ = false;
}

// ---- helpers of the steps -----------------------------------------------------------------

void frmListRS::ClearToHeading() {
  List1->Clear(FlexGrid::ClearScrollable);
  List1->SetRows(1);
}

void frmListRS::SortCurrentColumnText() {
  List1->Select(List1->Row(), std::max(0L, List1->Col()));
  List1->Sort(FlexGrid::SortStringAscending);
}

void frmListRS::ShowCount(long count) { Label4->setText(QString::number(count)); }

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
  value = vb::Mid(txt, p2 + 1, p3 - p2 - 1);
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
  std::string value = vb::Mid(txt, a + 1, b - a - 1);
  DecodeXmlTextInPlace(value);
  provider = value;
  const long q = vb::InStr(p, txt, "<Product");
  const long c = q ? vb::InStr(q, txt, ">") : 0;
  const long d = c ? vb::InStr(c, txt, "<") : 0;
  if (d == 0) return false;
  value = vb::Mid(txt, c + 1, d - c - 1);
  DecodeXmlTextInPlace(value);
  product = value;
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
    std::string name = vb::Mid(t, a + 1, b - a - 1);
    if (!name.empty()) {
      DecodeXmlTextInPlace(name);
      ReadProvider(p, provider, product, t);
      if (vb::Right(name, 3) == "xml") name = vb::Left(name, static_cast<long>(name.size()) - 3) + "bin";
      rows.push_back(provider + "\\" + product + "\\" + name);
    }
    p = b;
  }
  return rows;
}

void frmListRS::GetTime(const std::string& path) {
  FileDate = fileops::FileDateTime(path).date().toString("yyyyMMdd").toStdString();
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
  std::string date = FileDate, row;
  size_t next = 0;
  using Measure = resultgrid::ArchiveMeasures::Measure;
  measures->TakeInOrder([&](std::vector<Measure>&& piece) {
    for (const Measure& m : piece) {  // events: each measured piece's archives listed, at a bounded rate
      Archive& a = archives[next++];
      if (m.size) size = *m.size;
      if (m.folderSize) folderSize = *m.folderSize;
      if (m.date) date = *m.date;
      FileDate = date;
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
  DuplicatesRemoved = true;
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
  if (mode_ == 4 || mode_ == 8) dialogFileName_ = ReportFileStem + ReportFileSuffix;
  const std::string file = ui::SaveFileDialog(
      "Save Grid as File",
      "Comma Separated (*.csv)|*.csv|Excel file (*.xls)|*.xls|Tabbed text file (*.txt)|*.txt",
      ReportsFolder(), dialogFileName_);
  if (file.empty()) return;
  dialogFileName_ = file;
  const std::string ending = vb::Right(file, 3);
  Reported([&] {
    if (ending == "csv") List1->SaveGrid(file, FlexGrid::FileCommaText);
    else if (ending == "txt" || ending == "tab") List1->SaveGrid(file, FlexGrid::FileTabText);
    else if (ending == "xls") List1->SaveGrid(file, FlexGrid::FileExcel);
  });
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
  PrintSource = fEZPrint::kResultGrid;
  ui::RunModal(fEZPrint::Instance());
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
  const long r = List1->FindRowRegex(pattern, FindStartRow, FindColumn);
  if (r >= 0) Quiet([&] { List1->SetTopRow(r); });
  FindStartRow = static_cast<int32_t>(r + 1);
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
