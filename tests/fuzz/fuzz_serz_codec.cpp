// Fuzz target: the SERZ binary reader. Any input either is refused with a FormatError or
// decodes to XML that the codec encodes again and decodes to the same XML, from the text
// alone and with what the decode kept beside it (which also passes the save's read-back
// check); keeping changes nothing of the text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/SerzCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string xml;
  try {
    xml = serz::Decode(bytes);
  } catch (const serz::FormatError&) {
    return 0;
  }
  try {
    if (serz::Decode(serz::Encode(xml)) != xml) std::abort();
    serz::Kept kept;
    if (serz::Decode(bytes, &kept) != xml) std::abort();
    const std::string again = serz::EncodeChecked(xml, kept);
    serz::Kept keptAgain;
    if (serz::Decode(again, &keptAgain) != xml) std::abort();
    // Written with what it kept, the file is what a decode keeps the same of.
    if (serz::EncodeChecked(xml, keptAgain) != again) std::abort();
  } catch (const serz::FormatError&) {
    std::abort();  // the codec's own XML must always read back
  }
  return 0;
}
