#include "shell/XmlTreeTab.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "foundation/SharedState.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"
#include "platform/BusyScope.h"
#include "platform/Worker.h"
#include "shell/dlgFind.h"

namespace {

constexpr int kKeyRole = Qt::UserRole;        // the item's key, "nod" & number
constexpr int kLabelRole = Qt::UserRole + 1;  // the label as last accepted

QString Q(const std::string& text) { return cp1252::ToQString(text); }
std::string S(const QString& text) { return cp1252::FromQString(text); }

// The text of a several-line box, line ends as "\n", every character as typed.
std::string BoxText(const QPlainTextEdit* box) {
  QString text = box->document()->toRawText();
  text.replace(QChar::ParagraphSeparator, u'\n');
  return S(text);
}

}  // namespace

XmlTreeTab::XmlTreeTab(const XmlTreeControls& controls) : QObject(controls.trevwContents), c_(controls) {
  TreeParser = std::make_unique<clsXMLParse>();
  TreeParser->DocumentNode(NewEmptyNode());
  SelectedNode = NewEmptyNode();

  c_.trevwContents->setColumnCount(1);
  c_.trevwContents->setHeaderHidden(true);
  c_.trevwContents->setSelectionMode(QAbstractItemView::SingleSelection);
  c_.trevwContents->setEditTriggers(QAbstractItemView::DoubleClicked |
                                    QAbstractItemView::EditKeyPressed |
                                    QAbstractItemView::SelectedClicked);
  connect(c_.trevwContents, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item, int) { trevwContents_NodeClick(item); });
  connect(c_.trevwContents, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
    if (programChange_) return;
    const QString accepted = item->data(0, kLabelRole).toString();
    if (item->text(0) == accepted) return;
    bool cancel = false;
    trevwContents_AfterLabelEdit(cancel, S(item->text(0)));
    programChange_ = true;
    if (cancel) {
      item->setText(0, accepted);
    } else {
      item->setData(0, kLabelRole, item->text(0));
    }
    programChange_ = false;
  });
  connect(c_.lstAttributes, &QListWidget::currentRowChanged, this, [this] { lstAttributes_Click(); });
  connect(c_.txtAttributeValue, &QLineEdit::textChanged, this, [this] { txtAttributeValue_Change(); });
  connect(c_.txtCharacters, &QPlainTextEdit::textChanged, this, [this] { txtCharacters_Change(); });
  connect(c_.Text2, &QLineEdit::textChanged, this, [this] { Text2_Change(); });
  connect(c_.Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(c_.Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(c_.Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  c_.Text2->installEventFilter(this);
}

bool XmlTreeTab::eventFilter(QObject* watched, QEvent* event) {
  if (watched == c_.Text2 && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      Text2_KeyDown(13, 0);
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

QTreeWidgetItem* XmlTreeTab::Item(long index) const {
  if (index < 1 || index > ItemCount()) throw RuntimeError(9);
  return items_[static_cast<size_t>(index - 1)];
}

std::string XmlTreeTab::ItemKey(const QTreeWidgetItem* item) {
  return S(item->data(0, kKeyRole).toString());
}

bool XmlTreeTab::ItemBold(const QTreeWidgetItem* item) { return item->font(0).bold(); }

// ---- building ------------------------------------------------------------------------------

void XmlTreeTab::ShowTreePage(bool& treeBuilt, const std::string& fileStem) {
  if (treeBuilt) return;
  SelectedNode = NewEmptyNode();
  TreeFilePath = paths::ProgramFolder() + "\\TempFiles\\" + fileStem + "xml";
  LoadXMLFile();
  treeBuilt = true;
  ui::DoEvents();
}

void XmlTreeTab::ClearTree() {
  // A large tree (a scenario has hundreds of thousands of nodes) is taken out of the view
  // whole and deleted on a worker: once out of the view nothing else holds its items, and
  // the window stays painted meanwhile.
  constexpr size_t kLargeTree = 20000;
  std::vector<QTreeWidgetItem*> taken;
  std::unordered_map<std::string, std::shared_ptr<clsNode>> keys;
  programChange_ = true;
  if (items_.size() > kLargeTree) {
    while (c_.trevwContents->topLevelItemCount() > 0) taken.push_back(c_.trevwContents->takeTopLevelItem(0));
    keys.swap(nodesByKey_);
  }
  c_.trevwContents->clear();
  programChange_ = false;
  items_.clear();
  nodesByKey_.clear();
  if (!taken.empty() || !keys.empty()) {
    ui::BusyScope busy;
    work::Run(busy, [&taken, &keys](const work::StopFlag&) {
      for (QTreeWidgetItem* item : taken) delete item;
      keys.clear();
    });
  }
}

void XmlTreeTab::ClearCurrentFile(const std::string& path) {
  CurrentProcedureName = "ClearCurrentFile";
  SetDirty(false);
  ClearTree();
  if (c_.window) c_.window->setWindowTitle("XML File Editor - ");
  EnableNodeEdit(false);
  TreeFilePath = path;
  TreeNodeCounter = 0;
  TreeParser->DocumentNode(NewEmptyNode());
}

QTreeWidgetItem* XmlTreeTab::NewItem(QTreeWidgetItem* parent, const std::shared_ptr<clsNode>& node) {
  auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem;
  const QString label = Q(node->NodeName());
  item->setText(0, label);
  item->setData(0, kLabelRole, label);
  item->setData(0, kKeyRole, QString::fromLatin1("nod%1").arg(TreeNodeCounter));
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  items_.push_back(item);
  nodesByKey_[cp1252::Lower(node->NodeKey())] = node;
  return item;
}

void XmlTreeTab::LoadXMLFile() {
  CurrentProcedureName = "LoadXMLFile";
  try {
    TreeParser = std::make_unique<clsXMLParse>();
    {
      // The file is parsed into the node tree on a worker; the window stays painted.
      ui::BusyScope busy;
      const std::string path = TreeFilePath;
      clsXMLParse& parser = *TreeParser;
      work::Run(busy, [&path, &parser](const work::StopFlag&) { ParseXmlFile(path, parser, {}); });
    }
    TreeNodeCounter = 1;
    ClearTree();
    const std::shared_ptr<clsNode> document = TreeParser->DocumentNode();
    if (!document || !document->ChildNodes()) throw RuntimeError(91);
    const std::shared_ptr<clsNode> root = document->ChildNodes()->Item(1);
    // The items are built apart from the view and put into it whole, which is much
    // faster for large files than adding them one by one to a shown tree.
    std::unique_ptr<QTreeWidgetItem> top(NewItem(nullptr, root));
    {
      ui::BusyScope busy;
      AddNode(top.get(), root);
    }
    programChange_ = true;
    c_.trevwContents->addTopLevelItem(top.get());
    QTreeWidgetItem* shown = top.release();
    shown->setExpanded(true);
    programChange_ = false;
  } catch (const RuntimeError& failure) {
    // Nothing of the file is shown then: a half-built or previous tree would look like
    // this file's tree.
    const std::string path = TreeFilePath;
    TreeFilePath.clear();
    ClearTree();
    TreeParser = std::make_unique<clsXMLParse>();
    TreeParser->DocumentNode(NewEmptyNode());
    SelectedNode = NewEmptyNode();
    EnableNodeEdit(false);
    // No working copy at all (nothing opened yet) is no file to tell the user about.
    if (failure.Number() == errnum::kFileNotFound) return;
    ui::MsgBox("The XML tree could not be built from this file:\r\n" + paths::DisplayText(path) + "\r\n" +
                   failure.Description(),
               ui::vbExclamation + ui::vbOKOnly);
  }
}

void XmlTreeTab::AddNode(QTreeWidgetItem* item, const std::shared_ptr<clsNode>& node) {
  CurrentProcedureName = "AddNode";
  const long count = node->ChildCount();
  if (count == 0) return;
  if (count > 32767) throw RuntimeError(6);  // the child count is a 16-bit number
  static QElapsedTimer sincePause;
  if (!sincePause.isValid()) sincePause.start();
  for (long i = 1; i <= count; ++i) {
    const std::shared_ptr<clsNode>& child = node->ChildNodes()->Item(i);
    ++TreeNodeCounter;
    QTreeWidgetItem* childItem = NewItem(item, child);
    AddNode(childItem, child);
    if ((TreeNodeCounter & 63) == 0 && sincePause.elapsed() >= 25) {
      ui::DoEvents();
      sincePause.restart();
    }
  }
}

// ---- the boxes -----------------------------------------------------------------------------

void XmlTreeTab::EnableNodeEdit(bool enable) {
  CurrentProcedureName = "EnableNodeEdit";
  for (QWidget* w : {c_.fraAttribs, static_cast<QWidget*>(c_.lblNames),
                     static_cast<QWidget*>(c_.lblValue), static_cast<QWidget*>(c_.txtAttributeValue),
                     c_.fraChars, static_cast<QWidget*>(c_.txtCharacters),
                     static_cast<QWidget*>(c_.lblText), static_cast<QWidget*>(c_.lstAttributes)}) {
    if (w) w->setEnabled(enable);
  }
  if (!enable) {
    FillingNodeBoxes = true;
    c_.lstAttributes->clear();
    c_.txtCharacters->clear();
    c_.txtAttributeValue->clear();
    FillingNodeBoxes = false;
  }
}

void XmlTreeTab::SetDirty(bool dirty) {
  CurrentProcedureName = "SetDirty";
  if (!c_.window) return;
  QString caption = c_.window->windowTitle();
  if (dirty && !caption.endsWith(u'*')) {
    c_.window->setWindowTitle(caption + u'*');
  } else if (!dirty && caption.endsWith(u'*')) {
    caption.chop(1);
    c_.window->setWindowTitle(caption);
  }
}

void XmlTreeTab::SelectNode(const std::string& key) {
  CurrentProcedureName = "SelectNode";
  SelectedNode = NewEmptyNode();
  const std::shared_ptr<clsNode> document = TreeParser->DocumentNode();
  if (!document || document->ChildCount() == 0) return;
  const std::shared_ptr<clsNode>& root = document->ChildNodes()->Item(1);
  if (cp1252::EqualsNoCase(root->NodeKey(), key)) {
    SelectedNode = root;
    return;
  }
  // The items' keys are indexed as they are added; a key not among them is looked for
  // through the tree.
  const auto found = nodesByKey_.find(cp1252::Lower(key));
  if (found != nodesByKey_.end()) {
    SelectedNode = found->second;
    return;
  }
  RecurseNodesToSelect(key, document);
}

void XmlTreeTab::RecurseNodesToSelect(const std::string& key, const std::shared_ptr<clsNode>& node) {
  CurrentProcedureName = "RecurseNodesToSelect";
  const long count = node->ChildCount();
  for (long i = 1; i <= count; ++i) {
    const std::shared_ptr<clsNode>& child = node->ChildNodes()->Item(i);
    if (cp1252::EqualsNoCase(child->NodeKey(), key)) {
      SelectedNode = child;
    } else if (SelectedNode->NodeName().empty()) {
      RecurseNodesToSelect(key, child);
    }
  }
}

void XmlTreeTab::ShowCharacters(const std::string& characters) {
  c_.txtCharacters->setPlainText(Q(characters));
}

void XmlTreeTab::trevwContents_NodeClick(QTreeWidgetItem* item) {
  CurrentProcedureName = "trevwContents_NodeClick";
  c_.lstAttributes->clear();
  FillingNodeBoxes = true;
  c_.txtAttributeValue->clear();
  FillingNodeBoxes = false;
  EnableNodeEdit(true);
  c_.txtAttributeValue->setEnabled(false);
  SelectNode(ItemKey(item));
  {
    const QSignalBlocker quiet(c_.lstAttributes);
    const long count = SelectedNode->AttributeCount();
    for (long i = 1; i <= count; ++i) {
      c_.lstAttributes->addItem(Q(SelectedNode->NodeAttributes()->Item(i)->AttribName()));
    }
    c_.lstAttributes->setCurrentRow(-1);
  }
  FillingNodeBoxes = true;
  ShowCharacters(SelectedNode->NodeCharacters());
  FillingNodeBoxes = false;
}

void XmlTreeTab::trevwContents_AfterLabelEdit(bool& cancel, const std::string& newLabel) {
  CurrentProcedureName = "trevwContents_AfterLabelEdit";
  if (newLabel.find(' ') != std::string::npos) {
    cancel = true;
    ui::MsgBox("Node names cannot have spaces!", ui::vbExclamation + ui::vbOKOnly,
               "Invalid character");
    return;
  }
  SelectedNode->NodeName(newLabel);
  SetDirty(true);
}

void XmlTreeTab::lstAttributes_Click() {
  CurrentProcedureName = "lstAttributes_Click";
  const int index = c_.lstAttributes->currentRow();
  if (index < 0) return;
  FillingNodeBoxes = true;
  c_.txtAttributeValue->setText(Q(SelectedNode->NodeAttributes()->Item(index + 1)->AttribValue()));
  FillingNodeBoxes = false;
  c_.txtAttributeValue->setEnabled(true);
}

void XmlTreeTab::txtAttributeValue_Change() {
  CurrentProcedureName = "txtAttributeValue_Change";
  const int index = c_.lstAttributes->currentRow();
  if (index >= 0) {
    SelectedNode->NodeAttributes()->Item(index + 1)->AttribValue(S(c_.txtAttributeValue->text()));
  }
  if (!FillingNodeBoxes) SetDirty(true);
}

void XmlTreeTab::txtCharacters_Change() {
  CurrentProcedureName = "txtCharacters_Change";
  SelectedNode->NodeCharacters(BoxText(c_.txtCharacters));
  if (!FillingNodeBoxes) SetDirty(true);
}

void XmlTreeTab::Text2_Change() {
  CurrentProcedureName = "Text2_Change";
  TreeSearchStart = 1;
}

void XmlTreeTab::Text2_KeyDown(int keyCode, int /*shift*/) {
  CurrentProcedureName = "Text2_KeyDown";
  if (keyCode == 13) Command2_Click();
}

// ---- searches --------------------------------------------------------------------------------

void XmlTreeTab::SetBold(QTreeWidgetItem* item, bool bold) {
  programChange_ = true;
  QFont font = item->font(0);
  font.setBold(bold);
  item->setFont(0, font);
  programChange_ = false;
}

void XmlTreeTab::SelectItem(QTreeWidgetItem* item) {
  programChange_ = true;
  c_.trevwContents->setCurrentItem(item);
  item->setSelected(true);
  programChange_ = false;
}

void XmlTreeTab::Command2_Click() {
  CurrentProcedureName = "Command2_Click";
  Search(Walk::Find);
}

void XmlTreeTab::Command3_Click() {
  CurrentProcedureName = "Command3_Click";
  Search(Walk::FindAll);
}

void XmlTreeTab::Command4_Click() {
  CurrentProcedureName = "Command4_Click";
  Search(Walk::FindInText);
}

void XmlTreeTab::Search(Walk walk) {
  TreeSearchText = S(c_.Text2->text());
  const long count = ItemCount();
  if (count > 65500) {
    ui::MsgBox("Unfortunately, this file is too long for this Search to work.\r\n"
               "Please open in the Veldane editor and run Search there.",
               ui::vbExclamation + ui::vbOKOnly);
    return;
  }
  if (walk != Walk::FindAll) TreeFindStop = false;
  bool anyMatch = false;
  QTreeWidgetItem* lastFound = nullptr;
  for (long i = TreeSearchStart; i <= count; ++i) {
    QTreeWidgetItem* item = Item(i);
    std::string looked;
    if (walk == Walk::FindInText) {
      c_.trevwContents->setFocus();
      SelectItem(item);
      trevwContents_NodeClick(item);
      ui::DoEvents();
      looked = SelectedNode->NodeCharacters();
    } else {
      looked = S(item->text(0));
    }
    // An empty search text occurs in every text that is not empty.
    const bool match =
        !looked.empty() && vb::InStr(1, looked, TreeSearchText, vb::Compare::Text) > 0;
    if (!match) {
      const bool nothingYet = walk == Walk::FindAll ? !anyMatch : !TreeFindStop;
      if (nothingYet && i == count) ui::MsgBox("Not found");
      continue;
    }
    c_.trevwContents->setFocus();
    SelectItem(item);
    SetBold(item, true);
    if (walk == Walk::FindAll) {
      anyMatch = true;
      lastFound = item;
      ui::DoEvents();
      continue;
    }
    if (walk == Walk::FindInText) {
      FillingNodeBoxes = true;
      ShowCharacters(SelectedNode->NodeCharacters());
      FillingNodeBoxes = false;
    }
    ui::DoEvents();
    TreeFindStop = true;
    dlgFind::Ask(c_.window);
    if (TreeFindStop) return;
    SetBold(item, false);
    TreeFindStop = true;
  }
  // The boxes beside the tree show the item that stays selected, not the one before.
  if (lastFound) trevwContents_NodeClick(lastFound);
}
