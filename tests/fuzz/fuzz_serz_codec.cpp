// Fuzz target: the SERZ binary reader. Any input either is refused with a FormatError or
// decodes to XML that the codec encodes again and decodes to the same XML, from the text
// alone and with what the decode kept beside it (which also passes the save's read-back
// check); keeping changes nothing of the text.
//
// Hostile files are large: thousands of nested open records, megabytes of one record
// over and over. So that mutations of a few bytes reach them, an input that starts with
// '*' stands for a binary made by repeating: '*', the repeats (uint32, at most 2^20),
// the length of a head (one byte), the head, then a body; the binary is the header, the
// head and the body repeated, at most 4 MB. Inputs may also be large themselves: the
// longest is 1 MB unless -max_len says otherwise.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codec/SerzCodec.h"

namespace {

// The binary an input stands for (see above); the input itself when it is no '*' form.
std::string Expanded(std::string_view input) {
  if (input.size() < 6 || input[0] != '*') return std::string(input);
  std::uint32_t repeats;
  std::memcpy(&repeats, input.data() + 1, sizeof repeats);
  repeats = std::min<std::uint32_t>(repeats, 1u << 20);
  const std::size_t headSize = std::min<std::size_t>(static_cast<unsigned char>(input[5]), input.size() - 6);
  const std::string_view head = input.substr(6, headSize), body = input.substr(6 + headSize);
  constexpr std::size_t kMost = std::size_t{4} << 20;
  std::string binary(serz::kMagic);
  binary += head;
  for (std::uint32_t i = 0; i < repeats && !body.empty() && binary.size() + body.size() <= kMost; ++i) binary += body;
  return binary;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::string maxLen = "-max_len=1048576";
  static std::vector<char*> arguments;
  for (int i = 1; i < *argc; ++i)
    if (std::string_view((*argv)[i]).starts_with("-max_len=")) return 0;
  // The arguments with the longest input added (libFuzzer reads them after this call).
  arguments.assign(*argv, *argv + *argc);
  arguments.push_back(maxLen.data());
  arguments.push_back(nullptr);
  *argc += 1;
  *argv = arguments.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input = Expanded(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string_view bytes = input;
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
