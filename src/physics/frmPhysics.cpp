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

frmPhysics::frmPhysics(const Request& request) : QWidget(nullptr, Qt::Window), request_(request) {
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
  Label1->setText(request_.steam ? "Steam locomotive physics" : "Diesel and electric locomotive physics");
  Label2->setText(paths::Display(request_.blueprintPath));
}

bool frmPhysics::Command4_Click() {
  const ProcedureScope procedure("Command4_Click");
  bool saved = false;
  RunStep(kModule, [&] {
    if (request_.blueprintPath.empty() || request_.xmlStem.empty() ||
        !converter::IsCompleteXml(request_.blueprintXml)) {
      ui::MsgBox("There is no blueprint text to save; the blueprint was left as it was.",
                 ui::vbExclamation + ui::vbOKOnly);
      return;
    }
    const std::string xmlWork = request_.xmlStem + "xml";
    const std::string binWork = request_.xmlStem + "bin";
    if (FileExists(xmlWork)) fileops::DeleteFile(xmlWork);
    if (!WriteTextFile(xmlWork, request_.blueprintXml)) return;
    const converter::Result made = converter::ToBin(xmlWork, binWork);
    if (!made) {
      ui::MsgBox("The blueprint\r\n" + paths::DisplayText(request_.blueprintPath) +
                     "\r\ncould not be converted back; it was left as it was.\r\n" + made.Details(),
                 ui::vbExclamation + ui::vbOKOnly);
      return;
    }
    if (!converter::ReplaceWithBackup(request_.blueprintPath, binWork).replaced) {
      ui::MsgBox("The blueprint\r\n" + paths::DisplayText(request_.blueprintPath) + "\r\ncould not be written; it was left as it was.",
                 ui::vbExclamation + ui::vbOKOnly);
      return;
    }
    saved = true;
  });
  return saved;
}

void frmPhysics::Command1_Click() { close(); }
