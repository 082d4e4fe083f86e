/*
 * Lays the elements of a node tree out in flat arrays and serves them to a Qt view as a one-column
 * tree. An entry's index in those arrays is also the internal id of its model index, so parent,
 * row and child lookups need no walk through the nodes. Show takes over a finished layout and
 * Clear gives it back, both inside a model reset. Labels are read from the nodes on request, while
 * bold marks sit in a separate array with one byte per entry.
 */
#include "shell/XmlTreeModel.h"

#include <QFont>
#include <algorithm>

#include "platform/Cp1252.h"

XmlTreeLayout::XmlTreeLayout(const std::shared_ptr<clsNode>& root) : root_(root) {
  if (!root_) return;
  entries_.push_back(Entry{root_.get(), -1, 0, 0, 0});
  AddChildBlock(0);
  // Depth first in document order, numbering the elements as the builder numbered their
  // keys; the branches being walked are kept in a list, so a file nested many thousands
  // deep takes no deeper calls.
  struct Open {
    int32_t entry;
    // Row of the child to visit next; the branch is finished once this equals the entry's
    // childCount.
    int32_t nextRow;
  };
  std::vector<Open> open{{0, 0}};
  levels_ = 1;
  while (!open.empty()) {
    const int32_t entry = open.back().entry;
    const int32_t row = open.back().nextRow;
    // This reference is valid only until the push_back below, which may move the array, so
    // everything needed from the parent is read before it.
    const Entry& parent = entries_[static_cast<size_t>(entry)];
    if (row == parent.childCount) {
      open.pop_back();
      continue;
    }
    if (entries_.size() >= static_cast<size_t>(INT32_MAX)) throw RuntimeError(errnum::kOverflow);
    const auto number = static_cast<int32_t>(entries_.size());
    children_[static_cast<size_t>(parent.firstChild + row)] = number;
    clsNode* child = parent.node->ChildNodes()->Item(row + 1).get();
    ++open.back().nextRow;
    entries_.push_back(Entry{child, entry, row, 0, 0});
    AddChildBlock(number);
    open.push_back({number, 0});
    // The list holds the path from the root to the new element, both included, so its length is
    // that element's level.
    levels_ = std::max(levels_, static_cast<int32_t>(open.size()));
  }
}

// Gets the same arrays without recursion or lookups in the nodes: count children, sum the counts
// into block starts, then fill the blocks. For parents -1, 0, 1, 0 the counts are 2, 1, 0, 0, the
// blocks start at 0, 2, 3, 3, and children_ becomes 1, 3, 2.
XmlTreeLayout::XmlTreeLayout(const std::shared_ptr<clsNode>& root, const XmlElementOrder& order)
    : root_(root) {
  if (!root_) return;
  const size_t count = order.nodes.size();
  if (count == 0 || order.nodes[0] != root_.get() || order.parents.size() != count) throw RuntimeError(errnum::kInvalidProcedureCall);
  if (count >= static_cast<size_t>(INT32_MAX)) throw RuntimeError(errnum::kOverflow);
  entries_.resize(count);
  // Children per parent, then each parent's block in children_, then the rows.
  for (size_t i = 0; i < count; ++i) {
    entries_[i].node = order.nodes[i];
    const int32_t parent = order.parents[i];
    // Every element but the root comes after its parent.
    if ((i == 0) != (parent < 0) || parent >= static_cast<int32_t>(i)) throw RuntimeError(errnum::kInvalidProcedureCall);
    entries_[i].parent = parent;
    if (parent >= 0) ++entries_[static_cast<size_t>(parent)].childCount;
  }
  int32_t first = 0;
  for (Entry& entry : entries_) {
    entry.firstChild = first;
    first += entry.childCount;
  }
  children_.resize(static_cast<size_t>(first));
  // Children placed so far under each parent, which gives the next child its row; siblings
  // therefore keep the order they have in the input.
  std::vector<int32_t> filled(count, 0);
  // Levels below the root, by entry: a parent comes before its children.
  std::vector<int32_t> below(count, 0);
  for (size_t i = 1; i < count; ++i) {
    const auto parent = static_cast<size_t>(entries_[i].parent);
    const int32_t row = filled[parent]++;
    entries_[i].row = row;
    children_[static_cast<size_t>(entries_[parent].firstChild + row)] = static_cast<int32_t>(i);
    below[i] = below[parent] + 1;
    levels_ = std::max(levels_, below[i]);
  }
  // The deepest distance below the root becomes a number of levels: parents -1, 0, 1, 0 give
  // distances 0, 1, 2, 1 and so 3 levels.
  levels_ += 1;
}

void XmlTreeLayout::AddChildBlock(int32_t entry) {
  Entry& e = entries_[static_cast<size_t>(entry)];
  const long count = e.node->ChildCount();
  if (count == 0) return;
  // Compared by subtraction, so the sum can't overflow before it is tested.
  if (count > INT32_MAX - static_cast<long>(children_.size())) throw RuntimeError(errnum::kOverflow);
  e.firstChild = static_cast<int32_t>(children_.size());
  e.childCount = static_cast<int32_t>(count);
  children_.resize(children_.size() + static_cast<size_t>(count));
}

std::shared_ptr<clsNode> XmlTreeLayout::Shared(int32_t entry) const {
  const Entry& e = At(entry);
  if (e.parent < 0) return root_;
  // An entry holds only a raw pointer, so the shared one is fetched from the parent's child list,
  // where Item counts from 1 and rows from 0.
  return At(e.parent).node->ChildNodes()->Item(e.row + 1);
}

XmlTreeModel::XmlTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

void XmlTreeModel::Show(XmlTreeLayout layout) {
  beginResetModel();
  layout_ = std::move(layout);
  // Kept the same length as the layout, since SetBold and data index it by entry without a range
  // check.
  bold_.assign(static_cast<size_t>(layout_.Count()), 0);
  endResetModel();
}

XmlTreeLayout XmlTreeModel::Clear() {
  beginResetModel();
  XmlTreeLayout shown = std::move(layout_);
  // Moving copies the plain levels_ number and leaves it behind, so an empty layout is assigned to
  // bring it back to 0.
  layout_ = XmlTreeLayout();
  bold_.clear();
  bold_.shrink_to_fit();
  endResetModel();
  return shown;
}

// Turns an index into an array position; -1 covers both an invalid index and one belonging to
// another model, whose internal id would mean nothing here.
int32_t XmlTreeModel::Entry(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != this) return -1;
  return static_cast<int32_t>(index.internalId());
}

QModelIndex XmlTreeModel::Item(long number) const {
  if (number < 1 || number > Count()) return {};
  const auto entry = static_cast<int32_t>(number - 1);
  return createIndex(layout_.At(entry).row, 0, static_cast<quintptr>(entry));
}

long XmlTreeModel::Number(const QModelIndex& index) {
  return index.isValid() ? static_cast<long>(index.internalId()) + 1 : 0;
}

clsNode* XmlTreeModel::Node(const QModelIndex& index) const {
  const int32_t entry = Entry(index);
  return entry < 0 ? nullptr : layout_.At(entry).node;
}

std::shared_ptr<clsNode> XmlTreeModel::SharedNode(long number) const {
  if (number < 1 || number > Count()) return nullptr;
  return layout_.Shared(static_cast<int32_t>(number - 1));
}

void XmlTreeModel::SetBold(const QModelIndex& index, bool bold) {
  const int32_t entry = Entry(index);
  // An unchanged mark returns early, so the view isn't told to repaint for nothing.
  if (entry < 0 || (bold_[static_cast<size_t>(entry)] != 0) == bold) return;
  bold_[static_cast<size_t>(entry)] = bold ? 1 : 0;
  emit dataChanged(index, index, {Qt::FontRole});
}

QModelIndex XmlTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return {};
  // The invisible top level has a single row, the root element, which is entry 0.
  if (!parent.isValid()) return row == 0 && Count() > 0 ? createIndex(0, 0, quintptr{0}) : QModelIndex();
  const int32_t entry = Entry(parent);
  if (entry < 0 || row >= layout_.At(entry).childCount) return {};
  return createIndex(row, 0, static_cast<quintptr>(layout_.Child(entry, row)));
}

QModelIndex XmlTreeModel::parent(const QModelIndex& child) const {
  const int32_t entry = Entry(child);
  if (entry < 0) return {};
  // Only the parent's entry is stored with the child; its row must be looked up as well, because
  // Qt compares indexes by row and column too.
  const int32_t parent = layout_.At(entry).parent;
  if (parent < 0) return {};
  return createIndex(layout_.At(parent).row, 0, static_cast<quintptr>(parent));
}

int XmlTreeModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return Count() > 0 ? 1 : 0;
  if (parent.column() != 0) return 0;
  const int32_t entry = Entry(parent);
  return entry < 0 ? 0 : layout_.At(entry).childCount;
}

int XmlTreeModel::columnCount(const QModelIndex&) const { return 1; }

bool XmlTreeModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant XmlTreeModel::data(const QModelIndex& index, int role) const {
  const int32_t entry = Entry(index);
  if (entry < 0) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return cp1252::ToQString(layout_.At(entry).node->NodeName());
    case Qt::FontRole: {
      if (!bold_[static_cast<size_t>(entry)]) return {};
      QFont font;
      font.setBold(true);
      return font;
    }
    case kKeyRole:
      return QStringLiteral("nod%1").arg(entry + 1);
    default:
      return {};
  }
}

bool XmlTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || Entry(index) < 0 || !labelEdited) return false;
  const QString label = value.toString();
  // An unchanged label counts as no edit, so the hook isn't called and the result is false.
  if (label == data(index, Qt::EditRole).toString()) return false;
  // The hook must not reset this model, because the same index is used again right after it
  // returns.
  const bool accepted = labelEdited(index, label);
  // The label is read from the element: shown again either way (a refused label
  // goes back to the element's name).
  emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
  return accepted;
}

Qt::ItemFlags XmlTreeModel::flags(const QModelIndex& index) const {
  if (Entry(index) < 0) return Qt::NoItemFlags;
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}
