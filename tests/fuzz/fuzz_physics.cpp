// The physics window's readers on any text: a curve file's points and their write-back,
// a blueprint's and an engine simulation's values, and a value written back.
#include <string>

#include "fuzz/FuzzSupport.h"
#include "physics/CurveFile.h"
#include "physics/PhysicsText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::EnsureApplication();  // a failure is reported in a message box, answered unseen
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<curvefile::Point> points = curvefile::ReadPoints(text);
  std::vector<curvefile::Row> rows;
  for (const curvefile::Point& p : points) rows.push_back({std::to_string(p.x + 1), std::to_string(p.y)});
  curvefile::ReadPoints(curvefile::WriteBack(text, rows));

  std::string engineSimId;
  physics::BlueprintFill(text, engineSimId);
  physics::StaysInAssets(engineSimId);
  physics::CurvePaths curves;
  physics::DieselPass(text, "C:\\Sim", curves);
  physics::SteamPass(text, "C:\\Sim", curves);
  physics::IsSimulatorNumber(text);
  std::string edited = text;
  for (const char* item : {"MaxForce", "Mass", "cEngineSimulation"}) physics::PutDetail(edited, 0, item, "12.5");
  return 0;
}
