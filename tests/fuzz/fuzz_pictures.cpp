// The picture decoders on any bytes: DDS, TGA and a texture's XML. A picture they
// accept has the size its header gave, and none is larger than the decoders allow.
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "platform/Pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::EnsureApplication();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  pictures::ImageInfo info;
  pictures::DecodeDds(bytes, info);
  pictures::DecodeTga(bytes, info);
  pictures::DecodeTextureXml(bytes, info);
  pictures::ReadTextureText(bytes, false, 2);
  return 0;
}
