// Fuzz target: the SERZ codec's XML reader and binary writer. Any input either is
// refused with a FormatError or is a well-formed document that encodes to a binary that
// passes the save's read-back checks (after writing and while writing) and decodes to
// well-formed XML that the codec reads back to the same XML and the same bytes.
// (The binary of the input itself need not come back: vector singles below 1 are
// printed with seven decimals only, as the simulator's converter does.)
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/codec/SerzCodec.h"

namespace {

class TextSource : public serz::Source {
 public:
  explicit TextSource(std::string_view s) : s_(s) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t n = size < s_.size() ? size : s_.size();
    std::memcpy(buffer, s_.data(), n);
    s_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view s_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view xml(reinterpret_cast<const char*>(data), size);
  std::string binary;
  try {
    binary = serz::Encode(xml);
  } catch (const serz::FormatError&) {
    return 0;
  }
  // What the encoder takes is a well-formed document, and so is what the decoder writes.
  if (!serz::IsWellFormedXml(xml)) std::abort();
  try {
    TextSource source(xml);
    serz::VerifyAgainst(source, binary);
    // A save's one pass, writing and reading back together, gives the same bytes.
    if (serz::EncodeChecked(xml) != binary) std::abort();
    if (!serz::IsWellFormedXml(serz::Decode(binary))) std::abort();
    const std::string text = serz::Decode(binary);
    const std::string again = serz::Encode(text);
    if (serz::Decode(again) != text || serz::Encode(serz::Decode(again)) != again) std::abort();
  } catch (const serz::FormatError&) {
    std::abort();  // what the codec wrote must read back
  }
  return 0;
}
