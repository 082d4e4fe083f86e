// The consist readers on any converted text: the saved consists (ConsistTemplates) and
// the Quick Drive consist editor's and checker's readers.
#include <string>

#include "fuzz/FuzzSupport.h"
#include "scenarios/QuickDriveCheck.h"
#include "scenarios/QuickDriveEdit.h"
#include "scenarios/SavedConsists.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::EnsureApplication();  // a failure is reported in a message box, answered unseen
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string simulator = "C:\\Sim";
  savedconsists::Contents contents;
  if (savedconsists::Parse(text, simulator, contents)) {
    for (size_t start : contents.recordStarts)
      if (start > contents.rows.size()) std::abort();
  }
  qdedit::Load(text, "English", simulator);
  std::string locoName, displayName;
  qdcheck::GetName(text, locoName, "English", displayName);
  qdcheck::BlueprintClass(text);
  qdcheck::VehiclePaths(text, simulator);
  qdcheck::RouteGuids(text, 0);
  int32_t position = 1;
  std::string value;
  qdcheck::GetDetail(text, position, "RouteGUID", value);
  return 0;
}
