#pragma once
// A printable document of grids and running text, laid out for whatever printer it is
// painted on (the preview's printer, a real one, or a PDF file). Each section has its
// own font size and page footer; pages are numbered through the whole document.
//
// A footer text has three parts separated by "|": left, centre and right; "%d" in it
// stands for the page number ("Route list||Page %d").
#include <QPageLayout>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class FlexGrid;
class QPrinter;

namespace printing {

struct Footer {
  std::string left, centre, right;
};
Footer FooterFor(const std::string& footer, int page);

class PrintDocument {
 public:
  // The typeface of every section ("MS Serif", or the system's nearest serif face).
  static constexpr const char* kFontFamily = "MS Serif";

  void Clear();
  bool IsEmpty() const { return sections_.empty(); }
  void SetOrientation(QPageLayout::Orientation orientation) { orientation_ = orientation; }
  QPageLayout::Orientation Orientation() const { return orientation_; }

  // The grid as it stands now: its shown columns at their widths (narrowed together when
  // they are wider than the page), its fixed rows at the top of every page, cell colours
  // and bold as on screen.
  void AddGrid(const FlexGrid& grid, double pointSize, const std::string& footer);
  // The text a grid section prints in a cell: `row` counts the printed rows (hidden ones
  // left out), `col` the shown columns.
  const std::string& GridCellText(size_t section, long row, size_t col) const;
  // Running text, broken into lines at the page width.
  void AddText(const std::string& text, double pointSize, const std::string& footer);

  struct Page {
    size_t section = 0;
    long firstRow = 0, endRow = 0;  // grid sections: data rows [firstRow, endRow)
    int textPage = 0;               // text sections: page of the section's text
    Footer footer;
  };
  // The pages the document makes on `printer` (its orientation and margins are set
  // from the document first).
  std::vector<Page> Layout(QPrinter& printer) const;
  // Paints every page on `printer`. `progress(page, count)` is asked before each page;
  // when it answers false the run ends there. Returns the number of pages painted, or
  // -1 when the printer cannot start the document.
  int Print(QPrinter& printer, const std::function<bool(int page, int count)>& progress = {}) const;

 private:
  struct GridCell {
    std::string text;
    uint32_t fore, back;
    bool bold;
  };
  struct Section {
    bool isGrid = false;
    double pointSize = 6;
    std::string footer;
    std::string text;             // text sections
    std::vector<int> widths;      // grid sections: twips of the shown columns
    long rows = 0, fixedRows = 0;
    std::vector<GridCell> cells;  // rows x widths.size()
  };
  struct Geometry;
  Geometry Measure(QPrinter& printer) const;

  QPageLayout::Orientation orientation_ = QPageLayout::Portrait;
  std::vector<Section> sections_;
};

}  // namespace printing
