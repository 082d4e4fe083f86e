/*
 * Asks two yes-or-no questions and hands both answers back in one result shared with the caller.
 * The constructor creates the widgets with English texts, then Form_Load looks up the language
 * captions and ticks both boxes. Only OK writes the result, so `accepted` tells two cleared boxes
 * at OK from a dialog closed by its frame.
 */
#include "assets/dlgFreightAudio.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "assets/AssetsShared.h"
#include "assets/DialogParts.h"

dlgFreightAudio::dlgFreightAudio()
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName("dlgFreightAudio");
  setWindowTitle("Freight Wagon Sounds");
  auto* column = new QVBoxLayout(this);
  column->setSizeConstraint(QLayout::SetFixedSize);
  OKButton = new QPushButton("OK", this);
  OKButton->setDefault(true);
  Check1 = new QCheckBox("If BogieAudioControlName is blank do you want it added", this);
  Check1->setObjectName("Check1");
  Check2 = new QCheckBox("If there is no 'Wagon Sound' entry do you want it added", this);
  Check2->setObjectName("Check2");
  column->addWidget(Check1);
  column->addWidget(Check2);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(OKButton);
  column->addLayout(buttons);
  // The keyboard order starts at OK, although the layout puts the button below both boxes.
  setTabOrder(OKButton, Check1);
  setTabOrder(Check1, Check2);
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
  // Runs last because its caption setters and ticks use the boxes created above.
  Form_Load();
}

void dlgFreightAudio::Form_Load() {
  auto caption = [](int number, const std::function<void(const QString&)>& set) {
    assets::LanguageCaption("dlgFreightAudio", number, set);
  };
  caption(536, [this](const QString& t) { setWindowTitle(t); });
  caption(537, [this](const QString& t) { Check1->setText(t); });
  caption(538, [this](const QString& t) { Check2->setText(t); });
  Check1->setChecked(true);
  Check2->setChecked(true);
}

void dlgFreightAudio::OKButton_Click() {
  *result_ = Result{.accepted = true, .addBogie = Check1->isChecked(), .addEntry = Check2->isChecked()};
  close();
}
