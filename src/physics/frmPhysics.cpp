#include "physics/frmPhysics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"

namespace {
constexpr const char* kModule = "frmPhysics";
}  // namespace

frmPhysics::frmPhysics() : QWidget(nullptr, Qt::Window) {
  setObjectName("frmPhysics");
  setWindowTitle("Display Physics");
  auto* layout = new QVBoxLayout(this);
  Label1 = new QLabel(this);
  Label2 = new QLabel(this);
  Label2->setObjectName("Label2");
  Label2->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(Label1);
  layout->addWidget(Label2);
  auto* buttons = new QHBoxLayout();
  Command4 = new QPushButton("Save Changes", this);
  Command4->setObjectName("Command4");
  Command1 = new QPushButton("Exit", this);
  Command1->setObjectName("Command1");
  buttons->addStretch();
  buttons->addWidget(Command4);
  buttons->addWidget(Command1);
  layout->addLayout(buttons);
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  Form_Load();
}

void frmPhysics::Form_Load() {
  const ProcedureScope procedure("Form_Load");
  blueprintPath_ = PhysicsBlueprintPath;
  blueprintXml_ = PhysicsBlueprintXml;
  xmlStem_ = PhysicsXmlStem;
  steam_ = SteamPhysics;
  Label1->setText(steam_ ? "Steam locomotive physics" : "Diesel and electric locomotive physics");
  Label2->setText(paths::Display(blueprintPath_));
}

bool frmPhysics::Command4_Click() {
  const ProcedureScope procedure("Command4_Click");
  try {
    if (blueprintPath_.empty() || xmlStem_.empty() || !converter::IsCompleteXml(blueprintXml_)) {
      ui::MsgBox("There is no blueprint text to save; the blueprint was left as it was.",
                 ui::vbExclamation + ui::vbOKOnly);
      return false;
    }
    const std::string xmlWork = xmlStem_ + "xml";
    const std::string binWork = xmlStem_ + "bin";
    if (FileExists(xmlWork)) fileops::DeleteFile(xmlWork);
    if (!WriteTextFile(xmlWork, blueprintXml_)) return false;
    const converter::Result made = converter::ToBin(xmlWork, binWork);
    if (!made) {
      ui::MsgBox("The blueprint\r\n" + paths::DisplayText(blueprintPath_) +
                     "\r\ncould not be converted back; it was left as it was.\r\n" + made.Details(),
                 ui::vbExclamation + ui::vbOKOnly);
      return false;
    }
    if (!converter::ReplaceWithBackup(blueprintPath_, binWork).replaced) {
      ui::MsgBox("The blueprint\r\n" + paths::DisplayText(blueprintPath_) + "\r\ncould not be written; it was left as it was.",
                 ui::vbExclamation + ui::vbOKOnly);
      return false;
    }
    return true;
  } catch (const RuntimeError& e) {
    ReportError(kModule, CurrentProcedureName, e.Number(), e.Description());
    return false;
  }
}

void frmPhysics::Command1_Click() { close(); }
