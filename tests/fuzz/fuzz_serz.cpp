// The converter stand-in's binary decoder and XML layout: any bytes, no crash; what
// decodes encodes again to the same text.
#include <cstdlib>
#include <string_view>

#include "platform/SerzFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (const auto xml = serz::DecodeSerz(bytes)) {
    const auto again = serz::EncodeSerz(*xml);
    if (!again || serz::DecodeSerz(*again) != *xml) std::abort();
  }
  (void)serz::CanonicalXml(bytes);
  return 0;
}
