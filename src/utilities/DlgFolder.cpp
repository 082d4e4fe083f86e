/*
 * Lets the user pick a folder and, if wanted, name a new one to be made in it. Drive and folder
 * lists feed the path box, and OK works from that box, not from the lists. The answer goes into
 * result_ before the window closes: the path on OK, an empty one on Cancel.
 */
#include "utilities/DlgFolder.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/PlainName.h"
#include "platform/SingleWindow.h"

namespace fs = std::filesystem;

DlgFolder::DlgFolder() : QWidget(nullptr) {
  // Qt deletes the widget after it closes, so it has to be created with new, and the caller reads
  // the answer from result_ rather than from the window.
  setAttribute(Qt::WA_DeleteOnClose);
  ui::WindowSlot<DlgFolder>() = this;
  setWindowTitle("Save In Folder");
  auto* grid = new QGridLayout(this);
  Drive1 = new ui::DriveListBox(this);
  Drive1->setObjectName("Drive1");
  Dir1 = new ui::DirListBox(this);
  Dir1->setObjectName("Dir1");
  Text1 = new QLineEdit(this);
  Text1->setObjectName("Text1");
  Label1 = new QLabel("Add New Folder", this);
  Text2 = new QLineEdit(this);
  Text2->setObjectName("Text2");
  OKButton = new QPushButton("OK", this);
  OKButton->setObjectName("OKButton");
  CancelButton = new QPushButton("Cancel", this);
  CancelButton->setObjectName("CancelButton");
  grid->addWidget(Drive1, 0, 0, 1, 2);
  grid->addWidget(Dir1, 1, 0, 1, 2);
  grid->addWidget(Text1, 2, 0, 1, 2);
  grid->addWidget(Label1, 3, 0);
  grid->addWidget(Text2, 3, 1);
  grid->addWidget(OKButton, 4, 0);
  grid->addWidget(CancelButton, 4, 1);
  // The lists start on the process's current folder; the path box stays empty until
  // the user picks a drive or a folder.
  {
    std::error_code ec;
    // With the error code a failing lookup gives an empty path instead of throwing, and substr(0,
    // 2) accepts that too. C:\Work gives the drive "C:".
    const std::string current = paths::ToInternal(fs::current_path(ec));
    Drive1->blockSignals(true);
    Drive1->SetDrive(current.substr(0, 2));
    Drive1->blockSignals(false);
    Dir1->SetPath(current);
  }
  // Set after the starting SetPath, as Dir1_Change would write that first path into the box.
  Dir1->OnChange = [this] { Dir1_Change(); };
  // One click on a folder opens it.
  connect(Dir1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    // The item carries its path in UserRole; a click on the folder already open changes nothing.
    const std::string path = cp1252::FromQString(item->data(Qt::UserRole).toString());
    if (path != Dir1->Path()) Dir1->SetPath(path);
  });
  connect(Drive1, &QComboBox::currentIndexChanged, this, [this](int) { Drive1_Change(); });
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButton_Click(); });
  resize(420, 460);
}

void DlgFolder::Drive1_Change() {
  // The "\" makes it the drive's root: on Windows "D:" alone means the current folder of that
  // drive.
  Dir1->SetPath(Drive1->Drive() + "\\");
  Text1->setText(cp1252::ToQString(Dir1->Path()));
}

// Replaces whatever was typed in the box with the folder now open in the list.
void DlgFolder::Dir1_Change() { Text1->setText(cp1252::ToQString(Dir1->Path())); }

// Checks the input, asks before using an existing folder, makes a missing one and hands over its
// path. Each early return leaves the window open and result_ as it was.
void DlgFolder::OKButton_Click() {
  const ProcedureScope procedure("OKButton_Click");
  std::string folder = cp1252::FromQString(Text1->text());
  const std::string name = cp1252::FromQString(Text2->text());
  // One plain name for the new folder: a name with a separator or ".." would put the
  // folder somewhere else than under the chosen one, and one Windows refuses could not
  // be read by the simulator's tools.
  if (!name.empty() && !paths::IsPlainName(name)) {
    ui::MsgBox("The new folder name must be one plain name, without \\, / or .., nor any of the characters "
               ": * ? \" < > |, a trailing dot or blank, or a device name such as CON",
               ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  if (folder.empty()) {
    ui::MsgBox("Please choose a folder first.", ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  std::string path = folder + "\\" + name;
  std::string probe = path;
  if (FolderExists(probe)) {
    if (ui::MsgBox("A folder with that name already exists. Do you wish to proceed adding\r\n"
                   "any missing sub-folders ?",
                   ui::vbYesNo + ui::vbExclamation, ui::kProgramTitle) != ui::vbYes)
      return;
  }
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  Text1->setText(cp1252::ToQString(path));
  std::error_code ec;
  const fs::path native = paths::ToNative(path);
  if (!fs::is_directory(native, ec)) {
    // One level only: the chosen folder must exist.
    ec.clear();
    // A plain false without an error code counts as a failure too.
    if (!fs::create_directory(native, ec) || ec) {
      ui::MsgBox("The folder\r\n" + paths::DisplayText(path) + "\r\ncould not be created.", ui::vbExclamation, ui::kProgramTitle);
      return;
    }
  }
  // Reached once the folder is there, whether found or just made.
  result_->folder = path;
  close();
}

void DlgFolder::CancelButton_Click() {
  const ProcedureScope procedure("CancelButton_Click");
  // The empty path is what tells a cancelled choice from a made one.
  result_->folder.clear();
  close();
}
