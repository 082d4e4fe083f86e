// The main window's XML tools: the tab change, the tree tab, the route list tab, the
// syntax colouring button and the search and replace dialog.
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include "platform/widgets/TextBox.h"

#include "foundation/ErrorModule.h"
#include "platform/Cp1252.h"
#include "platform/widgets/TabPages.h"
#include "shell/RouteListTab.h"
#include "shell/SyntaxColouring.h"
#include "shell/XmlTreeTab.h"
#include "shell/dlgSearch.h"
#include "shell/frmEditor.h"

void frmEditor::BuildXmlTools() {
  XmlTreeControls tree;
  tree.window = this;
  tree.trevwContents = trevwContents;
  tree.fraAttribs = fraAttribs;
  tree.lblNames = lblNames;
  tree.lstAttributes = lstAttributes;
  tree.lblValue = lblValue;
  tree.txtAttributeValue = txtAttributeValue;
  tree.fraChars = fraChars;
  tree.lblText = lblText;
  tree.txtCharacters = txtCharacters;
  tree.Text2 = Text2;
  tree.Command2 = Command2;
  tree.Command3 = Command3;
  tree.Command4 = Command4;
  treeTab_ = new XmlTreeTab(tree);

  RouteListControls routes{VSFG1, Label5, Command8, Command9, Command10};
  RouteListActions actions;
  actions.showEditorPage = [this] { SSTab1->SetTab(0); };
  actions.openSimulatorFile = [this](const std::string& path) { OpenSimulatorFile(path); };
  actions.openXmlFile = [this](const std::string& path) { OpenXmlFile(path); };
  actions.openTexture = [this](const std::string& path) {
    // The texture opener takes the file handed to it, as the other openers do.
    if (QAction* tex = Entry("mnuOpenTex"); tex && tex->property("built").toBool()) {
      document_.HandOver(path);
      tex->trigger();
      document_.DropHandedFile();
    }
  };
  routeList_ = new RouteListTab(routes, actions);

  connect(SSTab1, &TabPages::Click, this, [this](int previousTab) { SSTab1_Click(previousTab); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

void frmEditor::ConnectEditorDocument() {
  connect(RichTextBox1, &QsciScintilla::modificationChanged, this, [this](bool changed) {
    // The unsaved-edit warning follows the box's real modified state.
    document_.SetModified(changed);
  });
  // A save makes the document unmodified: the box's next edit counts again.
  connect(&document_, &EditorDocument::ModifiedChanged, this, [this](bool modified) {
    if (!modified && RichTextBox1->isModified()) RichTextBox1->setModified(false);
  });
  // Only a file the document opened through the converter can be saved back.
  connect(&document_, &EditorDocument::FileChanged, this, [this] {
    if (!document_.File().converted) EnableEntry("mnuSaveRS", false);
  });
}

void frmEditor::SSTab1_Click(int /*previousTab*/) {
  const ProcedureScope procedure("SSTab1_Click");
  switch (SSTab1->Tab()) {
    case 0:
      Frame1->show();
      Frame2->hide();
      Frame3->hide();
      fraAttribs->hide();
      break;
    case 1:
      Frame3->show();
      fraAttribs->show();
      treeTab_->ShowTreePage(TreeBuilt, document_.Stem());
      Frame1->hide();
      Frame2->show();
      break;
    case 2:
      routeList_->ShowRoutePage();
      break;
    default:
      break;
  }
}

void frmEditor::Command1_Click() {
  const ProcedureScope procedure("Command1_Click");
  syntax::ColourTable colours;
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = HighlightColours[i];
  // The colouring catches nothing itself: a failure (the button's texts missing from a
  // short language table) is reported here and the press does nothing more.
  RunStep("frmEditor", [&] {
    syntax::ToggleHighlight(Command1, cp1252::FromQString(Text1->text()), SecondWindowOpen, RichTextBox1, RTB2,
                            colours);
  });
}

dlgSearch* frmEditor::SearchDialog() const {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* dialog = dynamic_cast<dlgSearch*>(window)) return dialog;
  }
  return nullptr;
}

void frmEditor::mnuFind_Click() {
  const ProcedureScope procedure("mnuFind_Click");
  dlgSearch* dialog = SearchDialog();
  if (!dialog) dialog = new dlgSearch(RichTextBox1, this);
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
}

void frmEditor::ClearCurrentFile(const std::string& path) { treeTab_->ClearCurrentFile(path); }

void frmEditor::LoadXMLFile() { treeTab_->LoadXMLFile(); }
