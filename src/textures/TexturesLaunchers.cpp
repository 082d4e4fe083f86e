// The main menu's rows of the texture tools: the picture viewer, and the texture
// commands, which act on the main window itself (their row's show runs the command).
#include "shell/Launchers.h"
#include "shell/WindowRequests.h"
#include "textures/TextureCommands.h"
#include "textures/frmGFX2.h"
#include "textures/frmThumbnail.h"

namespace {

const launch::Rows kRows{{
    {.entry = "mnuOpenTex", .show = [](bool) { textures::mnuOpenTex_Click(); }},
    {.entry = "mnuView", .show = [](bool) { textures::mnuView_Click(); }},
    {.entry = "mnuEditDDS", .show = [](bool) { textures::mnuEditDDS_Click(); }},
    {.entry = "mnuEmpt", .show = [](bool) { textures::mnuEmpt_Click(); }},
    {.entry = "mnuDDS", .show = [](bool) { textures::mnuDDS_Click(); }},
    {.entry = "mnuDDStoKrs", .show = [](bool) { textures::mnuDDStoKrs_Click(); }},
    {
        .entry = "mnuThumb",
        .window = "frmThumbnail",
        .show = &launch::Show<frmThumbnail>,
        .isOpen = &launch::IsOpen<frmThumbnail>,
        .recordsName = true,
    },
    {
        .entry = "mnuTgpcdx",
        .window = "frmGFX2",
        .show = &launch::Show<frmGFX2>,
        .isOpen = &launch::IsOpen<frmGFX2>,
        .recordsName = true,
        // Another subsystem's picture: the viewer shown modal on it until it closes.
        .open = [](const launch::Request& request) {
          frmGFX2* viewer = ui::LoadWindow<frmGFX2>();
          viewer->ShowPath(std::get<launch::PictureRequest>(request).path);
          ui::RunModal(viewer);
        },
    },
    // "Show Image", the main window's button of this name.
    {.entry = "Command7", .show = [](bool) { textures::Command7_Click(); }},
}};

}  // namespace
