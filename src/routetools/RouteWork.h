#pragma once
// Long single steps of the route window's commands that need no widget (converting a
// large file with the built-in codec, rewriting a large XML text) run on a worker while
// the command's busy guard lets window events run, so the window stays painted. Without
// an open guard (a test or a tool calling the step alone) they run in place
// (work::OffThread).
#include <string>

#include "foundation/ConvertWhileBusy.h"
#include "foundation/Converter.h"
#include "platform/BusyScope.h"
#include "platform/Worker.h"

namespace routework {

// A single conversion on a worker under the open busy guard (foundation/ConvertWhileBusy.h).
using converter::ToBinWhileBusy;
using converter::ToXmlWhileBusy;

// The work folder made fresh at once (workfolder::FreshAtOnce: the old one moved aside,
// its files, thousands of converted tiles, removed on a job thread); the folder's path.
std::string FreshWorkFolderWhileBusy(const char* owner);

}  // namespace routework
