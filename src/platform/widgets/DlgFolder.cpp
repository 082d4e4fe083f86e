#include "platform/widgets/DlgFolder.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/DirListBox.h"
#include "platform/FileOps.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/PlainName.h"
#include "platform/SingleWindow.h"

namespace {

// How the pickers differ, one row each (indexed by DlgFolder::Kind).
struct Variant {
  const char* caption;
  const char* newFolderLabel;
  const char* confirm;      // the confirm button's caption
  bool hasCancel;           // a Cancel button that hands back nothing
  bool startsAtSimulator;   // else at the process's current folder, the path box empty
  bool newFolderBox;        // false: the path box is handed back as it stands
  const char* question;     // when the folder to hand back exists already
  bool everyLevel;          // the new folder may name several levels, all made
};

const Variant kVariants[] = {
    {.caption = "Save In Folder",
     .newFolderLabel = "Add New Folder",
     .confirm = "OK",
     .hasCancel = true,
     .startsAtSimulator = false,
     .newFolderBox = true,
     .question = "A folder with that name already exists. Do you wish to proceed adding\r\nany missing sub-folders ?",
     .everyLevel = false},
    {.caption = "Save Unpacked Files in:-",
     .newFolderLabel = "Add new folder",
     .confirm = "Confirm",
     .hasCancel = false,
     .startsAtSimulator = true,
     .newFolderBox = true,
     .question = "A folder with that name already exists. Do you wish to proceed?",
     .everyLevel = true},
    {.caption = "Save Unpacked Files in:-",
     .newFolderLabel = "Add new folder",
     .confirm = "Confirm",
     .hasCancel = false,
     .startsAtSimulator = true,
     .newFolderBox = false,
     .question = "",
     .everyLevel = true},
};

const Variant& VariantOf(DlgFolder::Kind kind) { return kVariants[kind]; }

// Makes every missing level of `path`, each one whose parent is there.
void MakeEveryLevel(const std::string& path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    if (end > 0) paths::InternalPath(path.substr(0, end)).CreateFolder();  // false when there already
    start = end + 1;
  }
}

}  // namespace

DlgFolder::DlgFolder() : DlgFolder(Request{}) {}

DlgFolder::DlgFolder(const Request& request) : QWidget(nullptr), request_(request) {
  const Variant& v = VariantOf(request_.kind);
  setAttribute(Qt::WA_DeleteOnClose);
  ui::WindowSlot<DlgFolder>() = this;
  setWindowTitle(v.caption);
  auto* grid = new QGridLayout(this);
  Drive1 = new ui::DriveListBox(this);
  Drive1->setObjectName("Drive1");
  Dir1 = new ui::DirListBox(this);
  Dir1->setObjectName("Dir1");
  Text1 = new QLineEdit(this);
  Text1->setObjectName("Text1");
  Label1 = new QLabel(v.newFolderLabel, this);
  Label1->setObjectName("Label1");
  Text2 = new QLineEdit(this);
  Text2->setObjectName("Text2");
  OKButton = new QPushButton(v.confirm, this);
  OKButton->setObjectName(v.hasCancel ? "OKButton" : "Command1");
  CancelButton = new QPushButton("Cancel", this);
  CancelButton->setObjectName("CancelButton");
  grid->addWidget(Drive1, 0, 0, 1, 2);
  grid->addWidget(Dir1, 1, 0, 1, 2);
  grid->addWidget(Text1, 2, 0, 1, 2);
  grid->addWidget(Label1, 3, 0);
  grid->addWidget(Text2, 3, 1);
  if (v.hasCancel) {
    grid->addWidget(OKButton, 4, 0);
    grid->addWidget(CancelButton, 4, 1);
  } else {
    grid->addWidget(OKButton, 4, 0, 1, 2);
    CancelButton->hide();
  }
  if (!v.newFolderBox) {
    Label1->hide();
    Text2->hide();
  }
  // The lists start on the simulator folder (the path box showing it), or on the
  // process's current folder with the path box empty until the user picks one. A
  // simulator folder that is not there leaves the lists on the current folder.
  {
    const std::string current = ui::CurrentFolder();
    const std::string& simulator = request_.simulatorFolder;
    const bool atSimulator = v.startsAtSimulator && !simulator.empty() && paths::InternalPath(simulator).IsFolder();
    const std::string start = atSimulator ? simulator : current;
    Drive1->blockSignals(true);
    Drive1->SetDrive(start.substr(0, 2));
    Drive1->blockSignals(false);
    Dir1->SetPath(start);
    if (atSimulator) Dir1_Change();
  }
  Dir1->OnChange = [this] { Dir1_Change(); };
  // One click on a folder opens it.
  connect(Dir1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    const std::string path = cp1252::FromQString(item->data(Qt::UserRole).toString());
    if (path != Dir1->Path()) Dir1->SetPath(path);
  });
  connect(Drive1, &QComboBox::currentIndexChanged, this, [this](int) { Drive1_Change(); });
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButton_Click(); });
  resize(420, 460);
}

void DlgFolder::Drive1_Change() {
  Dir1->SetPath(Drive1->Drive() + "\\");
  ShowInPathBox(Dir1->Path());
}

void DlgFolder::Dir1_Change() { ShowInPathBox(Dir1->Path()); }

// The path box shows a folder as a person reads it here and takes either form back.
void DlgFolder::ShowInPathBox(const std::string& folder) {
  Text1->setText(cp1252::ToQString(paths::DisplayText(folder)));
}

void DlgFolder::OKButton_Click() {
  const Variant& v = VariantOf(request_.kind);
  std::string folder = paths::FromDisplayText(cp1252::FromQString(Text1->text()));
  if (!v.newFolderBox) {
    // The caller checks the folder before it acts on it.
    result_->folder = folder;
    close();
    return;
  }
  const std::string name = cp1252::FromQString(Text2->text());
  // The new folder lies below the chosen one: plain names only (several joined by "\"
  // where every level is made). A name with "..", a drive or a character Windows refuses
  // would put the folder somewhere else, or nowhere.
  const bool nameOk = v.everyLevel ? paths::IsRelativeFolderName(name) : name.empty() || paths::IsPlainName(name);
  if (!nameOk) {
    ui::MsgBox(v.everyLevel ? "The new folder name must be one plain name, or several joined by \\, without .., a drive "
                              "or any of the characters : * ? \" < > |, a trailing dot or blank, or a device name such "
                              "as CON"
                            : "The new folder name must be one plain name, without \\, / or .., nor any of the "
                              "characters : * ? \" < > |, a trailing dot or blank, or a device name such as CON",
               ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  if (folder.empty()) {
    ui::MsgBox("Please choose a folder first.", ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  std::string path = paths::Join(folder, name);
  // A folder there that this user may write in: the question comes first.
  std::string probe = path;
  if (!probe.empty() && probe.back() == '\\') probe.pop_back();
  if (!probe.empty() && fileops::FolderWritable(paths::ToNative(probe))) {
    if (ui::MsgBox(v.question, ui::vbYesNo + ui::vbExclamation, ui::kProgramTitle) != ui::vbYes) {
      // Declined: this opening hands back nothing yet (the window stays open).
      result_->folder.clear();
      return;
    }
  }
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  ShowInPathBox(path);
  const paths::InternalPath made(path);
  if (!made.IsFolder()) {
    // Every missing level, or one level whose parent must exist.
    if (v.everyLevel) MakeEveryLevel(path);
    else made.CreateFolder();
    if (!made.IsFolder()) {
      ui::MsgBox("The folder\r\n" + paths::DisplayText(path) + "\r\ncould not be created.", ui::vbExclamation,
                 ui::kProgramTitle);
      return;
    }
  }
  result_->folder = path;
  close();
}

void DlgFolder::CancelButton_Click() {
  result_->folder.clear();
  close();
}
