// "Open in Editor": the entries selected in the entry grid are extracted with their
// archive folders into the window's "Opened" folder, and the last of them is shown: XML
// as text in the report window, a blueprint, geometry or texture converted in the main
// window, whose document it becomes there (a save writes to that extracted copy, never
// to the file the main window showed before). Other entries are extracted and their
// path is shown.
#include "archives/frmAssetsAP.h"
#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/frmReport.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "shell/MainEditor.h"

namespace {
constexpr const char* kWindow = "frmAssetsAP";
}  // namespace

std::string frmAssetsAP::Command1_Click() {
  const ProcedureScope procedure("Command1_Click");
  if (Working()) return {};
  if (!zip_) {
    ui::MsgBox("You must Open an Archive before you can\r\n            Extract anything from it!", ui::vbExclamation,
               "Error");
    return {};
  }
  if (VSFG2->SelectedRows() == 0) {
    ui::MsgBox("Select the entries to open in the list of the archive's entries first.", ui::vbInformation,
               ui::kProgramTitle);
    return {};
  }
  std::string path;
  archive::ExtractResult result;
  {
    WorkScope work(*this);
    ExtractFolder = OpenedFolder();
    RunStep(kWindow, [&] { MakeFolderPath(ExtractFolder); });
    const std::vector<long> indexes = SelectedEntryRows();
    RunStep(kWindow, [&] { result = Extract(indexes, ExtractFolder, true); });
    // The last selected entry, where the extraction wrote it.
    if (!SelectedNames.empty() && !SelectedNames.back().empty())
      path = paths::Join(ExtractFolder, SelectedNames.back());
    unsetCursor();
  }
  TellNotExtracted(result);
  const bool written =
      !path.empty() && std::find(result.writtenFiles.begin(), result.writtenFiles.end(), path) != result.writtenFiles.end();
  if (!written) return {};
  MakeWritable(path);
  const size_t dot = path.rfind('.');
  const std::string extension = dot == std::string::npos ? path : path.substr(dot + 1);
  if (cp1252::EqualsNoCase(extension, "xml")) {
    std::string text;
    if (!RunStep(kWindow, [&] { ReadTextFile(path, text); })) return extension;
    frmReport* report = ui::ShowModeless<frmReport>();
    report->SetText(text);
    return extension;
  }
  OpenInEditor(path);
  return extension;
}

void frmAssetsAP::OpenInEditor(const std::string& path) {
  const ProcedureScope procedure("OpenInEditor");
  const size_t dot = path.rfind('.');
  const std::string extension = dot == std::string::npos ? "" : cp1252::Lower(path.substr(dot + 1));
  // The main window converts the extracted copy itself and keeps it as its document.
  mainEditor::DropHandedFile();
  if (extension == "bin" || extension == "geopcdx" || extension == "tgpcdx") mainEditor::OpenSimulatorFile(path);
  else mainEditor::ShowInPathBox(paths::DisplayText(path));
}
