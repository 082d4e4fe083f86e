// The 1252 codec: UTF-8 in any shape decodes without a crash, a native name comes back
// byte for byte through the text the program holds, and that text is stable; case
// folding keeps the length.
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/Cp1252.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The input as a native name (any bytes): held, it is written back as it was read.
  const std::string held = cp1252::FromUtf8(bytes);
  if (cp1252::ToUtf8(held) != bytes) std::abort();
  if (cp1252::FromUtf8(cp1252::ToUtf8(held)) != held) std::abort();
  // The input as held text (any bytes, escapes included): its native form reads back to
  // a text of the same native form. Two kept bytes that together spell a UTF-8 letter
  // come back as that letter; no native name is held that way.
  const std::string native = cp1252::ToUtf8(bytes);
  if (cp1252::ToUtf8(cp1252::FromUtf8(native)) != native) std::abort();
  if (cp1252::Lower(bytes).size() != size || cp1252::Upper(bytes).size() != size) std::abort();
  if (!cp1252::EqualsNoCase(bytes, cp1252::Upper(bytes))) std::abort();
  return 0;
}
