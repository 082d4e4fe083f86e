/*
 * Sets up the folder set of one provider and product below both the Source and the Assets folder
 * of the simulator. Command1_Click checks both names before anything is created, then has
 * devfolders::BuildSet work on the two trees in turn, with AskYesNo passed along for its question.
 * Folders that could not be created in either tree are gathered into one message. The window
 * closes by itself only after a full success; otherwise it stays open with the typed names.
 */
#include "utilities/frmSetAS.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "foundation/FailedFiles.h"
#include "foundation/SharedState.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/InternalPath.h"
#include "platform/PlainName.h"
#include "platform/SingleWindow.h"
#include "platform/WindowExit.h"
#include "utilities/DeveloperFolders.h"

namespace {

// Anything but Yes counts as a refusal.
bool AskYesNo(const std::string& question) {
  return ui::MsgBox(question, ui::vbYesNo + ui::vbExclamation, ui::kProgramTitle) == ui::vbYes;
}

}  // namespace

frmSetAS::frmSetAS() : QWidget(nullptr) {
  setAttribute(Qt::WA_DeleteOnClose);
  ui::WindowSlot<frmSetAS>() = this;
  setObjectName("frmSetAS");
  setWindowTitle("Set up new Asset & Source folder trees.");
  auto* grid = new QGridLayout(this);
  Label1 = new QLabel(this);
  Label1->setObjectName("Label1");
  Label1->setWordWrap(true);
  Label2[0] = new QLabel("Provider:", this);
  Label2[1] = new QLabel("Product:", this);
  Text1 = new QLineEdit(this);
  Text1->setObjectName("Text1");
  Text2 = new QLineEdit(this);
  Text2->setObjectName("Text2");
  Command1 = new QPushButton("Process", this);
  Command1->setObjectName("Command1");
  Command2 = new QPushButton("Cancel", this);
  Command2->setObjectName("Command2");
  grid->addWidget(Label1, 0, 0, 1, 2);
  grid->addWidget(Label2[0], 1, 0);
  grid->addWidget(Text1, 1, 1);
  grid->addWidget(Label2[1], 2, 0);
  grid->addWidget(Text2, 2, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Command1);
  buttons->addWidget(Command2);
  grid->addLayout(buttons, 3, 0, 1, 2);
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  ui::ClosesItsWindow(Command2);
  Label1->setText(
      "Enter your Provider and Product names below (preferably without spaces or accented letters) and "
      "a complete set of sub-folders will be set up "
      "for you in both the Assets and Source folders of TS2019");
  resize(460, 200);
}

void frmSetAS::Command1_Click() {
  const std::string provider = cp1252::FromQString(Text1->text());
  const std::string product = cp1252::FromQString(Text2->text());
  // Each name becomes one folder: a name with a separator, "..", or a character no
  // folder name may hold would put the set somewhere else, or nowhere.
  for (const std::string& name : {provider, product}) {
    if (!paths::IsPlainName(name)) {
      ui::MsgBox("\"" + name + "\" is not a name a folder can have: give the provider and the product each one "
                 "plain name, without \\ / : * ? \" < > | or \"..\". Nothing was set up.",
                 ui::vbExclamation, ui::kProgramTitle);
      return;
    }
  }
  FailedFiles failed;
  {
    ui::BusyScope busy;
    // Source comes first, so the order decides what a refusal leaves behind: declined at Source,
    // Assets is not touched; declined at Assets, whatever was built below Source remains.
    const struct {
      const char* tree;
      const char* question;
    } trees[] = {
        {"Source", "A Source folder with that name already exists. Do you wish to proceed adding\r\nany missing sub-folders ?"},
        {"Assets", "An Assets folder with that name already exists. Do you wish to proceed adding\r\nany missing sub-folders ?"},
    };
    for (const auto& t : trees) {
      const devfolders::Outcome built =
          devfolders::BuildSet((paths::InternalPath(SimulatorPath) / t.tree / provider / product).Text(), t.question, AskYesNo);
      // A refusal ends the whole method, not just this tree: no closing message appears and the
      // window stays open.
      if (built.declined) return;
      for (const std::string& f : built.failed) failed.Add(f, "It could not be created.");
    }
  }
  if (!failed.Empty()) {
    ui::MsgBox(failed.Text("These folders could not be set up:"), ui::vbExclamation, ui::kProgramTitle);
    // Returns without closing, so the user can press Process again with the same names once the
    // cause is removed.
    return;
  }
  ui::MsgBox("Your Provider and Product folders have been set up", ui::vbInformation, ui::kProgramTitle);
  close();
}

void frmSetAS::Command2_Click() { close(); }
