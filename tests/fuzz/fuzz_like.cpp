// Like: the input up to its first NUL is the text, the rest the pattern. A bad pattern
// raises run-time error 93, nothing else.
#include <string_view>

#include "platform/Like.h"
#include "platform/RuntimeError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const size_t cut = all.find('\0');
  const std::string_view text = all.substr(0, cut);
  const std::string_view pattern = cut == std::string_view::npos ? std::string_view() : all.substr(cut + 1);
  for (const vb::Compare mode : {vb::Compare::Binary, vb::Compare::Text}) {
    try {
      (void)vb::Like(text, pattern, mode);
    } catch (const RuntimeError&) {
    }
    try {
      (void)vb::Like(pattern, text, mode);
    } catch (const RuntimeError&) {
    }
  }
  return 0;
}
