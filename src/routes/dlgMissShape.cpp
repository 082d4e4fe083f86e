/*
 * Builds the substitution dialog in code and moves its data in three steps. The constructor
 * creates the widgets, wires the buttons and then has Form_Load copy the request into the boxes.
 * Browsing splits a chosen file's path into the three substitute boxes, which can also be typed
 * into directly. OK reads the boxes and option buttons as they stand at that moment and fills the
 * shared result before closing; any other way out leaves that result at its defaults, so the
 * caller must test `accepted` first.
 */
#include "routes/dlgMissShape.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "foundation/SharedState.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/WindowExit.h"

namespace {

using cp1252::Q;
using cp1252::S8;

// "bin" at the end (these letters exactly) made "xml".
std::string XmlEnding(std::string path) {
  // The length test comes first because size() - 3 would wrap round for a shorter path and compare
  // would then throw.
  if (path.size() >= 3 && path.compare(path.size() - 3, 3, "bin") == 0) path.replace(path.size() - 3, 3, "xml");
  return path;
}

}  // namespace

// An empty request gives blank boxes, and its kind 0 selects scenery.
dlgMissShape::dlgMissShape() : dlgMissShape(Request{}) {}

dlgMissShape::dlgMissShape(Request request)
    : QWidget(nullptr, Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint), request_(std::move(request)) {
  setObjectName("dlgMissShape");
  setWindowTitle("Substitute for a missing Asset.");
  auto* grid = new QGridLayout(this);
  Label8 = new QLabel(
      "If the Asset in the route exists and you wish to change it, select it in the top box. However if the asset "
      "in the route is missing and you wish to substitute it, you must enter the details Provider, Product and "
      "Path manually .",
      this);
  Label8->setWordWrap(true);
  grid->addWidget(Label8, 0, 0, 1, 4);
  Text1 = new QLineEdit(this);
  Text2 = new QLineEdit(this);
  Text3 = new QLineEdit(this);
  grid->addWidget(new QLabel("Provider", this), 1, 0);
  grid->addWidget(Text1, 1, 1);
  grid->addWidget(new QLabel("Product", this), 1, 2);
  grid->addWidget(Text2, 1, 3);
  grid->addWidget(new QLabel("Path of selected Asset", this), 2, 0);
  grid->addWidget(Text3, 2, 1, 1, 3);
  grid->addWidget(new QLabel("Substitute With this Asset", this), 3, 0, 1, 4);
  Text4 = new QLineEdit(this);
  Command1 = new QPushButton("....", this);
  grid->addWidget(Text4, 4, 0, 1, 3);
  grid->addWidget(Command1, 4, 3);
  for (int i = 0; i < 3; ++i) Text6[static_cast<size_t>(i)] = new QLineEdit(this);
  grid->addWidget(new QLabel("Provider", this), 5, 0);
  grid->addWidget(Text6[0], 5, 1);
  grid->addWidget(new QLabel("Product", this), 5, 2);
  grid->addWidget(Text6[1], 5, 3);
  grid->addWidget(new QLabel("Path", this), 6, 0);
  grid->addWidget(Text6[2], 6, 1, 1, 3);
  Frame1 = new QGroupBox("This Asset is :-", this);
  auto* options = new QVBoxLayout(Frame1);
  const char* captions[4] = {"Scenery Item", "Loft Item", "Road Item", "Track Item"};
  for (int i = 0; i < 4; ++i) {
    // The order matters: index 0 to 3 stands for kind 1 to 4 in Form_Load and picks the tile
    // folder in OKButton_Click. Sharing Frame1 as parent makes the buttons exclude one another.
    Option1[static_cast<size_t>(i)] = new QRadioButton(captions[i], Frame1);
    options->addWidget(Option1[static_cast<size_t>(i)]);
  }
  Option1[0]->setChecked(true);
  grid->addWidget(Frame1, 1, 4, 6, 1);
  auto* buttons = new QHBoxLayout();
  OKButton = new QPushButton("OK", this);
  Command3 = new QPushButton("Cancel", this);
  OKButton->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(OKButton);
  buttons->addWidget(Command3);
  grid->addLayout(buttons, 7, 0, 1, 5);
  Text3->setMinimumWidth(360);
  Text4->setMinimumWidth(360);
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
  ui::ClosesItsWindow(Command3);
  // Runs last, since it writes to boxes and option buttons that must already exist.
  Form_Load();
}

void dlgMissShape::Form_Load() {
  Text1->setText(Q(request_.provider));
  Text2->setText(Q(request_.product));
  Text3->setText(Q(request_.blueprintId));
  // A kind outside 1 to 4 falls back to 1, which keeps the index below in range; kind 3, for
  // example, checks Option1[2], the road item.
  const int kind = request_.kind >= 1 && request_.kind <= 4 ? request_.kind : 1;
  Option1[static_cast<size_t>(kind - 1)]->setChecked(true);
  Text4->clear();
  for (QLineEdit* box : Text6) box->clear();
}

bool dlgMissShape::SplitAssetPath(const std::string& path, std::string& provider, std::string& product,
                                  std::string& blueprintPath) {
  // The first "Assets" in exactly this letter case counts. In
  // "C:\RW\Assets\Prov\Prod\Scenery\hut.bin" a is 6, the provider starts at 13, s1 is 17 and s2 is
  // 22, giving "Prov", "Prod" and "Scenery\hut.xml".
  const size_t a = path.find("Assets");
  if (a == std::string::npos || a + 7 > path.size()) return false;
  const size_t s1 = path.find('\\', a + 7);
  if (s1 == std::string::npos) return false;
  const size_t s2 = path.find('\\', s1 + 1);
  // A path that stops at the product folder has no blueprint below it and is refused.
  if (s2 == std::string::npos || s2 + 1 >= path.size()) return false;
  const std::string p = path.substr(a + 7, s1 - a - 7);
  const std::string q = path.substr(s1 + 1, s2 - s1 - 1);
  if (p.empty() || q.empty()) return false;
  // The outputs are written only after every check has passed, so a refusal leaves the caller's
  // strings as they were.
  provider = p;
  product = q;
  blueprintPath = XmlEnding(path.substr(s2 + 1));
  return true;
}

void dlgMissShape::Command1_Click() {
  const std::string file =
      ui::OpenFileDialog("Select .bin file", ".bin Files (*.bin)|*.bin", paths::Join(SimulatorPath, "Assets"));
  // An empty name means no file was chosen; the boxes keep what they held.
  if (file.empty()) return;
  std::string provider, product, blueprintPath;
  if (!SplitAssetPath(file, provider, product, blueprintPath)) {
    ui::MsgBox("The file chosen is not below a provider and product folder of the Assets folder:\r\n" + paths::DisplayText(file),
               ui::vbExclamation + ui::vbOKOnly);
    return;
  }
  // Shows the chosen file only: OKButton_Click takes the substitute from the Text6 boxes, so later
  // typing there wins.
  Text4->setText(Q(paths::DisplayText(file)));
  Text6[0]->setText(Q(provider));
  Text6[1]->setText(Q(product));
  Text6[2]->setText(Q(blueprintPath));
}

void dlgMissShape::OKButton_Click() {
  Result r;
  r.accepted = true;
  // The folder begins with a backslash because the caller appends it directly to the route's path.
  if (Option1[0]->isChecked()) r.tileFolder = "\\Scenery";
  else if (Option1[1]->isChecked()) r.tileFolder = "\\Networks\\Loft Tiles";
  else if (Option1[2]->isChecked()) r.tileFolder = "\\Networks\\Road Tiles";
  else if (Option1[3]->isChecked()) {
    r.tileFolder = "\\Networks\\Track Tiles";
    r.trackItem = true;
  }
  // A typed path gets the same ending as a browsed one, and this must happen before the box is
  // read below. Only lower-case "bin" is changed.
  Text6[2]->setText(Q(XmlEnding(S8(Text6[2]->text()))));
  r.itemProvider = S8(Text1->text());
  r.itemProduct = S8(Text2->text());
  r.itemBlueprintId = S8(Text3->text());
  // Empty substitute values are passed on unchecked; the caller then asks whether the items are to
  // be removed instead.
  r.substituteProvider = S8(Text6[0]->text());
  r.substituteProduct = S8(Text6[1]->text());
  r.substituteBlueprintId = S8(Text6[2]->text());
  *result_ = std::move(r);
  close();
}

// Cancel, like closing by the frame, leaves the result not accepted: the command does
// not go on.
void dlgMissShape::Command3_Click() { close(); }
