/*
 * Shows what one folder directly holds: sub-folders in one box, everything else in a second and
 * two summary lines in a third. A press of Start passes the fixed path to ShowFolderList, which
 * reads the folder, then splits and sorts the entries in memory and fills the boxes last, so a
 * failed read leaves them as they were. The boxes are not emptied between runs and so carry their
 * lines from one press to the next.
 */
#include "utilities/frmCount.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <vector>

#include "foundation/ErrorModule.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "platform/WindowExit.h"

frmCount::frmCount() : QWidget(nullptr) {
  setAttribute(Qt::WA_DeleteOnClose);
  ui::WindowSlot<frmCount>() = this;
  setObjectName("frmCount");
  setWindowTitle("Form1");
  auto* grid = new QGridLayout(this);
  List1 = new QListWidget(this);
  List1->setObjectName("List1");
  List2 = new QListWidget(this);
  List2->setObjectName("List2");
  List3 = new QListWidget(this);
  List3->setObjectName("List3");
  Command1 = new QPushButton("Start", this);
  Command1->setObjectName("Command1");
  Command2 = new QPushButton("Close Program", this);
  Command2->setObjectName("Command2");
  grid->addWidget(List1, 0, 0);
  grid->addWidget(List2, 0, 1);
  grid->addWidget(List3, 1, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Command1);
  buttons->addWidget(Command2);
  grid->addLayout(buttons, 2, 0, 1, 2);
  grid->setRowStretch(0, 3);
  grid->setRowStretch(1, 1);
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  ui::ClosesItsWindow(Command2);
  resize(640, 420);
}

void frmCount::Command1_Click() {
  const ProcedureScope procedure("Command1_Click");
  ShowFolderList(kFolder);
}

void frmCount::Command2_Click() { close(); }

void frmCount::ShowFolderList(const std::string& folder) {
  std::error_code ec;
  const std::vector<paths::InternalPath::Entry> entries = paths::InternalPath(folder).Entries(ec);
  if (ec) {
    ui::MsgBox("The folder\r\n" + paths::DisplayText(folder) + "\r\ndoes not exist or cannot be read.",
               ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  // Everything that is no folder is counted as a file (a link to a file, a broken link).
  std::vector<std::string> folders, files;
  for (const paths::InternalPath::Entry& entry : entries) (entry.folder ? folders : files).push_back(entry.name);
  // By name, letters compared without case, as the simulator's file system lists them.
  auto byName = [](const std::string& a, const std::string& b) {
    // Both names are raised only for the comparison and listed as they are: "alpha" comes before
    // "Beta". Names equal but for case compare as equal, and std::sort promises no order between
    // them.
    return cp1252::Upper(a) < cp1252::Upper(b);
  };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  std::string base = folder;
  // "C:\Assets" gets its "\" here, so the entry "Sounds" becomes "C:\Assets\Sounds"; a path that
  // already ends in "\", as kFolder does, is not doubled.
  if (base.empty() || base.back() != '\\') base += '\\';
  for (const std::string& f : folders) List1->addItem(cp1252::ToQString(paths::DisplayText(base + f)));
  for (const std::string& f : files) List2->addItem(cp1252::ToQString(paths::DisplayText(base + f)));
  // The number is that of the box, earlier runs included: with 3 sub-folders the first run says 3,
  // the second 6.
  List3->addItem(QString("There are %1 Folders").arg(List1->count()));
  List3->addItem(QString("There are %1 Files").arg(List2->count()));
}
