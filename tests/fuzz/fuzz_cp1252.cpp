// The 1252 codec: UTF-8 in any shape decodes without a crash, and 1252 text survives a
// trip through UTF-8; case folding keeps the length.
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/Cp1252.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)cp1252::FromUtf8(bytes);
  if (cp1252::FromUtf8(cp1252::ToUtf8(bytes)) != bytes) std::abort();
  if (cp1252::Lower(bytes).size() != size || cp1252::Upper(bytes).size() != size) std::abort();
  if (!cp1252::EqualsNoCase(bytes, cp1252::Upper(bytes))) std::abort();
  return 0;
}
