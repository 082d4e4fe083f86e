// The preferences reader on any file, each bad value reported and passed over.
#include "foundation/SharedState.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Paths.h"
#include "shell/Preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::EnsureApplication();
  const std::filesystem::path program = fuzz::ThrowAwayFolder() / "program";
  fuzz::WriteFile(program / "Veldanepreferences.txt", data, size);
  paths::SetProgramFolder(paths::ToInternal(program));
  ResetSharedState();
  ReadPreferences(Preference14Holder::MainWindow, [](const RuntimeError&) { return true; });
  ReadPreferences(Preference14Holder::StartWindow);
  return 0;
}
