#include "shell/XmlTreeTab.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeView>
#include <future>
#include <utility>

#include "foundation/ErrorModule.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"
#include "platform/BusyScope.h"
#include "platform/Worker.h"
#include "shell/EditorDocument.h"
#include "shell/dlgFind.h"

namespace {

using cp1252::Q;
using cp1252::S8;

// The text of a several-line box, line ends as "\n", every character as typed.
std::string BoxText(const QPlainTextEdit* box) {
  QString text = box->document()->toRawText();
  text.replace(QChar::ParagraphSeparator, u'\n');
  return S8(text);
}

}  // namespace

XmlTreeTab::XmlTreeTab(const XmlTreeControls& controls) : QObject(controls.trevwContents), c_(controls) {
  TreeParser = std::make_unique<clsXMLParse>();
  TreeParser->DocumentNode(NewEmptyNode());
  SelectedNode = NewEmptyNode();

  model_ = new XmlTreeModel(this);
  model_->labelEdited = [this](const QModelIndex& item, const QString& label) {
    return LabelEdited(item, label);
  };
  c_.trevwContents->setModel(model_);
  c_.trevwContents->setHeaderHidden(true);
  c_.trevwContents->setUniformRowHeights(true);
  c_.trevwContents->setSelectionMode(QAbstractItemView::SingleSelection);
  c_.trevwContents->setEditTriggers(QAbstractItemView::DoubleClicked |
                                    QAbstractItemView::EditKeyPressed |
                                    QAbstractItemView::SelectedClicked);
  connect(c_.trevwContents, &QTreeView::clicked, this,
          [this](const QModelIndex& item) { trevwContents_NodeClick(item); });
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

QModelIndex XmlTreeTab::Item(long index) const {
  if (index < 1 || index > ItemCount()) throw RuntimeError(errnum::kSubscriptOutOfRange);
  return model_->Item(index);
}

std::string XmlTreeTab::ItemKey(const QModelIndex& item) {
  return S8(item.data(XmlTreeModel::kKeyRole).toString());
}

std::string XmlTreeTab::ItemText(const QModelIndex& item) { return S8(item.data().toString()); }

bool XmlTreeTab::ItemBold(const QModelIndex& item) {
  const QVariant font = item.data(Qt::FontRole);
  return font.isValid() && font.value<QFont>().bold();
}

// ---- building ------------------------------------------------------------------------------

void XmlTreeTab::ShowTreePage(bool& treeBuilt, const std::string& fileStem) {
  if (treeBuilt) return;
  SelectedNode = NewEmptyNode();
  TreeFilePath = EditorDocument::TempFile(fileStem + "xml");
  LoadXMLFile();
  treeBuilt = true;
}

void XmlTreeTab::ClearTree(std::unique_ptr<clsXMLParse> parser) {
  XmlTreeLayout shown = model_->Clear();
  // The selected node may be the last hold on the tree; nothing shown reaches it now.
  std::shared_ptr<clsNode> selected = std::exchange(SelectedNode, NewEmptyNode());
  if (shown.Count() == 0 && !parser) return;
  // A scenario has hundreds of thousands of nodes: the tree is let go on a worker, as
  // nothing else reaches it once out of the view, and the window stays painted.
  ui::BusyScope busy;
  work::Run(busy, [&shown, &parser, &selected](const work::StopFlag&) {
    shown = XmlTreeLayout();
    parser.reset();
    selected.reset();
  });
}

void XmlTreeTab::ClearCurrentFile(const std::string& path) {
  const ProcedureScope procedure("ClearCurrentFile");
  SetDirty(false);
  ClearTree(std::exchange(TreeParser, std::make_unique<clsXMLParse>()));
  if (c_.window) c_.window->setWindowTitle("XML File Editor - ");
  EnableNodeEdit(false);
  TreeFilePath = path;
  TreeNodeCounter = 0;
  TreeParser->DocumentNode(NewEmptyNode());
}

void XmlTreeTab::LoadXMLFile() {
  const ProcedureScope procedure("LoadXMLFile");
  auto parser = std::make_unique<clsXMLParse>();
  try {
    // The file is parsed into the node tree and its items laid out on a worker; the
    // window stays painted. The view then makes the items of the branches it opens.
    // The tree shown so far goes meanwhile, on a second worker: whatever the read
    // gives, it is no longer shown afterwards.
    XmlTreeLayout shown = model_->Clear();
    std::unique_ptr<clsXMLParse> previous = std::exchange(TreeParser, std::move(parser));
    std::shared_ptr<clsNode> selected = std::exchange(SelectedNode, NewEmptyNode());
    TreeNodeCounter = 1;
    XmlTreeLayout layout;
    {
      ui::BusyScope busy;
      const std::string path = TreeFilePath;
      clsXMLParse& reading = *TreeParser;
      layout = work::Run(busy, [&](const work::StopFlag&) {
        auto letGo = std::async(std::launch::async, [&shown, &previous, &selected] {
          shown = XmlTreeLayout();
          previous.reset();
          selected.reset();
        });
        ParseXmlFile(path, reading, {});
        const std::shared_ptr<clsNode>& document = reading.DocumentNode();
        if (!document || document->ChildCount() == 0) throw RuntimeError(errnum::kObjectNotSet);
        XmlTreeLayout built(document->ChildNodes()->Item(1), reading.TakeElementOrder());
        letGo.get();
        // The view lays out an opened branch one call deeper per level it holds open.
        if (built.Levels() > kDeepestShown) {
          throw RuntimeError(errnum::kOverflow, "Its elements are nested " + std::to_string(built.Levels()) +
                                                    " deep; the tree shows at most " + std::to_string(kDeepestShown) +
                                                    " levels.");
        }
        return built;
      });
    }
    model_->Show(std::move(layout));
    TreeNodeCounter = static_cast<int32_t>(ItemCount());
    c_.trevwContents->expand(model_->Item(1));
  } catch (const RuntimeError& failure) {
    // Nothing of the file is shown then: a half-built or previous tree would look like
    // this file's tree.
    const std::string path = TreeFilePath;
    TreeFilePath.clear();
    std::unique_ptr<clsXMLParse> failed = std::exchange(TreeParser, std::make_unique<clsXMLParse>());
    TreeParser->DocumentNode(NewEmptyNode());
    ClearTree(std::move(failed));  // what the failed read built
    EnableNodeEdit(false);
    // No working copy at all (nothing opened yet) is no file to tell the user about.
    if (failure.Number() == errnum::kFileNotFound) return;
    ui::MsgBox("The XML tree could not be built from this file:\r\n" + paths::DisplayText(path) + "\r\n" +
                   failure.Description(),
               ui::vbExclamation + ui::vbOKOnly);
  }
}

// ---- the boxes -----------------------------------------------------------------------------

void XmlTreeTab::EnableNodeEdit(bool enable) {
  const ProcedureScope procedure("EnableNodeEdit");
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
  const ProcedureScope procedure("SetDirty");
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
  const ProcedureScope procedure("SelectNode");
  SelectedNode = NewEmptyNode();
  const std::shared_ptr<clsNode> document = TreeParser->DocumentNode();
  if (!document || document->ChildCount() == 0) return;
  const std::shared_ptr<clsNode>& root = document->ChildNodes()->Item(1);
  if (cp1252::EqualsNoCase(root->NodeKey(), key)) {
    SelectedNode = root;
    return;
  }
  // An item's key holds its number: the element is found at once.
  if (key.size() > 3 && cp1252::EqualsNoCase(key.substr(0, 3), "nod")) {
    long number = 0;
    for (size_t i = 3; i < key.size() && number >= 0; ++i) {
      if (key[i] < '0' || key[i] > '9' || number > 100000000) number = -1;
      else number = number * 10 + (key[i] - '0');
    }
    std::shared_ptr<clsNode> node = model_->SharedNode(number);
    if (node && cp1252::EqualsNoCase(node->NodeKey(), key)) {
      SelectedNode = std::move(node);
      return;
    }
  }
  RecurseNodesToSelect(key, document);
}

void XmlTreeTab::RecurseNodesToSelect(const std::string& key, const std::shared_ptr<clsNode>& node) {
  const ProcedureScope procedure("RecurseNodesToSelect");
  // Each node's children are looked at in order and each one not matching is searched
  // while nothing is found yet; the branches being searched are kept in a list, not in
  // calls, so a tree nested many thousands deep is searched as any other.
  struct Open {
    const clsNode* node;
    long next;  // the next child position to look at
  };
  std::vector<Open> open{{node.get(), 1}};
  while (!open.empty()) {
    Open& top = open.back();
    if (top.next > top.node->ChildCount()) {
      open.pop_back();
      continue;
    }
    const std::shared_ptr<clsNode>& child = top.node->ChildNodes()->Item(top.next++);
    if (cp1252::EqualsNoCase(child->NodeKey(), key)) {
      SelectedNode = child;
    } else if (SelectedNode->NodeName().empty()) {
      open.push_back({child.get(), 1});
    }
  }
}

void XmlTreeTab::ShowCharacters(const std::string& characters) {
  c_.txtCharacters->setPlainText(Q(characters));
}

void XmlTreeTab::trevwContents_NodeClick(const QModelIndex& item) {
  const ProcedureScope procedure("trevwContents_NodeClick");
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
  const ProcedureScope procedure("trevwContents_AfterLabelEdit");
  if (newLabel.find(' ') != std::string::npos) {
    cancel = true;
    ui::MsgBox("Node names cannot have spaces!", ui::vbExclamation + ui::vbOKOnly,
               "Invalid character");
    return;
  }
  SelectedNode->NodeName(newLabel);
  SetDirty(true);
}

bool XmlTreeTab::LabelEdited(const QModelIndex& item, const QString& label) {
  // The label shown is the element's name, and the edit renames the selected element:
  // an item edited without being clicked first (F2 on the current item) is selected.
  if (model_->Node(item) != SelectedNode.get()) trevwContents_NodeClick(item);
  bool cancel = false;
  trevwContents_AfterLabelEdit(cancel, S8(label));
  return !cancel;
}

void XmlTreeTab::lstAttributes_Click() {
  const ProcedureScope procedure("lstAttributes_Click");
  const int index = c_.lstAttributes->currentRow();
  if (index < 0) return;
  FillingNodeBoxes = true;
  c_.txtAttributeValue->setText(Q(SelectedNode->NodeAttributes()->Item(index + 1)->AttribValue()));
  FillingNodeBoxes = false;
  c_.txtAttributeValue->setEnabled(true);
}

void XmlTreeTab::txtAttributeValue_Change() {
  const ProcedureScope procedure("txtAttributeValue_Change");
  const int index = c_.lstAttributes->currentRow();
  if (index >= 0) {
    SelectedNode->NodeAttributes()->Item(index + 1)->AttribValue(S8(c_.txtAttributeValue->text()));
  }
  if (!FillingNodeBoxes) SetDirty(true);
}

void XmlTreeTab::txtCharacters_Change() {
  const ProcedureScope procedure("txtCharacters_Change");
  SelectedNode->NodeCharacters(BoxText(c_.txtCharacters));
  if (!FillingNodeBoxes) SetDirty(true);
}

void XmlTreeTab::Text2_Change() {
  const ProcedureScope procedure("Text2_Change");
  searchStart_ = 1;
}

void XmlTreeTab::Text2_KeyDown(int keyCode, int /*shift*/) {
  const ProcedureScope procedure("Text2_KeyDown");
  if (keyCode == 13) Command2_Click();
}

// ---- searches --------------------------------------------------------------------------------

void XmlTreeTab::SetBold(const QModelIndex& item, bool bold) { model_->SetBold(item, bold); }

void XmlTreeTab::SelectItem(const QModelIndex& item) {
  c_.trevwContents->selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
}

void XmlTreeTab::Command2_Click() {
  const ProcedureScope procedure("Command2_Click");
  Search(Walk::Find);
}

void XmlTreeTab::Command3_Click() {
  const ProcedureScope procedure("Command3_Click");
  Search(Walk::FindAll);
}

void XmlTreeTab::Command4_Click() {
  const ProcedureScope procedure("Command4_Click");
  Search(Walk::FindInText);
}

void XmlTreeTab::Search(Walk walk) {
  const std::string searched = S8(c_.Text2->text());
  const long count = ItemCount();
  if (count > 65500) {
    ui::MsgBox("Unfortunately, this file is too long for this Search to work.\r\n"
               "Please open in the Veldane editor and run Search there.",
               ui::vbExclamation + ui::vbOKOnly);
    return;
  }
  // The walk repaints as it goes (at a bounded rate), the user's clicks held back; the
  // found dialog and the message boxes take input as ever.
  ui::BusyScope busy({.waitCursor = false});
  bool anyMatch = false;
  QModelIndex lastFound;
  for (long i = searchStart_; i <= count; ++i) {  // events: each item looked at shown selected, at a bounded rate
    const QModelIndex item = Item(i);
    std::string looked;
    if (walk == Walk::FindInText) {
      c_.trevwContents->setFocus();
      SelectItem(item);
      trevwContents_NodeClick(item);
      ui::LetEventsRunWhileBusy();
      looked = SelectedNode->NodeCharacters();
    } else {
      looked = ItemText(item);
    }
    // An empty search text occurs in every text that is not empty.
    const bool match =
        !looked.empty() && vb::InStr(1, looked, searched, vb::Compare::Text) > 0;
    if (!match) {
      if (!anyMatch && i == count) ui::MsgBox("Not found");
      continue;
    }
    anyMatch = true;
    c_.trevwContents->setFocus();
    SelectItem(item);
    SetBold(item, true);
    if (walk == Walk::FindAll) {
      lastFound = item;
      ui::LetEventsRunWhileBusy();
      continue;
    }
    if (walk == Walk::FindInText) {
      FillingNodeBoxes = true;
      ShowCharacters(SelectedNode->NodeCharacters());
      FillingNodeBoxes = false;
    }
    busy.LetEventsRun();
    if (dlgFind::Ask(c_.window)) return;
    SetBold(item, false);
  }
  // The boxes beside the tree show the item that stays selected, not the one before.
  if (lastFound.isValid()) trevwContents_NodeClick(lastFound);
}
