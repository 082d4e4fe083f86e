/*
 * Draws and edits a table of text cells, keeping the text in its own storage and letting a Qt
 * table view read it through a thin model. A row is a number looked up in order_, which gives the
 * slot where its cells, mark, data and hidden flag lie, so inserting or removing a row shifts
 * order_ entries and not cells. Setters change that storage at once and then ask for a flush; the
 * view learns the new shape later, in one pass for many changes. Until that flush the model keeps
 * reporting the old counts, so reads coming from the view are checked against the live grid.
 * Methods that need real view geometry flush first. Mouse and keys go through the view class into
 * the grid's own current cell, selection and marks, and Qt's selection is switched off.
 */
#include "platform/widgets/FlexGrid.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <numeric>

#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"
#include "platform/Worker.h"
#include "platform/widgets/Xlsx.h"

namespace {

// The bounds checks end in this one error. It does not return, so callers put it behind a
// condition and carry on below as if the range were proven.
[[noreturn]] void BadIndex() { throw RuntimeError(errnum::kInvalidPropertyArrayIndex, "Subscript out of range"); }

// Red sits in the low byte and blue in the third: 0xFF8000 gives red 0, green 128, blue 255. The
// top byte is ignored.
QColor FromBgr(uint32_t c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}


}  // namespace

// ---- the model the view reads ---------------------------------------------------------

class FlexGridModel : public QAbstractTableModel {
 public:
  explicit FlexGridModel(FlexGrid* grid) : QAbstractTableModel(grid), g_(grid) {}

  // Answers with the count last announced, not the grid's live count, because Qt requires the
  // count to change only between the begin and end calls. A valid parent gives 0, as table cells
  // have no children.
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : rows_;
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : cols_;
  }

  // Grid row of a model row (the first fixed row is drawn in the view's header).
  long GridRow(int modelRow) const { return modelRow + header_; }
  // With a header, grid row 3 is model row 2, and grid row 0 becomes -1, which is no model row;
  // callers handle the heading row separately.
  int ModelRow(long gridRow) const { return static_cast<int>(gridRow - header_); }
  int Header() const { return header_; }
  // At most one fixed row goes into the header. With three fixed rows, rows 1 and 2 stay in the
  // body and scroll with the rest, only coloured as fixed.
  int WantedHeader() const { return g_->fixedRows_ >= 1 ? 1 : 0; }
  int WantedRows() const { return static_cast<int>(std::max(0L, g_->Rows() - WantedHeader())); }

  // Only rows added at the end can be announced as an insertion; fewer rows, other columns or a
  // header that comes or goes need a reset. Changes that leave the counts looking like plain
  // growth are not seen here, so structureDirty_ reports those.
  bool NeedsReset() const {
    return cols_ != static_cast<int>(g_->cols_) || header_ != WantedHeader() ||
           rows_ > WantedRows();
  }
  void Reset() {
    beginResetModel();
    Publish();
    endResetModel();
  }
  // Announces growth without a reset, so the view keeps its scroll position and column layout.
  void Append() {
    const int wanted = WantedRows();
    if (wanted <= rows_) return;
    // Both ends are inclusive: going from 5 rows to 8 announces rows 5 to 7.
    beginInsertRows(QModelIndex(), rows_, wanted - 1);
    rows_ = wanted;
    endInsertRows();
  }

  // Decides the highlight from the grid's own state, since the view keeps no selection. Fixed
  // cells are not highlighted. List box mode looks at the row's mark, the other modes at the span
  // between current cell and selection end, in whichever direction it was dragged.
  bool Highlighted(long row, long col) const {
    const FlexGrid& g = *g_;
    if (row < g.fixedRows_ || col < g.fixedCols_) return false;
    switch (g.selectionMode_) {
      case FlexGrid::SelectionListBox:
        return g.marks_[g.Slot(row)] != 0;
      case FlexGrid::SelectionByRow:
        return g.row_ >= 0 && row >= std::min(g.row_, g.rowSel_) && row <= std::max(g.row_, g.rowSel_);
      case FlexGrid::SelectionFree:
        return g.row_ >= 0 && row >= std::min(g.row_, g.rowSel_) &&
               row <= std::max(g.row_, g.rowSel_) && col >= std::min(g.col_, g.colSel_) &&
               col <= std::max(g.col_, g.colSel_);
    }
    return false;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const long row = GridRow(index.row());
    const long col = index.column();
    // Rows or columns may already be gone from the grid while the view still holds the old counts;
    // such a request gets an empty answer instead of a read past the storage.
    if (row >= g_->Rows() || col >= g_->cols_) return {};
    switch (role) {
      // The editor gets the stored text and the display gets ShownText, so a path converted for
      // showing is not written back by an edit.
      case Qt::EditRole:
        return cp1252::ToQString(g_->cells_[g_->CellIndex(row, col)]);
      case Qt::DisplayRole:
        return cp1252::ToQString(g_->ShownText(row, col));
      case Qt::ForegroundRole: {
        // The highlight wins over the cell's own colour, and that wins over the look of fixed
        // cells below. A cell with none of them returns nothing and the view uses its default.
        if (Highlighted(row, col)) return g_->palette().brush(QPalette::HighlightedText);
        const auto* f = g_->FindFormat(row, col);
        if (f && f->fore != FlexGrid::kDefaultColour) return QBrush(FromBgr(f->fore));
        return {};
      }
      case Qt::BackgroundRole: {
        if (Highlighted(row, col)) return g_->palette().brush(QPalette::Highlight);
        const auto* f = g_->FindFormat(row, col);
        if (f && f->back != FlexGrid::kDefaultColour) return QBrush(FromBgr(f->back));
        if (row < g_->fixedRows_ || col < g_->fixedCols_) return g_->palette().brush(QPalette::Button);
        return {};
      }
      case Qt::FontRole:
        return BoldFont(row, col);
      default:
        return {};
    }
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && g_->ColEditable(index.column()) && GridRow(index.row()) >= g_->fixedRows_)
      f |= Qt::ItemIsEditable;
    return f;
  }
  // The path of an edit made in the view. SetTextMatrix alone does not emit CellChanged, so only
  // edits that come through here are reported by that signal.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!index.isValid() || role != Qt::EditRole) return false;
    const long row = GridRow(index.row());
    const long col = index.column();
    if (row >= g_->Rows() || col >= g_->cols_ || !g_->ColEditable(col)) return false;
    const std::string text = cp1252::FromQString(value.toString());
    // Closing the editor without a change counts as accepted, but moves no current cell and emits
    // nothing.
    if (g_->TextMatrix(row, col) == text) return true;
    g_->SetTextMatrix(row, col, text);
    // The edited cell becomes current before CellChanged goes out, so a handler that asks for the
    // current cell finds this one. Both calls also collapse a wider selection.
    g_->SetRow(row);
    g_->SetCol(col);
    emit g_->CellChanged(row, col);
    return true;
  }

  // Serves grid row 0 as the heading. The row test is needed because header_ may still be 1 when
  // the grid has just lost its last row and the flush is pending.
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || header_ == 0 || section >= g_->cols_ || g_->Rows() == 0)
      return {};
    if (role == Qt::DisplayRole) return cp1252::ToQString(g_->cells_[g_->CellIndex(0, section)]);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    if (role == Qt::FontRole) return BoldFont(0, section);
    return {};
  }

 private:
  // The grid's font in bold for a bold cell; nothing (the grid's own font) otherwise.
  QVariant BoldFont(long row, long col) const {
    const auto* f = g_->FindFormat(row, col);
    if (!f || !f->bold) return {};
    QFont font = g_->font();
    font.setBold(true);
    return font;
  }

  // Run it only between beginResetModel and endResetModel: the view trusts these counts and must
  // be told when they change.
  void Publish() {
    header_ = WantedHeader();
    cols_ = static_cast<int>(g_->cols_);
    rows_ = WantedRows();
  }

  FlexGrid* g_;
  // The shape the view was last told of. It lags behind the grid's real shape between a change and
  // the next flush.
  int rows_ = 0, cols_ = 0, header_ = 0;
};

// ---- the view: mouse and keys as the classic grid handles them ------------------------

class FlexGridView : public QTableView {
 public:
  explicit FlexGridView(FlexGrid* grid) : QTableView(grid), g_(grid) {}

  FlexGridModel* Model() const { return g_->model_; }

 protected:
  // Does not pass the press on to QTableView, whose own current cell and selection handling would
  // compete with the grid's.
  void mousePressEvent(QMouseEvent* e) override {
    setFocus(Qt::MouseFocusReason);
    const QModelIndex idx = indexAt(e->position().toPoint());
    // Both are -1 for a press on the empty area beside or below the cells.
    g_->mouseRow_ = idx.isValid() ? Model()->GridRow(idx.row()) : -1;
    g_->mouseCol_ = idx.isValid() ? idx.column() : -1;
    pressedOnCell_ = idx.isValid() && e->button() == Qt::LeftButton;
    const QPoint p = mapTo(g_, e->position().toPoint());
    // Sent before the current cell moves: a handler can read the pressed cell from the mouse
    // position and still see the old current cell.
    emit g_->MouseDown(ui::MouseButtonCode(e->button()), ui::ShiftCode(e->modifiers()),
                       ui::PixelsToTwips(p.x()), ui::PixelsToTwips(p.y()));
    // The handler above may have changed the rows; SetCurrentFromUser checks the range again and
    // ignores a cell that no longer exists.
    if (pressedOnCell_) g_->SetCurrentFromUser(g_->mouseRow_, g_->mouseCol_, e->modifiers(), false);
  }
  // The heading row reports its left presses through the header's own signal; the
  // other buttons are reported here, on the heading cell under the mouse.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonPress) {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() != Qt::LeftButton) {
        g_->mouseRow_ = 0;
        g_->mouseCol_ = horizontalHeader()->logicalIndexAt(e->position().toPoint());
        const QPoint p = horizontalHeader()->viewport()->mapTo(g_, e->position().toPoint());
        emit g_->MouseDown(ui::MouseButtonCode(e->button()), ui::ShiftCode(e->modifiers()), ui::PixelsToTwips(p.x()),
                           ui::PixelsToTwips(p.y()));
      }
    }
    // The event goes on to the base class, so the header still handles the press itself.
    return QTableView::eventFilter(watched, event);
  }

  void mouseMoveEvent(QMouseEvent* e) override {
    // A drag extends the selection only when it began with a left press on a cell, not when the
    // pointer enters with the button already down.
    if (!(e->buttons() & Qt::LeftButton) || !pressedOnCell_) return;
    const QModelIndex idx = indexAt(e->position().toPoint());
    if (idx.isValid())
      g_->SetCurrentFromUser(Model()->GridRow(idx.row()), idx.column(), e->modifiers(), true);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    // Click follows the press, not the release position: letting go outside the cell still counts.
    if (e->button() == Qt::LeftButton && pressedOnCell_) emit g_->Click();
    pressedOnCell_ = false;
  }
  // pressedOnCell_ is not set here, so the release that ends a double click emits no second Click.
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    const QModelIndex idx = indexAt(e->position().toPoint());
    if (e->button() != Qt::LeftButton || !idx.isValid()) return;
    emit g_->DblClick();
    if (idx.flags() & Qt::ItemIsEditable) edit(idx, QAbstractItemView::DoubleClicked, e);
  }
  // Typing or F2 on an editable current cell opens its editor.
  bool EditCurrent(QKeyEvent* e) {
    // Fixed rows are refused, which also keeps the heading row away from ModelRow. A current row
    // the view has not been told of yet gives an invalid index and is refused below.
    if (g_->row_ < g_->fixedRows_ || g_->col_ < 0) return false;
    const QModelIndex idx = Model()->index(Model()->ModelRow(g_->row_), static_cast<int>(g_->col_));
    if (!idx.isValid() || !(idx.flags() & Qt::ItemIsEditable)) return false;
    if (e->key() == Qt::Key_F2) return edit(idx, QAbstractItemView::EditKeyPressed, e);
    // Arrow-like keys carry no text and control combinations give unprintable text; neither may
    // open an editor.
    if (e->text().isEmpty() || !e->text().at(0).isPrint()) return false;
    return edit(idx, QAbstractItemView::AnyKeyPressed, e);
  }

  // Moves the grid's current cell instead of Qt's. The target is worked out freely first and
  // clamped afterwards, so the single keys need no edge tests.
  void keyPressEvent(QKeyEvent* e) override {
    if (g_->Rows() == 0 || g_->cols_ == 0) return QTableView::keyPressEvent(e);
    // With no current row (-1) the move starts from the first row below the fixed ones: with one
    // fixed row, Down goes to row 2.
    long row = std::max(g_->row_, g_->fixedRows_);
    long col = std::max(g_->col_, 0L);
    // A viewport of 300 pixels and rows of 20 move by 15 rows. The inner max avoids dividing by
    // zero when there is no row to measure, the outer one keeps a small window moving.
    const long page = std::max(1, viewport()->height() / std::max(1, rowHeight(0)));
    const long first = g_->fixedRows_, last = g_->Rows() - 1;
    switch (e->key()) {
      case Qt::Key_Up: --row; break;
      case Qt::Key_Down: ++row; break;
      case Qt::Key_PageUp: row -= page; break;
      case Qt::Key_PageDown: row += page; break;
      case Qt::Key_Left: --col; break;
      case Qt::Key_Right: ++col; break;
      case Qt::Key_Home: row = first; break;
      case Qt::Key_End: row = last; break;
      default:
        if (EditCurrent(e)) return;
        return QTableView::keyPressEvent(e);
    }
    // When all rows are fixed there is no row to move to, and std::clamp must not get an upper
    // bound below the lower one.
    if (last < first) return;
    row = std::clamp(row, first, last);
    col = std::clamp(col, 0L, g_->cols_ - 1);
    // Only Shift is passed on. With Ctrl left in, a key press in list box mode would toggle the
    // row's mark.
    g_->SetCurrentFromUser(row, col, e->modifiers() & Qt::ShiftModifier, false);
    g_->ShowCell(row, col);
  }

  void scrollContentsBy(int dx, int dy) override {
    QTableView::scrollContentsBy(dx, dy);
    // Sideways scrolling cannot change the top row, so it is not reported.
    if (dy == 0) return;
    const long top = g_->TopRow();
    if (top != g_->lastTopRow_) {
      const long old = g_->lastTopRow_;
      // Stored before the signal, so a handler that scrolls again is compared with the new top row
      // and not with the old one.
      g_->lastTopRow_ = top;
      emit g_->AfterScroll(old, top);
    }
  }

 private:
  FlexGrid* g_;
  // True from a left press on a cell until the release; it decides whether moves extend the
  // selection and whether the release is a Click.
  bool pressedOnCell_ = false;
};

// ---- the grid -------------------------------------------------------------------------

FlexGrid::FlexGrid(QWidget* parent) : QWidget(parent) {
  // The model comes first: the view is attached to it here and reaches it later through the grid.
  model_ = new FlexGridModel(this);
  view_ = new FlexGridView(this);
  view_->setModel(model_);
  // The highlight comes from the brushes the model returns, so Qt's selection would be a second
  // one drawn on top.
  view_->setSelectionMode(QAbstractItemView::NoSelection);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Per-item scrolling makes the scroll bar value a row position, which SetTopRow relies on.
  view_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  view_->setWordWrap(false);
  view_->setFocusPolicy(Qt::StrongFocus);
  view_->verticalHeader()->hide();
  view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  view_->horizontalHeader()->setSectionsClickable(true);
  view_->horizontalHeader()->setHighlightSections(false);
  view_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);

  QHeaderView* header = view_->horizontalHeader();
  connect(header, &QHeaderView::sectionPressed, this, [this](int section) {
    mouseRow_ = 0;
    mouseCol_ = section;
    // sectionPressed carries only the column, so the place is taken from the cursor. Button and
    // shift state are passed as fixed values, 1 and 0.
    const QPoint p = QCursor::pos();
    const QPoint local = mapFromGlobal(p);
    emit MouseDown(1, 0, ui::PixelsToTwips(local.x()), ui::PixelsToTwips(local.y()));
  });
  connect(header, &QHeaderView::sectionClicked, this, [this](int) { emit Click(); });
  header->viewport()->installEventFilter(view_);
  connect(header, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
    // ApplyColumnLayout also triggers this signal. Without the flag, its own resizing would be
    // reported as the user's and would overwrite the -1 of columns that have no width of their
    // own.
    if (applyingLayout_ || section >= cols_) return;
    colWidths_[static_cast<size_t>(section)] = ui::PixelsToTwips(size);
    emit AfterUserResize(-1, section);
  });

  // A new grid: one heading row, one column.
  cols_ = 1;
  // -1 means no width was set and the view's default applies.
  colWidths_.assign(1, -1);
  colHidden_.assign(1, false);
  // NewSlot sizes the storage by cols_, so cols_ has to be set before this.
  order_.push_back(NewSlot());
  Flush();
}

FlexGrid::~FlexGrid() {
  // The view reads the cells while it goes; it must go before they do.
  delete view_;
  view_ = nullptr;
}

QTableView* FlexGrid::View() const {
  // Whoever reads the view itself finds it told of every change (a change made while a
  // command ran may still wait for its turn).
  const_cast<FlexGrid*>(this)->Flush();
  return view_;
}

// ---- storage --------------------------------------------------------------------------

uint32_t FlexGrid::NewSlot() {
  // A slot taken from the free list was emptied by FreeSlot, so it needs no clearing here. The
  // caller has to enter the slot in order_; until then no row uses it.
  if (!free_.empty()) {
    const uint32_t slot = free_.back();
    free_.pop_back();
    return slot;
  }
  // marks_ has one entry per slot, used or free, so its size is the next slot number. With 3 slots
  // and 4 columns the new slot is 3 and its cells are 12 to 15.
  const auto slot = static_cast<uint32_t>(marks_.size());
  cells_.resize(cells_.size() + static_cast<size_t>(cols_));
  // formats_ is either empty or exactly as long as cells_; the cell index is used for both.
  if (!formats_.empty()) formats_.resize(cells_.size());
  marks_.push_back(0);
  rowData_.emplace_back();
  hidden_.push_back(0);
  return slot;
}

// Empties the slot and keeps it for NewSlot; the storage does not shrink. order_ still holds the
// slot, so the caller must drop that entry, or two rows would later share it.
void FlexGrid::FreeSlot(uint32_t slot) {
  const size_t base = static_cast<size_t>(slot) * static_cast<size_t>(cols_);
  for (long c = 0; c < cols_; ++c) {
    cells_[base + static_cast<size_t>(c)] = std::string();
    if (!formats_.empty()) formats_[base + static_cast<size_t>(c)] = CellFormat{};
  }
  marks_[slot] = 0;
  rowData_[slot] = std::string();
  hidden_[slot] = 0;
  free_.push_back(slot);
}

// Lays the slots out again in row order with `newCols` columns (drops freed slots).
void FlexGrid::Rebuild(long newCols) {
  // Example: order_ is {2, 0} and the columns go from 3 to 2. Row 0 takes old cells 6 and 7 into
  // new cells 0 and 1, row 1 takes old cells 0 and 1 into 2 and 3, and slot 1 is dropped.
  const size_t rows = order_.size();
  // Narrowing loses the cells on the right; widening leaves the added cells empty.
  const size_t keep = static_cast<size_t>(std::min(cols_, newCols));
  ChunkedVector<std::string> cells(rows * static_cast<size_t>(newCols));
  ChunkedVector<CellFormat> formats(formats_.empty() ? 0 : cells.size());
  std::vector<uint8_t> marks(rows);
  ChunkedVector<std::string> rowData(rows);
  std::vector<uint8_t> hidden(rows);
  for (size_t r = 0; r < rows; ++r) {
    const size_t from = static_cast<size_t>(order_[r]) * static_cast<size_t>(cols_);
    const size_t to = r * static_cast<size_t>(newCols);
    for (size_t c = 0; c < keep; ++c) {
      cells[to + c] = std::move(cells_[from + c]);
      if (!formats.empty()) formats[to + c] = formats_[from + c];
    }
    marks[r] = marks_[order_[r]];
    rowData[r] = std::move(rowData_[order_[r]]);
    hidden[r] = hidden_[order_[r]];
  }
  cells_ = std::move(cells);
  formats_ = std::move(formats);
  marks_ = std::move(marks);
  rowData_ = std::move(rowData);
  hidden_ = std::move(hidden);
  // Each row now lies in the slot with its own number, and no slot is left over for the free list.
  std::iota(order_.begin(), order_.end(), 0u);
  free_.clear();
  // Changed only after the copy, because the loop above still needs the old width to find the
  // source cells.
  cols_ = newCols;
  colWidths_.resize(static_cast<size_t>(newCols), -1);
  colHidden_.resize(static_cast<size_t>(newCols), false);
}

void FlexGrid::CheckCell(long row, long col) const {
  if (row < 0 || row >= Rows() || col < 0 || col >= cols_) BadIndex();
}

FlexGrid::CellFormat& FlexGrid::FormatOf(long row, long col) {
  // The first format written creates the array for the whole grid; a grid that is never formatted
  // does without it.
  if (formats_.empty()) formats_.resize(cells_.size());
  return formats_[CellIndex(row, col)];
}

// Null means that no cell has been formatted yet, and callers then use the defaults. The range is
// not checked here.
const FlexGrid::CellFormat* FlexGrid::FindFormat(long row, long col) const {
  if (formats_.empty()) return nullptr;
  return &formats_[CellIndex(row, col)];
}

// Pulls the current cell and selection back into the grid without emitting a signal. After a cut
// from 10 rows to 5, row 9 becomes row 4, while -1 (no current row) stays -1.
void FlexGrid::ClampCurrent() {
  const long rows = Rows();
  auto clampRow = [&](long& r) { r = rows == 0 ? -1 : std::clamp(r, -1L, rows - 1); };
  // Without the zero case, clamp would get an upper bound of -1 under a lower bound of 0.
  auto clampCol = [&](long& c) { c = cols_ == 0 ? -1 : std::clamp(c, 0L, cols_ - 1); };
  clampRow(row_);
  clampRow(rowSel_);
  clampCol(col_);
  clampCol(colSel_);
  if (anchorRow_ >= rows) anchorRow_ = -1;
}

// ---- shape ----------------------------------------------------------------------------

void FlexGrid::SetRows(long rows) {
  // Growth is appended and needs no reset; a cut frees the slots and does.
  if (rows < 0) BadIndex();
  const long now = Rows();
  if (rows > now) {
    order_.reserve(static_cast<size_t>(rows));
    for (long r = now; r < rows; ++r) order_.push_back(NewSlot());
    CellsChanged();
  } else if (rows < now) {
    // The slots must be freed while order_ still lists them.
    for (long r = rows; r < now; ++r) FreeSlot(order_[static_cast<size_t>(r)]);
    order_.resize(static_cast<size_t>(rows));
    // Packs the storage only when freed slots are many and outnumber the rows. From 10000 rows, a
    // cut to 4000 leaves 6000 free and packs; a cut to 6000 leaves 4000 and does not.
    if (free_.size() > 4096 && free_.size() > order_.size()) Rebuild(cols_);
    StructureChanged();
  }
  fixedRows_ = std::min(fixedRows_, rows);
  markedValid_ = false;
  ClampCurrent();
}

void FlexGrid::SetCols(long cols) {
  if (cols < 0) BadIndex();
  if (cols == cols_) return;
  // Cells are found as slot times columns, so a new column count means laying out all of them
  // again.
  Rebuild(cols);
  fixedCols_ = std::min(fixedCols_, cols);
  ClampCurrent();
  StructureChanged();
}

void FlexGrid::SetFixedRows(long rows) {
  if (rows < 0 || rows > Rows()) BadIndex();
  fixedRows_ = rows;
  // The first fixed row moves between the body and the header, which shifts the model's row
  // numbers.
  StructureChanged();
}

void FlexGrid::SetFixedCols(long cols) {
  if (cols < 0 || cols > cols_) BadIndex();
  fixedCols_ = cols;
  // Fixed columns are ordinary view columns with another colour, so a repaint is enough.
  CellsChanged();
}

void FlexGrid::SetShowsPathsNatively(bool native) {
  nativePaths_ = native;
  CellsChanged();
}

// Converts a copy for display only; TextMatrix, which also checks the range, keeps returning the
// stored text.
std::string FlexGrid::ShownText(long row, long col) const {
  const std::string& cell = TextMatrix(row, col);
  return nativePaths_ ? paths::DisplayTextIn(cell) : cell;
}

namespace {

// Puts the TAB-separated parts of `text` into `cols` cells from `cell` on (extra parts
// are dropped).
void SplitIntoCells(const std::string& text, ChunkedVector<std::string>& cells, size_t first, long cols) {
  // With two columns, "a", "b", "c" separated by tabs fills in a and b. A shorter text stops early
  // and leaves the later cells untouched, so callers pass cells that are still empty.
  size_t start = 0;
  for (long c = 0; c < cols; ++c) {
    const size_t tab = text.find('\t', start);
    cells[first + static_cast<size_t>(c)].assign(text, start, tab == std::string::npos ? std::string::npos : tab - start);
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
}

}  // namespace

void FlexGrid::AddItem(const std::string& text, long index) {
  const uint32_t slot = NewSlot();
  SplitIntoCells(text, cells_, static_cast<size_t>(slot) * static_cast<size_t>(cols_), cols_);
  // A negative index, or one at or past the end, appends.
  if (index < 0 || index >= Rows()) {
    order_.push_back(slot);
    CellsChanged();
  } else {
    order_.insert(order_.begin() + index, slot);
    // A row put in the middle needs a reset: judged by the counts alone, the model would announce
    // it as a new last row.
    StructureChanged();
  }
  markedValid_ = false;
  if (row_ < 0 && Rows() > fixedRows_) ClampCurrent();
}

// Moves the strings out of the caller's span, so their contents must not be relied on afterwards.
// Extra cells are dropped and missing ones stay empty.
void FlexGrid::AddRow(std::span<std::string> cells, std::string data) {
  const uint32_t slot = NewSlot();
  const size_t first = static_cast<size_t>(slot) * static_cast<size_t>(cols_);
  const size_t count = std::min(cells.size(), static_cast<size_t>(cols_));
  for (size_t c = 0; c < count; ++c) cells_[first + c] = std::move(cells[c]);
  rowData_[slot] = std::move(data);
  order_.push_back(slot);
  CellsChanged();
  markedValid_ = false;
  if (row_ < 0 && Rows() > fixedRows_) ClampCurrent();
}

// Keeps the first `keep` rows with their formats, marks and data and puts one new row per text
// after them. `keep` may exceed the row count: with 3 rows, keep 5 and 2 texts the result has 7
// rows, of which 3 and 4 are blank.
void FlexGrid::ReplaceRowsFrom(long keep, const std::vector<std::string>& texts) {
  if (keep < 0) BadIndex();
  // The rows kept, laid out again in row order with the new ones after them. The new
  // rows' cells are made off the window's thread, in a few ranges at once (a list of a
  // hundred thousand rows refilled); the grid's own storage is changed only here.
  const size_t cols = static_cast<size_t>(cols_);
  const size_t kept = static_cast<size_t>(std::min(Rows(), keep));
  const size_t rows = static_cast<size_t>(keep) + texts.size();
  ChunkedVector<std::string> cells(rows * cols);
  // The vector has its full size beforehand and each text writes only its own row's cells, so the
  // pieces share no element and need no lock.
  work::InPieces(texts.size(), [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i)
      SplitIntoCells(texts[i], cells, (static_cast<size_t>(keep) + i) * cols, static_cast<long>(cols));
    return true;
  });
  ChunkedVector<CellFormat> formats(formats_.empty() ? 0 : cells.size());
  std::vector<uint8_t> marks(rows), hidden(rows);
  ChunkedVector<std::string> rowData(rows);
  for (size_t r = 0; r < kept; ++r) {
    const size_t from = static_cast<size_t>(order_[r]);
    for (size_t c = 0; c < cols; ++c) {
      cells[r * cols + c] = std::move(cells_[from * cols + c]);
      if (!formats.empty()) formats[r * cols + c] = formats_[from * cols + c];
    }
    marks[r] = marks_[from];
    hidden[r] = hidden_[from];
    rowData[r] = std::move(rowData_[from]);
  }
  // Swapped, not moved, so that the locals now hold the old storage and can be handed over for
  // freeing at the end.
  cells_.swap(cells);
  formats_.swap(formats);
  marks_.swap(marks);
  hidden_.swap(hidden);
  rowData_.swap(rowData);
  free_.clear();
  // The current cell and the fixed rows as SetRows(keep) leaves them; rows added after
  // that change neither.
  order_.resize(static_cast<size_t>(keep));
  std::iota(order_.begin(), order_.end(), 0u);
  fixedRows_ = std::min(fixedRows_, keep);
  ClampCurrent();
  order_.resize(rows);
  // The new rows were written straight after the kept ones, so their slot numbers are their row
  // numbers too.
  std::iota(order_.begin() + keep, order_.end(), static_cast<uint32_t>(keep));
  markedValid_ = false;
  StructureChanged();
  // The storage let go is freed on the shared pool while the window goes on: nothing
  // waits for it.
  work::LetGoOnPool(std::move(cells), std::move(rowData), std::move(formats));
}

void FlexGrid::RemoveItem(long row) {
  if (row < 0 || row >= Rows()) BadIndex();
  // The slot has to be read from order_ before the entry is erased.
  FreeSlot(order_[static_cast<size_t>(row)]);
  order_.erase(order_.begin() + row);
  if (fixedRows_ > Rows()) fixedRows_ = Rows();
  if (free_.size() > 4096 && free_.size() > order_.size()) Rebuild(cols_);
  markedValid_ = false;
  // The current row keeps its number and is only held in range: with row 2 current, removing row 2
  // leaves the former row 3 current.
  ClampCurrent();
  StructureChanged();
}

// Empties texts and formats only; rows, marks, row data and hidden flags stay. The default span is
// the whole grid with its fixed cells, and in an empty grid it ends before it starts, so nothing
// is touched.
void FlexGrid::Clear(ClearWhere where) {
  long r0 = 0, r1 = Rows() - 1, c0 = 0, c1 = cols_ - 1;
  if (where == ClearScrollable) {
    r0 = fixedRows_;
    c0 = fixedCols_;
  } else if (where == ClearSelection) {
    // The selection here is the span from the current cell to the selection end, not the marked
    // rows.
    if (row_ < 0) return;
    r0 = std::min(row_, rowSel_);
    r1 = std::max(row_, rowSel_);
    c0 = std::min(col_, colSel_);
    c1 = std::max(col_, colSel_);
  }
  for (long r = r0; r <= r1; ++r)
    for (long c = c0; c <= c1; ++c) {
      cells_[CellIndex(r, c)] = std::string();
      if (!formats_.empty()) formats_[CellIndex(r, c)] = CellFormat{};
    }
  CellsChanged();
}

// ---- cells ----------------------------------------------------------------------------

const std::string& FlexGrid::TextMatrix(long row, long col) const {
  // The reference points into the grid's storage: copy the text before changing the cell or the
  // grid's shape.
  CheckCell(row, col);
  return cells_[CellIndex(row, col)];
}

void FlexGrid::SetEditableCols(std::vector<long> cols) {
  editableCols_ = std::move(cols);
  // The view refuses to open an editor for a trigger not set here, so a grid without editable
  // columns cannot be edited by keys or mouse.
  view_->setEditTriggers(editableCols_.empty() ? QAbstractItemView::NoEditTriggers
                                               : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                                     QAbstractItemView::AnyKeyPressed);
}

bool FlexGrid::ColEditable(long col) const {
  return std::find(editableCols_.begin(), editableCols_.end(), col) != editableCols_.end();
}

void FlexGrid::SetTextMatrix(long row, long col, const std::string& text) {
  CheckCell(row, col);
  cells_[CellIndex(row, col)] = text;
  CellsChanged();
}

// Reading creates nothing: while no cell is formatted, the answer is the field of a default
// CellFormat.
template <typename T>
T FlexGrid::FormatField(long row, long col, T CellFormat::*field) const {
  CheckCell(row, col);
  const auto* f = FindFormat(row, col);
  return f ? f->*field : CellFormat{}.*field;
}

// Shared by the colour and bold setters; the member pointer picks the field, and the cell's other
// fields stay as they are.
template <typename T>
void FlexGrid::SetFormatField(long row, long col, T CellFormat::*field, T value) {
  CheckCell(row, col);
  FormatOf(row, col).*field = value;
  CellsChanged();
}

uint32_t FlexGrid::CellForeColor(long row, long col) const { return FormatField(row, col, &CellFormat::fore); }

void FlexGrid::SetCellForeColor(long row, long col, uint32_t colour) {
  SetFormatField(row, col, &CellFormat::fore, colour);
}

uint32_t FlexGrid::CellBackColor(long row, long col) const { return FormatField(row, col, &CellFormat::back); }

void FlexGrid::SetCellBackColor(long row, long col, uint32_t colour) {
  SetFormatField(row, col, &CellFormat::back, colour);
}

bool FlexGrid::CellFontBold(long row, long col) const { return FormatField(row, col, &CellFormat::bold); }

void FlexGrid::SetCellFontBold(long row, long col, bool bold) { SetFormatField(row, col, &CellFormat::bold, bold); }

void FlexGrid::SetRowFontBold(long row, bool bold) {
  for (long c = 0; c < cols_; ++c) SetCellFontBold(row, c, bold);
}

// ---- columns --------------------------------------------------------------------------

bool FlexGrid::ColHidden(long col) const {
  if (col < 0 || col >= cols_) BadIndex();
  return colHidden_[static_cast<size_t>(col)];
}

void FlexGrid::SetColHidden(long col, bool hidden) {
  if (col < 0 || col >= cols_) BadIndex();
  colHidden_[static_cast<size_t>(col)] = hidden;
  // A column the view has not been told of yet is skipped; the reset at the next flush lays out
  // the columns anyway.
  if (col < model_->columnCount()) ApplyColumnLayout();
}

bool FlexGrid::RowHidden(long row) const {
  if (row < 0 || row >= Rows()) BadIndex();
  return hidden_[Slot(row)] != 0;
}

void FlexGrid::SetRowHidden(long row, bool hidden) {
  if (row < 0 || row >= Rows()) BadIndex();
  // Repeating the present state asks for no flush.
  if ((hidden_[Slot(row)] != 0) == hidden) return;
  hidden_[Slot(row)] = hidden ? 1 : 0;
  // Stays set even when rows are shown again, because the view then still has to be told to unhide
  // them.
  rowsHidden_ = true;
  CellsChanged();
}

// The view hides what the rows say; only grids that ever hid a row pay for the pass.
void FlexGrid::ApplyHiddenRows() {
  if (!rowsHidden_) return;
  for (int m = 0; m < model_->rowCount(); ++m) {
    const long row = model_->GridRow(m);
    // The model may still count rows the grid no longer has.
    if (row >= Rows()) break;
    const bool hide = hidden_[Slot(row)] != 0;
    // Asking first avoids needless layout work for rows that are already right.
    if (view_->isRowHidden(m) != hide) view_->setRowHidden(m, hide);
  }
}

int FlexGrid::ColWidth(long col) const {
  if (col < 0 || col >= cols_) BadIndex();
  const int w = colWidths_[static_cast<size_t>(col)];
  return w >= 0 ? w : ui::PixelsToTwips(view_->horizontalHeader()->defaultSectionSize());
}

void FlexGrid::SetColWidth(long col, int twips) {
  if (col < 0 || col >= cols_) BadIndex();
  // A negative width becomes 0; stored as it is, it would read as "no width set".
  colWidths_[static_cast<size_t>(col)] = std::max(0, twips);
  if (col < model_->columnCount()) ApplyColumnLayout();
}

void FlexGrid::ApplyColumnLayout() {
  applyingLayout_ = true;
  const int defaultWidth = view_->horizontalHeader()->defaultSectionSize();
  // The grid and the view may disagree on the column count before a flush, so only columns known
  // to both are laid out.
  for (long c = 0; c < std::min<long>(cols_, model_->columnCount()); ++c) {
    const int w = colWidths_[static_cast<size_t>(c)];
    view_->setColumnWidth(static_cast<int>(c), w >= 0 ? ui::TwipsToPixels(w) : defaultWidth);
    view_->setColumnHidden(static_cast<int>(c), colHidden_[static_cast<size_t>(c)]);
  }
  applyingLayout_ = false;
}

// ---- current cell and view ------------------------------------------------------------

void FlexGrid::SetRow(long row) { MoveCurrent(row, col_, row, col_); }
void FlexGrid::SetCol(long col) { MoveCurrent(row_, col, row_, col); }

void FlexGrid::SetRowSel(long row) {
  if (row < -1 || row >= Rows()) BadIndex();
  // An unchanged value emits nothing, so a handler that sets the same value again does not loop.
  if (row == rowSel_) return;
  rowSel_ = row;
  CellsChanged();
  emit SelChange();
}

void FlexGrid::SetColSel(long col) {
  if (col < 0 || col >= cols_) BadIndex();
  if (col == colSel_) return;
  colSel_ = col;
  CellsChanged();
  emit SelChange();
}

void FlexGrid::Select(long row, long col, long rowSel, long colSel) {
  // A negative end means the same as the start, so Select(4, 1, -1, -1) picks one cell.
  if (rowSel < 0) rowSel = row;
  if (colSel < 0) colSel = col;
  if (row < -1 || row >= Rows() || rowSel >= Rows() || col < 0 || col >= cols_ || colSel >= cols_)
    BadIndex();
  if (selectionMode_ == SelectionListBox && row >= 0) {
    const long last = std::max(row, rowSel);
    // Works in both directions: from 7 to 3 it marks rows 3 to 7, less any fixed rows. Earlier
    // marks stay, as nothing is cleared here.
    for (long r = std::max(std::min(row, rowSel), fixedRows_); r <= last; ++r) marks_[Slot(r)] = 1;
    markedValid_ = false;
    CellsChanged();
  }
  MoveCurrent(row, col, rowSel, colSel);
}

// The common path of the programmatic moves. The range is checked before anything is stored, so a
// failed call leaves the old selection, and the signals come last so that handlers read the new
// one.
void FlexGrid::MoveCurrent(long row, long col, long rowSel, long colSel) {
  if (row < -1 || row >= Rows() || rowSel < -1 || rowSel >= Rows() || col < 0 || col >= cols_ ||
      colSel < 0 || colSel >= cols_)
    BadIndex();
  const bool moved = row != row_ || col != col_;
  const bool changed = moved || rowSel != rowSel_ || colSel != colSel_;
  row_ = row;
  col_ = col;
  rowSel_ = rowSel;
  colSel_ = colSel;
  if (!changed) return;
  CellsChanged();
  if (moved) emit RowColChange();
  emit SelChange();
}

// The counterpart of MoveCurrent for mouse and keys: a cell out of range or in a fixed row is
// ignored instead of raising an error, and SelChange goes out even if nothing moved.
void FlexGrid::SetCurrentFromUser(long row, long col, Qt::KeyboardModifiers mods, bool extend) {
  if (row < fixedRows_ || row >= Rows() || col < 0 || col >= cols_) return;
  const long oldRow = row_, oldCol = col_;
  if (selectionMode_ == SelectionListBox) {
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    // Ctrl with a click flips one row and makes it the anchor; a drag with Ctrl held falls through
    // to the range case.
    if (ctrl && !extend) {
      marks_[Slot(row)] = marks_[Slot(row)] ? 0 : 1;
      anchorRow_ = row;
    } else {
      // The anchor stays where it is, so ranges can be redrawn from it: with anchor 3, Shift on
      // row 6 marks 3 to 6, and Shift on row 2 then marks 2 to 3. Ctrl keeps the marks outside the
      // range.
      if ((extend || shift) && anchorRow_ >= fixedRows_) {
        if (!ctrl)
          for (long r = fixedRows_; r < Rows(); ++r) marks_[Slot(r)] = 0;
        for (long r = std::min(anchorRow_, row); r <= std::max(anchorRow_, row); ++r)
          marks_[Slot(r)] = 1;
      } else {
        for (long r = fixedRows_; r < Rows(); ++r) marks_[Slot(r)] = 0;
        marks_[Slot(row)] = 1;
        anchorRow_ = row;
      }
    }
    markedValid_ = false;
    row_ = rowSel_ = row;
    col_ = colSel_ = col;
  } else if (extend || (mods & Qt::ShiftModifier)) {
    // Outside list box mode only the far end moves and the current cell stays, so RowColChange is
    // not emitted.
    rowSel_ = row;
    colSel_ = col;
  } else {
    row_ = rowSel_ = row;
    col_ = colSel_ = col;
  }
  CellsChanged();
  if (row_ != oldRow || col_ != oldCol) emit RowColChange();
  emit SelChange();
}

long FlexGrid::TopRow() const {
  const_cast<FlexGrid*>(this)->Flush();
  const int r = view_->rowAt(0);
  const long top = r < 0 ? fixedRows_ : model_->GridRow(r);
  // With three fixed rows two of them scroll in the body, so the view's top may be row 1; the
  // answer is still 3.
  return std::max(top, fixedRows_);
}

void FlexGrid::SetTopRow(long row) {
  // Row 0 is accepted even in an empty grid.
  if (row < 0 || row >= std::max(Rows(), 1L)) BadIndex();
  Flush();
  view_->verticalScrollBar()->setValue(std::max(0, model_->ModelRow(row)));
}

void FlexGrid::ShowCell(long row, long col) {
  CheckCell(row, col);
  // A row added just before is not in the view until the flush, and scrolling to it would do
  // nothing.
  Flush();
  // The heading row does not scroll, so it needs no bringing into view.
  if (row < model_->Header()) return;
  view_->scrollTo(model_->index(model_->ModelRow(row), static_cast<int>(col)));
}

int FlexGrid::CellLeft() const {
  if (row_ < 0) return 0;
  const_cast<FlexGrid*>(this)->Flush();
  // The column position counts from the viewport, so the viewport's own offset is added to get a
  // place within the view.
  const int x = view_->columnViewportPosition(static_cast<int>(col_)) + view_->viewport()->x();
  return ui::PixelsToTwips(x);
}

int FlexGrid::CellTop() const {
  if (row_ < 0) return 0;
  const_cast<FlexGrid*>(this)->Flush();
  // The heading row is drawn by the header and has no model row, so it is measured there.
  if (row_ < model_->Header()) return ui::PixelsToTwips(view_->horizontalHeader()->y());
  const int y = view_->rowViewportPosition(model_->ModelRow(row_)) + view_->viewport()->y();
  return ui::PixelsToTwips(y);
}

int FlexGrid::CellWidth() const {
  if (row_ < 0) return 0;
  const_cast<FlexGrid*>(this)->Flush();
  return ui::PixelsToTwips(view_->columnWidth(static_cast<int>(col_)));
}

int FlexGrid::CellHeight() const {
  if (row_ < 0) return 0;
  const_cast<FlexGrid*>(this)->Flush();
  if (row_ < model_->Header()) return ui::PixelsToTwips(view_->horizontalHeader()->height());
  return ui::PixelsToTwips(view_->rowHeight(model_->ModelRow(row_)));
}

// ---- marks ----------------------------------------------------------------------------

void FlexGrid::SetGridSelectionMode(SelectionMode mode) {
  selectionMode_ = mode;
  CellsChanged();
}

// Reads the row's mark in every mode, though only list box mode shows marks.
bool FlexGrid::IsSelected(long row) const {
  if (row < 0 || row >= Rows()) BadIndex();
  return marks_[Slot(row)] != 0;
}

void FlexGrid::SetIsSelected(long row, bool selected) {
  if (row < 0 || row >= Rows()) BadIndex();
  marks_[Slot(row)] = selected ? 1 : 0;
  markedValid_ = false;
  CellsChanged();
}

const std::string& FlexGrid::RowData(long row) const {
  if (row < 0 || row >= Rows()) BadIndex();
  return rowData_[Slot(row)];
}

void FlexGrid::SetRowData(long row, std::string data) {
  if (row < 0 || row >= Rows()) BadIndex();
  // No flush is asked for: row data is not drawn.
  rowData_[Slot(row)] = std::move(data);
}

// Lists the marked rows once and keeps the list until markedValid_ is cleared. Code that changes
// marks or the order of rows must clear it, or old row numbers come back.
long FlexGrid::SelectedRows() const {
  if (!markedValid_) {
    markedRows_.clear();
    for (long r = 0; r < Rows(); ++r)
      if (marks_[Slot(r)]) markedRows_.push_back(r);
    markedValid_ = true;
  }
  return static_cast<long>(markedRows_.size());
}

long FlexGrid::SelectedRow(long index) const {
  // The call to SelectedRows also brings the list up to date before it is indexed. Past the end
  // the answer is -1, not an error.
  if (index < 0 || index >= SelectedRows()) return -1;
  return markedRows_[static_cast<size_t>(index)];
}

// Removes the unmarked rows from firstRow on and returns how many. With order_ {5, 2, 7, 1},
// firstRow 1 and only slot 7 marked, order_ becomes {5, 7} and the result is 2.
long FlexGrid::RemoveUnmarkedRows(long firstRow) {
  firstRow = std::max(firstRow, 0L);
  if (firstRow >= Rows()) return 0;
  size_t kept = static_cast<size_t>(firstRow);
  for (size_t r = kept; r < order_.size(); ++r) {
    const uint32_t slot = order_[r];
    // kept never runs ahead of r, so writing to order_ does not destroy an entry still to be read.
    if (marks_[slot]) order_[kept++] = slot;
    else FreeSlot(slot);
  }
  const long removed = Rows() - static_cast<long>(kept);
  if (removed == 0) return 0;
  order_.resize(kept);
  if (fixedRows_ > Rows()) fixedRows_ = Rows();
  if (free_.size() > 4096 && free_.size() > order_.size()) Rebuild(cols_);
  markedValid_ = false;
  // The rows have new numbers, so the old anchor would point at another row.
  anchorRow_ = -1;
  ClampCurrent();
  StructureChanged();
  return removed;
}

// ---- telling the view -----------------------------------------------------------------

void FlexGrid::StructureChanged() {
  // Needed where the counts hide the change: after one row removed and one added they are equal,
  // yet the rows differ.
  structureDirty_ = true;
  CellsChanged();
}

namespace {

// While a command runs (a busy guard open) its rows come in faster than anyone reads
// them, and a pass of the view over the rows shown costs the window more than adding
// them: the views are told of changes at most this often then. Everything that reads
// the view (the top row, a cell's place) tells it at once.
constexpr std::chrono::milliseconds kBusyFlushGap{200};
// One time shared by all grids, so a flush of one grid also delays the others while a command
// runs.
std::chrono::steady_clock::time_point lastBusyFlush{};

}  // namespace

void FlexGrid::CellsChanged() {
  ++changes_;
  // One pending flush covers all changes made before it runs: adding 1000 rows in a row tells the
  // view once.
  if (flushPending_) return;
  flushPending_ = true;
  const auto since = std::chrono::steady_clock::now() - lastBusyFlush;
  if (ui::BusyScope::Active() && since < kBusyFlushGap) {
    // Rounded up: after 150.4 ms the rest is 49.6 ms and the timer gets 50, so it is not set to
    // end before the gap is over.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(kBusyFlushGap - since);
    // The flag is tested again because a direct Flush may have done the work in the meantime. With
    // the grid as context, the timer does not fire after the grid is gone.
    QTimer::singleShot(wait, this, [this] { if (flushPending_) Flush(); });
    return;
  }
  // Queued, so it runs when control is back in the event loop and not in the middle of the
  // caller's changes.
  QMetaObject::invokeMethod(this, [this] { if (flushPending_) Flush(); }, Qt::QueuedConnection);
}

void FlexGrid::Flush() {
  // Cleared first, so a change made while the view is being told asks for a flush of its own.
  flushPending_ = false;
  if (ui::BusyScope::Active()) lastBusyFlush = std::chrono::steady_clock::now();
  if (structureDirty_ || model_->NeedsReset()) {
    // A reset makes the view lose its scroll position, so both values are saved and put back.
    const int scroll = view_->verticalScrollBar()->value();
    const int hscroll = view_->horizontalScrollBar()->value();
    model_->Reset();
    // The widths must be in place before the horizontal position is restored, as they decide how
    // far the bar can go.
    ApplyColumnLayout();
    view_->verticalScrollBar()->setValue(scroll);
    view_->horizontalScrollBar()->setValue(hscroll);
    structureDirty_ = false;
  } else {
    model_->Append();
  }
  // Comes after the model has announced its rows, since the view can hide only rows it knows.
  ApplyHiddenRows();
  view_->horizontalHeader()->setVisible(model_->Header() == 1);
  // Changed texts, colours and marks are not announced cell by cell; repainting makes the view
  // read the visible cells again.
  view_->viewport()->update();
  view_->horizontalHeader()->viewport()->update();
}
