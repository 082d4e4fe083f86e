// The language file reader on any file; every text it loaded can be asked for.
#include "foundation/Language.h"
#include "foundation/SharedState.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::EnsureApplication();
  const std::filesystem::path program = fuzz::ThrowAwayFolder() / "program";
  fuzz::WriteFile(program / "Language" / "Lang_Fuzz.txt", data, size);
  paths::SetProgramFolder(paths::ToInternal(program));
  ResetSharedState();
  std::string name = "Lang_Fuzz.txt";
  LoadLanguage(name);
  for (long n = -1; n < 1000; ++n) {
    try {
      (void)LangText(n);
    } catch (const RuntimeError&) {
    }
  }
  return 0;
}
