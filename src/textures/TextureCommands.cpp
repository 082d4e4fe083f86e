#include "textures/TextureCommands.h"

#include <optional>

#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/Language.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/batch/Process.h"
#include "platform/SingleWindow.h"
#include "platform/Worker.h"
#include "shell/MainEditor.h"
#include "platform/Pictures.h"
#include "textures/frmGFX2.h"

namespace textures {
namespace {

// The main window's name in the error log: these are its commands.
const char* const kModule = "frmEditor";

// Whether `text` ends in `ending`, letter case ignored.
bool EndsNoCase(const std::string& text, std::string_view ending) {
  return text.size() >= ending.size() && cp1252::EqualsNoCase(std::string_view(text).substr(text.size() - ending.size()), ending);
}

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

  // A file handed over (the command line's, the route list's) opens without the dialog.
  std::string chosen = mainEditor::TakeHandedFile();
  if (chosen.empty()) {
    RunStep(kModule, [&] {
      chosen = ui::OpenFileDialog("Open RS Texture files", "RS Files (*.TgPcDx)|*.TgPcDx", SimulatorPath);
    });
    mainEditor::ShowImageButton();
    if (chosen.empty()) return;
  }
  const std::string texture = chosen;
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

DdsFromTexture MakeDdsPair(ui::BusyScope& busy, const std::string& xml, bool matchCase, const std::string& work,
                           const std::string& texturePath) {
  DdsFromTexture made = work::Run(busy, [&](const work::StopFlag&) {
    fileops::MakeFolder(paths::FolderOf(work));
    fileops::DeleteFile(work + "dds");
    DdsFromTexture m = TextureToDds(xml, matchCase);
    if (!m) return m;
    fileops::ReplaceFileBytes(paths::ToNative(work + "dds"), m.dds);
    fileops::ReplaceFileBytes(paths::ToNative(work + "dat"), HeaderFileText({m.pieces, m.sizes, texturePath}));
    m.dds = {};  // written: the file is what is kept, not a copy in memory
    return m;
  });
  return made;
}

void mnuDDS_Click() {
  const ProcedureScope procedure("mnuDDS_Click");
  const std::string texture = mainEditor::PathBoxPath();
  if (!EndsNoCase(texture, "TgPcDx")) {
    ui::MsgBox("You do not appear to have opened a .TgPcDx file?", ui::vbExclamation + ui::vbOKOnly, ui::kProgramTitle);
    return;
  }
  const std::string work = paths::Join(TempDdsFolder(), mainEditor::FileStem());
  // Enabled before anything is tested, so they stay enabled after a refusal.
  mainEditor::EnableEntry("mnuView", true);
  mainEditor::EnableEntry("mnuEditDDS", true);
  const std::string xml = mainEditor::EditorText();
  DdsFromTexture made;
  {
    ui::BusyScope busy;
    if (!RunStep(kModule, [&] { made = MakeDdsPair(busy, xml, false, work, texture); })) return;
  }
  if (!made) {
    ui::MsgBox(made.refusal, ui::vbExclamation + ui::vbOKOnly, ui::kProgramTitle);
    return;
  }
  ui::MsgBox(DdsEditingMessage(made), ui::vbInformation + ui::vbOKOnly, "Editing .dds files");
}

namespace {

// What putting a DDS file back made: the new XML and the converter's result, or why
// nothing was converted.
struct BackToTexture {
  std::string problem;
  std::string xml;
  converter::Result converted;
};

}  // namespace

void mnuDDStoKrs_Click() {
  const ProcedureScope procedure("mnuDDStoKrs_Click");
  std::string dds;
  RunStep(kModule, [&] { dds = ui::OpenFileDialog("Convert .dds file", "DDS Files (*.dds)|*.dds", TempDdsFolder()); });
  if (dds.empty()) return;
  const auto tell = [](const std::string& text, int icon) { ui::MsgBox(text, icon + ui::vbOKOnly, ui::kProgramTitle); };
  const std::string stemPath = dds.size() > 3 ? dds.substr(0, dds.size() - 3) : std::string();
  const std::string headerPath = stemPath + "dat";
  if (!FileExists(headerPath)) {
    tell("No header file found in TempFiles for this .dds file, cannot process further.", ui::vbExclamation);
    return;
  }
  std::string problem;
  const std::optional<std::string> headerText = fileops::ReadFileBytes(headerPath);
  std::optional<DdsHeader> header = headerText ? ReadHeaderFile(*headerText, problem) : std::nullopt;
  if (!header) {
    tell("The header file " + paths::DisplayText(headerPath) + " cannot be read" +
             (problem.empty() ? std::string() : ": " + problem) + ".\r\nNothing was converted.",
         ui::vbExclamation);
    return;
  }
  // The texture the header file names must be a texture that is there: it is replaced.
  const std::string texture = paths::FromDisplayText(header->texturePath);
  if (!pictures::IsTexturePath(texture) || !FileExists(texture)) {
    tell("The header file names no texture that can be replaced:\r\n" + paths::DisplayText(texture) +
             "\r\nNothing was converted.",
         ui::vbExclamation);
    return;
  }
  if (ui::MsgBox("This option will convert your modified file " + paths::DisplayText(dds) + "\r\nto " +
                     paths::DisplayText(texture) + "\r\nand create a backup of the original file. Continue?",
                 ui::vbYesNo + ui::vbExclamation, ui::kProgramTitle) != ui::vbYes)
    return;

  // The work files always go to TempDDS, whatever folder the DDS file came from.
  const std::string work = paths::Join(TempDdsFolder(), paths::NameOf(stemPath));
  const converter::Kind kind = converter::CurrentKind();
  BackToTexture back;
  {
    ui::BusyScope busy;
    const bool ran = RunStep(kModule, [&] {
      back = work::Run(busy, [&](const work::StopFlag&) {
        BackToTexture b;
        std::optional<std::string> bytes = fileops::ReadFileBytes(dds);
        if (!bytes) {
          b.problem = "The DDS file " + paths::DisplayText(dds) + " cannot be read.\r\nNothing was converted.";
          return b;
        }
        std::optional<std::string> xml = TextureXmlFromDds(*header, *bytes, b.problem);
        if (!xml) return b;
        b.xml = std::move(*xml);
        fileops::MakeFolder(TempDdsFolder());
        fileops::ReplaceFileBytes(paths::ToNative(work + "xml"), b.xml);
        b.converted = converter::ToBinWith(kind, work + "xml", work + "bin");
        return b;
      });
    });
    if (!ran) return;
  }
  if (!back.problem.empty()) {
    tell(back.problem, ui::vbExclamation);
    return;
  }
  mainEditor::ShowTextureXml(back.xml);
  if (!back.converted) {
    tell("Serz.exe was unable to convert your new texture to\r\na .TgPcDx file - Sorry but this is out of my "
         "control.\r\n\r\n" + back.converted.Details(),
         ui::vbCritical);
    return;
  }
  // The new texture stays in TempDDS as <stem>TgPcDx; a copy of it takes the texture's
  // place, the texture becoming its numbered backup only once the copy is complete.
  converter::ReplaceResult replaced;
  const bool moved = RunStep(kModule, [&] {
    fileops::DeleteFile(work + "TgPcDx");
    fileops::RenameFile(work + "bin", work + "TgPcDx");
    replaced = converter::ReplaceWithBackupOrAsk(texture, work + "TgPcDx");
  });
  if (moved && !replaced.replaced)
    tell("The new texture could not take the place of\r\n" + paths::DisplayText(texture) + "\r\n" + replaced.problem +
             " The texture is as it was; the new one is " + paths::DisplayText(work + "TgPcDx") + ".",
         ui::vbCritical);
}

}  // namespace textures
