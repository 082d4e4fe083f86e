#include "foundation/fEZPrint.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QToolButton>
#include <map>

#include "foundation/ErrorModule.h"
#include "foundation/Language.h"
#include "foundation/SharedState.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/SingleWindow.h"
#include "platform/BusyScope.h"
#include "platform/Ui.h"
#include "platform/WindowExit.h"

namespace {

std::map<int, QPointer<FlexGrid>>& Grids() {
  static std::map<int, QPointer<FlexGrid>> grids;
  return grids;
}

// How each grid source prints: page orientation, type size, and whether the page
// footer carries the request's heading at its left.
struct GridSource {
  QPageLayout::Orientation orientation;
  double pointSize;
  bool heading;
};

const std::map<int, GridSource>& GridSources() {
  static const std::map<int, GridSource> sources{
      {fEZPrint::kResultGrid, {QPageLayout::Landscape, 8, false}},
      {fEZPrint::kAssetGrid, {QPageLayout::Landscape, 8, false}},
      {fEZPrint::kScenarioGrid, {QPageLayout::Landscape, 6, false}},
      {fEZPrint::kProviderGrid, {QPageLayout::Portrait, 6, true}},
      {fEZPrint::kRouteGrid, {QPageLayout::Portrait, 6, true}},
      {fEZPrint::kContentGrid, {QPageLayout::Landscape, 8, false}},
  };
  return sources;
}

constexpr const char* kPageFooter = "||Page %d";
constexpr double kTextPoints = 12;

}  // namespace

fEZPrint* fEZPrint::Instance() { return ui::LoadWindow<fEZPrint>(); }

fEZPrint* fEZPrint::Show(Request request) {
  fEZPrint* window = Instance();
  window->Take(std::move(request));
  window->show();
  return window;
}

bool fEZPrint::IsLoaded() { return ui::OpenWindow<fEZPrint>() != nullptr; }

void fEZPrint::RegisterGrid(int printSource, FlexGrid* grid) {
  if (grid) Grids()[printSource] = grid;
  else Grids().erase(printSource);
}

fEZPrint::fEZPrint() : QWidget(nullptr) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("Print Preview");
  Command1 = new QPushButton("Preview", this);
  Command5 = new QPushButton("Cancel", this);
  Command2 = new QPushButton("Exit", this);
  Label1 = new QLabel(this);
  VSPrinter = new QPrintPreviewWidget(this);
  PrintButton = new QToolButton(this);
  PrintButton->setText("Print");
  PrintButton->setToolTip("Print");
  ui::PlaceTwips(Command1, 150, 100, 1215, 375);
  ui::PlaceTwips(Command5, 1500, 100, 1215, 375);
  ui::PlaceTwips(Command2, 2850, 100, 1215, 375);
  ui::PlaceTwips(Label1, 4300, 130, 4000, 315);
  resize(ui::TwipsToPixels(12000), ui::TwipsToPixels(9000));

  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
  ui::ClosesItsWindow(Command2);
  connect(PrintButton, &QToolButton::clicked, this, [this] { PrintPages(); });
  connect(VSPrinter, &QPrintPreviewWidget::paintRequested, this,
          [this](QPrinter* printer) { PaintPages(printer); });
  Form_Load();
}

void fEZPrint::Form_Load() {
  const ProcedureScope procedure("Form_Load");
  LoadCaptions("fEZPrint", {{Command1, 102}, {Command5, 103}, {Command2, 9}, {this, 104}});
  VSPrinter->setOrientation(QPageLayout::Portrait);
  Command1->show();
  document_.Clear();
  QApplication::restoreOverrideCursor();
}

void fEZPrint::Command1_Click() {
  const ProcedureScope procedure("Command1_Click");
  Command1->hide();  // one preview per opening of the window
  document_.Clear();
  document_.SetOrientation(request_.orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);

  const auto grid = GridSources().find(request_.source);
  if (grid != GridSources().end()) {
    const GridSource& how = grid->second;
    document_.SetOrientation(how.orientation);
    const auto registered = Grids().find(request_.source);
    if (registered != Grids().end() && registered->second) {
      const std::string footer = (how.heading ? request_.heading : std::string()) + kPageFooter;
      document_.AddGrid(*registered->second, how.pointSize, footer);
    }
  } else if (request_.source == kText) {
    document_.AddText(request_.text, kTextPoints, kPageFooter);
  }

  // The preview shows the new document; it asks for its pages through PaintPages.
  if (VSPrinter->orientation() != document_.Orientation())
    VSPrinter->setOrientation(document_.Orientation());
  else
    VSPrinter->updatePreview();
  QApplication::restoreOverrideCursor();
}

void fEZPrint::Command5_Click() { cancelled_ = true; }

void fEZPrint::Command2_Click() { close(); }

bool fEZPrint::VSPrinter_NewPage(int page, int count) {
  Label1->setText(QString("Saving Page %1 Of %2").arg(page).arg(count));
  if (cancelled_) {
    // Nothing clears the flag: every later page run of this window stops at once too.
    Command5->hide();
    return false;
  }
  repaint();
  return true;
}

// Lays the pages out on `printer` under the busy guard: the window repaints at each
// page, the user's input waits, except the Cancel button.
int fEZPrint::RunPages(QPrinter& printer) {
  ui::BusyScope::Options options;
  options.allowed = {Command5};
  ui::BusyScope busy(options);
  return document_.Print(printer, [this, &busy](int page, int count) {  // events: the page run's call per page
    // The page run's guard lets the new count show and a click on Cancel arrive before
    // the page looks at it.
    Label1->setText(QString("Saving Page %1 Of %2").arg(page).arg(count));
    busy.LetEventsRun();
    return VSPrinter_NewPage(page, count);
  });
}

void fEZPrint::PaintPages(QPrinter* printer) {
  if (RunPages(*printer) < 0) QApplication::beep();  // the document could not be started
}

void fEZPrint::PrintPages() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageOrientation(document_.Orientation());
  if (!ui::PrintDialog(&printer)) return;
  if (RunPages(printer) < 0) QApplication::beep();
}

void fEZPrint::Form_Resize() {
  const int top = ui::PixelsToTwips(Command2->y() + Command2->height()) + 100;
  const int width = ui::PixelsToTwips(this->width()) - 300;
  const int height = ui::PixelsToTwips(this->height()) - top;
  if (width <= 0 || height <= 0) return;  // too small for the preview: leave it as it is
  ui::PlaceTwips(VSPrinter, 150, top, width, height);
  PrintButton->adjustSize();
  PrintButton->move(this->width() - PrintButton->width() - ui::TwipsToPixels(150), Command2->y());
}

void fEZPrint::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Form_Resize();
}
