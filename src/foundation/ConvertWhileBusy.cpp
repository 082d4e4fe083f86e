/*
 * Picks, per conversion, between a direct call on this thread and a worker run, which needs both
 * the built-in codec and an open busy scope.
 */
#include "foundation/ConvertWhileBusy.h"

#include "platform/Paths.h"

#include "platform/BusyScope.h"
#include "platform/Worker.h"

namespace converter {

// The lambda borrows the paths by reference, so they must outlive the worker's run.
Result ToXmlWhileBusy(const std::string& binPath, const std::string& xmlPath) {
  const Kind kind = CurrentKind();  // read here: the worker reads no setting
  if (kind != Kind::Native || !ui::BusyScope::Active()) return ToXml(binPath, xmlPath);
  return work::OffThread([&](const work::StopFlag&) { return ToXmlWith(kind, binPath, xmlPath); });
}

// `kept` is borrowed too, even when it is the default temporary.
Result ToBinWhileBusy(const std::string& xmlPath, const std::string& binPath, const serz::Kept& kept) {
  const Kind kind = CurrentKind();
  if (kind != Kind::Native || !ui::BusyScope::Active()) return ToBin(xmlPath, binPath, kept);
  return work::OffThread([&](const work::StopFlag&) { return ToBinWith(kind, xmlPath, binPath, kept); });
}

// Checks nothing itself: call it once the conversion has failed.
std::string FormatErrorText(const std::string& file) {
  return "There is a format error in\r\n" + paths::DisplayText(file) +
         "\r\nIt cannot be converted to the simulator's binary form.";
}

}  // namespace converter
