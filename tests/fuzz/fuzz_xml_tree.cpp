// The XML tree's fast scanner against the general reader: whatever the scanner takes,
// its node tree must be the one the reader builds from the same text.
#include <cstdlib>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "shell/XmlTreeDescribe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::EnsureApplication();
  const std::string xml(reinterpret_cast<const char*>(data), size);
  const std::string scanned = xmltree::ByScanner(xml);
  if (scanned == "left to the reader") return 0;
  if (scanned != xmltree::ByReader(xml)) std::abort();
  return 0;
}
