// The checksum class: both checks' catalogue values, results built up over pieces, the
// algorithm switch and its clearing, files missing, empty and whole, and the fast path
// against the table over data longer than a read block.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <string>

#include "packaging/clsCRC.h"
#include "platform/Paths.h"
#include "support/TempFolders.h"

namespace {

// The class returns its sums as int32_t while the reference values are written unsigned.
// 0xCBF43926 is 3421780262, which becomes -873187034 once 2^32 is taken off.
constexpr int32_t Signed(uint32_t v) { return static_cast<int32_t>(v); }

// Each case runs on an object of its own. The loop compares what the operation returned, then
// value() and Algorithm() of the same object, because the returned result and the stored value
// part ways when a file gives no sum.
TEST(CheckSums, EdgeCasesOfBothChecks) {
  TempFolders folders;
  const std::filesystem::path digits = folders.Root() / "digits.txt", empty = folders.Root() / "empty.bin";
  TempFolders::WriteFile(digits, "123456789");
  TempFolders::WriteFile(empty, "");
  const std::string digitsPath = paths::ToInternal(digits), emptyPath = paths::ToInternal(empty),
                    missingPath = paths::ToInternal(folders.Root() / "missing.bin");
  struct Case {
    const char* name;
    std::function<std::optional<int32_t>(clsCRC&)> run;
    std::optional<int32_t> result;  // what the operation gives
    int32_t value;                  // value() afterwards
    int32_t algorithm;              // Algorithm() afterwards
  };
  const Case cases[] = {
      {"new object", [](clsCRC& c) { return std::optional<int32_t>(c.value()); }, 0, 0, -1},
      {"CRC-32 of the digits", [](clsCRC& c) { return c.CalculateString("123456789"); }, -873187034, -873187034, -1},
      {"CRC-32 of abc", [](clsCRC& c) { return c.CalculateBytes("abc"); }, 891568578, 891568578, -1},
      {"CRC-16 of the digits",
       [](clsCRC& c) {
         c.SetAlgorithm(0);
         return c.CalculateString("123456789");
       },
       0x31C3, 0x31C3, 0},
      {"CRC-16 of abc",
       [](clsCRC& c) {
         c.SetAlgorithm(0);
         return c.CalculateBytes("abc");
       },
       0x9DD6, 0x9DD6, 0},
      {"CRC-32 in two pieces",
       [](clsCRC& c) {
         c.AddBytes("1234");
         return c.AddBytes("56789");
       },
       Signed(0xCBF43926u), Signed(0xCBF43926u), -1},
      {"CRC-16 in two pieces",
       [](clsCRC& c) {
         c.SetAlgorithm(0);
         c.AddString("1234");
         return c.AddString("56789");
       },
       0x31C3, 0x31C3, 0},
      {"Calculate starts afresh",
       [](clsCRC& c) {
         // Calculate has to drop the register that this Add left behind, or "xyz" would count as
         // the first three bytes of the result.
         c.AddBytes("xyz");
         return c.CalculateBytes("123456789");
       },
       Signed(0xCBF43926u), Signed(0xCBF43926u), -1},
      {"empty pieces change nothing",
       [](clsCRC& c) {
         c.AddBytes("abc");
         c.AddBytes("");
         return c.AddString("");
       },
       891568578, 891568578, -1},
      {"Algorithm clears, the same one too",
       [](clsCRC& c) {
         c.AddBytes("abc");
         // CRC-32 is already in use, so nothing is switched here, yet value() must fall from
         // 891568578 to 0.
         c.SetAlgorithm(1);
         return std::optional<int32_t>(c.value());
       },
       0, 0, -1},
      {"Algorithm clears both registers",
       [](clsCRC& c) {
         c.SetAlgorithm(0);
         c.AddBytes("abc");
         c.SetAlgorithm(1);
         c.AddBytes("abc");
         // CRC-16 was fed first. Had its register outlived both switches, 0x9DD6 would show again
         // here instead of 0.
         c.SetAlgorithm(0);
         return std::optional<int32_t>(c.value());
       },
       0, 0, 0},
      {"Algorithm 5 is CRC-32",
       [](clsCRC& c) {
         c.SetAlgorithm(0);
         c.SetAlgorithm(5);
         return c.CalculateString("abc");
       },
       891568578, 891568578, -1},
      {"value written is the register",
       [](clsCRC& c) {
         // SetValue takes the raw register and value() gives its complement: ~0x12345678 is
         // 0xEDCBA987, which is -305419897 when signed.
         c.SetValue(0x12345678);
         return std::optional<int32_t>(c.value());
       },
       Signed(~0x12345678u), Signed(~0x12345678u), -1},
      {"file of the digits", [&](clsCRC& c) { return c.CalculateFile(digitsPath); }, Signed(0xCBF43926u),
       Signed(0xCBF43926u), -1},
      {"missing file is 0, registers kept",
       [&](clsCRC& c) {
         // The sum of "abc" must survive the failed read, so the returned 0 and the 891568578 in
         // value() differ on purpose.
         c.AddBytes("abc");
         return c.CalculateFile(missingPath);
       },
       0, 891568578, -1},
      {"empty file has no value, registers kept",
       [&](clsCRC& c) {
         // An empty file gives no value at all, unlike the 0 of a missing one, so a caller can
         // tell the two apart.
         c.AddBytes("abc");
         return c.CalculateFile(emptyPath);
       },
       std::nullopt, 891568578, -1},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    clsCRC crc;
    EXPECT_EQ(t.run(crc), t.result);
    EXPECT_EQ(crc.value(), t.value);
    EXPECT_EQ(crc.Algorithm(), t.algorithm);
  }
}

TEST(CheckSums, TablesAreTheCataloguedOnes) {
  const auto& table = clsCRC::Crc32Table();
  EXPECT_EQ(table[1], 0x77073096u);
  // Entry 128 is the reflected polynomial itself: seven shifts bring its one bit to the bottom,
  // and the eighth step puts the polynomial in its place.
  EXPECT_EQ(table[128], 0xEDB88320u);
  EXPECT_EQ(table[255], 0x2D02EF8Du);
  clsCRC crc;
  EXPECT_FALSE(crc.Crc16TableReady()) << "the CRC-16 table waits until CRC-16 is chosen";
  crc.SetAlgorithm(0);
  ASSERT_TRUE(crc.Crc16TableReady());
  // Bits above the sixteenth stay in the entry. Its low 16 bits are 0x9188, so code that uses the
  // table has to cut the result to 16 bits itself.
  EXPECT_EQ(crc.Crc16TableEntry(128), 0x89188u) << "built without masking";
  EXPECT_EQ(crc.Crc16TableEntry(1), 0x1021u);
}

TEST(CheckSums, FastPathAndBlockReadsAgreeWithTheTable) {
  // A fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(7);
  std::string data(3 * (1 << 20) + 12345, '\0');
  for (char& c : data) c = static_cast<char>(random());
  // Crc32ByTable works on the raw register, so the caller supplies the starting ones and the final
  // inversion.
  const uint32_t byTable = clsCRC::Crc32ByTable(0xFFFFFFFFu, data) ^ 0xFFFFFFFFu;
  clsCRC crc;
  EXPECT_EQ(crc.CalculateBytes(data), Signed(byTable));
  // In uneven pieces, as a caller building up a result would.
  crc.Clear();
  // The 3158073 bytes make 40 full pieces and a last one of 46993, which substr cuts short by
  // itself. The odd length also starts pieces at odd offsets.
  for (size_t at = 0; at < data.size(); at += 77777) crc.AddBytes(std::string_view(data).substr(at, 77777));
  EXPECT_EQ(crc.value(), Signed(byTable));
  TempFolders folders;
  TempFolders::WriteFile(folders.Root() / "big.bin", data);
  // The object still holds the sum of the same data, so this also shows that CalculateFile starts
  // afresh.
  EXPECT_EQ(crc.CalculateFile(paths::ToInternal(folders.Root() / "big.bin")), Signed(byTable));
}

}  // namespace
