#include "routetools/RouteWork.h"

#include <vector>

#include "platform/InternalPath.h"
#include "platform/WorkFolder.h"

namespace routework {

converter::Result ToXmlWhileBusy(const std::string& binPath, const std::string& xmlPath) {
  const converter::Kind kind = converter::CurrentKind();  // read here: the worker reads no setting
  if (kind != converter::Kind::Native || !ui::BusyScope::Active()) return converter::ToXml(binPath, xmlPath);
  return work::OffThread([&](const work::StopFlag&) { return converter::ToXmlWith(kind, binPath, xmlPath); });
}

converter::Result ToBinWhileBusy(const std::string& xmlPath, const std::string& binPath) {
  const converter::Kind kind = converter::CurrentKind();
  if (kind != converter::Kind::Native || !ui::BusyScope::Active()) return converter::ToBin(xmlPath, binPath);
  return work::OffThread([&](const work::StopFlag&) { return converter::ToBinWith(kind, xmlPath, binPath); });
}

namespace {

// Counts the entries of the folder tree down from `budget`; false once it is spent.
bool WithinBudget(const paths::InternalPath& folder, std::size_t& budget) {
  const std::vector<std::string> files = folder.FileNames();
  if (files.size() >= budget) return false;
  budget -= files.size();
  for (const std::string& name : folder.FolderNames()) {
    if (budget <= 1) return false;
    --budget;
    if (!WithinBudget(folder / name, budget)) return false;
  }
  return true;
}

}  // namespace

std::string FreshWorkFolderWhileBusy(const char* owner) {
  // A folder of a few work files is emptied at once: handing it to a worker would cost
  // more, for on a busy machine the worker waits for its turn.
  std::size_t budget = 200;
  if (WithinBudget(paths::InternalPath(workfolder::Path(owner)), budget)) return workfolder::Fresh(owner);
  return work::OffThread([owner](const work::StopFlag&) { return workfolder::Fresh(owner); });
}

}  // namespace routework
