/*
 * Fills a text template with the names typed by the user and saves the result under the first of
 * them. The mode in the request handed to the constructor steers the whole window: Form_Load shows
 * the boxes that mode needs, and Command1_Click picks the template and has FillTemplate put the
 * names in. Everything is checked and filled in memory first, so a refusal leaves the target
 * folder untouched.
 */
#include "utilities/frmBlue.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "foundation/ErrorModule.h"
#include "foundation/Language.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/PlainName.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/WindowExit.h"

namespace {

// The search resumes behind the inserted text, so a replacement that itself contains the searched
// word is not replaced again and the loop ends. The searched word must not be empty, since an
// empty one is found at every position.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

// An empty request has mode 0, so no name box is shown and Make Blueprint refuses.
frmBlue::frmBlue() : frmBlue(Request{}) {}

frmBlue::frmBlue(const Request& request) : QWidget(nullptr), request_(request) {
  setAttribute(Qt::WA_DeleteOnClose);
  ui::WindowSlot<frmBlue>() = this;
  setObjectName("frmBlue");
  setWindowTitle("BluePrint Designer");
  auto* grid = new QGridLayout(this);
  Label2 = new QLabel("Label2", this);
  Label2->setObjectName("Label2");
  grid->addWidget(Label2, 0, 0, 1, 2);
  // All five rows start hidden; Form_Load shows the first two or three of them.
  for (int i = 0; i < 5; ++i) {
    Label1[i] = new QLabel("Name:", this);
    Label1[i]->setObjectName(QString("Label1_%1").arg(i));
    Text1[i] = new QLineEdit(this);
    Text1[i]->setObjectName(QString("Text1_%1").arg(i));
    Label1[i]->hide();
    Text1[i]->hide();
    grid->addWidget(Label1[i], i + 1, 0);
    grid->addWidget(Text1[i], i + 1, 1);
  }
  Command1 = new QPushButton("&Make Blueprint", this);
  Command1->setObjectName("Command1");
  Command2 = new QPushButton("&Exit", this);
  Command2->setObjectName("Command2");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Command1);
  buttons->addWidget(Command2);
  grid->addLayout(buttons, 6, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(5, 1);
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  ui::ClosesItsWindow(Command2);
  resize(460, 260);
  // Comes last because it writes to the labels, boxes and buttons created above.
  Form_Load();
}

const char* frmBlue::TemplateName(int32_t mode) {
  switch (mode) {
    case 1: return "Blue_Named.xml";
    case 2: return "Blue_Series.xml";
    case 3: return "Blue_Route.xml";
    default: return "";
  }
}

std::string frmBlue::FillTemplate(std::string text, int32_t mode, const std::array<std::string, 3>& names) {
  ReplaceAll(text, "ZZZZZZ", names[0]);
  std::string second = names[1];
  // The length test comes first because size() - 4 would wrap round for a shorter name. "yard"
  // becomes "yard.csv", "yard.csv" stays as it is, and an empty name becomes ".csv".
  if (mode != 3 && (second.size() < 4 || second.compare(second.size() - 4, 4, ".csv") != 0)) second += ".csv";
  ReplaceAll(text, "XXXXXX", second);
  if (mode == 3) ReplaceAll(text, "YYYYYY", names[2]);
  return text;
}

void frmBlue::Form_Load() {
  const ProcedureScope procedure("Form_Load");
  RunStep("frmBlue", [&] {
    SetCaptions({{this, 114}, {Command1, 423}, {Command2, 9}});
    struct Row {
      long heading;
      int boxes;
      long labels[3];
    };
    // One row for each mode, in mode order: the heading's text number, the number of boxes, and
    // the text numbers of their labels. Mode 3 reads kRows[2], so it gets heading 110 and three
    // boxes labelled 111, 112 and 113; the 0 in the two-box rows is not read.
    static constexpr Row kRows[] = {{105, 2, {106, 107, 0}}, {108, 2, {109, 107, 0}}, {110, 3, {111, 112, 113}}};
    if (request_.mode < 1 || request_.mode > 3) return;
    const Row& row = kRows[request_.mode - 1];
    Label2->setText(cp1252::ToQString(LanguageText(row.heading)));
    for (int i = 0; i < row.boxes; ++i) {
      Label1[i]->setText(cp1252::ToQString(LanguageText(row.labels[i])));
      Label1[i]->show();
      Text1[i]->show();
    }
  });
}

void frmBlue::Command1_Click() {
  const ProcedureScope procedure("Command1_Click");
  const char* templateName = TemplateName(request_.mode);
  std::array<std::string, 3> names;
  for (int i = 0; i < 3; ++i) names[i] = cp1252::FromQString(Text1[i]->text());
  auto refuse = [](const std::string& why) {
    ui::MsgBox("No blueprint was written: " + why, ui::vbExclamation, ui::kProgramTitle);
  };
  if (*templateName == '\0') return refuse("the designer was opened without a kind of blueprint to make.");
  if (request_.blueprintFolder.empty()) return refuse("no folder to write it to was given.");
  // The first name is also the file name joined to the folder below, so a separator or a drive in
  // it could lead the write elsewhere.
  if (!paths::IsPlainName(names[0]))
    return refuse("the name must be one plain file name, without \\, / or a drive.");
  const std::string templatePath = paths::ProgramFile("BluePrints\\" + std::string(templateName));
  if (!FileExists(templatePath)) return refuse("its template " + paths::DisplayText(templatePath) + " is missing.");
  ui::BusyScope busy;
  std::string text;
  try {
    ReadTextFile(templatePath, text);
  } catch (const RuntimeError& e) {
    return refuse("its template could not be read: " + e.Description());
  }
  text = FillTemplate(text, request_.mode, names);
  // When the write reports failure, the message that names the folder is left out.
  if (!WriteTextFile((paths::InternalPath(request_.blueprintFolder) / (names[0] + ".xml")).Text(), text)) return;
  ui::MsgBox("Your template has been written to:-\r\n" + paths::DisplayText(request_.blueprintFolder),
             ui::vbInformation, ui::kProgramTitle);
}

void frmBlue::Command2_Click() { close(); }
