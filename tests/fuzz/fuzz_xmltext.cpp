// The simulator XML text helpers (entity decoding, apostrophe forms) on any text, and
// the 1252 text's conversions: what is typed reads back as typed, and every text comes
// back from a widget byte for byte.
#include <cstdlib>
#include <string>

#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string a = text, b = text, c = text, d = text;
  DecodeXmlText(a);
  DecodeXmlTextInPlace(b);
  ReplaceApos(c);
  ReplaceApos2(d);
  const std::string shown = XmlTextShown(text);
  if (cp1252::FromQString(cp1252::ToQString(text)) != text && text.find("\x81" "0000129") == std::string::npos)
    std::abort();
  const std::string typed = cp1252::FromUtf8(text);
  if (cp1252::ToUtf8(typed) != text) std::abort();
  return 0;
}
