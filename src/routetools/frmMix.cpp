#include "routetools/frmMix.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/Converter.h"
#include "foundation/FailedFiles.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/BusyScope.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/WorkFolder.h"


namespace {

// One terrain file with its texture data replaced by the blank template, through its
// work files <stem>xml and <stem>bin; empty when done, else why it was left as it was.
std::string BlankTerrain(const std::string& path, const std::string& stem, const std::string& blank) {
  if (const converter::Result toXml = converter::ToXml(path, stem + "xml"); !toXml)
    return "It could not be converted to XML.\r\n" + toXml.Details();
  std::string xml;
  ReadTextFile(stem + "xml", xml);
  const size_t blob = xml.find("<d:blob");
  if (blob == std::string::npos) return "It holds no texture data (<d:blob).";
  if (!WriteTextFile(stem + "xml", xml.substr(0, blob) + blank)) return "Its work file could not be written.";
  if (const converter::Result toBin = converter::ToBin(stem + "xml", stem + "bin"); !toBin)
    return "The changed text could not be converted back.\r\n" + toBin.Details();
  const converter::ReplaceResult placed = converter::ReplaceWithBackupOrAsk(path, stem + "bin");
  return placed ? std::string() : placed.problem;
}

}  // namespace

frmMix::frmMix(const Request& request) : QWidget(nullptr), request_(request) {
  setWindowTitle("Clear MixMap Files");
  auto* outer = new QVBoxLayout(this);
  File1 = new QListWidget(this);
  File1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  outer->addWidget(File1);
  auto* buttons = new QHBoxLayout;
  Command1 = new QPushButton("Select All", this);
  Command2 = new QPushButton("Process", this);
  Command3 = new QPushButton("Exit", this);
  for (QPushButton* b : {Command1, Command2, Command3}) buttons->addWidget(b);
  outer->addLayout(buttons);
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  resize(420, 480);
  Form_Load();
}

void frmMix::Form_Load() {
  if (!paths::InternalPath(request_.mixMapFolder).IsFolder()) {
    ui::MsgBox("The route's terrain folder " + paths::DisplayText(request_.mixMapFolder) +
                   "\r\ncannot be found, so there are no terrain files to change.",
               ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  // Every file of the folder, hidden ones left out, in name order.
  std::vector<std::string> names;
  for (std::string& name : paths::InternalPath(request_.mixMapFolder).FileNames())
    if (!name.empty() && name[0] != '.') names.push_back(std::move(name));
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return cp1252::Lower(a) < cp1252::Lower(b);
  });
  for (const std::string& name : names) File1->addItem(cp1252::ToQString(name));
}

void frmMix::Command1_Click() { File1->selectAll(); }

void frmMix::Command2_Click() {
  std::string blank;
  const std::string blankFile = paths::ProgramFile("Templates\\BlankTerrain.txt");
  if (FileExists(blankFile)) ReadTextFile(blankFile, blank);
  if (blank.empty()) {
    ui::MsgBox("The template " + paths::DisplayText(blankFile) + "\r\nis missing or empty, so no file was changed.", ui::vbExclamation,
               ui::kProgramTitle);
    return;
  }
  const std::string work = workfolder::Ensure("Mix");
  FailedFiles failed;
  {
    // The window repaints between files; the user's clicks wait until the run has ended.
    ui::BusyScope busy;
    for (int i = 0; i < File1->count(); ++i) {
      if (!File1->item(i)->isSelected()) continue;
      const std::string file = cp1252::FromQString(File1->item(i)->text());
      const std::string path = paths::Join(request_.mixMapFolder, file);
      const std::string stem = paths::Join(work, file.substr(0, file.size() >= 3 ? file.size() - 3 : 0));
      // Each step is checked: a file is only replaced by a verified conversion of its own.
      if (const std::string why = BlankTerrain(path, stem, blank); !why.empty()) failed.Add(path, why);
      busy.LetEventsRunEvery();
    }
  }
  if (failed.Empty())
    ui::MsgBox("All selected files have been modified.", ui::vbInformation, ui::kProgramTitle);
  else
    ui::MsgBox(failed.Text("These files could not be modified and were left as they were:"), ui::vbExclamation,
               ui::kProgramTitle);
}

void frmMix::Command3_Click() { close(); }
