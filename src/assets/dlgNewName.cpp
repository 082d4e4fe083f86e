/*
 * Asks for the file name, internal name and folder of a clone, and in its second form also for a
 * category. The constructor places the widgets in twips at 15 to the pixel, loads captions and
 * proposals, then widens the label column if a caption needs it. OK gathers the boxes into a local
 * answer, checks that the three names are filled and lets the request's own check object. Only an
 * answer that passes both is copied to the shared result; until then the dialog stays open and the
 * result unchanged.
 */
#include "assets/dlgNewName.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <initializer_list>

#include "assets/DialogParts.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/WindowExit.h"

namespace {

using cp1252::Q;
using cp1252::S8;

// The folder separator a person types on this system.
const std::string kNativeSeparator(1, QDir::separator().toLatin1());

// The folder a person typed, in the program's form: a native path becomes internal with
// its trailing separator kept (the clones read a trailing "\" as part of the answer); a
// path typed in the internal form stays as typed.
std::string InternalFolder(const std::string& typed) {
  std::string folder = paths::FromDisplayText(typed);
  // Puts back a trailing separator lost in the conversion. Text the conversion left unchanged is
  // not touched, and a folder already ending in "\" gets no second one.
  if (folder != typed && typed.ends_with(kNativeSeparator) && !folder.ends_with('\\'))
    folder += '\\';
  return folder;
}

// Positions and sizes in twips. The label column ends at 120 + 1170 = 1290, 30 short of the boxes,
// and the boxes end at 1320 + 7815 = 9135.
constexpr double kLabelLeft = 120, kLabelWidth = 1170, kBoxLeft = 1320, kBoxWidth = 7815, kBoxHeight = 315;
constexpr double kButtonWidth = 1215, kButtonHeight = 375, kOkLeft = 4200, kCancelLeft = 5520;

}  // namespace

// The chosen entry's text is itself the answer's category, so rewording an entry changes what the
// caller receives.
const char* const dlgNewName::kCategories[13] = {
    "Animals", "Bridges and viaducts", "Clutter", "Commercial industrial buildings", "Domestic buildings",
    "Foliage", "Locomotoves", "Misc", "People", "Rolling stock", "Signals", "Stations", "Vehicles"};

dlgNewName::dlgNewName(const Request& request) : dlgNewName(request, false) {}

dlgNewName::dlgNewName(const Request& request, bool withCategory)
    : QWidget(nullptr, Qt::Dialog), request_(request), withCategory_(withCategory) {
  setObjectName(withCategory ? "dlgNewName22" : "dlgNewName");
  setWindowTitle("Clone Object with this new name");
  // Takes the member pointer by reference, so one call creates the label, stores it in its member
  // and places it.
  auto label = [this](QLabel*& l, const char* name, const char* caption, double top) {
    l = new QLabel(caption, this);
    l->setObjectName(name);
    layout_.Place(l, kLabelLeft, top, kLabelWidth, kBoxHeight);
  };
  auto box = [this](QLineEdit*& b, const char* name, double top) {
    b = new QLineEdit(this);
    b->setObjectName(name);
    layout_.Place(b, kBoxLeft, top, kBoxWidth, kBoxHeight);
  };
  label(Label1, "Label1", "File Name:", 600);
  box(Text1, "Text1", 600);
  label(Label2, "Label2", "Internal Name:", 1320);
  box(Text2, "Text2", 1320);
  label(Label3, "Label3", "Folder Name", 2040);
  box(Text3, "Text3", 2040);
  // Rows are 720 twips apart. The category row at 2760 would run into buttons at 2640, so that
  // form moves them down one row to 3360 and grows to 4230.
  double buttonTop = 2640, height = 3390;
  if (withCategory_) {
    label(Label4, "Label4", "Category", 2760);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Combo1->setEditable(true);
    for (const char* item : kCategories) Combo1->addItem(item);
    layout_.Place(Combo1, kBoxLeft, 2760, kBoxWidth, kBoxHeight);
    buttonTop = 3360;
    height = 4230;
  }
  OKButton = new QPushButton("OK", this);
  OKButton->setObjectName("OKButton");
  OKButton->setDefault(true);
  layout_.Place(OKButton, kOkLeft, buttonTop, kButtonWidth, kButtonHeight);
  CancelButton = new QPushButton("Cancel", this);
  CancelButton->setObjectName("CancelButton");
  layout_.Place(CancelButton, kCancelLeft, buttonTop, kButtonWidth, kButtonHeight);
  // 9585 twips give 639 pixels; the height is 226 pixels without the category row and 282 with it.
  setFixedSize(static_cast<int>(9585 / 15.0), static_cast<int>(height / 15.0));
  // OK comes first in the tab order and holds the focus as the dialog opens.
  setTabOrder(OKButton, CancelButton);
  setTabOrder(CancelButton, Text1);
  setTabOrder(Text1, Text2);
  setTabOrder(Text2, Text3);
  if (Combo1) setTabOrder(Text3, Combo1);
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
  ui::ClosesItsWindow(CancelButton);
  // Has to come before the measuring below, since a caption loaded here can be wider than the
  // English one.
  Form_Load();
  // The boxes start at 1320 twips unless a caption needs more room in this font; their
  // right edge stays where it is.
  double widest = 0;
  for (QLabel* l : {Label1, Label2, Label3, Label4})
    if (l) widest = std::max(widest, l->sizeHint().width() * 15.0);
  // A caption 100 pixels wide needs 1500 twips, so the boxes move to 120 + 1500 + 60 = 1680 and
  // shrink to 7455, still ending at 9135.
  const double boxLeft = std::max(kBoxLeft, kLabelLeft + widest + 60);
  for (QWidget* b : std::initializer_list<QWidget*>{Text1, Text2, Text3, Combo1}) {
    if (!b) continue;
    const ui::TwipsLayout::Rect r = layout_.Get(b);
    layout_.Place(b, boxLeft, r.top, kBoxLeft + kBoxWidth - boxLeft, r.height);
  }
  for (QLabel* l : {Label1, Label2, Label3, Label4})
    if (l) layout_.SetWidth(l, boxLeft - kLabelLeft - 30);
}

void dlgNewName::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  OKButton->setFocus();
}

void dlgNewName::Form_Load() {
  // The form with a category skips the language lookup and keeps its English captions.
  if (!withCategory_) {
    assets::LanguageCaption("dlgNewName", 453, [this](const QString& t) { setWindowTitle(t); });
    assets::LanguageCaption("dlgNewName", 454, [this](const QString& t) { Label1->setText(t); });
    assets::LanguageCaption("dlgNewName", 455, [this](const QString& t) { Label2->setText(t); });
    assets::LanguageCaption("dlgNewName", 456, [this](const QString& t) { Label3->setText(t); });
    assets::LanguageCaption("dlgNewName", 103, [this](const QString& t) { CancelButton->setText(t); });
  }
  // The added "_" makes an unedited proposal differ from the name it came from: "Wagon" is offered
  // as "Wagon_".
  Text1->setText(Q(request_.fileName + "_"));
  Text2->setText(Q(request_.internalName + "_"));
  // Remembered so that OK can recognise an untouched box. One separator is added here and one "\"
  // in OK, so the request's folder is expected without a trailing one.
  shownFolder_ = Q(paths::DisplayText(request_.folder) + kNativeSeparator);
  Text3->setText(shownFolder_);
  // Adding items to the empty list selected the first one; clearing the text makes the category
  // start blank.
  if (Combo1) Combo1->setCurrentText(QString());
}

void dlgNewName::OKButton_Click() {
  Result answer;
  answer.fileName = S8(Text1->text());
  answer.internalName = S8(Text2->text());
  // The folder as offered comes back exactly as handed in; a folder the person typed is
  // read in either form.
  answer.folder = Text3->text() == shownFolder_ ? request_.folder + "\\" : InternalFolder(S8(Text3->text()));
  if (answer.fileName.empty() || answer.internalName.empty() || answer.folder.empty()) {
    ui::MsgBox("You have failed to complete one of the boxes?", ui::vbExclamation + ui::vbOKOnly);
    return;
  }
  // The box is editable, so this may be text outside the list, or empty, since the test above
  // covers only the three names.
  if (Combo1) answer.category = S8(Combo1->currentText());
  // The check is optional and returns the refusal text, empty for a good answer. It runs after the
  // category is read so that it sees every field, with `accepted` still false.
  if (request_.check) {
    if (const std::string refusal = request_.check(answer); !refusal.empty()) {
      ui::MsgBox(refusal, ui::vbExclamation + ui::vbOKOnly);
      return;
    }
  }
  answer.accepted = true;
  *result_ = answer;
  close();
}

void dlgNewName::CancelButton_Click() { close(); }
