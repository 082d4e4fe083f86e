/*
 * Clears the simulator's Temp folder, either the files picked in one folder or the whole tree. The
 * Temp path is stored once in temp_ while the window loads, and the lists and both deletes work
 * from that one value. A folder opened in Dir1 passes through Dir1_Change, which either sends the
 * list back to Temp or hands the path on to File1, the list the selected delete reads. Both
 * deletes gather what failed with its reason, show it in one message and then close the window.
 * Open is the way in, because it checks that Temp exists before the window is built.
 */
#include "utilities/frmFolder6.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "foundation/ErrorModule.h"
#include "foundation/FailedFiles.h"
#include "foundation/Language.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/TreeRemoval.h"
#include "platform/Worker.h"
#include "platform/WindowExit.h"

namespace {

// True when `folder` is `temp` or lies below it (letter case ignored, as the simulator's
// file system does).
bool WithinTemp(const std::string& folder, const std::string& temp) {
  // The character after the common part must be a backslash, or a sibling would pass: with temp
  // "C:\RW\Temp" (10 characters) "C:\RW\Temp\a" is inside, while "C:\RW\Temp2" has a "2" at index
  // 10 and is not. The size test comes first so that this index exists. `temp` must come without a
  // closing backslash, and only spelling is compared.
  const std::string f = cp1252::Lower(folder), t = cp1252::Lower(temp);
  return f == t || (f.size() > t.size() && f.compare(0, t.size(), t) == 0 && f[t.size()] == '\\');
}

}  // namespace

std::string frmFolder6::TempFolder() { return paths::Join(SimulatorPath, "Temp"); }

void frmFolder6::Open(bool modal) {
  if (SimulatorPath.empty()) {
    ui::MsgBox("The simulator folder is not set (Options), so there is no Temp folder to clear.",
               ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  const std::string temp = TempFolder();
  if (!paths::InternalPath(temp).IsFolder()) {
    ui::MsgBox("The simulator has no Temp folder:\r\n" + paths::DisplayText(temp) + "\r\nNothing was deleted.",
               ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  if (modal) ui::ShowModal<frmFolder6>();
  else ui::ShowModeless<frmFolder6>();
}

frmFolder6::frmFolder6() : QWidget(nullptr) {
  // Qt deletes the window after an accepted close, so it has to be created on the heap and no
  // pointer to it may be kept beyond that.
  setAttribute(Qt::WA_DeleteOnClose);
  ui::WindowSlot<frmFolder6>() = this;
  setObjectName("frmFolder6");
  setWindowTitle("Select Temp Folder");
  auto* grid = new QGridLayout(this);
  Drive1 = new ui::DriveListBox(this);
  Drive1->setObjectName("Drive1");
  Dir1 = new ui::DirListBox(this);
  Dir1->setObjectName("Dir1");
  File1 = new ui::FileListBox(this);
  File1->setObjectName("File1");
  File1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  Text1 = new QLineEdit(this);
  Text1->setObjectName("Text1");
  Text1->setReadOnly(true);
  Command1 = new QPushButton("Delete Selected", this);
  Command1->setObjectName("Command1");
  Command2 = new QPushButton("Delete All", this);
  Command2->setObjectName("Command2");
  Command3 = new QPushButton("Exit", this);
  Command3->setObjectName("Command3");
  grid->addWidget(Drive1, 0, 0);
  grid->addWidget(Dir1, 1, 0);
  grid->addWidget(File1, 0, 1, 2, 1);
  grid->addWidget(Text1, 2, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Command1);
  buttons->addWidget(Command2);
  buttons->addWidget(Command3);
  grid->addLayout(buttons, 3, 0, 1, 2);
  grid->setRowStretch(1, 1);
  // The lists stay inside Temp: its drive is the only one offered.
  Drive1->setEnabled(false);
  Dir1->OnChange = [this] { Dir1_Change(); };
  connect(Drive1, &QComboBox::currentIndexChanged, this, [this](int) { Drive1_Change(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  ui::ClosesItsWindow(Command3);
  resize(560, 420);
  // Comes last because Form_Load writes to the buttons and lists, which are null until created
  // above. Dir1's handler is set by then as well, so a change reported for the first path reaches
  // Dir1_Change.
  Form_Load();
}

void frmFolder6::Form_Load() {
  LoadCaptions("frmFolder6", {{this, 550}, {Command1, 80}, {Command2, 551}, {Command3, 9}});
  temp_ = TempFolder();
  // Without the block, choosing the drive could run Drive1_Change and set Dir1's path once more
  // before the line below does. The drive is the first two characters, "C:" for "C:\RW\Temp".
  Drive1->blockSignals(true);
  Drive1->SetDrive(temp_.substr(0, 2));
  Drive1->blockSignals(false);
  Dir1->SetPath(temp_);
}

void frmFolder6::Drive1_Change() {
  // The drive box is fixed on Temp's drive; a change from code goes back to Temp.
  Dir1->SetPath(temp_);
}

void frmFolder6::Dir1_Change() {
  // A folder above Temp is not offered: opening one goes back to Temp.
  if (!WithinTemp(Dir1->Path(), temp_)) {
    // temp_ itself passes WithinTemp, so a change raised by this call cannot loop. The return
    // keeps the refused folder out of Text1 and File1.
    Dir1->SetPath(temp_);
    return;
  }
  RunStep("frmFolder6", "Dir1_Change", [&] {
    Text1->setText(cp1252::ToQString(paths::DisplayText(Dir1->Path())));
    File1->SetPath(Dir1->Path());
  });
}

void frmFolder6::Command1_Click() {
  ProcedureScope scope("Command1_Click");
  // The selected files of the folder shown, which lies inside Temp.
  const std::string folder = File1->Path();
  FailedFiles failed;
  if (WithinTemp(folder, temp_)) {
    // Rows are taken from last to first, so the message names failed files in that order too. One
    // failure does not end the loop.
    for (int i = File1->ListCount() - 1; i >= 0; --i) {
      if (!File1->item(i)->isSelected()) continue;
      const paths::InternalPath file = paths::InternalPath(folder) / File1->List(i);
      std::error_code ec;
      // WithinTemp above looked only at the folder's spelling. This test is made for each file
      // just before its removal, and a file that fails it is named and stays on disk.
      if (!paths::ResolvesInside(file.Text(), temp_)) {
        failed.Add(file.Text(), "It lies outside the Temp folder.");
      } else if (!file.Remove(ec)) {
        // A failed removal with no error code set is taken to mean that the file went away after
        // the list was filled.
        failed.Add(file.Text(), ec ? ec.message() : "It is no longer there.");
      }
    }
  }
  if (!failed.Empty()) ui::MsgBox(failed.Text("These files could not be deleted:"), ui::vbExclamation, ui::kProgramTitle);
  close();
}

void frmFolder6::Command2_Click() {
  ProcedureScope scope("Command2_Click");
  // Whatever cannot be deleted (a file in use, a folder the user may not change) stays,
  // the rest goes all the same; Temp is made again where missing. What stayed is named.
  std::vector<paths::LeftInTree> left;
  {
    ui::BusyScope busy;
    const std::string temp = temp_;
    // The job ignores its stop flag, so a delete once begun runs to its end. It fills `left` by
    // reference, which is why that list is declared outside the block and outlives the job.
    work::Run(busy, [&](const work::StopFlag&) { return paths::RemoveTreeNaming(paths::InternalPath(temp), left); });
    MakeFolderPath(temp_);
  }
  // Looked at after the block, so the busy state has ended before the message opens.
  if (!left.empty()) {
    FailedFiles failed;
    for (const paths::LeftInTree& entry : left) failed.Add(entry.path, entry.why);
    ui::MsgBox(failed.Text("Everything else in the Temp folder was deleted; these could not be deleted:"),
               ui::vbExclamation, ui::kProgramTitle);
  }
  close();
}

void frmFolder6::Command3_Click() { close(); }
