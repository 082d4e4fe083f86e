/*
 * Shows one scenario's work order in a text box and lets the user restyle, print or save it. Open
 * loads the window and then runs Form_Load, which fills the format boxes, applies their first
 * choices, has workorder::BuildWorkOrder make the text on a worker and puts it into RTB1. From
 * then on the boxes and the text box follow each other: a choice in a box formats the selection,
 * and a new selection moves the boxes. Printing keeps that formatting, while saving writes plain
 * text only.
 */
#include "scenarios/frmWorkOrder.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QVBoxLayout>
#include <optional>

#include "foundation/ErrorModule.h"
#include "foundation/GridListFiles.h"
#include "foundation/Language.h"
#include "foundation/SharedState.h"
#include "foundation/PeopleFiles.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/DocumentText.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "platform/Ui.h"
#include "platform/Worker.h"
#include "scenarios/ScenarioEditorShared.h"
#include "scenarios/ScenariosShared.h"
#include "scenarios/WorkOrder.h"

namespace {

constexpr const char* kModule = "frmWorkOrder";

// The position in this table is also the position in cmbFontColor: Form_Load adds the names in
// this order and cmbFontColor_Click indexes the table with the box's index.
const struct {
  const char* name;
  QColor colour;
} kColours[] = {{"Black", QColor(0, 0, 0)}, {"Blue", QColor(0, 0, 255)}, {"Red", QColor(255, 0, 0)},
                {"Green", QColor(0, 255, 0)}};

// What every character of the selection shares; no value where they differ.
struct SelectionLook {
  std::optional<QString> family;
  std::optional<double> size;
  std::optional<QColor> colour;
};
// Walks the text fragments under the selection and compares each with the first one. A selection
// holding only paragraph breaks has no fragments, so all three values stay unset.
SelectionLook LookOf(const QTextCursor& cursor) {
  SelectionLook look;
  if (!cursor.hasSelection()) {
    // With nothing selected, the format at the cursor counts. The family falls back to the
    // resolved font when the format names no families.
    const QTextCharFormat f = cursor.charFormat();
    return {f.fontFamilies().toStringList().value(0, f.font().family()), f.font().pointSizeF(),
            f.foreground().color()};
  }
  bool first = true, sameFamily = true, sameSize = true, sameColour = true;
  const int from = cursor.selectionStart(), to = cursor.selectionEnd();
  for (QTextBlock block = cursor.document()->findBlock(from); block.isValid() && block.position() < to;
       block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      // Fragments that only touch the selection are skipped: for a selection from 5 to 10, one
      // ending at 5 or starting at 10 has no selected character.
      if (fragment.position() + fragment.length() <= from || fragment.position() >= to) continue;
      const QTextCharFormat f = fragment.charFormat();
      const QString family = f.fontFamilies().toStringList().value(0, f.font().family());
      const double size = f.font().pointSizeF();
      const QColor colour = f.foreground().color();
      if (first) {
        look = {family, size, colour};
        first = false;
        continue;
      }
      // Once a flag is false it stays false, so a later fragment that matches the first again
      // cannot hide a difference.
      sameFamily = sameFamily && look.family == family;
      sameSize = sameSize && look.size == size;
      sameColour = sameColour && look.colour == colour;
    }
  }
  if (!sameFamily) look.family.reset();
  if (!sameSize) look.size.reset();
  if (!sameColour) look.colour.reset();
  return look;
}

}  // namespace

frmWorkOrder::frmWorkOrder(Request request) : QWidget(nullptr), request_(std::move(request)) {
  setWindowTitle("Work Order");
  BuildControls();
}

frmWorkOrder::~frmWorkOrder() = default;

frmWorkOrder* frmWorkOrder::Open(Request request) {
  // An open window keeps its report; the new request is dropped, not loaded into it.
  if (frmWorkOrder* open = ui::OpenWindow<frmWorkOrder>()) {
    open->show();
    open->raise();
    open->activateWindow();
    return open;
  }
  // The QPointer turns null if the window is destroyed while Form_Load runs, so the check below
  // and the returned pointer never use a dead window.
  QPointer<frmWorkOrder> window = ui::LoadWindow<frmWorkOrder>(std::move(request));
  window->Form_Load();
  // Loading shows the window behind the browser that opened it: it comes to the front.
  if (window && window->isVisible()) {
    window->raise();
    window->activateWindow();
  }
  return window.data();
}

void frmWorkOrder::BuildControls() {
  auto* top = new QVBoxLayout(this);
  auto* toolbar = new QHBoxLayout;
  cmbFontColor = new QComboBox(this);
  cmbFontName = new QComboBox(this);
  cmbFontSize = new QComboBox(this);
  for (QComboBox* box : {cmbFontColor, cmbFontName, cmbFontSize}) toolbar->addWidget(box);
  toolbar->addStretch(1);
  top->addLayout(toolbar);
  RTB1 = new QTextEdit(this);
  // Pasted text arrives without its own formatting.
  RTB1->setAcceptRichText(false);
  top->addWidget(RTB1, 1);
  auto* buttons = new QHBoxLayout;
  Command1 = new QPushButton("&Print", this);
  Command3 = new QPushButton("&Save", this);
  Command2 = new QPushButton("&Exit", this);
  buttons->addStretch(1);
  for (QPushButton* b : {Command1, Command3, Command2}) buttons->addWidget(b);
  top->addLayout(buttons);
  resize(ui::TwipsToPixels(12000), ui::TwipsToPixels(10000));

  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  // The activated signal comes only from a user's choice, not from setCurrentIndex, so
  // RTB1_SelChange can move the boxes without formatting the text again.
  connect(cmbFontColor, &QComboBox::activated, this, [this](int i) { cmbFontColor_Click(i); });
  connect(cmbFontName, &QComboBox::activated, this, [this](int i) { cmbFontName_Click(i); });
  connect(cmbFontSize, &QComboBox::activated, this, [this](int i) { cmbFontSize_Click(i); });
  connect(RTB1, &QTextEdit::selectionChanged, this, [this] { RTB1_SelChange(); });
}

void frmWorkOrder::Form_Load() {
  const ProcedureScope procedure("Form_Load");
  // A second call would add every entry to the boxes again and rebuild the report over the user's
  // changes.
  if (loaded_) return;
  loaded_ = true;
  RunStep(kModule, [&] {
    ::SetCaptions({{this, 563}, {Command3, 229}, {Command1, 8}, {Command2, 9}});
  });
  for (const auto& c : kColours) cmbFontColor->addItem(c.name);
  cmbFontName->addItems(QFontDatabase::families());
  for (int size = 8; size <= 72; size += 2) cmbFontSize->addItem(QString::number(size));
  cmbFontColor->setCurrentIndex(0);
  cmbFontName->setCurrentIndex(0);
  cmbFontSize->setCurrentIndex(cmbFontSize->findText("10"));
  // Setting an index in code does not emit activated, so the handlers are called directly to give
  // the text box its starting format. The colour handler also shows the window.
  cmbFontColor_Click(cmbFontColor->currentIndex());
  cmbFontName_Click(cmbFontName->currentIndex());
  cmbFontSize_Click(cmbFontSize->currentIndex());

  workorder::Inputs inputs{request_.propertiesText, request_.scenarioXml, request_.routeName,
                           request_.networkPropertiesText, LanguageName};
  workorder::Report report;
  {
    // The busy guard ends with this block, before any of the message boxes below opens.
    ui::BusyScope busy;
    RunStep(kModule, [&] {
      report = work::Run(busy, [&](const work::StopFlag&) { return workorder::BuildWorkOrder(inputs); });
    });
  }
  if (report.refusal == workorder::Refusal::FreeRoam) {
    std::string message;
    RunStep(kModule, [&] { message = LangText(561) + "\r\n" + LangText(562); });
    ui::MsgBox(message, ui::vbExclamation);
    return;
  }
  if (report.refusal == workorder::Refusal::NoWagonNumbers) {
    ui::MsgBox("There are no wagon numbers in this scenario, so no\r\nWork Order can be constructed.", ui::vbExclamation);
    return;
  }
  // The report takes the format chosen in the boxes, as text typed into the box would.
  const QTextCharFormat format = RTB1->currentCharFormat();
  RTB1->setPlainText(cp1252::ToQStringLineFeeds(report.text));
  // A cursor of its own formats the whole document without selecting the text in the box.
  QTextCursor all(RTB1->document());
  all.select(QTextCursor::Document);
  all.setCharFormat(format);
  RTB1->moveCursor(QTextCursor::Start);
}

std::string frmWorkOrder::ReportText() const {
  // The raw text keeps non-breaking spaces, which toPlainText would turn into ordinary ones.
  return cp1252::FromDocumentText(RTB1->document()->toRawText());
}

// ---- formatting -------------------------------------------------------------------------

void frmWorkOrder::cmbFontColor_Click(int index) {
  if (index < 0 || index >= static_cast<int>(std::size(kColours))) return;
  show();
  // Colours the selection or, when nothing is selected, the text typed next; family and size work
  // the same way.
  RTB1->setTextColor(kColours[index].colour);
  RTB1->setFocus();
}

void frmWorkOrder::cmbFontName_Click(int index) {
  // The index is -1 when the box is empty, for instance if no font families were found.
  if (index < 0) return;
  RTB1->setFontFamily(cmbFontName->itemText(index));
  RTB1->setFocus();
}

void frmWorkOrder::cmbFontSize_Click(int index) {
  if (index < 0) return;
  RTB1->setFontPointSize(cmbFontSize->itemText(index).toDouble());
  RTB1->setFocus();
}

void frmWorkOrder::RTB1_SelChange() {
  const SelectionLook look = LookOf(RTB1->textCursor());
  if (look.size) {
    // A size of 10.0 becomes "10" and is found in the list; 11 is not there, so the box keeps its
    // previous entry. A mixed selection also leaves the box as it was.
    const int at = cmbFontSize->findText(QString::number(*look.size));
    if (at >= 0) cmbFontSize->setCurrentIndex(at);
  }
  if (look.family) {
    const int at = cmbFontName->findText(*look.family);
    if (at >= 0) cmbFontName->setCurrentIndex(at);
  }
  if (look.colour) {
    for (int i = 0; i < static_cast<int>(std::size(kColours)); ++i)
      if (kColours[i].colour.rgb() == look.colour->rgb()) cmbFontColor->setCurrentIndex(i);
  }
}

// ---- the buttons --------------------------------------------------------------------------

void frmWorkOrder::Command1_Click() {
  const ProcedureScope procedure("Command1_Click");
  unsetCursor();
  RunStep(kModule, [&] {
    QPrinter printer(QPrinter::HighResolution);
    // This is a copy of the box's cursor, taken before the dialog opens; it decides which range
    // the dialog offers first.
    const QTextCursor selection = RTB1->textCursor();
    printer.setPrintRange(selection.hasSelection() ? QPrinter::Selection : QPrinter::AllPages);
    if (!ui::PrintDialog(&printer)) return;
    // The user can still switch the dialog to all pages, so the range is read again after it
    // closes.
    if (selection.hasSelection() && printer.printRange() == QPrinter::Selection) {
      QTextDocument part;
      // The fragment carries its character formats into the temporary document, so a printed
      // selection keeps its fonts and colours.
      QTextCursor(&part).insertFragment(selection.selection());
      part.print(&printer);
    } else {
      RTB1->document()->print(&printer);
    }
  });
}

void frmWorkOrder::Command3_Click() {
  const ProcedureScope procedure("Command3_Click");
  unsetCursor();
  RunStep(kModule, [&] {
    const std::string file = ui::SaveFileDialog("Save Object File", "Text Files (*.txt)|*.txt", gridlist::ReportsFolder());
    // An empty name means no file was chosen, and the step ends with nothing written.
    if (file.empty()) return;
    if (RTB1->document()->isEmpty()) {  // a file chosen for nothing is told, not left unmade in silence
      ui::MsgBox("The work order is empty: nothing was written to " + paths::DisplayText(file) + ".", ui::vbInformation);
      return;
    }
    // Fonts, sizes and colours are not saved, only the text with CR LF line ends.
    WritePeopleFile(file, ReportText());
  });
}

void frmWorkOrder::Command2_Click() {
  unsetCursor();
  close();
}
