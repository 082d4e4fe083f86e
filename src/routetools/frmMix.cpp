#include "routetools/frmMix.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <vector>

#include "foundation/Converter.h"
#include "foundation/FailedFiles.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/BusyScope.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/JobAhead.h"
#include "platform/WorkFolder.h"
#include "platform/Worker.h"
#include "platform/WindowExit.h"
#include "routetools/ScanJob.h"


namespace {

// Why a file was left as it was when the run ended before its turn (the window closed).
constexpr const char* kNotReached = "The run was stopped before this file was reached.";

// One terrain file with its texture data replaced by the blank template, through its
// work files <stem>xml and <stem>bin; empty when done, else why it was left as it was.
// The steps of a converter program, each run on the window's thread (it shows its wait
// window).
std::string BlankTerrain(const std::string& path, const std::string& stem, const std::string& blank) {
  const converter::Result toXml = converter::ToXml(path, stem + "xml");
  if (!toXml) return "It could not be converted to XML.\r\n" + toXml.Details();
  std::string xml;
  ReadTextFile(stem + "xml", xml);
  const size_t blob = xml.find("<d:blob");
  if (blob == std::string::npos) return "It holds no texture data (<d:blob).";
  if (!WriteTextFile(stem + "xml", xml.substr(0, blob) + blank)) return "Its work file could not be written.";
  if (const converter::Result toBin = converter::ToBin(stem + "xml", stem + "bin", toXml.kept); !toBin)
    return "The changed text could not be converted back.\r\n" + toBin.Details();
  const converter::ReplaceResult placed = converter::ReplaceOneOfManyOrAsk(path, stem + "bin");
  return placed ? std::string() : placed.problem;
}

// What became of one file before its turn to be put in place.
struct Blanked {
  bool reached = false;  // false: a stop came first
  bool placed = false;   // already put in place (a converter program's run)
  std::string binary;    // the blanked file, encoded, waiting to be put in place
  std::string why;       // why it is left as it was; empty when it was not refused
};

// The built-in codec's blanking of one file, in memory (a pool thread runs it ahead of
// the file's turn): decoded, cut at its first "<d:blob", the template put after it and
// encoded again, each step checked.
Blanked BlankInMemory(const std::string& path, const std::string& stem, const std::string& blank) {
  Blanked b;
  b.reached = true;
  std::string xml;
  const converter::Result toXml = converter::ToXmlText(converter::Kind::Native, path, stem + "xml", xml);
  if (!toXml) {
    b.why = "It could not be converted to XML.\r\n" + toXml.Details();
    return b;
  }
  const size_t blob = xml.find("<d:blob");
  if (blob == std::string::npos) {
    b.why = "It holds no texture data (<d:blob).";
    return b;
  }
  xml.resize(blob);
  xml += blank;
  if (const converter::Result toBin = converter::ToBinary(xml, b.binary, toXml.kept); !toBin)
    b.why = "The changed text could not be converted back.\r\n" + toBin.Details();
  return b;
}

// Blanks `files` (names in the MixMap folder) in their order, as a job: with the
// built-in codec each file is decoded, blanked and encoded ahead on the pool, and put in
// place with its backup in its turn; a converter program runs each file's steps on the
// window's thread. The question of a file with no free backup name is asked there too.
// The files a stop left untouched are named as not reached.
void BlankFiles(scanjob::Link& link, converter::Kind kind, const std::string& folder, const std::string& work,
                const std::vector<std::string>& files, const std::string& blank, FailedFiles& failed) {
  const bool native = kind == converter::Kind::Native;
  const converter::Ask ask = [&link](const std::string& question) {
    return link.Ask([question] {
             return ui::MsgBox(question, ui::vbYesNo + ui::vbExclamation + ui::vbDefaultButton2, ui::kProgramTitle);
           },
                    ui::vbNo) == ui::vbYes;
  };
  auto pathOf = [&](size_t i) { return paths::Join(folder, files[i]); };
  auto stemOf = [&](size_t i) {
    const std::string& file = files[i];
    return paths::Join(work, file.substr(0, file.size() >= 3 ? file.size() - 3 : 0));
  };
  work::JobAhead<Blanked> ahead(link.Stop(), !native);
  size_t taken = 0;
  // A file's turn: what its blanking found is kept, or its new content put in place.
  auto turn = [&](std::optional<Blanked> b) {
    const std::string path = pathOf(taken++);
    if (!b || !b->reached || link.Stopped()) {
      failed.Add(path, kNotReached);
      return;
    }
    if (!b->why.empty() || b->placed) {
      if (!b->why.empty()) failed.Add(path, b->why);
      return;
    }
    // Each step is checked: a file is only replaced by a verified conversion of its own.
    if (const converter::Result staged = converter::StageBinary(b->binary, path); !staged) {
      failed.Add(path, "The changed text could not be converted back.\r\n" + staged.Details());
      return;
    }
    const converter::ReplaceResult placed = converter::ReplaceOneOfManyOrAsk(path, converter::StagingName(path), ask);
    if (!placed) failed.Add(path, placed.problem);
  };
  const size_t kAhead = 2 * work::Pool::Shared().Size();
  for (size_t i = 0; i < files.size() && !link.Stopped(); ++i) {
    if (native) {
      ahead.Add([path = pathOf(i), stem = stemOf(i), &blank] { return BlankInMemory(path, stem, blank); });
    } else {
      ahead.Add([&link, path = pathOf(i), stem = stemOf(i), &blank] {
        Blanked b;
        link.Ask([&] {
          b.reached = b.placed = true;
          b.why = BlankTerrain(path, stem, blank);
          return 0;
        });
        return b;
      });
    }
    while (ahead.Pending() > kAhead) turn(ahead.Next());
  }
  while (ahead.Pending() > 0) turn(ahead.Next());
  while (taken < files.size()) turn(std::nullopt);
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
  ui::ClosesItsWindow(Command3);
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
  std::vector<std::string> files;  // the selected ones, in the list's order
  for (int i = 0; i < File1->count(); ++i)
    if (File1->item(i)->isSelected()) files.push_back(cp1252::FromQString(File1->item(i)->text()));
  FailedFiles failed;
  {
    // The files are worked as a job: the window repaints meanwhile, the user's clicks
    // wait until the run has ended, and a close of the window stops it between files.
    ui::BusyScope busy;
    const converter::Kind kind = converter::CurrentKind();
    scanjob::Run(files.size(), [&](scanjob::Link& link) {
      BlankFiles(link, kind, request_.mixMapFolder, work, files, blank, failed);
    });
  }
  if (failed.Empty())
    ui::MsgBox("All selected files have been modified.", ui::vbInformation, ui::kProgramTitle);
  else
    ui::MsgBox(failed.Text("These files could not be modified and were left as they were:"), ui::vbExclamation,
               ui::kProgramTitle);
}

void frmMix::Command3_Click() { close(); }
