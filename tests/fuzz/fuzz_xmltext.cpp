// The simulator XML text helpers (entity decoding, apostrophe forms) on any text.
#include <string>

#include "foundation/myfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string a = text, b = text, c = text, d = text;
  DecodeXmlText(a);
  DecodeXmlTextInPlace(b);
  ReplaceApos(c);
  ReplaceApos2(d);
  return 0;
}
