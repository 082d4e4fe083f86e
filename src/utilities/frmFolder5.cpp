#include "utilities/frmFolder5.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/FailedFiles.h"
#include "foundation/Language.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/TextBox.h"
#include "platform/WorkFolder.h"

namespace {

constexpr const char* kModule = "frmFolder5";
constexpr const char* kWorkFolder = "MultiFile";

// "<stem>." of a file name and its extension (the text after the last ".").
struct NameParts {
  std::string stem, extension;
};
NameParts SplitName(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return {name + ".", ""};
  return {name.substr(0, dot + 1), name.substr(dot + 1)};
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  return b;
}

}  // namespace

frmFolder5::frmFolder5() : QWidget(nullptr) {
  setAttribute(Qt::WA_DeleteOnClose);
  ui::WindowSlot<frmFolder5>() = this;
  setObjectName("frmFolder5");
  setWindowTitle("Multi-file Search & Replace");
  Drive1 = new ui::DriveListBox(this);
  Drive1->setObjectName("Drive1");
  Dir1 = new ui::DirListBox(this);
  Dir1->setObjectName("Dir1");
  Text1 = new QLineEdit("*.bin", this);
  Text1->setObjectName("Text1");
  File1 = new ui::FileListBox(this);
  File1->setObjectName("File1");
  File1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  Label1 = new QLabel("Search For:-", this);
  Label1->setObjectName("Label1");
  Text2 = new QPlainTextEdit(this);
  Text2->setObjectName("Text2");
  Label2 = new QLabel("Replace With:-", this);
  Label2->setObjectName("Label2");
  Text3 = new QPlainTextEdit(this);
  Text3->setObjectName("Text3");
  for (QPlainTextEdit* box : {Text2, Text3}) {
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setMaximumHeight(64);
  }
  RichTextBox1 = new TextBox(this);
  RichTextBox1->setObjectName("RichTextBox1");
  Command7 = Button(this, "Command7", "Display");
  Command3 = Button(this, "Command3", "Select All");
  Command4 = Button(this, "Command4", "Find");
  Command2 = Button(this, "Command2", "Find Next");
  Command5 = Button(this, "Command5", "Replace");
  Command6 = Button(this, "Command6", "Replace All");
  Command1 = Button(this, "Command1", "Clear All");
  Command8 = Button(this, "Command8", "Replace in all selected files");
  Command9 = Button(this, "Command9", "Save Selected as XML");
  OKButton = Button(this, "OKButton", "Close");
  Command4->setToolTip("Find the word in the top box, keep clicking to cycle through all instances");
  Command5->setToolTip("Replace selected word with the one in replace box");
  Command6->setToolTip("Replaces all instances of top string with the one in the bottom box.");

  auto* grid = new QGridLayout(this);
  auto* folders = new QVBoxLayout;
  folders->addWidget(Drive1);
  folders->addWidget(Dir1);
  auto* files = new QVBoxLayout;
  files->addWidget(Text1);
  files->addWidget(File1);
  auto* first = new QVBoxLayout;
  for (QPushButton* b : {Command7, Command3, Command4, Command2, Command5, Command6}) first->addWidget(b);
  first->addStretch(1);
  auto* second = new QVBoxLayout;
  for (QPushButton* b : {Command1, Command8, Command9, OKButton}) second->addWidget(b);
  second->addStretch(1);
  grid->addLayout(folders, 0, 0);
  grid->addLayout(files, 0, 1);
  grid->addLayout(first, 0, 2);
  grid->addLayout(second, 0, 3);
  grid->addWidget(Label1, 1, 0, 1, 4);
  grid->addWidget(Text2, 2, 0, 1, 4);
  grid->addWidget(Label2, 3, 0, 1, 4);
  grid->addWidget(Text3, 4, 0, 1, 4);
  grid->addWidget(RichTextBox1, 5, 0, 1, 4);
  grid->setRowStretch(0, 2);
  grid->setRowStretch(5, 3);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);

  Dir1->OnChange = [this] { Dir1_Change(); };
  connect(Dir1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    const std::string path = cp1252::FromQString(item->data(Qt::UserRole).toString());
    if (cp1252::Upper(path) != cp1252::Upper(Dir1->Path())) Dir1->SetPath(path);
  });
  connect(Drive1, &QComboBox::currentIndexChanged, this, [this](int) { Drive1_Change(); });
  connect(Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
  connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
  connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
  connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
  connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
  resize(900, 680);
  Form_Load();
}

void frmFolder5::Form_Load() {
  const ProcedureScope procedure("Form_Load");
  RunStep(kModule, [&] {
    SetCaptions({{this, 338}, {Label1, 339}, {Label2, 340}, {Command7, 341}, {Command3, 207}, {Command1, 416},
                 {Command4, 11}, {Command2, 345}, {Command5, 305}, {Command6, 306}, {Command8, 342},
                 {Command9, 343}, {OKButton, 344}});
  });
  // The file list shows the folder list's folder with the mask shown.
  File1->SetPattern(cp1252::FromQString(Text1->text()));
  Drive1->blockSignals(true);
  Drive1->SetDrive(SimulatorPath.empty() ? std::string("C:") : SimulatorPath.substr(0, 2));
  Drive1->blockSignals(false);
  if (!SimulatorPath.empty()) Dir1->SetPath(SimulatorPath);
  else Dir1->SetPath(ui::DriveCurrentFolder("C:"));
}

void frmFolder5::Drive1_Change() {
  const ProcedureScope procedure("Drive1_Change");
  const std::string folder = ui::DriveCurrentFolder(Drive1->Drive());
  std::string probe = folder;
  if (folder.empty() || !FolderExists(probe)) {
    ui::MsgBox("Error Device unavailable occurred in Drive1_change",
               ui::vbExclamation, ui::kProgramTitle);
    Drive1->blockSignals(true);
    Drive1->SetDrive(Dir1->Path().substr(0, 2));
    Drive1->blockSignals(false);
    return;
  }
  Dir1->SetPath(folder);
}

void frmFolder5::Dir1_Change() {
  const ProcedureScope procedure("Dir1_Click");
  RunStep(kModule, [&] { File1->SetPath(Dir1->Path()); });
}

void frmFolder5::Text1_Change() {
  const ProcedureScope procedure("Text1_Change");
  if (Text1->text().isEmpty()) {
    Text1->setText("*.*");  // raises this notice again with the new mask
    return;
  }
  File1->SetPattern(cp1252::FromQString(Text1->text()));
}

void frmFolder5::Command1_Click() {
  Text2->clear();
  Text3->clear();
  RichTextBox1->Clear();
}

void frmFolder5::Command3_Click() {
  for (int i = 0; i < File1->ListCount(); ++i) File1->item(i)->setSelected(true);
}

std::string frmFolder5::SearchBytes() const { return RichTextBox1->TypedBytes(Text2->toPlainText()); }
std::string frmFolder5::ReplacementBytes() const { return RichTextBox1->TypedBytes(Text3->toPlainText()); }

int frmFolder5::FindFrom(int start) {
  const std::string search = SearchBytes();
  SearchStartPos = start;
  int length = 0;
  const int at = RichTextBox1->FindBytes(search, start, false, false, &length);
  SearchFoundPos = at;
  if (at >= 0) RichTextBox1->Select(at, at + length);
  return at;
}

void frmFolder5::Command4_Click() {  // Find: from the start of the text
  if (Text2->toPlainText().isEmpty()) return;
  FindFrom(0);
}

void frmFolder5::Command2_Click() {  // Find Next: after the selected match
  if (Text2->toPlainText().isEmpty()) return;
  FindFrom(RichTextBox1->HasSelection() ? RichTextBox1->SelectionEnd() : RichTextBox1->Caret());
}

void frmFolder5::Command5_Click() {  // Replace: the first match from the caret
  if (Text2->toPlainText().isEmpty()) return;
  const int at = FindFrom(RichTextBox1->SelectionStart());
  if (at < 0) return;
  const std::string replacement = ReplacementBytes();
  RichTextBox1->ReplaceSelectionBytes(replacement);
  RichTextBox1->SetCaret(at + static_cast<int>(replacement.size()));
}

int frmFolder5::ReplaceEveryMatch(const std::string& search, const std::string& replacement) {
  if (search.empty()) return 0;
  int replaced = 0, from = 0, length = 0;
  for (;;) {
    SearchStartPos = from;
    const int at = RichTextBox1->FindBytes(search, from, false, false, &length);
    SearchFoundPos = at;
    if (at < 0) break;
    RichTextBox1->ReplaceRange(at, at + length, replacement);
    from = at + static_cast<int>(replacement.size());
    ++replaced;
  }
  RichTextBox1->SetCaret(from);
  return replaced;
}

void frmFolder5::Command6_Click() {  // Replace All in the shown text
  if (Text2->toPlainText().isEmpty()) return;
  ReplaceEveryMatch(SearchBytes(), ReplacementBytes());
}

std::string frmFolder5::FullPath(int index) const { return paths::Join(File1->Path(), File1->List(index)); }

void frmFolder5::Command7_Click() {  // Display the focused file
  const ProcedureScope procedure("Command7_Click");
  const int index = File1->currentRow();
  if (index < 0 || index >= File1->ListCount()) {
    ui::MsgBox("Click the file to display in the file list first.", ui::vbInformation, ui::kProgramTitle);
    return;
  }
  const std::string file = FullPath(index);
  ui::BusyScope busy;
  RunStep(kModule, [&] {
    const std::string work = workfolder::Fresh(kWorkFolder);
    std::string xml;
    const converter::Result r = converter::ToXmlText(converter::CurrentKind(), file,
                                                     paths::Join(work, SplitName(File1->List(index)).stem + "xml"), xml);
    if (!r) {
      ui::MsgBox(paths::DisplayText(file) + "\r\ncould not be converted to XML, so it is not shown.\r\n" + r.Details(),
                 ui::vbExclamation, ui::kProgramTitle);
      return;
    }
    RichTextBox1->SetBytes(xml, &busy);
  });
}

void frmFolder5::Command8_Click() {  // Replace in all selected files
  const ProcedureScope procedure("Command8_Click");
  std::vector<int> selected;
  for (int i = 0; i < File1->ListCount(); ++i)
    if (File1->item(i)->isSelected()) selected.push_back(i);
  const std::string search = Text2->toPlainText().isEmpty() ? std::string() : SearchBytes();
  const std::string replacement = ReplacementBytes();
  const converter::Kind kind = converter::CurrentKind();
  FailedFiles skipped;
  ui::BusyScope busy;
  std::string work;
  if (!RunStep(kModule, [&] { work = workfolder::Fresh(kWorkFolder); })) return;
  for (int index : selected) {
    const std::string file = FullPath(index);
    const NameParts name = SplitName(File1->List(index));
    const std::string workXml = paths::Join(work, name.stem + "xml");
    std::string xml;
    const converter::Result toXml = converter::ToXmlText(kind, file, workXml, xml);
    busy.LetEventsRun();
    if (!toXml) {
      // Skipped: the text shown is never another file's.
      skipped.Add(file, "It could not be converted to XML.\r\n" + toXml.Details());
      continue;
    }
    RichTextBox1->SetBytes(xml, &busy);
    if (search.empty() || ReplaceEveryMatch(search, replacement) == 0) continue;  // unchanged: left alone
    const std::string newFile = paths::Join(work, name.stem + (name.extension.empty() ? "bin" : name.extension));
    const converter::Result toBin = converter::ToBinFromText(kind, RichTextBox1->Bytes(), workXml, newFile);
    busy.LetEventsRun();
    if (!toBin) {
      ui::MsgBox("Serz.exe was unable to recompress this file. The operation could\r\nnot be completed. The original "
                 "file has not been altered.\r\n" + paths::DisplayText(file) + "\r\n" + toBin.Details(),
                 ui::vbCritical, ui::kProgramTitle);
      break;  // later files are not touched
    }
    const converter::ReplaceResult put = converter::ReplaceWithBackupOrAsk(file, newFile);
    if (!put) skipped.Add(file, put.problem);
    busy.LetEventsRun();
  }
  if (!skipped.Empty())
    ui::MsgBox(skipped.Text("These files were not changed:"), ui::vbExclamation, ui::kProgramTitle);
}

void frmFolder5::Command9_Click() {  // Save Selected as XML
  const ProcedureScope procedure("Command9_Click");
  if (ui::MsgBox("This option will save all selected files in .xml format\r\nin Veldane\\TempXML existing files in "
                 "TempXML will be deleted.",
                 ui::vbOKCancel | ui::vbInformation, ui::kProgramTitle) != ui::vbOK)
    return;
  ui::BusyScope busy;
  const std::string folder = paths::ProgramFile("TempXML");
  RunStep(kModule, [&] {
    std::string probe = folder;
    if (FolderExists(probe)) DeleteFolder(folder);
    MakeFolderPath(folder);
  });
  FailedFiles failed;
  for (int i = 0; i < File1->ListCount(); ++i) {
    if (!File1->item(i)->isSelected()) continue;
    const std::string file = FullPath(i);
    const converter::Result r =
        converter::ToXml(file, paths::Join(folder, SplitName(File1->List(i)).stem + "xml"));
    if (!r) failed.Add(file, r.Details());
    busy.LetEventsRun();
  }
  if (!failed.Empty())
    ui::MsgBox(failed.Text("These files could not be saved as XML:"), ui::vbExclamation, ui::kProgramTitle);
}

void frmFolder5::OKButton_Click() { close(); }
