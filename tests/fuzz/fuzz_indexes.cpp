// The index and catalogue texts on any input: a track network made into the route's
// track index and read back, the route index, and the catalogue's scenario details.
#include <string>

#include "archives/CatalogueText.h"
#include "fuzz/FuzzSupport.h"
#include "scenarios/TrackIndex.h"
#include "shell/RouteIndexFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::EnsureApplication();  // a failure is reported in a message box, answered unseen
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string index = trackindex::BuildTrackIndex(text);
  trackindex::TrackIndex::Read(index).Lookup("abc");
  trackindex::TrackIndex::Read(text).Lookup(text.substr(0, 40));
  if (routeindex::Parse(text, 1000).size() > 1000) std::abort();
  catalogue::ScenarioFields fields;
  catalogue::GetScenarioDetails(text, fields);
  catalogue::CatalogueRow("route", "Route", "scenario", true, fields);
  std::string start = text.substr(0, 64);
  catalogue::FormatStartTime(start);
  catalogue::RouteIndexLine("C:\\Sim\\Content\\Routes", "folder", text);
  catalogue::IsScenarioEntry(text);
  catalogue::ScenarioIdOfEntry(text);
  catalogue::HoldingFolderName(text);
  return 0;
}
