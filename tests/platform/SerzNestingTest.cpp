// Nesting deeper than any of the simulator's files is refused as malformed, in a binary
// and in XML, before its text is made; and no conversion of the program lets a lack of
// memory out as an exception.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include <sys/resource.h>

#include "foundation/Converter.h"
#include "platform/codec/SerzCodec.h"
#include "support/FileSizeLimit.h"
#include "support/SerzBytes.h"
#include "support/TempFolders.h"

namespace {

using serzbytes::Bytes;
using serzbytes::NewString;
using serzbytes::U32;

constexpr const char* kTooDeep = "elements nested more than 128 deep";

// `depth` elements "N", each inside the one before, as the simulator writes them (the
// first definition in full, the others by its slot); the innermost holds `inner`
// (records of slot 1 on), and with `closed` every element is closed.
std::string Nested(std::size_t depth, const std::string& inner, bool closed) {
  std::string b = std::string(serz::kMagic) + Bytes({0xFF, 0x50}) + NewString("N") + U32(0) + U32(1);
  for (std::size_t i = 1; i < depth; ++i) b += Bytes({0x00}) + U32(0) + U32(1);
  b += inner;
  if (closed) {
    b += Bytes({0xFF, 0x70, 0x00, 0x00});
    for (std::size_t i = 1; i < depth; ++i) b += Bytes({0x02});
  }
  return b;
}
const std::string kValue = Bytes({0xFF, 0x56}) + NewString("V") + NewString("sInt32") + U32(5);

std::string NestedXml(std::size_t depth) {
  std::string xml;
  for (std::size_t i = 0; i < depth; ++i) xml += "<N>";
  xml += "<V d:type=\"sInt32\">5</V>";
  for (std::size_t i = 0; i < depth; ++i) xml += "</N>";
  return xml;
}

// The sanitizers reserve far more address space than any limit a test would set.
constexpr bool kSanitized =
#if defined(__SANITIZE_ADDRESS__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

// A figure of /proc/self/status in KB (VmSize, VmPeak).
long VmKb(const char* name) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(name, 0) == 0) return std::atol(line.c_str() + std::strlen(name));
  return -1;
}

// Runs `step` in a child process whose address space may grow by `roomMb` at most (not
// limited under the sanitizers): the child of the file-size helper, its files' limit kept.
// The child's exit code: the step's result (0 to 95), 96 when an exception escaped it,
// 97 when the limit could not be set, -1 when it did not end by itself.
int InChildWithRoom(long roomMb, const std::function<int()>& step) {
  rlimit files{};
  ::getrlimit(RLIMIT_FSIZE, &files);
  return testsupport::InChildWithFileSizeLimit(files.rlim_cur, [&] {
    if (!kSanitized) {
      const rlim_t bytes = static_cast<rlim_t>(VmKb("VmSize:") + roomMb * 1024) * 1024;
      const rlimit limit{bytes, bytes};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) return 97;
    }
    return step();
  });
}

}  // namespace

// The deepest nesting taken is kept both ways; one level more is refused, with the
// offset of the element that opens it, by the decoder, the encoder and the program's
// converter alike.
TEST(SerzNesting, NestingUpToTheMostRoundTripsAndDeeperIsRefusedWithItsOffset) {
  const std::string most = Nested(128, kValue, true);
  std::string xml;
  ASSERT_NO_THROW(xml = serz::Decode(most));
  EXPECT_NE(xml.find(std::string(128, '\t') + "<V d:type=\"sInt32\">5</V>"), std::string::npos);
  EXPECT_EQ(serz::EncodeChecked(xml), most);
  EXPECT_EQ(serz::Encode(NestedXml(128)), most);

  const struct {
    const char* what;
    std::function<void()> convert;
    std::uint64_t offset;
  } cases[] = {
      {"a binary", [] { serz::Decode(Nested(129, kValue, true)); }, 8 + 17 + 127 * 9},
      {"a binary whose elements never close", [] { serz::Decode(Nested(129, "", false)); }, 8 + 17 + 127 * 9},
      {"XML", [] { serz::Encode(NestedXml(129)); }, 128 * 3},
      {"XML checked", [] { serz::EncodeChecked(NestedXml(129)); }, 128 * 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.convert();
      ADD_FAILURE() << "taken";
    } catch (const serz::FormatError& e) {
      EXPECT_EQ(e.reason(), kTooDeep);
      EXPECT_EQ(e.offset(), c.offset);
    }
  }

  TempFolders t;
  TempFolders::WriteFile(t.SimulatorNative() / "Deep.bin", Nested(129, kValue, true));
  std::string text;
  const converter::Result r =
      converter::ToXmlText(converter::Kind::Native, t.Simulator() + "\\Deep.bin", {}, text);
  EXPECT_FALSE(r);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(r.problem, std::string("The converter could not read it at byte 1168: ") + kTooDeep + ".");
}

// Open records that never close, as many as a few hundred KB or a couple of MB hold
// (they once took 1 GB and more for the indents of their text): refused as soon as they
// are too deep, by every reader, in a process with little memory to spare.
TEST(SerzNesting, HostileNestingIsRefusedInLittleMemory) {
  TempFolders t;
  for (const std::size_t depth : {std::size_t{40000}, std::size_t{200000}}) {
    SCOPED_TRACE(depth);
    const std::string hostile = Nested(depth, "", false);
    TempFolders::WriteFile(t.SimulatorNative() / "Hostile.bin", hostile);
    const int code = InChildWithRoom(256, [&] {
      const long before = VmKb("VmPeak:");
      try {
        serz::Decode(hostile);
        return 1;
      } catch (const serz::FormatError& e) {
        if (e.reason() != kTooDeep) return 2;
      }
      std::string text;
      serz::Kept kept;
      if (converter::DecodeInMemory(hostile, text, &kept) || !text.empty()) return 3;
      const converter::Result r =
          converter::ToXmlText(converter::Kind::Native, t.Simulator() + "\\Hostile.bin", {}, text);
      if (r || r.problem.find(kTooDeep) == std::string::npos) return 4;
      std::string error;
      if (serz::DecodeFile(t.SimulatorNative() / "Hostile.bin", t.SimulatorNative() / "Hostile.xml", &error) ||
          error.find(kTooDeep) == std::string::npos)
        return 5;
      // A few MB: the file and the reader's state, not a text of its depth squared.
      if (!kSanitized && VmKb("VmPeak:") - before > 64 * 1024) return 6;
      return 0;
    });
    EXPECT_EQ(code, 0);
  }
}

// A file nested no deeper than allowed whose text needs more memory than is left (a
// million nils 100 levels down: a 1 MB binary, a 110 MB text) is refused by the program's
// conversions in memory with a reason, never thrown out of them.
TEST(SerzNesting, NoConversionInMemoryLetsALackOfMemoryOut) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers' allocator ends the process instead of throwing";
  TempFolders t;
  std::string nils = Bytes({0xFF, 0x4E}) + std::string(999999, '\x01');
  std::string big = Nested(100, nils, true);
  big.replace(8 + 17 + 98 * 9 + 5, 4, U32(1000000));  // the innermost's count
  TempFolders::WriteFile(t.SimulatorNative() / "Big.bin", big);
  const int code = InChildWithRoom(48, [&] {
    std::string text;
    const converter::Result r = converter::ToXmlText(converter::Kind::Native, t.Simulator() + "\\Big.bin", {}, text);
    if (r || !text.empty() || r.problem.find(serz::kNoMemory) == std::string::npos) return 1;
    if (converter::DecodeInMemory(big, text) || !text.empty()) return 2;
    if (converter::LayOutInMemory(big, text) || !text.empty()) return 3;
    return 0;
  });
  EXPECT_EQ(code, 0);
}
