// The main window's Options commands (outside programs, switches, start maximised,
// language) and the Help commands that open outside programs (help document, version
// page, web site).
#include <QAction>

#include "foundation/ErrorModule.h"
#include "foundation/Language.h"
#include "foundation/RegAPI.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/batch/Process.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/Ui.h"
#include "shell/Preferences.h"
#include "shell/ShellShared.h"
#include "shell/dlgLang.h"
#include "shell/frmEditor.h"

namespace {

const char* const kModule = "frmEditor";

// Writes the preferences file; a file that cannot be written is reported and the
// command goes on.
void StorePreferences() {
  RunStep(kModule, [&] {
    WritePreferences(Preference14Holder::MainWindow);
  });
}

// Flips a ticked entry and its value: the value follows the tick as it was.
void Toggle(QAction* entry, bool& value) {
  if (entry && entry->isChecked()) {
    entry->setChecked(false);
    value = false;
  } else {
    if (entry) entry->setChecked(true);
    value = true;
  }
}

}  // namespace

// ---- outside programs -------------------------------------------------------------------

void frmEditor::ChooseProgram(const char* procedure, const std::string& filter,
                              const std::string& title, std::string& value) {
  const ProcedureScope scope(procedure);
  const std::string chosen = ui::ProgramDialog(title, filter, value);
  // A cancelled dialog keeps the program chosen before.
  if (!chosen.empty()) value = chosen;
}

void frmEditor::mnuAcro_Click() {
  ChooseProgram("mnuAcro_Click", "PDF Reader (*.exe)|*.exe", "Select your PDF Reader",
                PdfReaderPath);
}

void frmEditor::mnuIRF_Click() {
  ChooseProgram("mnuIRF_Click", "Graphics Editor (*.exe)|*.exe", "Select your Graphics Editor",
                TextureEditorPath);
}

void frmEditor::mnuViewer_Click() {
  ChooseProgram("mnuViewer_Click", "Viewer (*.exe)|*.exe", "Select your Graphics Viewer",
                TextureViewerPath);
}

// The Quick Drive PreLoad folder, chosen in the platform's folder dialog. It starts at
// the folder chosen before, else at the simulator's Assets folder. Cancel keeps the
// folder there was; the preferences file gets it with the next writer.
void frmEditor::mnuQDPreload_Click() {
  const std::string start = PreloadFolder.empty() ? paths::Join(SimulatorPath, "Assets") : PreloadFolder;
  const std::string chosen = ui::FolderDialog("Select your PreLoad folder", start);
  if (!chosen.empty()) PreloadFolder = chosen;
}

// ---- switches ------------------------------------------------------------------------------

void frmEditor::mnuDont_Click() {
  const ProcedureScope procedure("mnuDont_Click");
  Toggle(Entry("mnuDont"), DontAskOnExit);
  StorePreferences();
}

void frmEditor::mnuNewVer_Click() {
  Toggle(Entry("mnuNewVer"), NoNewVersionAdvice);
  StorePreferences();
}

void frmEditor::mnuWarn_Click() { Toggle(Entry("mnuWarn"), WarnIfNotSaved); }

void frmEditor::mnuEdMax_Click() {
  const ProcedureScope procedure("mnuEdMax_Click");
  if (ui::MsgBox("Start with Editor Screen Maximised", ui::vbYesNo + ui::vbQuestion) == ui::vbYes) {
    EditorWindowState = 2;
    showMaximized();
  } else {
    EditorWindowState = 0;
  }
  StorePreferences();
}

// ---- language -----------------------------------------------------------------------------

void frmEditor::mnuLang_Click() {
  const ProcedureScope procedure("mnuLang_Click");
  ui::ShowModal<dlgLang>(dlgLang::Request{[this](const std::string& language) { SetPanelText(3, language); }});
  StoreGeometry();
  StorePreferences();
  languageFile_ = "Lang_" + LanguageName + ".txt";
  LoadLanguage(languageFile_);
}

// ---- help ----------------------------------------------------------------------------------

std::string frmEditor::HelpDocumentPath() {
  return paths::ProgramFile("Veldane_Help.pdf");
}

std::string frmEditor::HomePageAddress() {
  return paths::ProgramFile("Web\\index.html");
}

std::string frmEditor::VersionPageAddress() {
  return paths::ProgramFile("Web\\downloads\\veldane_version.html");
}

void frmEditor::mnuContents_Click() {
  const ProcedureScope procedure("mnuContents_Click");
  RunStep(kModule, [&] {
    if (PdfReaderPath.empty()) {
      // With no reader chosen the desktop's own PDF application shows the guide; the
      // message is for a desktop that has none.
      if (OpenWithDesktopApplication(HelpDocumentPath())) return;
      ui::MsgBox("Before you can read Help files, you must set up the path\r\n"
                 "to your PDF Reader in the Options menu.",
                 ui::vbExclamation);
      return;
    }
    const std::string commandLine = "\"" + PdfReaderPath + "\" \"" + HelpDocumentPath() + "\"";
    if (RunHelpReader) {
      RunHelpReader(commandLine);
    } else {
      // The reader runs in the program folder; the wait lets the window go on working.
      process::Options options;
      options.workingFolder = paths::ProgramFolder();
      process::Run(commandLine, options);
    }
  });
}

void frmEditor::mnuVer_Click() {
  ui::MsgBox("Your Current Version is \r\nVersion " + ui::ProgramVersion(),
             ui::vbInformation + ui::vbOKOnly);
  OpenURL(VersionPageAddress());
}

void frmEditor::mnuWeb_Click() {
  const ProcedureScope procedure("mnuWeb_Click");
  OpenURL(HomePageAddress());
}
