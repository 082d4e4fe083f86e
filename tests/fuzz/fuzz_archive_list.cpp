// An archive's listing on any bytes (libzip): every entry is either refused with a
// reason or given a target name that stays inside the folder it is extracted to.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/archive/Archive.h"
#include "platform/Paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::EnsureApplication();  // a failure is reported in a message box, answered unseen
  const std::filesystem::path file = fuzz::ThrowAwayFolder() / "listed.ap";
  fuzz::WriteFile(file, data, size);
  auto zip = archive::Archive::Create(archive::Backend::ZipLibrary);
  std::string reason;
  if (!zip->Open(paths::ToInternal(file), reason)) return 0;
  for (const archive::Entry& entry : zip->Entries()) {
    if (!zip->Refusal(entry).empty()) continue;
    for (bool keepPaths : {true, false}) {
      const std::string target = archive::Archive::TargetName(entry, keepPaths);
      if (!target.empty() && (target[0] == '\\' || (target.size() > 1 && target[1] == ':'))) std::abort();
      for (size_t from = 0; from <= target.size();) {  // no ".." part
        const size_t end = std::min(target.find('\\', from), target.size());
        if (target.compare(from, end - from, "..") == 0) std::abort();
        from = end + 1;
      }
    }
  }
  zip->FindPattern("*.bin");
  zip->Close();
  return 0;
}
