#include "routetools/RouteWork.h"

#include "platform/WorkFolder.h"

namespace routework {

std::string FreshWorkFolderWhileBusy(const char* owner) {
  // Moved aside at once, its files removed on a job thread: a disk slow to remove them
  // never holds the command (and a folder of thousands of tiles no longer needs a
  // worker of its own).
  return workfolder::FreshAtOnce(owner);
}

}  // namespace routework
