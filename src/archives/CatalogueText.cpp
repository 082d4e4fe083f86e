#include "archives/CatalogueText.h"

#include <algorithm>
#include <cmath>

#include "foundation/ElementText.h"
#include "foundation/ErrorModule.h"
#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/RuntimeError.h"
#include "platform/VbHelpers.h"

namespace catalogue {

namespace {

constexpr const char* kWindow = "frmAPConsists";
constexpr long kLineRoom = 240;

long Find(const std::string& text, const std::string& what, long from = 1) {
  return vb::InStr(std::max(1L, from), text, what, vb::Compare::Text);
}

using cp1252::EndsWithNoCase;

// The text of the element whose name starts at `at` (1-based, the name's first letter)
// up to its closing tag, or to the end of the text when it has none.
std::string ElementFrom(const std::string& text, long at, const std::string& name) {
  const long end = Find(text, "</" + name, at);
  const size_t from = static_cast<size_t>(at - 1);
  return end == 0 ? text.substr(from) : elementtext::StoredSlice(text, from, static_cast<size_t>(end - at));
}

// The first non-empty text of the languages given, each sought from the start of `text`.
std::string FirstLanguage(const std::string& text, std::initializer_list<const char*> languages) {
  std::string value;
  for (const char* language : languages) {
    if (!value.empty()) break;
    int32_t position = 1;
    GetDetail(text, position, language, value);
  }
  return value;
}

}  // namespace

void GetDetail(const std::string& text, int32_t& position, const std::string& tag, std::string& value) {
  const ProcedureScope procedure("GetDetail");
  if (position < 1) position = 1;
  const long open = Find(text, "<" + tag, position);
  if (open == 0) {
    position = 0;
    return;
  }
  const long gt = Find(text, ">", open);
  const long close = gt == 0 ? 0 : Find(text, "</" + tag, gt);
  if (close == 0) {
    ReportError(kWindow, RuntimeError(errnum::kInvalidProcedureCall));
    position = 0;
    return;
  }
  value = elementtext::StoredSlice(text, static_cast<size_t>(gt), static_cast<size_t>(close - gt - 1));
  position = static_cast<int32_t>(close);
}

std::string RouteIndexLine(const std::string& routesFolder, const std::string& folderName,
                           const std::string& propertiesText) {
  std::string name = XmlTextShown(FirstLanguage(propertiesText, {"English", "French", "German"}));
  std::replace(name.begin(), name.end(), ',', '-');
  std::string line = folderName + "," + name;
  line.erase(std::remove(line.begin(), line.end(), ':'), line.end());
  const long folder = static_cast<long>(routesFolder.size());
  if (folder + 1 + static_cast<long>(line.size()) > kLineRoom) {
    // Cut between letters: a letter the code page lacks is one escape of several bytes,
    // and half of one would be another letter or none.
    const size_t room = static_cast<size_t>(std::max(0L, kLineRoom - folder));
    size_t end = 0;
    for (size_t length = 1; end < line.size(); end += length) {
      cp1252::CodePointAt(line, end, &length);
      if (end + length > room) break;
    }
    line.resize(end);
  }
  return line;
}

void GetScenarioDetails(const std::string& text, ScenarioFields& f) {
  long p = Find(text, "DisplayName");
  if (p == 0) return;

  // The display name, from the first DisplayName on; each language after a miss goes
  // on from where the one before left off.
  int32_t position = static_cast<int32_t>(p);
  for (const char* language : {"English", "French", "German", "Russian"}) {
    if (!f.name.empty()) break;
    GetDetail(text, position, language, f.name);
  }

  if ((p = Find(text, "ScenarioClass")) != 0) {
    position = static_cast<int32_t>(p - 10);
    GetDetail(text, position, "ScenarioClass", f.scenarioClass);
    if (!f.scenarioClass.empty()) f.scenarioClass.erase(0, 1);
    if (EndsWithNoCase(f.scenarioClass, "ScenarioClass")) f.scenarioClass.resize(f.scenarioClass.size() - 13);
  }

  if ((p = Find(text, "WeatherBlueprint")) != 0) {
    position = static_cast<int32_t>(p);
    GetDetail(text, position, "BlueprintID", f.weather);
    if (!f.weather.empty()) {
      f.weather = f.weather.size() > 8 ? f.weather.substr(8) : std::string();
      if (EndsWithNoCase(f.weather, ".xml")) f.weather.resize(f.weather.size() - 4);
    }
  }

  if ((p = Find(text, "StartTime")) != 0) {
    position = static_cast<int32_t>(p - 10);
    GetDetail(text, position, "StartTime", f.start);
    FormatStartTime(f.start);
  }

  if ((p = Find(text, "LocoClass")) != 0) {
    position = static_cast<int32_t>(p - 10);
    GetDetail(text, position, "LocoClass", f.locoClass);
  }

  // The locomotive's name is sought inside LocoName alone, so a miss never takes another
  // element's text (the scenario's own name); without one, the service's English name.
  if ((p = Find(text, "LocoName")) != 0 && f.loco.empty())
    f.loco = FirstLanguage(ElementFrom(text, p, "LocoName"), {"English", "French", "German"});
  if (f.loco.empty() && (p = Find(text, "ServiceName")) != 0)
    f.loco = FirstLanguage(ElementFrom(text, p, "ServiceName"), {"English"});

  f.name = XmlTextShown(f.name);
  f.loco = XmlTextShown(f.loco);
}

void FormatStartTime(std::string& value) {
  const double read = vb::Val(value);
  // A count of seconds no whole number of hours can hold (a damaged file's) shows as
  // midnight.
  if (!(std::fabs(read) < 3.0e22)) {
    value = "0000";
    return;
  }
  const float seconds = static_cast<float>(read);
  const float hours = std::floor(seconds / 3600.0f);
  const double rest = vb::BankersRound(seconds - hours * 3600.0f);
  const double minutes = vb::BankersRound(rest / 60.0);
  value = vb::ZeroPad(static_cast<long long>(hours), 2) + vb::ZeroPad(static_cast<long long>(minutes), 2);
}

std::string FolderAfter(const std::string& path, const std::string& marker) {
  const long at = Find(path, marker);
  if (at == 0) return {};
  const size_t from = static_cast<size_t>(at - 1) + marker.size();
  const size_t end = path.find('\\', from);
  return path.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

std::string HoldingFolderName(const std::string& path) {
  const size_t last = path.rfind('\\');
  if (last == std::string::npos || last == 0) return {};
  const size_t before = path.rfind('\\', last - 1);
  if (before == std::string::npos) return {};
  return path.substr(before + 1, last - before - 1);
}

bool IsScenarioEntry(const std::string& entryName) {
  const size_t last = entryName.rfind('\\');
  return last != std::string::npos && cp1252::Upper(entryName.substr(last + 1)) == "SCENARIOPROPERTIES.XML";
}

std::string ScenarioIdOfEntry(const std::string& entryName) {
  const size_t first = entryName.find('\\');
  const size_t last = entryName.rfind('\\');
  if (first == std::string::npos || last <= first) return {};
  return entryName.substr(first + 1, last - first - 1);
}

std::string CatalogueRow(const std::string& routeId, const std::string& routeName, const std::string& scenarioId,
                         bool fromArchive, const ScenarioFields& f) {
  return routeId + "\t" + routeName + "\t" + scenarioId + "\t" + (fromArchive ? "*" : "") + "\t" + f.name + "\t" +
         f.scenarioClass + "\t" + f.loco + "\t" + f.locoClass + "\t" + f.weather + "\t" + f.start;
}

}  // namespace catalogue
