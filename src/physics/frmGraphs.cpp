/*
 * Reads one engine curve from its file, shows it as a graph and as two columns of editable values,
 * and writes edits back. CurveButton fills the boxes, the point slots, the file text and the path;
 * Redraw and Save later work from that state, and both pass RowsAreNumbers first. Drawing goes to
 * canvas_, an image of the window's size, which paintEvent copies to the screen. Rows count from 0
 * and slots from 1, so row i belongs to slot i + 1.
 */
#include "physics/frmGraphs.h"

#include <QLabel>
#include <algorithm>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>

#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/TypedNumber.h"
#include "foundation/Language.h"
#include "foundation/myfile.h"
#include "physics/CurveFile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/DefaultPrinter.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"
#include "platform/VbStr.h"
#include "platform/WindowExit.h"

namespace {

constexpr const char* kModule = "frmGraphs";
constexpr uint32_t kRed = plotxy::Rgb(255, 0, 0);
constexpr uint32_t kGreen = plotxy::Rgb(0, 255, 0);

// The eight curves, by the window's curve number.
struct Curve {
  const char* button;    // the handler's name
  const char* name;      // in messages and titles
  const char* xName;
  const char* yName;
};
// Curve numbers start at 1 and are not checked, so n must be 1 to 8: 4 gives curves[3],
// TractiveEffortVsSpeed. The order must agree with the button numbers in the constructor and with
// the map keys, which are these names plus "Path".
const Curve& CurveNumber(int n) {
  static const Curve curves[] = {
      {"Command2_Click", "DynamicBrakeEffortVsSpeed", "Speed", "Dynamic Brake Effort"},
      {"Command4_Click", "TractiveEffortVFieldDivertProportion", "Field Divert Proportion",
       "Tractive Effort"},
      {"Command1_Click", "TractiveEffortVsThrottle", "Throttle", "Tractive Effort"},
      {"Command3_Click", "TractiveEffortVsSpeed", "Speed", "Tractive Effort"},
      {"Command9_Click", "BurnRateVsSteamUsageRate", "Steam Usage", "Burn Rate"},
      {"Command10_Click", "ConditionChangeVsTemp", "Temp", "Condition Change"},
      {"Command11_Click", "TractiveEffortLinearVsSpeed", "Speed", "Tractive Effort Linear"},
      {"Command12_Click", "TractiveEffortVsCutoff", "Cutoff", "Tractive Effort"}};
  return curves[n - 1];
}

void Place(QWidget* w, int left, int top, int width, int height) {
  w->setGeometry(ui::TwipsToPixels(left), ui::TwipsToPixels(top), ui::TwipsToPixels(width), ui::TwipsToPixels(height));
}

// FindMin starts from 100 and FindMax from 1: the ranges never lie inside 1 to 100.
double FindMin(const std::vector<std::string>& texts) {
  // Values from 120 to 400 therefore give an axis from 100 to 400, and values from 0.1 to 0.5 one
  // from 0.1 to 1.
  double m = 100;
  for (const std::string& t : texts) m = std::min(m, vb::Val(t));
  return m;
}
double FindMax(const std::vector<std::string>& texts) {
  double m = 1;
  for (const std::string& t : texts) m = std::max(m, vb::Val(t));
  return m;
}

}  // namespace

frmGraphs::frmGraphs() : frmGraphs(Request{}) {}

// The point vectors get one element more than kSlots because slot 0 stays unused; slot 100 is then
// still a valid index.
frmGraphs::frmGraphs(Request request)
    : QWidget(nullptr, Qt::Window), request_(std::move(request)), pointX_(kSlots + 1, 0.0), pointY_(kSlots + 1, 0.0) {
  setObjectName("frmGraphs");
  resize(ui::TwipsToPixels(19995), ui::TwipsToPixels(13965));  // the design size
  // Without tracking, Qt sends move events only while a mouse button is held, and the readout
  // would not follow a free pointer.
  setMouseTracking(true);
  auto button = [this](QPushButton*& b, const char* name, const char* caption, int left, int top, int width, int height) {
    b = new QPushButton(caption, this);
    b->setObjectName(name);
    Place(b, left, top, width, height);
  };
  // The steam and the diesel or electric buttons share four places in pairs, such as Command2 and
  // Command9. Form_Load shows one of each pair, so a button moved here needs its partner moved
  // too.
  button(Command2, "Command2", "DynamicBrakeEffortVsSpeed", 3840, 120, 5055, 375);
  button(Command9, "Command9", "BurnRateVsSteamUsageRate", 3840, 120, 5055, 375);
  button(Command4, "Command4", "TractiveEffortVFieldDivertProportion", 9120, 120, 4455, 375);
  button(Command10, "Command10", "ConditionChangeVSTemp", 9120, 120, 4455, 375);
  button(Command1, "Command1", "TractiveEffortVsThrottle.dcsv", 3840, 600, 5055, 375);
  button(Command11, "Command11", "TractiveEffortLinearVsSpeed", 3840, 600, 5055, 375);
  button(Command3, "Command3", "TractiveEffortVsSpeed ", 9120, 600, 4455, 375);
  button(Command12, "Command12", "TractiveEffortVsCutoff", 9120, 600, 4455, 375);
  button(Command5, "Command5", "Clear", 13800, 120, 1335, 375);
  button(Command6, "Command6", "&Exit", 13800, 600, 1335, 375);
  button(Command7, "Command7", "Redraw", 17640, 11160, 1455, 495);
  button(Command8, "Command8", "Save .DCSV File", 17640, 11760, 1455, 495);
  button(Command13, "Command13", "Print", 17640, 12360, 1455, 495);
  // The last row starts at 1560 + 450 * 20 = 10560 and ends at 10935, above Redraw at 11160.
  // FitColumnAbove repeats these tops and heights, so a change here must be made there as well.
  for (int i = 0; i < kRows; ++i) {
    Text1[i] = new QLineEdit(this);
    Text1[i]->setObjectName(QString("Text1_%1").arg(i));
    Place(Text1[i], 17280, 1560 + 450 * i, 975, 375);
    Text2[i] = new QLineEdit(this);
    Text2[i]->setObjectName(QString("Text2_%1").arg(i));
    Place(Text2[i], 18360, 1560 + 450 * i, 975, 375);
  }
  auto label = [this](const char* name, Qt::GlobalColor colour, int left, int top, int width) {
    auto* l = new QLabel(this);
    l->setObjectName(name);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    Place(l, left, top, width, 375);
    return l;
  };
  Label1 = label("Label1", Qt::red, 7080, 1080, 4095);
  Label2 = label("Label2", Qt::blue, 3960, 13320, 12615);
  Label3 = label("Label3", Qt::red, 240, 13320, 3375);
  for (int i = 0; i < 2; ++i) {
    Label5[i] = new QLabel(this);
    Label5[i]->setObjectName(QString("Label5_%1").arg(i));
    // The Window colour set below is painted only when the label fills its own background.
    Label5[i]->setAutoFillBackground(true);
    QPalette p = Label5[i]->palette();
    p.setColor(QPalette::Window, p.color(QPalette::HighlightedText));
    Label5[i]->setPalette(p);
    Place(Label5[i], i == 0 ? 17280 : 18360, 13320, 975, 375);
  }
  const std::pair<QPushButton*, int> curves[] = {{Command2, 1}, {Command4, 2},  {Command1, 3},  {Command3, 4},
                                                 {Command9, 5}, {Command10, 6}, {Command11, 7}, {Command12, 8}};
  // Each lambda holds its own copy of the number, since the loop variables are gone by the time a
  // button is clicked.
  for (const auto& [b, n] : curves) connect(b, &QPushButton::clicked, this, [this, n = n] { CurveButton(n); });
  connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
  ui::ClosesItsWindow(Command6);
  connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
  connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
  connect(Command13, &QPushButton::clicked, this, [this] { Command13_Click(); });
  // Must come last: it sets captions and visibility on buttons that have to exist by then.
  Form_Load();
}

void frmGraphs::Form_Load() {
  const ProcedureScope procedure("Form_Load");
  RunStep(kModule, [&] { SetCaptions({{Command5, 152}, {Command7, 153}, {Command8, 154}}); });
  for (QPushButton* b : {Command1, Command2, Command3, Command4}) b->setVisible(!request_.steam);
  for (QPushButton* b : {Command9, Command10, Command11, Command12}) b->setVisible(request_.steam);
}

// Twips of the whole window with its frame, not of the inner area the canvas covers. PlotAxes and
// Form_MouseMove both measure the box from this size, so they must keep using the same one.
int frmGraphs::OuterWidth() const { return ui::PixelsToTwips(frameGeometry().width()); }
int frmGraphs::OuterHeight() const { return ui::PixelsToTwips(frameGeometry().height()); }

// Refreshes the image pointer, size and font on each call but keeps the frame drawn last. After a
// change of size the canvas is new and blank, so the earlier drawing is gone; the callers here
// follow up with PlotAxes, which draws the box again.
plotxy::Surface& frmGraphs::Surface() {
  if (canvas_.size() != size()) {
    canvas_ = QImage(size(), QImage::Format_RGB32);
    canvas_.fill(QColor(152, 245, 255));
  }
  surface_.image = &canvas_;
  surface_.outerWidth = OuterWidth();
  surface_.outerHeight = OuterHeight();
  surface_.font = font();
  return surface_;
}

// The frame of the window's ranges and its points in `colour`; a zero range is reported
// and leaves the frame without a series.
void frmGraphs::Plot(uint32_t colour) {
  plotxy::Surface& s = Surface();
  plotxy::PlotAxes(s, xMin_, xMax_, yMin_, yMax_, 10, 10);
  // PlotSegment raises error 11 on a zero range, for example when each value of a column is 50.
  // The axes are already on the canvas by then, and the update below shows them.
  RunStep(kModule, [&] { plotxy::PlotSeries(s, pointX_, pointY_, colour); });
  update();
}

void frmGraphs::Ranges(const std::vector<std::string>& xTexts, const std::vector<std::string>& yTexts) {
  xMax_ = FindMax(xTexts);
  yMax_ = FindMax(yTexts);
  xMin_ = FindMin(xTexts);
  yMin_ = FindMin(yTexts);
}

void frmGraphs::CurveButton(int curve) {
  const Curve& c = CurveNumber(curve);
  const ProcedureScope procedure(c.button);
  currentCurve_ = static_cast<int16_t>(curve);
  // The file the physics window's passes found for this curve (the curve's name and
  // "Path"), empty when none named one.
  const auto found = request_.curves.find(std::string(c.name) + "Path");
  const std::string path = found == request_.curves.end() ? "" : found->second;
  // An empty path is stored too. Save then refuses, so the rows of an earlier curve still on show
  // cannot be written under the newly chosen one.
  curvePath_ = path;
  if (path.empty()) {
    ui::MsgBox(std::string("No ") + c.name + ".dcsv file found for this loco", ui::vbExclamation + ui::vbOKOnly);
    return;
  }
  // PlotSeries runs over all 100 slots, so points left from a longer curve would be drawn into
  // this one if they were not reset.
  std::fill(pointX_.begin(), pointX_.end(), 0.0);
  std::fill(pointY_.begin(), pointY_.end(), 0.0);
  // Boxes past the last point must end up empty, because the first empty X box marks the end of
  // the curve for Redraw and for the number check.
  for (int i = 0; i < kRows; ++i) {
    Text1[i]->clear();
    Text2[i]->clear();
  }
  Label2->setText(cp1252::ToQString(std::string(c.name) + " Data for " + request_.stockName));
  // Cleared before the read, so a file that no longer exists leaves an empty text, which Save
  // checks for, and not the text of the curve before.
  curveText_.clear();
  RunStep(kModule, [&] {
    if (FileExists(path)) ReadTextFile(path, curveText_);
  });
  Label1->setText(c.xName);
  Label3->setText(c.yName);
  std::vector<curvefile::Point> points = curvefile::ReadPoints(curveText_);
  if (points.size() > static_cast<size_t>(kSlots)) {
    ui::MsgBox(paths::DisplayText(path) + "\r\nholds " + std::to_string(points.size()) + " points; the first " +
                   std::to_string(kSlots) + " are shown.",
               ui::vbInformation + ui::vbOKOnly);
    // Keeps the slot index k + 1 below within 100, the last element of the point vectors.
    points.resize(kSlots);
  }
  std::vector<std::string> xs, ys;
  for (size_t k = 0; k < points.size(); ++k) {
    // Points 22 to 100 have no box, but they still go into the slots and the ranges and so appear
    // in the graph.
    if (k < static_cast<size_t>(kRows)) {
      Text1[k]->setText(cp1252::ToQString(points[k].xText));
      Text2[k]->setText(cp1252::ToQString(points[k].yText));
    }
    pointX_[k + 1] = points[k].x;
    pointY_[k + 1] = points[k].y;
    xs.push_back(points[k].xText);
    ys.push_back(points[k].yText);
  }
  Ranges(xs, ys);
  Plot(kRed);
}

// The rows up to the first empty X box hold the curve: each box of them that is not empty
// must hold a number a curve file can keep. The first one that does not is named and
// false returned.
bool frmGraphs::RowsAreNumbers() {
  for (int i = 0; i < kRows; ++i) {
    // The Y box of this row is not checked either, as the row is already past the end of the
    // curve.
    if (Text1[i]->text().isEmpty()) break;
    for (const auto& [box, column] : {std::pair<QLineEdit*, QLabel*>{Text1[i], Label1}, {Text2[i], Label3}}) {
      const std::string text = cp1252::FromQString(box->text());
      // A box holding only spaces is not empty, so as an X value it does not end the curve; it is
      // passed over here and the rows after it are still checked.
      if (vb::Trim(text).empty()) continue;  // a record's empty value, as the file may hold it
      const std::string name = cp1252::FromQString(column->text());
      // The message names the place by the axis label, such as "Speed of row 3". Both labels are
      // blank until a curve has been read, hence the fallback to "value".
      const typednumber::Reading typed =
          typednumber::ReadSingle(text, (name.empty() ? std::string("value") : name) + " of row " + std::to_string(i + 1));
      if (typed.Usable()) continue;
      ui::MsgBox(typed.refusal, ui::vbExclamation + ui::vbOKOnly);
      box->setFocus();
      return false;
    }
  }
  return true;
}

void frmGraphs::Command7_Click() {
  const ProcedureScope procedure("Command7_Click");
  // The check runs before any slot is changed, so a refused entry leaves the points and the graph
  // as they were.
  if (!RowsAreNumbers()) return;
  std::vector<std::string> xs, ys;
  for (int i = 0; i < kRows; ++i) {
    const std::string x = cp1252::FromQString(Text1[i]->text());
    if (x.empty()) break;
    const std::string y = cp1252::FromQString(Text2[i]->text());
    xs.push_back(x);
    ys.push_back(y);
    // Slots beyond the last row read keep their values, so points of a file longer than the 21
    // rows still take part in the redraw, while the ranges below come from the rows alone.
    pointX_[i + 1] = vb::Val(x);
    pointY_[i + 1] = vb::Val(y);
  }
  // Without rows, FindMin would give 100 and FindMax 1, a reversed axis; the former ranges stay
  // instead.
  if (!xs.empty()) Ranges(xs, ys);
  Plot(kGreen);
}

void frmGraphs::Command5_Click() {
  const ProcedureScope procedure("Command5_Click");
  plotxy::Surface& s = Surface();
  // PlotAxes fills the image before it draws, which is what removes the curve. The slots, ranges
  // and path stay set. Before the first curve the ranges are all 0, which raises nothing here
  // because no segment is drawn.
  plotxy::PlotAxes(s, xMin_, xMax_, yMin_, yMax_, 10, 10);
  update();
  Label2->clear();
  for (int i = 0; i < 12; ++i) {
    Text1[i]->clear();
    Text2[i]->clear();
  }
}

// Builds the new text from the file's text as read plus the rows, writes it to a staging file and
// then puts that in place of the curve file, so a failed write does not touch the original.
bool frmGraphs::Command8_Click() {
  const ProcedureScope procedure("Command8_Click");
  if (curvePath_.empty() || curveText_.empty()) {
    ui::MsgBox(curvePath_.empty() ? std::string("No curve file is loaded, so nothing was saved.")
                                  : "The curve file\r\n" + paths::DisplayText(curvePath_) +
                                        "\r\nwas read empty, so nothing was saved.",
               ui::vbExclamation + ui::vbOKOnly);
    return false;
  }
  if (!RowsAreNumbers()) return false;
  std::vector<curvefile::Row> rows;
  // All 21 rows are handed over, including the empty ones after the end of the curve.
  for (int i = 0; i < kRows; ++i)
    rows.push_back({cp1252::FromQString(Text1[i]->text()), cp1252::FromQString(Text2[i]->text())});
  const std::string text = curvefile::WriteBack(curveText_, rows);
  const std::string staged = converter::StagingName(curvePath_);
  // Set only by the last statement of the step, so each early way out of it counts as not saved.
  bool saved = false;
  RunStep(kModule, [&] {
    if (!WriteTextFile(staged, text)) return;
    // With no free backup name the user is asked; No leaves the file as it was.
    const converter::ReplaceResult put = converter::ReplaceWithBackupOrAsk(curvePath_, staged);
    if (!put.replaced) {
      // The staging file may still be there after a refused replacement and would otherwise stay
      // beside the curve file.
      if (FileExists(staged)) fileops::DeleteFile(staged);
      ui::MsgBox("The curve file\r\n" + paths::DisplayText(curvePath_) + "\r\ncould not be written; it was left as it was.\r\n" +
                     put.problem,
                 ui::vbExclamation + ui::vbOKOnly);
      return;
    }
    saved = true;
  });
  if (!saved) return false;
  // The next save starts from this text, so it has to match what the file now holds. After a
  // failure the old text stays, as the file does.
  curveText_ = text;
  return true;
}

void frmGraphs::Command13_Click() {
  const ProcedureScope procedure("Command13_Click");
  if (ui::MsgBox("You must switch your printer to Landscape format\r\nbefore using this option.",
                 ui::vbOKCancel + ui::vbInformation) == ui::vbCancel)
    return;
  QPrinter printer;
  if (!ui::DefaultPrinter(&printer)) {
    ui::MsgBox("There is no printer to print on.", ui::vbExclamation + ui::vbOKOnly);
    return;
  }
  // Takes the window with its child widgets, so the columns, labels and buttons are printed along
  // with the graph.
  const QImage shot = grab().toImage();
  QPainter p;
  if (!p.begin(&printer)) {
    ui::MsgBox("The printer could not start the page.", ui::vbExclamation + ui::vbOKOnly);
    return;
  }
  const QRect page = p.viewport();
  // The largest size that fits without distortion: a 1200 by 800 picture on a 3000 by 2400 page
  // becomes 3000 by 2000, set at the top left.
  const QSize fitted = shot.size().scaled(page.size(), Qt::KeepAspectRatio);
  p.drawImage(QRect(page.topLeft(), fitted), shot);
  p.end();
}

void frmGraphs::Command6_Click() { close(); }

// The inverse of the mapping in PlotSegment, so 1500, 3500 and 2500 must match the box PlotAxes
// sets. With an outer width of 15000 the box is 10000 wide, and x = 4000 on a range of 0 to 40
// reads 0.25 * 40 = 10. Left of the box the last readout stays; past the other edges the values
// run on beyond the range.
void frmGraphs::Form_MouseMove(double x, double y) {
  if (x < 1500) return;
  const double width = (OuterWidth() - 3500) - 1500.0;
  const double height = (OuterHeight() - 2500) - 1500.0;
  if (width == 0 || height == 0) return;
  const float xValue = static_cast<float>((x - 1500) / width * (xMax_ - xMin_) + xMin_);
  const float yValue = static_cast<float>(yMax_ - (y - 1500) / height * (yMax_ - yMin_));
  Label5[0]->setText(cp1252::ToQString(vb::Str(xValue)));
  Label5[1]->setText(cp1252::ToQString(vb::Str(yValue)));
}

void frmGraphs::Form_Resize() {
  // Label5[1] is the last widget the constructor creates, so once it is set the others moved below
  // exist too.
  if (!Label5[1]) return;  // not built yet
  // A new size makes Surface return a blank canvas, so the box and the points have to be drawn
  // again.
  plotxy::Surface& s = Surface();
  plotxy::PlotAxes(s, 0, 100, -2, 2, 10, 10);
  try {
    plotxy::PlotSeries(s, pointX_, pointY_, kRed);
  } catch (const RuntimeError&) {
    // The fixed frame has no zero range; nothing to report.
  }
  // The plot box ends 3500 twips from the outer right edge, so the X column starts 545 twips to
  // its right.
  const int textLeft = OuterWidth() - 2955;
  for (int i = 0; i < kRows; ++i) {
    Text1[i]->move(ui::TwipsToPixels(textLeft), Text1[i]->y());
    Text2[i]->move(Text1[i]->x() + Text1[i]->width() + ui::TwipsToPixels(150), Text2[i]->y());
  }
  const int top = ui::TwipsToPixels(OuterHeight() - 1185);
  Label5[0]->move(Text1[1]->x(), top);
  Label5[1]->move(Text2[1]->x(), top);
  Command7->move(Text1[1]->x() + ui::TwipsToPixels(360), Command7->y());
  Command8->move(Command7->x(), Command8->y());
  Label3->move(Label3->x(), top);
  Label2->move(Label2->x(), top);
  // Called after the moves above because it keeps the left positions it finds and changes only
  // tops and heights.
  FitColumnAbove(OuterHeight() - 1185);
  update();
}

// The rows and Redraw, Save and Print stand at fixed tops from 1560 to 12855 twips: on a
// screen lower than the window's design (a 768-pixel laptop screen) the window is made
// smaller and the last rows and the buttons would fall below its edge. There they move
// closer together, in their order, to end above the readout row at `bottom`; a window of
// the design height or taller keeps every design top.
void frmGraphs::FitColumnAbove(int bottom) {
  constexpr int kFirstTop = 1560, kDesignBottom = 12855, kGap = 60, kDesignHeight = 13965;
  const double room = bottom - kGap - kFirstTop;
  // For an outer height of 11520 twips, bottom is 10335, room 8715 and f about 0.77. The floor of
  // 0.3 keeps the heights below positive: a row is then still about 90 twips high.
  const double f = OuterHeight() >= kDesignHeight ? 1.0 : std::min(1.0, std::max(0.3, room / (kDesignBottom - kFirstTop)));
  auto at = [&](int designTop) { return ui::TwipsToPixels(kFirstTop + static_cast<int>((designTop - kFirstTop) * f)); };
  // Height is the scaled pitch less a gap, capped at the design height. With f about 0.77 a row is
  // 347 - 45 = 302 high and a button 462 - 60 = 402, so Print starts at 9893 and ends at 10295,
  // above the readout at 10335.
  const int rowHeight = ui::TwipsToPixels(std::min(375, static_cast<int>(450 * f) - 45));
  const int buttonHeight = ui::TwipsToPixels(std::min(495, static_cast<int>(600 * f) - 60));
  for (int i = 0; i < kRows; ++i) {
    Text1[i]->setGeometry(Text1[i]->x(), at(1560 + 450 * i), Text1[i]->width(), rowHeight);
    Text2[i]->setGeometry(Text2[i]->x(), at(1560 + 450 * i), Text2[i]->width(), rowHeight);
  }
  const std::pair<QPushButton*, int> buttons[] = {{Command7, 11160}, {Command8, 11760}, {Command13, 12360}};
  for (const auto& [b, designTop] : buttons) b->setGeometry(b->x(), at(designTop), b->width(), buttonHeight);
}

void frmGraphs::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Copying the stored image means that uncovering the window needs no new plotting.
  if (!canvas_.isNull()) p.drawImage(0, 0, canvas_);
}

void frmGraphs::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Form_Resize();
}

void frmGraphs::mouseMoveEvent(QMouseEvent* event) {
  // Qt gives the position in pixels of the inner area, while the readout works in twips with the
  // same origin.
  Form_MouseMove(ui::PixelsToTwips(static_cast<int>(event->position().x())),
                 ui::PixelsToTwips(static_cast<int>(event->position().y())));
}
