/*
 * Builds the route filter dialog and turns its ticked buttons into the filter text handed back.
 * The constructor lays out three framed groups, Choice reads them as indexes and flags, and the OK
 * handler passes these with the template's text to routetrack::BrowseBlock. The result is shared,
 * so a holder of HandBack keeps the answer after the window is gone.
 */
#include "routetools/frmBrowse.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "foundation/myfile.h"
#include "platform/Paths.h"
#include "platform/WindowExit.h"

frmBrowse::frmBrowse() : QWidget(nullptr) {
  setWindowTitle("Select Route details");
  auto* outer = new QVBoxLayout(this);
  auto* frames = new QHBoxLayout;
  outer->addLayout(frames);
  auto frame = [&](const char* caption) {
    auto* box = new QGroupBox(caption, this);
    box->setLayout(new QVBoxLayout);
    frames->addWidget(box);
    return box;
  };
  QGroupBox* location = frame("Route Location");
  const char* locations[] = {"Africa", "Asia", "Australia", "Europe", "North America", "South America"};
  for (size_t i = 0; i < Option1.size(); ++i) {
    // Radio buttons exclude each other only under the same parent, so parenting them to their
    // group box keeps location and era independent.
    Option1[i] = new QRadioButton(locations[i], location);
    location->layout()->addWidget(Option1[i]);
  }
  QGroupBox* era = frame("Era");
  const char* eras[] = {"Heritage", "Historic", "Modern"};
  for (size_t i = 0; i < Option2.size(); ++i) {
    Option2[i] = new QRadioButton(eras[i], era);
    era->layout()->addWidget(Option2[i]);
  }
  QGroupBox* terrain = frame("Terrain");
  const char* terrains[] = {"Countryside", "Mountains", "Plains", "Urban"};
  for (size_t i = 0; i < Check1.size(); ++i) {
    Check1[i] = new QCheckBox(terrains[i], terrain);
    terrain->layout()->addWidget(Check1[i]);
  }
  // Indexes follow the caption order above: 3 is Europe, 2 is Modern. Reordering captions changes
  // these defaults and the numbers Choice returns.
  Option1[3]->setChecked(true);
  Option2[2]->setChecked(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  OKButton = new QPushButton("OK", this);
  CancelButton = new QPushButton("Cancel", this);
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);
  outer->addLayout(buttons);
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
  ui::ClosesItsWindow(CancelButton);
}

routetrack::BrowseChoice frmBrowse::Choice() const {
  routetrack::BrowseChoice choice;
  // The ticked button's position becomes the value, so Asia gives 1.
  for (size_t i = 0; i < Option1.size(); ++i)
    if (Option1[i]->isChecked()) choice.location = static_cast<int>(i);
  for (size_t i = 0; i < Option2.size(); ++i)
    if (Option2[i]->isChecked()) choice.era = static_cast<int>(i);
  for (size_t i = 0; i < Check1.size(); ++i) choice.terrain[i] = Check1[i]->isChecked();
  return choice;
}

void frmBrowse::OKButton_Click() {
  std::string text;
  const std::string file = paths::ProgramFile("Templates\\BrowseFilter.txt");
  // Without the template file, the block is made from empty text.
  if (FileExists(file)) ReadTextFile(file, text);
  // The answer is complete before close() ends the showing.
  result_->filterBlock = routetrack::BrowseBlock(text, Choice());
  result_->accepted = true;
  close();
}

// Cancel, like a close by the frame, leaves the result unanswered.
void frmBrowse::CancelButton_Click() { close(); }
