#include "textures/TextureCommands.h"

#include <optional>

#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/Language.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/SingleWindow.h"
#include "platform/Worker.h"
#include "shell/MainEditor.h"
#include "textures/frmGFX2.h"

namespace textures {
namespace {

// The main window's name in the error log: these are its commands.
const char* const kModule = "frmEditor";

// What the converter made of a texture: its XML text, or why there is none.
struct Conversion {
  converter::Result result;
  std::optional<std::string> xml;
};

// Starts the user's texture editor or viewer on the open texture's DDS file and waits
// for it. The program gets the path as its one argument, never through a shell; Cancel
// in the wait window stops only the wait, the program goes on.
void RunOnDdsFile(const std::string& program, const std::string& missingMessage) {
  if (program.empty()) {
    ui::MsgBox(missingMessage, ui::vbExclamation + ui::vbOKOnly, ui::kProgramTitle);
    return;
  }
  const std::string dds = paths::Join(TempDdsFolder(), mainEditor::FileStem() + "dds");
  process::Options options;
  options.workingFolder = paths::ProgramFolder();
  options.letEventsRun = true;
  options.endOnCancel = false;
  // A program that cannot be started ends the command without a message.
  process::RunProgram(paths::ToNativeQ(program).toStdString(), {paths::DisplayText(dds)}, options);
}

}  // namespace

std::string TempDdsFolder() { return paths::ProgramFile("TempDDS"); }

std::string StemOf(const std::string& path) {
  const std::string name = paths::NameOf(path);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(0, dot + 1);
}

void mnuOpenTex_Click() {
  const ProcedureScope procedure("mnuOpenTex_Click");
  if (!mainEditor::MayReplaceEdit()) return;
  for (const char* entry : {"mnuSaveRS", "mnuSavexml", "mnuSaveAs", "mnuPrint"}) mainEditor::EnableEntry(entry, false);
  for (const char* entry : {"mnuFind", "mnuDDS"}) mainEditor::EnableEntry(entry, true);

  if (!(OpenedFromCommandLine || OpenWithoutDialog)) {
    RunStep(kModule, [] {
      CurrentFile = ui::OpenFileDialog("Open RS Texture files", "RS Files (*.TgPcDx)|*.TgPcDx", SimulatorPath);
    });
    mainEditor::ShowImageButton();
    if (CurrentFile.empty()) return;
  }
  // The next open shows its dialog again.
  OpenedFromCommandLine = false;
  OpenWithoutDialog = false;
  const std::string texture = CurrentFile;
  const std::string stem = StemOf(texture);
  const std::string work = paths::Join(TempDdsFolder(), stem);

  ui::BusyScope busy;
  // The copy of an earlier texture of the same stem goes first, so a copy that fails
  // can never pass an older texture to the converter.
  const bool copied = RunStep(kModule, [&] {
    fileops::MakeFolder(TempDdsFolder());
    fileops::DeleteFile(work + "bin");
    fileops::CopyFile(texture, work + "bin");
  });
  if (!copied) return;
  const converter::Kind kind = converter::CurrentKind();
  Conversion conversion;
  const bool ran = RunStep(kModule, [&] {
    conversion = work::Run(busy, [&](const work::StopFlag&) {
      Conversion c;
      c.result = converter::ToXmlWith(kind, work + "bin", work + "xml");
      if (c.result) c.xml = fileops::ReadFileBytes(work + "xml");
      return c;
    });
  });
  if (!ran) return;
  if (!conversion.xml) {
    // The converter deletes its old output first: no earlier XML of this stem is shown.
    ui::MsgBox("Serz.exe was unable to convert this texture to XML. The editor has not changed.\r\n\r\n" +
                   paths::DisplayText(texture) + "\r\n\r\n" + conversion.result.Details(),
               ui::vbCritical + ui::vbOKOnly, ui::kProgramTitle);
    return;
  }
  mainEditor::ShowTexture(texture, stem, *conversion.xml);
}

void mnuEditDDS_Click() {
  const ProcedureScope procedure("mnuEditDDS_Click");
  RunOnDdsFile(TextureEditorPath,
               "To edit DDS files you need to install a suitable paint program (e.g. PSP with .dds plugin) on your "
               "PC \r\nand select the path from the Options menu.");
}

void mnuView_Click() {
  const ProcedureScope procedure("mnuView_Click");
  RunOnDdsFile(TextureViewerPath,
               "To view DDS files you need to install a suitable Texture viewer (e.g. IrfanView) on your PC \r\nand "
               "select the path from the Options menu.");
}

void mnuEmpt_Click() {
  const ProcedureScope procedure("mnuEmpt_Click");
  std::string question;
  if (!RunStep(kModule, [&] { question = LangText(411) + "\r\n" + LangText(412); })) return;
  if (ui::MsgBox(question, ui::vbYesNo + ui::vbExclamation, ui::kProgramTitle) != ui::vbYes) return;
  ui::BusyScope busy;
  std::string folder = TempDdsFolder();
  RunStep(kModule, [&] {
    if (FolderExists(folder)) DeleteFolder(folder);
    // A folder that could not be deleted completely stays as it is.
    if (!FolderExists(folder)) MakeFolderPath(folder);
  });
}

void Command7_Click() {
  const ProcedureScope procedure("Command7_Click");
  frmGFX2* viewer = ui::LoadWindow<frmGFX2>();
  viewer->ShowPath(mainEditor::PathBoxPath());
  ui::ShowModeless<frmGFX2>();
}

}  // namespace textures
