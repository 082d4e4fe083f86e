/*
 * A folder picker with two uses, fixed when the window is made. In backup mode Confirm stores the
 * chosen path in the shared BackupFolder and closes. Otherwise Confirm builds a set of developer
 * folders below the chosen one and, if the user agrees, a matching set below Assets. The drive
 * list drives the folder list, and both write their choice into the path box; Confirm reads only
 * that box, so a typed path counts as much as a picked one.
 */
#include "utilities/frmFolder.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "foundation/ErrorModule.h"
#include "foundation/FailedFiles.h"
#include "foundation/Language.h"
#include "foundation/SharedState.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/DirListBox.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "utilities/DeveloperFolders.h"

namespace {

const char* const kExists =
    "A folder with that name already exists. Do you wish to proceed adding\r\nany missing sub-folders ?";

// Handed to BuildSet as its way to put the question about an existing folder; any answer but Yes
// is a refusal.
bool AskYesNo(const std::string& question) {
  return ui::MsgBox(question, ui::vbYesNo + ui::vbExclamation, ui::kProgramTitle) == ui::vbYes;
}

}  // namespace

frmFolder::frmFolder() : frmFolder(Request{}) {}

frmFolder::frmFolder(const Request& request) : QWidget(nullptr), mode_(request.mode) {
  setAttribute(Qt::WA_DeleteOnClose);
  ui::WindowSlot<frmFolder>() = this;
  setObjectName("frmFolder");
  setWindowTitle("Select your Developer Folder");
  auto* grid = new QGridLayout(this);
  Drive1 = new ui::DriveListBox(this);
  Drive1->setObjectName("Drive1");
  Dir1 = new ui::DirListBox(this);
  Dir1->setObjectName("Dir1");
  Text1 = new QLineEdit(this);
  Text1->setObjectName("Text1");
  Label1 = new QLabel("Enter Folder Name for Add-ON", this);
  Label1->setObjectName("Label1");
  Text2 = new QLineEdit(this);
  Text2->setObjectName("Text2");
  Command1 = new QPushButton("Confirm", this);
  Command1->setObjectName("Command1");
  grid->addWidget(Drive1, 0, 0, 1, 2);
  grid->addWidget(Dir1, 1, 0, 1, 2);
  grid->addWidget(Text1, 2, 0, 1, 2);
  grid->addWidget(Label1, 3, 0);
  grid->addWidget(Text2, 3, 1);
  grid->addWidget(Command1, 4, 0, 1, 2);
  grid->setRowStretch(1, 1);
  Dir1->OnChange = [this] { Dir1_Change(); };
  connect(Drive1, &QComboBox::currentIndexChanged, this, [this](int) { Drive1_Change(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  resize(440, 460);
  Form_Load();
}

void frmFolder::Form_Load() {
  RunQuietly([&] { SetCaptions({{this, 140}, {Command1, 142}, {Label1, 143}}); });
  // The lists open `folder`; one that is not there leaves them on its drive's current
  // folder.
  auto openAt = [this](const std::string& folder) {
    // Signals are held back because a change of drive would run Drive1_Change, which moves the
    // folder list to the drive's current folder and overwrites the path box.
    Drive1->blockSignals(true);
    // The first two characters are the drive: "E:\Backup" gives "E:".
    Drive1->SetDrive(folder.substr(0, 2));
    Drive1->blockSignals(false);
    Dir1->SetPath(paths::InternalPath(folder).IsFolder() ? folder : ui::DriveCurrentFolder(Drive1->Drive()));
  };
  if (BackupMode()) {
    RunQuietly([&] { SetCaptions({{this, 277}}); });
    Label1->hide();
    Text2->hide();
    // The lists start at the backup folder there is, else at the process's folder.
    RunQuietly([&] {
      if (!BackupFolder.empty()) {
        openAt(BackupFolder);
        // Written after openAt, so the box names the stored folder even when the lists had to fall
        // back to another.
        Text1->setText(cp1252::ToQString(paths::DisplayText(BackupFolder)));
      } else {
        openAt(ui::CurrentFolder());
      }
    });
    return;
  }
  RunQuietly([&] { openAt(paths::Join(SimulatorPath, "Source")); });
}

// Trailing "\" are dropped only while more than three characters remain: "D:\Backup\" gives
// "D:\Backup", but "D:\" stays whole, because "D:" alone would mean the drive's current folder.
std::string frmFolder::PathBox() const {
  std::string path = paths::FromDisplayText(cp1252::FromQString(Text1->text()));
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}

void frmFolder::Drive1_Change() {
  RunQuietly([&] {
    Dir1->SetPath(ui::DriveCurrentFolder(Drive1->Drive()));
    Text1->setText(cp1252::ToQString(paths::DisplayText(Dir1->Path())));
  });
}

void frmFolder::Dir1_Change() { Text1->setText(cp1252::ToQString(paths::DisplayText(Dir1->Path()))); }

void frmFolder::Command1_Click() {
  if (BackupMode()) {
    BackupFolder = PathBox();
    close();
    return;
  }
  const std::string folder = PathBox();
  const std::string name = cp1252::FromQString(Text2->text());
  // The new folder lies below the chosen one: relative names only.
  if (!devfolders::IsRelativeFolderName(name)) {
    ui::MsgBox("\"" + name + "\" is not a folder name: give one name (or names joined by \\) without \"..\", a "
               "drive or any of : * ? \" < > |. Nothing was set up.",
               ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  // With no name given, the set is built in the chosen folder itself.
  const std::string base = name.empty() ? folder : paths::Join(folder, name);
  FailedFiles failed;
  // Returns false only when the user declined. Folders that could not be created do not stop the
  // work; they gather in `failed` over both calls and are told once at the end. The busy scope
  // ends with each call, before the next question is asked.
  auto build = [&](const std::string& b) {
    ui::BusyScope busy;
    const devfolders::Outcome built = devfolders::BuildSet(b, kExists, AskYesNo);
    for (const std::string& f : built.failed) failed.Add(f, "It could not be created.");
    return !built.declined;
  };
  if (!build(base)) return;
  if (ui::MsgBox("Do you also wish to set up a similar set of folders in\r\nthe Assets folder?",
                 ui::vbYesNo + ui::vbQuestion, ui::kProgramTitle) != ui::vbYes)
    return;
  // The twin is worked out from the chosen folder alone and the name joined afterwards, so both
  // sets end in the same name.
  const std::string twin = devfolders::AssetsTwin(folder, SimulatorPath);
  if (!build(name.empty() ? twin : paths::Join(twin, name))) return;
  if (!failed.Empty()) {
    ui::MsgBox(failed.Text("These folders could not be set up:"), ui::vbExclamation, ui::kProgramTitle);
    // The window stays open after failures, so the user can change the path or name and confirm
    // again; only full success closes it.
    return;
  }
  ui::MsgBox("Your Provider and Product folders have been set up", ui::vbInformation, ui::kProgramTitle);
  close();
}
