#include "routetools/RouteWork.h"

#include "platform/WorkFolder.h"

namespace routework {

converter::Result ToXmlWhileBusy(const std::string& binPath, const std::string& xmlPath) {
  const converter::Kind kind = converter::CurrentKind();  // read here: the worker reads no setting
  if (kind != converter::Kind::Native || !ui::BusyScope::Active()) return converter::ToXml(binPath, xmlPath);
  return work::OffThread([&](const work::StopFlag&) { return converter::ToXmlWith(kind, binPath, xmlPath); });
}

converter::Result ToBinWhileBusy(const std::string& xmlPath, const std::string& binPath, const serz::Kept& kept) {
  const converter::Kind kind = converter::CurrentKind();
  if (kind != converter::Kind::Native || !ui::BusyScope::Active()) return converter::ToBin(xmlPath, binPath, kept);
  return work::OffThread([&](const work::StopFlag&) { return converter::ToBinWith(kind, xmlPath, binPath, kept); });
}

std::string FreshWorkFolderWhileBusy(const char* owner) {
  // Moved aside at once, its files removed on a job thread: a disk slow to remove them
  // never holds the command (and a folder of thousands of tiles no longer needs a
  // worker of its own).
  return workfolder::FreshAtOnce(owner);
}

}  // namespace routework
