#include "routetools/RouteToolsShared.h"
#include "routetools/StockScan.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <unordered_set>

#include "foundation/ElementText.h"
#include "foundation/ErrorModule.h"
#include "foundation/StringOrder.h"
#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/InternalPath.h"
#include "platform/RuntimeError.h"
#include "platform/VbHelpers.h"
#include "routetools/RouteText.h"

namespace stockscan {
namespace {

constexpr const char* kWindow = "frmDelRoute";

// A search that must find its text (error 5 otherwise, as a failing Mid would give).
long Need(long start, const std::string& text, const std::string& find) {
  if (start < 1) throw RuntimeError(errnum::kInvalidProcedureCall);
  const long at = vb::InStr(start, text, find);
  if (at == 0) throw RuntimeError(errnum::kInvalidProcedureCall);
  return at;
}

std::string XmlToBin(std::string value) {
  if (vb::Right(value, 3) == "xml") value = vb::Left(value, static_cast<long>(value.size()) - 3) + "bin";
  return value;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The lamp reader's steps and cuts on the window's thread: a failing step is reported to
// the error reporter and the next one runs.
struct ReportingReader {
  template <class F>
  void Step(F&& action) {
    RunStep(kWindow, [&] { action(); });
  }
  void Provider(int32_t position, std::string& provider, std::string& product, const std::string& t) {
    routetext::GetProvider(position, provider, product, t);
  }
  void Detail(const std::string& t, int32_t& position, const std::string& tag, std::string& value) {
    routetext::GetDetail(t, position, tag, value);
  }
  // Inside a step: a failure throws.
  void Detail2(const std::string& t, int32_t& position, const std::string& tag, std::string& value) {
    routetext::GetDetail2(t, position, tag, value);
  }
};

// The same on a worker: nothing is reported and no procedure named; the first failure
// ends the read (`gaveUp`), and the steps after it do nothing.
struct QuietReader {
  bool gaveUp = false;
  template <class F>
  void Step(F&& action) {
    if (gaveUp) return;
    try {
      action();
    } catch (const RuntimeError&) {
      gaveUp = true;
    }
  }
  void Provider(int32_t position, std::string& provider, std::string& product, const std::string& t) {
    if (!gaveUp && !routetext::GetProviderQuietly(position, provider, product, t)) gaveUp = true;
  }
  void Detail(const std::string& t, int32_t& position, const std::string& tag, std::string& value) {
    if (!gaveUp && !routetext::GetDetailQuietly(t, position, tag, value)) gaveUp = true;
  }
  void Detail2(const std::string& t, int32_t& position, const std::string& tag, std::string& value) {
    if (!routetext::GetDetail2Quietly(t, position, tag, value)) throw RuntimeError(errnum::kInvalidProcedureCall);
  }
};

// The lamp number written after a lamp's name: the leading number of the text from the
// first blank at or after `at` up to the next "<". `blank` becomes that blank's position.
int16_t LampNumberAfter(const std::string& t, long at, long& blank) {
  blank = Need(at, t, " ");
  const long end = Need(blank, t, "<");
  return vb::CInt(vb::Val(vb::Mid(t, blank + 1, end - blank - 1)));
}

// Values 13, 14 and 15 of the matrix that follows `from`: the 13th "<e" after the next
// "<Element>" and the two after it, each read up to its "</e". The position just after
// the 15th "<" (0 when the matrix is incomplete), where a second lamp is looked for.
template <typename Reader>
long MatrixValues(Reader& r, const std::string& t, long from, std::string& v13, std::string& v14, std::string& v15) {
  long m = 0;
  r.Step([&] { m = Need(from, t, "<Element>") + 5; });
  auto next = [&] {
    const long at = m > 0 ? vb::InStr(m, t, "<e") : 0;
    m = at == 0 ? 0 : at + 1;
    return m > 0;
  };
  for (int i = 0; i < 12; ++i)
    if (!next()) return 0;
  for (std::string* value : {&v13, &v14, &v15}) {
    if (!next()) return 0;
    r.Step([&] {
      int32_t pos = static_cast<int32_t>(m - 1);
      r.Detail2(t, pos, "string", *value);
    });
  }
  return m;
}

// Provider, product and identifier of the lamp blueprint whose "Provider" follows `at`.
template <typename Reader>
void LampBlueprint(Reader& r, const std::string& t, long at, LampOutputs& lamps) {
  long q = 0;
  r.Step([&] { q = Need(at, t, "Provider"); });
  if (q == 0) return;
  r.Provider(static_cast<int32_t>(q + 10), lamps.LampValue[6], lamps.LampValue[7], t);
  int32_t from = static_cast<int32_t>(q);
  r.Detail(t, from, "BlueprintID", lamps.LampValue[8]);
}

// The lamps of a lamp-coded vehicle's blueprint text (HasItLights after its suffix test).
template <typename Reader>
void ReadLamps(Reader& r, const std::string& t, LampOutputs& lamps) {
  // Head lamps: the first "HeadLamp", then a second one written ">Headlamp" after it.
  const long h = vb::InStr(1, t, "HeadLamp");
  if (h > 0) {
    LampBlueprint(r, t, h, lamps);
    long s = 0;
    r.Step([&] { lamps.LampNumber1 = LampNumberAfter(t, h, s); });
    const long m = s > 0 ? MatrixValues(r, t, s, lamps.LampValue[0], lamps.LampValue[1], lamps.LampValue[2]) : 0;
    const long h2 = m > 0 ? vb::InStr(m, t, ">Headlamp") : 0;
    if (h2 > 0) {
      long s2 = 0;
      r.Step([&] { lamps.LampNumber2 = LampNumberAfter(t, h2, s2); });
      if (s2 > 0) MatrixValues(r, t, s2, lamps.LampValue[3], lamps.LampValue[4], lamps.LampValue[5]);
      return;
    }
  }

  // The tail lamp, where there is no pair of head lamps; it replaces what a single head
  // lamp gave.
  const long tail = vb::InStr(1, t, "TailLamp");
  if (tail == 0) return;
  LampBlueprint(r, t, tail, lamps);
  lamps.LampNumber1 = 0;
  lamps.LampNumber2 = 0;
  MatrixValues(r, t, tail, lamps.LampValue[0], lamps.LampValue[1], lamps.LampValue[2]);
  lamps.LampValue[3] = lamps.LampValue[4] = lamps.LampValue[5] = "0";
}

}  // namespace

namespace {

// The entries of `xml`, each entry's provider and product read by `provider`; false
// when `provider` gave up on one (the entries then end before it).
template <typename Provider>
bool VehicleEntries(const std::string& xml, std::vector<VehicleEntry>& entries, Provider&& provider) {
  long p = 1;
  while (p > 0) {
    p = vb::InStr(p, xml, "<BlueprintID d:type");
    if (p == 0) break;
    const long g = vb::InStr(p, xml, ">");
    const long l = g == 0 ? 0 : vb::InStr(g, xml, "<");
    if (l == 0) break;  // an unfinished element ends the text
    if (l > g + 1) {
      VehicleEntry e;
      e.value = elementtext::StoredSlice(xml, static_cast<size_t>(g), l - g - 1);
      e.position = static_cast<int32_t>(p);
      if (!provider(e)) return false;
      entries.push_back(std::move(e));
    }
    p = l;
  }
  return true;
}

}  // namespace

std::vector<VehicleEntry> ReadVehicleEntries(const std::string& xml) {
  std::vector<VehicleEntry> entries;
  VehicleEntries(xml, entries, [&](VehicleEntry& e) {
    int32_t at = e.position;
    routetext::GetProvider(at, e.provider, e.product, xml);
    return true;
  });
  return entries;
}

std::optional<std::vector<VehicleEntry>> ReadVehicleEntriesQuietly(const std::string& xml) {
  std::vector<VehicleEntry> entries;
  if (!VehicleEntries(xml, entries, [&](VehicleEntry& e) {
        return routetext::GetProviderQuietly(e.position, e.provider, e.product, xml);
      }))
    return std::nullopt;
  return entries;
}

std::vector<VehicleEntry> ReadVehicleEntriesQuietly(const std::string& xml, std::vector<std::size_t>& unread) {
  std::vector<VehicleEntry> entries;
  VehicleEntries(xml, entries, [&](VehicleEntry& e) {
    if (!routetext::GetProviderQuietly(e.position, e.provider, e.product, xml)) unread.push_back(entries.size());
    return true;
  });
  return entries;
}

IdentifierParts SplitIdentifier(const std::string& identifier) {
  IdentifierParts parts;
  parts.base = identifier.size() > 4 ? identifier.substr(0, identifier.size() - 4) : std::string();
  const std::size_t underscore = parts.base.rfind('_');
  if (underscore != std::string::npos) parts.suffix = parts.base.substr(underscore);
  const std::size_t slash = parts.base.rfind('\\');
  parts.stem = slash == std::string::npos ? parts.base : parts.base.substr(slash + 1);
  return parts;
}

bool IsExcludedSuffix(const std::string& suffix) {
  for (const char* s : {"_MT", "_DO", "_PO", "_ND", "_DF", "_DR", "_DEAD"})
    if (suffix == s) return true;
  return false;
}

bool IsLampSuffix(const std::string& suffix) {
  for (const char* s : {"_XP-Pass", "_Stop-Pass", "_XP-Perishable", "_XP-Freight", "_Thru-Freight",
                        "_Light-Engine", "_Parcel", "_Thru-Mineral", "_Stop-Freight", "_Rear"})
    if (suffix == s) return true;
  return false;
}

void HasItLights(const std::string& BlueprintText, const std::string& Suffix, LampOutputs& lamps) {
  const ProcedureScope procedure("HasItLights");
  if (!IsLampSuffix(Suffix)) return;
  LightPackNeeded = true;
  ReportingReader reader;
  ReadLamps(reader, BlueprintText, lamps);
}

bool ReadLampsQuietly(const std::string& BlueprintText, const std::string& Suffix, LampOutputs& lamps) {
  if (!IsLampSuffix(Suffix)) return true;
  QuietReader reader;
  ReadLamps(reader, BlueprintText, lamps);
  return !reader.gaveUp;
}

std::string StockRow(const std::string& provider, const std::string& product, const std::string& identifier,
                     const LampOutputs& lamps) {
  std::string row = provider + "\\" + product + "\\" + identifier + "," + std::to_string(lamps.LampNumber1) + "," +
                    std::to_string(lamps.LampNumber2);
  for (const std::string& v : lamps.LampValue) row += "," + v;
  return row;
}

std::string ScenarioStockRow(const VehicleEntry& entry, const std::string& scenarioName,
                             const std::string& folder) {
  return entry.provider + "\\" + XmlTextShown(entry.product) + "\\" + XmlToBin(XmlTextShown(entry.value)) + "\t" +
         scenarioName + "\t" + folder;
}

std::string AllRoutesStockEntry(const VehicleEntry& entry, const std::string& simulatorPath,
                                const std::function<bool(const std::string&)>& exists) {
  const std::string file = XmlToBin(XmlTextShown(entry.value));
  const std::string stored = entry.provider + "\\" + entry.product + "\\" + file;
  if (exists((paths::InternalPath(simulatorPath) / "Assets" / stored).Text())) return stored;
  // Each name read once as a person reads it; the identifier already is.
  return XmlTextShown(entry.provider) + "\\" + XmlTextShown(entry.product) + "\\" + file;
}

std::vector<std::string> DistinctStock(const std::vector<std::string>& entries) {
  // Thousands of entries name a few dozen vehicles. Where no two different names sort
  // alike, the sorted entries are the sorted names each repeated, and the names alone
  // are sorted; where two do, which of them comes last depends on every entry, and all
  // are sorted as they come.
  std::vector<std::string> names;
  {
    std::unordered_set<std::string> seen;
    for (const std::string& entry : entries)
      if (seen.insert(entry).second) names.push_back(entry);
  }
  QuickSortStrings(names, 0, static_cast<long>(names.size()) - 1);
  bool alike = false;
  for (std::size_t i = 1; i < names.size() && !alike; ++i) alike = CompareStrings(names[i - 1], names[i]) == 0;
  if (alike) {
    names = entries;
    QuickSortStrings(names, 0, static_cast<long>(names.size()) - 1);
  }
  std::vector<std::string> distinct;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string next = i + 1 < names.size() ? Upper(names[i + 1]) : std::string();
    if (Upper(names[i]) != next) distinct.push_back(names[i]);
  }
  return distinct;
}

}  // namespace stockscan
