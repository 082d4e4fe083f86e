// "Make Equivalent Source Folder": the chain of folders below the simulator's Source
// folder that matches the folder chosen below an asset folder. It creates folders only.
// The menu entry stays hidden; the command is there for whoever shows it.
#include <QAction>
#include <QLineEdit>

#include "assets/AssetScan.h"
#include "assets/frmAssets.h"
#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"

void frmAssets::mnuMakeSource_Click() {
  const ProcedureScope procedure("mnuMakeSource_Click");
  if (ui::MsgBox("You must have selected the Asset folder you wish\r\n"
                 "to make a Source folder tree for. Usually you will need\r\n"
                 "to select a Texture folder. Continue?",
                 ui::vbYesNo + ui::vbInformation) != ui::vbYes)
    return;
  std::string target;
  if (!assets::SourceFolderFor(ChosenFolder(), SimulatorPath, target)) {
    ui::MsgBox("You don't appear to have selected a path?", ui::vbOKOnly + ui::vbExclamation);
    return;
  }
  std::string existing = target;
  if (!FolderExists(existing)) {
    MakeFolderPath(target);
  }
}
