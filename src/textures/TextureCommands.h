#pragma once
// The texture commands of the main window's menus: open a texture as XML in the editor
// (a view no save command writes), edit or view its DDS file in the programs the user
// chose in the Options menu, empty the DDS work folder, and show the file the path box
// names in the picture viewer. They reach the main window through shell/MainEditor.h
// and are wired to its entries by TexturesLaunchers.cpp.
#include <string>

#include "textures/TextureDds.h"

namespace ui {
class BusyScope;
}

namespace textures {

// The texture work folder TempDDS beside the program, and W, the work path of a
// texture there: TempDDS\<stem>, the stem being the file's name up to and including its
// last "." (Main.Summer.TgPcDx: "Main.Summer.").
std::string TempDdsFolder();
std::string StemOf(const std::string& path);

// Ctrl+T "Open .TgPcDx Texture Files": the file dialog unless a file was handed over
// (the file handed to the main window), the copy into TempDDS, the converter, and
// the XML in the editor. A conversion that fails is told with the converter's reason
// and leaves the editor as it was.
void mnuOpenTex_Click();
// "Edit .dds File" and "View .dds File": the user's texture editor or viewer started on
// TempDDS\<FileStem>dds (one argument, never through a shell) and waited for; Cancel
// stops only the wait. With no program chosen, a message.
void mnuEditDDS_Click();
void mnuView_Click();
// "Empty TempDDS Folder": after the question, the folder is deleted and made again.
void mnuEmpt_Click();
// "Show Image": the picture viewer shows the file the path box names.
void Command7_Click();

// "Convert .TgPcDx to .dds": the texture's XML in the editor becomes TempDDS\<FileStem>dds
// and its header file <FileStem>dat; "View .dds File" and "Edit .dds File" are enabled.
void mnuDDS_Click();
// "Convert .dds to .TgPcDx": a DDS file chosen in TempDDS, with its header file beside
// it, becomes the texture the header file names again; the old texture is kept as its
// numbered backup, and the editor shows the new XML (a view no save writes).
void mnuDDStoKrs_Click();

// The DDS file and the header file of a texture's XML, as `work` followed by "dds" and
// "dat" (`work` is TempDDS\<stem>): the old DDS file of the stem goes first, so a refusal
// leaves none; the header file's last record names `texturePath`. The work runs on a
// worker under `busy`; the DDS bytes, once written, are not kept in what is returned.
// Throws RuntimeError when a file cannot be written.
DdsFromTexture MakeDdsPair(ui::BusyScope& busy, const std::string& xml, bool matchCase, const std::string& work,
                           const std::string& texturePath);

}  // namespace textures
