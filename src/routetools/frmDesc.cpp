/*
 * Builds the description window and, on OK, turns its five boxes into one HTML page. The
 * constructor creates and wires the controls, then has Form_Load replace most captions with
 * numbered language texts. Command1_Click merges the boxes into the template, stages the page in a
 * work folder and has the converter put it in the folder from the request. Its result decides
 * whether the window closes.
 */
#include "routetools/frmDesc.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/WorkFolder.h"
#include "routetools/RouteToolsShared.h"
#include "routetools/RouteTrackTools.h"

namespace {

constexpr const char* kWindow = "frmDesc";

using cp1252::Q;

// A multi-line box's text with CR LF line breaks.
std::string Lines(const QPlainTextEdit* box) {
  // Carriage returns are dropped and each line feed becomes a pair, so "a\nb" and "a\r\nb" both
  // give "a\r\nb", never a doubled CR.
  std::string text = cp1252::FromQString(box->toPlainText());
  std::string out;
  for (char c : text) {
    if (c == '\n') out += "\r\n";
    else if (c != '\r') out += c;
  }
  return out;
}

}  // namespace

// The request is copied into a const member, so the target folder stays fixed for the window's
// life. Form_Load must come last, as it writes to labels created here.
frmDesc::frmDesc(const Request& request) : QWidget(nullptr), request_(request) {
  setWindowTitle("Description Editor");
  auto* grid = new QGridLayout(this);
  Label1 = new QLabel("Use this form to compose a description of your route.", this);
  Label2 = new QLabel("(Empty boxes will be ignored)", this);
  Label3 = new QLabel("Title:", this);
  Label4 = new QLabel("Sub-Title:", this);
  Text1 = new QLineEdit(this);
  Text2 = new QLineEdit(this);
  Text3 = new QPlainTextEdit(this);
  Text4 = new QPlainTextEdit(this);
  Text5 = new QPlainTextEdit(this);
  Command1 = new QPushButton("&OK", this);
  Command2 = new QPushButton("&Cancel", this);
  grid->addWidget(Label1, 0, 0, 1, 2);
  grid->addWidget(Label2, 1, 0, 1, 2);
  grid->addWidget(Label3, 2, 0);
  grid->addWidget(Text1, 2, 1);
  grid->addWidget(Label4, 3, 0);
  grid->addWidget(Text2, 3, 1);
  const char* paragraphs[] = {"Para1:", "Para2:", "Para3:"};
  QPlainTextEdit* boxes[] = {Text3, Text4, Text5};
  for (int i = 0; i < 3; ++i) {
    grid->addWidget(new QLabel(paragraphs[i], this), 4 + i, 0, Qt::AlignTop);
    grid->addWidget(boxes[i], 4 + i, 1);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Command1);
  buttons->addWidget(Command2);
  // The paragraph boxes take rows 4 + i, that is 4 to 6, so row 7 is the first free one.
  grid->addLayout(buttons, 7, 0, 1, 2);
  resize(640, 560);
  // A false result keeps the window open with the typed text, so the user can try again.
  connect(Command1, &QPushButton::clicked, this, [this] {
    if (Command1_Click()) close();
  });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  Form_Load();
}

frmDesc::~frmDesc() = default;

// If a lookup throws, the captions after it keep the English text from the constructor.
void frmDesc::Form_Load() {
  const ProcedureScope procedure("Form_Load");
  RunStep(kWindow, "Form_Load", [&] {
    setWindowTitle(Q(LanguageText(133)));
    Label1->setText(Q(LanguageText(134)));
    Label2->setText(Q(LanguageText(135)));
    Label3->setText(Q(LanguageText(136)));
    Label4->setText(Q(LanguageText(137)));
    Command2->setText(Q(LanguageText(103)));
  });
}

bool frmDesc::Command1_Click() {
  const ProcedureScope procedure("Command1_Click");
  const std::string templateFile = paths::ProgramFile("Templates\\Description.txt");
  if (!FileExists(templateFile)) {
    ui::MsgBox("The template " + paths::DisplayText(templateFile) + "\r\nis missing, so no description was written.",
               ui::vbExclamation, ui::kProgramTitle);
    return false;
  }
  // Set only at the very end of the step: a return inside the lambda leaves just the step, and an
  // exception skips the rest, so both count as not saved.
  bool saved = false;
  RunStep(kWindow, "Command1_Click", [&] {
    std::string text;
    ReadTextFile(templateFile, text);
    // The values go by position: title, sub-title, then the three paragraphs. Only the multi-line
    // boxes need Lines.
    text = routetrack::ComposeDescription(
        text, {cp1252::FromQString(Text1->text()), cp1252::FromQString(Text2->text()), Lines(Text3), Lines(Text4),
               Lines(Text5)});
    // Written beside the program first; an existing page is kept as a backup.
    const std::string work = workfolder::Ensure(kDescriptionWorkFolder);
    const std::string staged = paths::Join(work, "Description.html");
    // The target folder has to exist before the staged page can be moved into it.
    MakeFolderPath(request_.folder);
    const std::string target = paths::Join(request_.folder, "Description.html");
    // One message tells a failure: the user's file and why, never the work file's name.
    std::string why;
    try {
      fileops::ReplaceFileBytes(paths::InternalPath(staged).Native(), text);
    } catch (const RuntimeError& e) {
      why = RuntimeError::StandardText(e.Number());  // the reason alone: the work file is not named
    }
    // Skipped when staging failed, so the target is not touched. An empty problem means the page
    // is in place.
    if (why.empty())
      why = (FileExists(target) ? converter::ReplaceWithBackupOrAsk(target, staged)
                                : converter::ReplaceWithoutBackup(target, staged))
                .problem;
    // A full stop is added only where the reason lacks one.
    if (!why.empty()) {
      ui::MsgBox("The description could not be written to\r\n" + paths::DisplayText(target) + "\r\n" + why +
                     (why.ends_with('.') ? "" : ".") + "\r\nNothing was changed.",
                 ui::vbExclamation, ui::kProgramTitle);
      return;
    }
    saved = true;
  });
  if (!saved) return false;
  ui::MsgBox("Your Description file has been saved in the route's\r\nRouteInformation\\En folder.", ui::vbExclamation,
             ui::kProgramTitle);
  return true;
}

// Nothing needs undoing here, since files are written only by Command1_Click.
void frmDesc::Command2_Click() {
  const ProcedureScope procedure("Command2_Click");
  close();
}
