#pragma once
// The XML tree tab of the main window: the working copy of the open file read into the
// node tree and shown in the tree view through XmlTreeModel, one item per element
// labelled with its name and keyed "nod" & number as the element is; the attribute and
// character boxes of the item clicked; the searches over the labels and the elements'
// text. Edits in the tab change only the node tree in memory and mark the window caption
// with "*".
#include <QObject>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QModelIndex>

#include "shell/ShellShared.h"
#include "shell/XmlTreeModel.h"
#include "shell/clsXMLParse.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTreeView;
class QWidget;

// The controls of the tab, owned by the main window.
struct XmlTreeControls {
  QWidget* window = nullptr;  // its caption carries the "*"
  QTreeView* trevwContents = nullptr;
  QWidget* fraAttribs = nullptr;
  QLabel* lblNames = nullptr;
  QListWidget* lstAttributes = nullptr;
  QLabel* lblValue = nullptr;
  QLineEdit* txtAttributeValue = nullptr;
  QWidget* fraChars = nullptr;
  QLabel* lblText = nullptr;
  QPlainTextEdit* txtCharacters = nullptr;
  QLineEdit* Text2 = nullptr;
  QPushButton* Command2 = nullptr;
  QPushButton* Command3 = nullptr;
  QPushButton* Command4 = nullptr;
};

class XmlTreeTab : public QObject {
 public:
  explicit XmlTreeTab(const XmlTreeControls& controls);

  // ---- the tab's state --------------------------------------------------------------------
  std::string TreeFilePath;
  std::unique_ptr<clsXMLParse> TreeParser;
  int32_t TreeNodeCounter = 0;
  std::shared_ptr<clsNode> SelectedNode;
  bool FillingNodeBoxes = false;

  // The tree page shown (the tree-tab branch of the tab switch): reads the working copy
  // of the open file when the tree is not built yet.
  void ShowTreePage(bool& treeBuilt, const std::string& fileStem);

  void ClearCurrentFile(const std::string& path);
  // Reads TreeFilePath and rebuilds the tree view. A file that cannot be read clears
  // the tree (TreeFilePath is then empty) and tells the user; a missing file (nothing
  // opened yet) only clears it. The parse and the layout of the items run on a worker.
  void LoadXMLFile();
  // The deepest tree shown: a deeper file is refused with the message of a file that
  // cannot be read (the tree view lays out an opened branch one call deeper per level).
  static constexpr int32_t kDeepestShown = 4096;
  void EnableNodeEdit(bool enable);
  void SetDirty(bool dirty);
  void SelectNode(const std::string& key);
  void RecurseNodesToSelect(const std::string& key, const std::shared_ptr<clsNode>& node);

  void trevwContents_NodeClick(const QModelIndex& item);
  void trevwContents_AfterLabelEdit(bool& cancel, const std::string& newLabel);
  void lstAttributes_Click();
  void txtAttributeValue_Change();
  void txtCharacters_Change();
  void Text2_Change();
  void Text2_KeyDown(int keyCode, int shift);
  void Command2_Click();  // Find
  void Command3_Click();  // Find All
  void Command4_Click();  // Find in Text

  // Items in document order (1-based), and their number.
  long ItemCount() const { return model_->Count(); }
  QModelIndex Item(long index) const;  // error 9 outside 1 to ItemCount()
  XmlTreeModel* Model() const { return model_; }
  static std::string ItemKey(const QModelIndex& item);
  static std::string ItemText(const QModelIndex& item);
  static bool ItemBold(const QModelIndex& item);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Walk { Find, FindAll, FindInText };
  void Search(Walk walk);
  bool LabelEdited(const QModelIndex& item, const QString& label);
  void SetBold(const QModelIndex& item, bool bold);
  void SelectItem(const QModelIndex& item);
  void ShowCharacters(const std::string& characters);
  // Empties the view and lets go, on a worker, of the tree it showed, of `parser` (a
  // builder let go) and of the selected node, which becomes a new empty node.
  void ClearTree(std::unique_ptr<clsXMLParse> parser = nullptr);

  XmlTreeControls c_;
  XmlTreeModel* model_ = nullptr;
  int16_t searchStart_ = 1;  // the first item index a search looks at; a change of the search box sets it
};
