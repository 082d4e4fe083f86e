// The physics window's row: no menu entry of its own; the asset editor's physics commands
// open it by this row with the blueprint they converted.
#include "physics/frmPhysics.h"
#include "shell/Launchers.h"
#include "shell/WindowRequests.h"

namespace {

const launch::Rows kRows{{
    {
        .entry = "frmPhysics",
        .window = "frmPhysics",
        .isOpen = &launch::IsOpen<frmPhysics>,
        .open = [](const launch::Request& request) {
          ui::ShowModeless<frmPhysics>(std::get<launch::PhysicsRequest>(request));
        },
    },
}};

}  // namespace
