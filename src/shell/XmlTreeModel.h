#pragma once
// The XML tree tab's view of the node tree. The tree view asks this model for the rows
// of the branches it shows, so only what is opened is ever made: a scenario with
// hundreds of thousands of elements shows at once, where one widget item per element
// took seconds to build and to delete.
//
// The model reads the nodes themselves: the label is the element's NodeName, so a
// rename shows at once. Items are numbered from 1 in document order, which is also the
// number in the element's key ("nod" & number): item n is element n.
#include <QAbstractItemModel>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/clsNode.h"
#include "shell/clsXMLParse.h"

// Where every element of a node tree sits: its parent, its row under it and its
// children, by item number. Building it only reads the tree, so it may run on a worker
// right after the parse.
class XmlTreeLayout {
 public:
  XmlTreeLayout() = default;
  // Lays out the tree below `root` (the root element, item 1), in document order.
  explicit XmlTreeLayout(const std::shared_ptr<clsNode>& root);
  // The same from the elements in the order the parse made them, `root` being the first
  // of them: one pass over two arrays instead of a walk through the tree.
  XmlTreeLayout(const std::shared_ptr<clsNode>& root, const XmlElementOrder& order);

  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  // How many levels deep the elements go: 1 for a root element alone, 0 for no tree.
  int32_t Levels() const { return levels_; }

  struct Entry {
    clsNode* node = nullptr;
    int32_t parent = -1;  // entry of the parent, -1 for the root element
    int32_t row = 0;      // position under the parent, from 0
    int32_t firstChild = 0;  // into children_
    int32_t childCount = 0;
  };
  const Entry& At(int32_t entry) const { return entries_[static_cast<size_t>(entry)]; }
  int32_t Child(int32_t entry, int32_t row) const {
    return children_[static_cast<size_t>(At(entry).firstChild + row)];
  }
  // The node of an entry as the tree holds it.
  std::shared_ptr<clsNode> Shared(int32_t entry) const;

 private:
  // Makes room in children_ for the children of the entry's node.
  void AddChildBlock(int32_t entry);

  std::shared_ptr<clsNode> root_;  // keeps the laid-out nodes alive
  std::vector<Entry> entries_;
  std::vector<int32_t> children_;  // entries of each entry's children, in order
  int32_t levels_ = 0;
};

class XmlTreeModel : public QAbstractItemModel {
 public:
  static constexpr int kKeyRole = Qt::UserRole;  // the item's key, "nod" & number

  explicit XmlTreeModel(QObject* parent = nullptr);

  // Shows a laid-out tree. Marks of the tree shown before go with it.
  void Show(XmlTreeLayout layout);
  // Shows nothing; hands back the layout it showed, which holds the tree's nodes, so
  // the caller decides where the tree is let go.
  XmlTreeLayout Clear();

  long Count() const { return layout_.Count(); }
  // Item by number (1 to Count()); an invalid index for any other number.
  QModelIndex Item(long number) const;
  // The number of an item of this model, 0 for an invalid index.
  static long Number(const QModelIndex& index);
  clsNode* Node(const QModelIndex& index) const;
  std::shared_ptr<clsNode> SharedNode(long number) const;  // nullptr outside 1 to Count()
  void SetBold(const QModelIndex& index, bool bold);

  // Asked when the user (or the program) gives an item a new label; false refuses it.
  // The label shown is the element's NodeName, so the hook renames the element.
  std::function<bool(const QModelIndex&, const QString&)> labelEdited;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  int32_t Entry(const QModelIndex& index) const;

  XmlTreeLayout layout_;
  std::vector<uint8_t> bold_;  // by entry
};
