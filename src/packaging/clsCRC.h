#pragma once
// Cyclic redundancy checks over bytes, text and whole files: CRC-32 (the check zip
// archives use: polynomial 0x04C11DB7 reflected, register cleared to 0xFFFFFFFF, final
// complement) or CRC-16 (polynomial 0x1021, most significant bit first, cleared to 0, no
// final XOR). A result can be built up over several pieces. The reskin packager finds
// reskin files equal to their base files with it.
//
// Results come as std::optional: CalculateFile gives no value for an empty file (and 0
// for a missing one), the other operations always give the current value.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class clsCRC {
 public:
  // CRC-32 selected, both registers cleared.
  clsCRC();

  // Runs the selected check over `bytes`, going on from the register as it stands.
  std::optional<int32_t> AddBytes(std::string_view bytes);
  // The text's bytes (the program's text is one byte a character, code page 1252).
  std::optional<int32_t> AddString(std::string_view text) { return AddBytes(text); }
  // Clear, then AddBytes.
  std::optional<int32_t> CalculateBytes(std::string_view bytes);
  std::optional<int32_t> CalculateString(std::string_view text) { return CalculateBytes(text); }
  // A file's check: 0 when it does not exist, no value when it is empty (the registers are
  // then left alone), else CalculateBytes of its content, read in blocks. A file that
  // cannot be read throws the run-time error of the failure.
  std::optional<int32_t> CalculateFile(const std::string& internalPath);

  // 0 selects CRC-16, any other value CRC-32; both registers are cleared.
  void SetAlgorithm(int32_t algorithm);
  // 0 while CRC-16 is selected, -1 while CRC-32 is.
  int32_t Algorithm() const { return crc32_ ? -1 : 0; }

  // CRC-32: the register's complement as a signed number (0xCBF43926 reads -873187034);
  // CRC-16: the register's low 16 bits.
  int32_t value() const;
  // Stores `v` into the selected check's register as it is (for CRC-32 the register before
  // the final complement, so value() then reads its complement).
  void SetValue(int32_t v);
  // Both registers cleared (CRC-16 to 0, CRC-32 to 0xFFFFFFFF), whichever is selected.
  void Clear();

  // The tables: the fixed CRC-32 table of the reflected polynomial, and the CRC-16 table
  // as it is built (an entry may hold bits above bit 15; the byte step reads the low 16).
  static const std::array<uint32_t, 256>& Crc32Table();
  uint32_t Crc16TableEntry(int index) const { return crc16Table_[static_cast<size_t>(index & 0xFF)]; }
  bool Crc16TableReady() const { return crc16Ready_; }

  // The CRC-32 byte step over `bytes` by the table, from register `reg` (the register,
  // not the value): what the check's fast path must agree with.
  static uint32_t Crc32ByTable(uint32_t reg, std::string_view bytes);

 private:
  void PrepareCrc16();
  void Step(std::string_view bytes);

  bool crc32_ = true;
  uint32_t crc16Register_ = 0;
  uint32_t crc32Register_ = 0xFFFFFFFFu;
  std::array<uint32_t, 256> crc16Table_{};
  bool crc16Ready_ = false;
};
