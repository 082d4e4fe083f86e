/*
 * Lets the user browse to a file and turns the choice into a provider, product and blueprint path.
 * The constructor builds and wires the controls, then loads the requested folder; after that the
 * drive box sets the folder list, and the folder list sets the file list. The answer lies in an
 * object shared with the caller, filled only on an accepted choice.
 */
#include "scenarios/dlgWeather.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidgetItem>
#include <QPushButton>
#include <QTimer>

#include "foundation/ErrorModule.h"
#include "foundation/Language.h"
#include "foundation/SharedState.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/DirListBox.h"
#include "platform/Paths.h"
#include "platform/Ui.h"
#include "platform/WindowExit.h"
#include "scenarios/ScenarioSave.h"

dlgWeather::dlgWeather(const Request& request)
    : QWidget(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), request_(request) {
  setObjectName("dlgWeather");
  setWindowTitle("Set Weather");
  auto* grid = new QGridLayout(this);
  Drive1 = new ui::DriveListBox(this);
  Dir1 = new ui::DirListBox(this);
  File1 = new ui::FileListBox(this);
  OKButton = new QPushButton("Set Weather", this);
  CancelButton = new QPushButton("Cancel", this);
  grid->addWidget(Drive1, 0, 0);
  grid->addWidget(Dir1, 1, 0);
  grid->addWidget(File1, 0, 1, 2, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);
  grid->addLayout(buttons, 2, 0, 1, 2);
  resize(ui::TwipsToPixels(7200), ui::TwipsToPixels(4800));
  connect(Drive1, &QComboBox::activated, this, [this] { Drive1_Change(); });
  // The list is filled anew when a folder opens: that waits until the click is over.
  connect(Dir1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    const std::string folder = cp1252::FromQString(item->data(Qt::UserRole).toString());
    QTimer::singleShot(0, this, [this, folder] { Dir1_Click(folder); });
  });
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
  ui::ClosesItsWindow(CancelButton);
  Form_Load();
}

void dlgWeather::Form_Load() {
  LoadCaptions("dlgWeather", {{this, 181}, {OKButton, 181}, {CancelButton, 103}});
  // The first two characters name the drive: "C:\Routes" selects "C:".
  Drive1->SetDrive(request_.folder.substr(0, 2));
  File1->SetPattern(request_.pattern);
  Dir1->SetPath(request_.folder);
  // The path is read back from the folder list, so both lists show the same folder.
  File1->SetPath(Dir1->Path());
}

void dlgWeather::Drive1_Change() {
  const std::string drive = Drive1->Drive();
  // On Windows a bare "D:" means that drive's current folder, so "D:" becomes "D:\" to open its
  // root.
  Dir1->SetPath(drive.size() == 2 && drive[1] == ':' ? drive + "\\" : drive);
  File1->SetPattern("*.*");
  File1->SetPath(Dir1->Path());
}

void dlgWeather::Dir1_Click(const std::string& folder) {
  // A click on the folder already open must not go on, as it would replace the request's file
  // pattern with "*.*".
  if (folder.empty() || folder == Dir1->Path()) return;
  Dir1->SetPath(folder);
  File1->SetPattern("*.*");
  File1->SetPath(Dir1->Path());
}

void dlgWeather::OKButton_Click() {
  ProcedureScope scope("OKButton_Click");
  const scenarios::WeatherChoice choice =
      scenarios::SplitWeatherBlueprint(paths::Join(SimulatorPath, "Assets"), File1->Path(), File1->FileName());
  if (!choice.problem.empty()) {
    ui::MsgBox(choice.problem, ui::vbExclamation);
    return;
  }
  // The caller holds this same object, so it has to be filled before the window closes.
  result_->accepted = true;
  result_->provider = choice.provider;
  result_->product = choice.product;
  result_->blueprintId = choice.blueprintId;
  close();
}

void dlgWeather::CancelButton_Click() { close(); }
