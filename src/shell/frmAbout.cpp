/*
 * Builds one dialog that serves as both start window and About box, with fromMenu_ deciding which.
 * A static entry point creates the window, Form_Load fills it from the preferences, and then it is
 * shown or, at program start with the box ticked, passes straight to the main window. OK and plain
 * Escape both end in cmdRW_Click, which records the box in the shared SkipStartWindow flag and
 * unloads the window. One static pointer tells callers whether the window still exists, so they
 * compare it after Form_Load before showing anything.
 */
#include "shell/frmAbout.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/Ui.h"
#include "shell/Preferences.h"
#include "shell/ShellShared.h"
#include "shell/frmEditor.h"

namespace {

frmAbout*& Instance() {
  static frmAbout* window = nullptr;
  return window;
}

// The start window's picture: a pair of rails running into the distance.
QPixmap RailsPicture() {
  QPixmap picture(96, 96);
  picture.fill(QColor(40, 70, 110));
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(200, 200, 200), 3));
  p.drawLine(20, 96, 44, 20);
  p.drawLine(76, 96, 52, 20);
  p.setPen(QPen(QColor(140, 100, 60), 4));
  for (int y = 30; y < 96; y += 12) {
    // Half the sleeper's length between the rails, in integer arithmetic: it grows from 0 at y =
    // 20 to 28 at y = 96. At y = 30 it is 10 * 28 / 76 = 3, so the sleeper runs from x = 39 to x =
    // 57; at y = 90 it is 25, giving 17 to 79.
    const int spread = (y - 20) * 28 / 76;
    p.drawLine(48 - spread - 6, y, 48 + spread + 6, y);
  }
  return picture;
}

// The settings held in memory. Opened from the Help menu the About box reads the
// preferences file only for its box: settings changed since the file was last written
// must not be lost by looking at the About box.
struct HeldSettings {
  // The initialisers copy the globals at the moment the object is made, so it must be made before
  // the file is read. SkipStartWindow is left out on purpose of the copy: what the read leaves in
  // it survives Restore.
  int16_t editor[4] = {EditorWidth, EditorHeight, EditorTop, EditorLeft};
  std::string texts[10] = {TextureEditorPath, TextureViewerPath, SimulatorPath, KeptPreference9, PdfReaderPath,
                           KelvashPath, LanguageName, BackupFolder, EditorFontSize, KeptPreference17};
  bool flags[6] = {KeptPreference8, DontAskOnExit, WarnIfNotSaved, KeptPreference24, NoNewVersionAdvice,
                   KeptPreference27};
  int16_t numbers[9] = {EditorWindowState, ScenarioEditorWidth, ScenarioEditorHeight, ScenarioEditorTop,
                        ScenarioEditorLeft, ListWindowWidth, ListWindowHeight, ListWindowTop, ListWindowLeft};
  std::string preload = PreloadFolder;
  bool storedSkip = StoredSkipStartWindow;

  // Puts values back by array position, so a setting added above needs the same index here.
  void Restore() const {
    EditorWidth = editor[0], EditorHeight = editor[1], EditorTop = editor[2], EditorLeft = editor[3];
    TextureEditorPath = texts[0], TextureViewerPath = texts[1], SimulatorPath = texts[2];
    KeptPreference9 = texts[3], PdfReaderPath = texts[4], KelvashPath = texts[5], LanguageName = texts[6];
    BackupFolder = texts[7], EditorFontSize = texts[8], KeptPreference17 = texts[9];
    KeptPreference8 = flags[0], DontAskOnExit = flags[1], WarnIfNotSaved = flags[2];
    KeptPreference24 = flags[3], NoNewVersionAdvice = flags[4], KeptPreference27 = flags[5];
    EditorWindowState = numbers[0], ScenarioEditorWidth = numbers[1], ScenarioEditorHeight = numbers[2];
    ScenarioEditorTop = numbers[3], ScenarioEditorLeft = numbers[4], ListWindowWidth = numbers[5];
    ListWindowHeight = numbers[6], ListWindowTop = numbers[7], ListWindowLeft = numbers[8];
    PreloadFolder = preload;
    StoredSkipStartWindow = storedSkip;
  }
};

}  // namespace

frmAbout* frmAbout::Existing() { return Instance(); }

frmAbout::frmAbout(bool fromMenu) : fromMenu_(fromMenu) {
  setObjectName("frmAbout");
  // The window deletes itself, so it has to be created with new.
  setAttribute(Qt::WA_DeleteOnClose);
  Instance() = this;
  auto place = [](QWidget* w, int l, int t, int wd, int h) { ui::PlaceTwips(w, l, t, wd, h); };
  resize(ui::TwipsToPixels(6345), ui::TwipsToPixels(4200));

  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setPixmap(RailsPicture());
  place(Image1, 240, 240, 1440, 1440);
  lblTitle = new QLabel("Application Title", this);
  lblTitle->setObjectName("lblTitle");
  QFont title = lblTitle->font();
  title.setPointSize(16);
  title.setBold(true);
  lblTitle->setFont(title);
  place(lblTitle, 1920, 240, 4200, 480);
  lblVersion = new QLabel("Version", this);
  lblVersion->setObjectName("lblVersion");
  place(lblVersion, 1920, 780, 4200, 300);
  lblDescription = new QLabel("A Suite of Utilities  for Train Simulator 2019", this);
  lblDescription->setObjectName("lblDescription");
  lblDescription->setWordWrap(true);
  place(lblDescription, 1920, 1140, 4200, 540);
  auto* notice = new QLabel("Veldane edits simulator files through the simulator's own converter and keeps a "
                            "numbered backup of every file it replaces.", this);
  notice->setObjectName("lblNotice");
  notice->setWordWrap(true);
  place(notice, 240, 1920, 5880, 720);
  Check1 = new QCheckBox("Do not show in future", this);
  Check1->setObjectName("Check1");
  place(Check1, 240, 3360, 3000, 375);
  cmdRW = new QPushButton("OK", this);
  cmdRW->setObjectName("cmdRW");
  cmdRW->setDefault(true);
  place(cmdRW, 4680, 3300, 1260, 450);

  connect(Check1, &QCheckBox::clicked, this, [this] { Check1_Click(); });
  // Ticking the box from code raises only stateChanged, while a user's click raises both signals.
  // Check1_Click then runs twice, which is harmless because it just sets the flag from the box.
  connect(Check1, &QCheckBox::stateChanged, this, [this] { Check1_Click(); });
  connect(cmdRW, &QPushButton::clicked, this, [this] { cmdRW_Click(); });
}

frmAbout::~frmAbout() {
  // UnloadMe clears the pointer before deletion, so by now it may already belong to a newer
  // window.
  if (Instance() == this) Instance() = nullptr;
}

void frmAbout::ShowAtStart() {
  auto* about = new frmAbout(false);
  about->Form_Load();
  // The load may already have gone on to the main window and unloaded this one.
  if (Instance() == about) about->show();
}

void frmAbout::ShowAsAbout() {
  auto* about = Instance() ? Instance() : new frmAbout(true);
  // A start window that is still open is reused, and must be switched to About behaviour before
  // Form_Load reads the flag.
  about->fromMenu_ = true;
  about->Form_Load();
  if (Instance() == about) about->exec();
}

void frmAbout::Form_Load() {
  try {
    if (FileExists(PreferencesFilePath())) {
      struct Keep {
        bool fromMenu;
        HeldSettings held;
        // Runs when the enclosing block ends, also when ReadPreferences throws, so the held
        // settings come back before the box is set.
        ~Keep() {
          if (fromMenu) held.Restore();
        }
      } keep{fromMenu_, {}};
      ReadPreferences(Preference14Holder::StartWindow);
    }
    if (SkipStartWindow) Check1->setChecked(true);
    setWindowTitle(QString("About ") + ui::kProgramTitle);
    lblVersion->setText(cp1252::ToQString("Version " + ui::ProgramVersion()));
    lblTitle->setText(ui::kProgramTitle);
    if (Check1->isChecked()) SkipStartWindow = true;
    // This unloads the window while Form_Load is still running. It is not visible yet at program
    // start, so UnloadMe uses deleteLater and the object outlives this call.
    if (!fromMenu_ && SkipStartWindow && cmdRW->isEnabled()) cmdRW_Click();
  } catch (const RuntimeError&) {
    // The window stays as far as it got and waits for OK.
  }
}

void frmAbout::Check1_Click() {
  const Qt::CheckState state = Check1->checkState();
  if (state == Qt::Unchecked) SkipStartWindow = false;
  else if (state == Qt::Checked) SkipStartWindow = true;
}

void frmAbout::cmdRW_Click() {
  SkipStartWindow = Check1->isChecked();
  if (!fromMenu_) {
    frmEditor& editor = frmEditor::Get();
    editor.Form_Load();
    // The main window is shown before this one closes, since Qt by default ends the program with
    // its last visible window.
    editor.show();
  }
  UnloadMe();
}

void frmAbout::keyPressEvent(QKeyEvent* event) {
  // QDialog would reject the dialog on Escape, bypassing cmdRW_Click.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    if (cmdRW->isEnabled()) cmdRW_Click();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void frmAbout::UnloadMe() {
  // Cleared first, so ShowAtStart and ShowAsAbout see at once that the window is gone, even though
  // deletion may come later.
  Instance() = nullptr;
  if (isVisible()) close();  // WA_DeleteOnClose removes the window
  else deleteLater();
}
