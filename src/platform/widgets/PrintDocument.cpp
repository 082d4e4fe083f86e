/*
 * Collects grids and running text as sections, cuts them into pages and paints those on a
 * QPrinter. AddGrid and AddText copy what they are given, so later changes to the grid do not
 * reach the document. Layout sets up and measures the paper, splits each section and then adds the
 * footers; Print calls Layout first and paints from its result. Both take their sizes from
 * Measure, GridRowHeight and LayOutText, so the page breaks match what is drawn. Text stays in
 * 1252 bytes until it is laid out or painted.
 */
#include "platform/widgets/PrintDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/Cp1252.h"
#include "platform/widgets/FlexGrid.h"

namespace printing {
namespace {

constexpr double kMarginMm = 12.7;     // half an inch on every side
constexpr double kFooterPoints = 8;    // footer type size
constexpr double kRowSpacing = 1.35;   // grid row height as a multiple of the line height
constexpr double kCellPadding = 0.25;  // of the line height, left of each cell's text

QFont DocumentFont(double pointSize, bool bold = false) {
  QFont f(PrintDocument::kFontFamily);
  f.setStyleHint(QFont::Serif);
  f.setPointSizeF(pointSize);
  f.setBold(bold);
  return f;
}

// Red is in the lowest byte: 0x0000FF gives (255, 0, 0).
QColor FromBgr(uint32_t c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

std::string ReplacePageNumber(std::string part, int page) {
  const std::string number = std::to_string(page);
  // The search resumes after the inserted digits, so on page 12 "%d/%d" becomes "12/12".
  for (size_t at = part.find("%d"); at != std::string::npos; at = part.find("%d", at + number.size()))
    part.replace(at, 2, number);
  return part;
}

}  // namespace

// Only the first two bars split the text. "Route list||Page %d" on page 3 gives "Route list", an
// empty centre and "Page 3"; without a bar everything goes left, and a third bar stays in the
// right part.
Footer FooterFor(const std::string& footer, int page) {
  Footer f;
  const size_t bar1 = footer.find('|');
  if (bar1 == std::string::npos) {
    f.left = footer;
  } else {
    f.left = footer.substr(0, bar1);
    const size_t bar2 = footer.find('|', bar1 + 1);
    if (bar2 == std::string::npos) {
      f.centre = footer.substr(bar1 + 1);
    } else {
      f.centre = footer.substr(bar1 + 1, bar2 - bar1 - 1);
      f.right = footer.substr(bar2 + 1);
    }
  }
  f.left = ReplacePageNumber(f.left, page);
  f.centre = ReplacePageNumber(f.centre, page);
  f.right = ReplacePageNumber(f.right, page);
  return f;
}

void PrintDocument::Clear() { sections_.clear(); }

void PrintDocument::AddGrid(const FlexGrid& grid, double pointSize, const std::string& footer) {
  Section s;
  s.isGrid = true;
  s.pointSize = pointSize;
  s.footer = footer;
  // Grid indexes of the shown columns, in step with the widths. The cells are stored row by row in
  // this order, so a cell's index is row * widths.size() + col.
  std::vector<long> shown;
  for (long c = 0; c < grid.Cols(); ++c)
    if (!grid.ColHidden(c)) {
      shown.push_back(c);
      s.widths.push_back(grid.ColWidth(c));
    }
  // Rows hidden on screen are not printed.
  s.rows = 0;
  s.fixedRows = 0;
  s.cells.reserve(static_cast<size_t>(grid.Rows()) * shown.size());
  for (long r = 0; r < grid.Rows(); ++r) {
    if (grid.RowHidden(r)) continue;
    ++s.rows;
    // `r` counts hidden rows too, while fixedRows counts only the printed ones: two fixed rows
    // with one hidden give 1.
    if (r < grid.FixedRows()) ++s.fixedRows;
    for (long c : shown)
      s.cells.push_back({grid.ShownText(r, c), grid.CellForeColor(r, c), grid.CellBackColor(r, c),
                         grid.CellFontBold(r, c)});
  }
  sections_.push_back(std::move(s));
}

// In a section of three columns, row 2, column 1 is cell 7. A text section has no cells, so at()
// throws for it.
const std::string& PrintDocument::GridCellText(size_t section, long row, size_t col) const {
  const Section& s = sections_.at(section);
  return s.cells.at(static_cast<size_t>(row) * s.widths.size() + col).text;
}

void PrintDocument::AddText(const std::string& text, double pointSize, const std::string& footer) {
  Section s;
  s.pointSize = pointSize;
  s.footer = footer;
  s.text = text;
  sections_.push_back(std::move(s));
}

// Sizes in the printer's device units.
struct PrintDocument::Geometry {
  double width = 0, height = 0;  // the area inside the margins
  double bodyHeight = 0;         // above the footer band
  double footerTop = 0;
};

PrintDocument::Geometry PrintDocument::Measure(QPrinter& printer) const {
  // Orientation and margins must be set before the paint rectangle is read, because it depends on
  // both.
  printer.setPageOrientation(orientation_);
  printer.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                         QPageLayout::Millimeter);
  const QRect paint = printer.pageLayout().paintRectPixels(printer.resolution());
  Geometry g;
  g.width = paint.width();
  g.height = paint.height();
  const QFontMetricsF fm(DocumentFont(kFooterPoints), &printer);
  // The band is two footer lines high, with the footer in the lower one and the upper one left as
  // a gap. A height of 1000 with lines of 30 gives a body of 940 and a footer top of 970.
  const double band = fm.height() * 2;
  g.bodyHeight = std::max(1.0, g.height - band);
  g.footerTop = g.height - fm.height();
  return g;
}

namespace {

struct TextLayout {
  std::unique_ptr<QTextDocument> doc;
  int pages = 0;
};

TextLayout LayOutText(const std::string& text, double pointSize, QPrinter& printer, double width,
                      double height) {
  TextLayout t;
  t.doc = std::make_unique<QTextDocument>();
  // Makes the layout measure fonts at the printer's resolution, the same units as the width and
  // height passed in.
  t.doc->documentLayout()->setPaintDevice(&printer);
  t.doc->setDocumentMargin(0);
  t.doc->setDefaultFont(DocumentFont(pointSize));
  t.doc->setPlainText(cp1252::ToQStringLineFeeds(text));
  // The page size sets both the width at which lines wrap and the height at which pages break.
  t.doc->setPageSize(QSizeF(width, height));
  t.pages = text.empty() ? 1 : t.doc->pageCount();
  return t;
}

double GridRowHeight(double pointSize, QPrinter& printer) {
  return QFontMetricsF(DocumentFont(pointSize), &printer).height() * kRowSpacing;
}

}  // namespace

std::vector<PrintDocument::Page> PrintDocument::Layout(QPrinter& printer) const {
  const Geometry g = Measure(printer);
  std::vector<Page> pages;
  for (size_t i = 0; i < sections_.size(); ++i) {
    const Section& s = sections_[i];
    if (s.isGrid) {
      const double rowH = GridRowHeight(s.pointSize, printer);
      // Each page repeats the fixed rows, so they are taken from its room: a body of 1000 with
      // rows of 30 holds 33, and two fixed rows leave 31. At least one data row is placed per
      // page, or the loop below would not advance.
      const long perPage =
          std::max(1L, static_cast<long>(std::floor(g.bodyHeight / rowH)) - s.fixedRows);
      const long dataRows = s.rows - s.fixedRows;
      long first = s.fixedRows;
      // Runs once even without data rows, so a grid of headings alone still gets a page. With 100
      // rows, two of them fixed, and 31 to a page, the ranges are 2-33, 33-64, 64-95 and 95-100.
      do {
        Page p;
        p.section = i;
        p.firstRow = first;
        p.endRow = std::min(s.rows, first + perPage);
        pages.push_back(p);
        first = p.endRow;
      } while (first < s.rows && dataRows > 0);
    } else {
      const TextLayout t = LayOutText(s.text, s.pointSize, printer, g.width, g.bodyHeight);
      for (int k = 0; k < t.pages; ++k) {
        Page p;
        p.section = i;
        p.textPage = k;
        pages.push_back(p);
      }
    }
  }
  // Done after all sections are split, so `n` runs through the whole document while the footer
  // text comes from the page's own section.
  for (size_t n = 0; n < pages.size(); ++n)
    pages[n].footer = FooterFor(sections_[pages[n].section].footer, static_cast<int>(n) + 1);
  return pages;
}

int PrintDocument::Print(QPrinter& printer, const std::function<bool(int, int)>& progress) const {
  const std::vector<Page> pages = Layout(printer);
  if (pages.empty()) return 0;
  const Geometry g = Measure(printer);
  QPainter painter;
  if (!painter.begin(&printer)) return -1;
  const int count = static_cast<int>(pages.size());
  std::unique_ptr<TextLayout> text;
  // Matches no section, so the first text page lays out its text.
  size_t textSection = static_cast<size_t>(-1);
  int painted = 0;
  for (int n = 0; n < count; ++n) {
    // Asked before newPage, so a stopped run leaves no blank page behind. The first page needs no
    // newPage, as begin has already opened it.
    if (progress && !progress(n + 1, count)) break;
    if (n > 0) printer.newPage();
    const Page& p = pages[static_cast<size_t>(n)];
    const Section& s = sections_[p.section];
    if (s.isGrid) {
      const double rowH = GridRowHeight(s.pointSize, printer);
      const QFont font = DocumentFont(s.pointSize);
      const QFont bold = DocumentFont(s.pointSize, true);
      const double pad = QFontMetricsF(font, &printer).height() * kCellPadding;
      // A twip is 1/1440 inch: at 600 dots per inch a column of 720 twips is 300 units wide.
      const double twipsToDevice = printer.resolution() / 1440.0;
      double total = 0;
      for (int w : s.widths) total += w * twipsToDevice;
      // Columns are only ever narrowed, all by the same factor: a total of 6000 on a width of 4500
      // gives 0.75.
      const double scale = total > g.width ? g.width / total : 1.0;
      const size_t cols = s.widths.size();
      double y = 0;
      // Draws stored row `r` at the current `y` and moves `y` down one row, so the calls must come
      // in printing order.
      auto drawRow = [&](long r, bool heading) {
        double x = 0;
        for (size_t c = 0; c < cols; ++c) {
          const GridCell& cell = s.cells[static_cast<size_t>(r) * cols + c];
          const double w = s.widths[c] * twipsToDevice * scale;
          const QRectF box(x, y, w, rowH);
          // A cell's own colour takes precedence over the heading grey.
          if (cell.back != FlexGrid::kDefaultColour) painter.fillRect(box, FromBgr(cell.back));
          else if (heading) painter.fillRect(box, QColor(224, 224, 224));
          painter.setPen(QPen(QColor(160, 160, 160), 0));
          painter.drawRect(box);
          // Must come before fontMetrics() below, which measures with the painter's current font;
          // bold text is wider and is cut sooner.
          painter.setFont(cell.bold || heading ? bold : font);
          painter.setPen(cell.fore != FlexGrid::kDefaultColour ? FromBgr(cell.fore) : QColor(Qt::black));
          const QRectF textBox = box.adjusted(pad, 0, -pad, 0);
          const QString t = painter.fontMetrics().elidedText(cp1252::ToQString(cell.text),
                                                             Qt::ElideRight, static_cast<int>(textBox.width()));
          painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, t);
          x += w;
        }
        y += rowH;
      };
      for (long r = 0; r < s.fixedRows; ++r) drawRow(r, true);
      for (long r = p.firstRow; r < p.endRow; ++r) drawRow(r, false);
    } else {
      // The laid-out text is kept for the section's following pages instead of being laid out
      // again for each.
      if (textSection != p.section) {
        text = std::make_unique<TextLayout>(LayOutText(s.text, s.pointSize, printer, g.width, g.bodyHeight));
        textSection = p.section;
      }
      painter.save();
      // Page k of the text starts k body heights down the document. Moving the painter up by that
      // much brings it to the top of the paper, and the rectangle, in document coordinates, clips
      // away the other pages. The restore puts the origin back for the footer.
      const double top = p.textPage * g.bodyHeight;
      painter.translate(0, -top);
      text->doc->drawContents(&painter, QRectF(0, top, g.width, g.bodyHeight));
      painter.restore();
    }
    painter.setFont(DocumentFont(kFooterPoints));
    painter.setPen(Qt::black);
    const QRectF band(0, g.footerTop, g.width, g.height - g.footerTop);
    painter.drawText(band, Qt::AlignLeft | Qt::AlignVCenter, cp1252::ToQString(p.footer.left));
    painter.drawText(band, Qt::AlignHCenter | Qt::AlignVCenter, cp1252::ToQString(p.footer.centre));
    painter.drawText(band, Qt::AlignRight | Qt::AlignVCenter, cp1252::ToQString(p.footer.right));
    ++painted;
  }
  painter.end();
  return painted;
}

}  // namespace printing
