/*
 * Computes CRC-16 or CRC-32 checks over bytes held in memory or read from a file, one piece at a
 * time. Each algorithm has a register of its own, and one flag decides which of the two is
 * advanced, read or set. AddBytes, CalculateBytes and CalculateFile all pass their bytes through
 * Step, and value() turns the register into the result without changing it, so a check can go on
 * after being read. The CRC-16 table has to exist before Step runs in that mode, which
 * SetAlgorithm sees to.
 */
#include "packaging/clsCRC.h"

#include <zlib.h>

#include <fstream>
#include <vector>

#include "platform/InternalPath.h"
#include "platform/RuntimeError.h"

namespace {

// Entry i: i shifted right eight times, each shift followed by an XOR with 0xEDB88320
// when the bit shifted out was 1.
constexpr std::array<uint32_t, 256> kCrc32Table = {
    0x00000000, 0x77073096, 0xEE0E612C, 0x990951BA, 0x076DC419, 0x706AF48F,
    0xE963A535, 0x9E6495A3, 0x0EDB8832, 0x79DCB8A4, 0xE0D5E91E, 0x97D2D988,
    0x09B64C2B, 0x7EB17CBD, 0xE7B82D07, 0x90BF1D91, 0x1DB71064, 0x6AB020F2,
    0xF3B97148, 0x84BE41DE, 0x1ADAD47D, 0x6DDDE4EB, 0xF4D4B551, 0x83D385C7,
    0x136C9856, 0x646BA8C0, 0xFD62F97A, 0x8A65C9EC, 0x14015C4F, 0x63066CD9,
    0xFA0F3D63, 0x8D080DF5, 0x3B6E20C8, 0x4C69105E, 0xD56041E4, 0xA2677172,
    0x3C03E4D1, 0x4B04D447, 0xD20D85FD, 0xA50AB56B, 0x35B5A8FA, 0x42B2986C,
    0xDBBBC9D6, 0xACBCF940, 0x32D86CE3, 0x45DF5C75, 0xDCD60DCF, 0xABD13D59,
    0x26D930AC, 0x51DE003A, 0xC8D75180, 0xBFD06116, 0x21B4F4B5, 0x56B3C423,
    0xCFBA9599, 0xB8BDA50F, 0x2802B89E, 0x5F058808, 0xC60CD9B2, 0xB10BE924,
    0x2F6F7C87, 0x58684C11, 0xC1611DAB, 0xB6662D3D, 0x76DC4190, 0x01DB7106,
    0x98D220BC, 0xEFD5102A, 0x71B18589, 0x06B6B51F, 0x9FBFE4A5, 0xE8B8D433,
    0x7807C9A2, 0x0F00F934, 0x9609A88E, 0xE10E9818, 0x7F6A0DBB, 0x086D3D2D,
    0x91646C97, 0xE6635C01, 0x6B6B51F4, 0x1C6C6162, 0x856530D8, 0xF262004E,
    0x6C0695ED, 0x1B01A57B, 0x8208F4C1, 0xF50FC457, 0x65B0D9C6, 0x12B7E950,
    0x8BBEB8EA, 0xFCB9887C, 0x62DD1DDF, 0x15DA2D49, 0x8CD37CF3, 0xFBD44C65,
    0x4DB26158, 0x3AB551CE, 0xA3BC0074, 0xD4BB30E2, 0x4ADFA541, 0x3DD895D7,
    0xA4D1C46D, 0xD3D6F4FB, 0x4369E96A, 0x346ED9FC, 0xAD678846, 0xDA60B8D0,
    0x44042D73, 0x33031DE5, 0xAA0A4C5F, 0xDD0D7CC9, 0x5005713C, 0x270241AA,
    0xBE0B1010, 0xC90C2086, 0x5768B525, 0x206F85B3, 0xB966D409, 0xCE61E49F,
    0x5EDEF90E, 0x29D9C998, 0xB0D09822, 0xC7D7A8B4, 0x59B33D17, 0x2EB40D81,
    0xB7BD5C3B, 0xC0BA6CAD, 0xEDB88320, 0x9ABFB3B6, 0x03B6E20C, 0x74B1D29A,
    0xEAD54739, 0x9DD277AF, 0x04DB2615, 0x73DC1683, 0xE3630B12, 0x94643B84,
    0x0D6D6A3E, 0x7A6A5AA8, 0xE40ECF0B, 0x9309FF9D, 0x0A00AE27, 0x7D079EB1,
    0xF00F9344, 0x8708A3D2, 0x1E01F268, 0x6906C2FE, 0xF762575D, 0x806567CB,
    0x196C3671, 0x6E6B06E7, 0xFED41B76, 0x89D32BE0, 0x10DA7A5A, 0x67DD4ACC,
    0xF9B9DF6F, 0x8EBEEFF9, 0x17B7BE43, 0x60B08ED5, 0xD6D6A3E8, 0xA1D1937E,
    0x38D8C2C4, 0x4FDFF252, 0xD1BB67F1, 0xA6BC5767, 0x3FB506DD, 0x48B2364B,
    0xD80D2BDA, 0xAF0A1B4C, 0x36034AF6, 0x41047A60, 0xDF60EFC3, 0xA867DF55,
    0x316E8EEF, 0x4669BE79, 0xCB61B38C, 0xBC66831A, 0x256FD2A0, 0x5268E236,
    0xCC0C7795, 0xBB0B4703, 0x220216B9, 0x5505262F, 0xC5BA3BBE, 0xB2BD0B28,
    0x2BB45A92, 0x5CB36A04, 0xC2D7FFA7, 0xB5D0CF31, 0x2CD99E8B, 0x5BDEAE1D,
    0x9B64C2B0, 0xEC63F226, 0x756AA39C, 0x026D930A, 0x9C0906A9, 0xEB0E363F,
    0x72076785, 0x05005713, 0x95BF4A82, 0xE2B87A14, 0x7BB12BAE, 0x0CB61B38,
    0x92D28E9B, 0xE5D5BE0D, 0x7CDCEFB7, 0x0BDBDF21, 0x86D3D2D4, 0xF1D4E242,
    0x68DDB3F8, 0x1FDA836E, 0x81BE16CD, 0xF6B9265B, 0x6FB077E1, 0x18B74777,
    0x88085AE6, 0xFF0F6A70, 0x66063BCA, 0x11010B5C, 0x8F659EFF, 0xF862AE69,
    0x616BFFD3, 0x166CCF45, 0xA00AE278, 0xD70DD2EE, 0x4E048354, 0x3903B3C2,
    0xA7672661, 0xD06016F7, 0x4969474D, 0x3E6E77DB, 0xAED16A4A, 0xD9D65ADC,
    0x40DF0B66, 0x37D83BF0, 0xA9BCAE53, 0xDEBB9EC5, 0x47B2CF7F, 0x30B5FFE9,
    0xBDBDF21C, 0xCABAC28A, 0x53B39330, 0x24B4A3A6, 0xBAD03605, 0xCDD70693,
    0x54DE5729, 0x23D967BF, 0xB3667A2E, 0xC4614AB8, 0x5D681B02, 0x2A6F2B94,
    0xB40BBE37, 0xC30C8EA1, 0x5A05DF1B, 0x2D02EF8D,
};

// The read buffer of CalculateFile, 1,048,576 bytes, so memory use does not grow with the file.
// The register carries over from block to block, so the block size has no effect on the result.
constexpr size_t kFileBlock = 1 << 20;

}  // namespace

clsCRC::clsCRC() { SetAlgorithm(1); }

const std::array<uint32_t, 256>& clsCRC::Crc32Table() { return kCrc32Table; }

// Each byte picks an entry by its XOR with the register's low eight bits. From 0xFFFFFFFF a zero
// byte picks entry 255, 0x2D02EF8D, and 0x00FFFFFF XOR that entry gives 0x2DFD1072; its
// complement, 0xD202EF8D, is the check value.
uint32_t clsCRC::Crc32ByTable(uint32_t reg, std::string_view bytes) {
  for (const char ch : bytes) reg = (reg >> 8) ^ kCrc32Table[(reg & 0xFFu) ^ static_cast<uint8_t>(ch)];
  return reg;
}

void clsCRC::PrepareCrc16() {
  // Built as the check's own table is built, without masking: entry 128 holds 0x89188,
  // of which the byte step reads 0x9188.
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = 0, d = i * 256;
    for (int k = 0; k < 8; ++k) {
      // Only bit 15 of c and d decides the XOR, so bits shifted above it do no harm. For i = 1, d
      // reaches 0x8000 on the eighth pass and the entry becomes 0x1021.
      c = ((c ^ d) & 0x8000u) ? (c * 2) ^ 0x1021u : c * 2;
      d *= 2;
    }
    crc16Table_[i] = c;
  }
  crc16Ready_ = true;
}

void clsCRC::SetAlgorithm(int32_t algorithm) {
  crc32_ = algorithm != 0;
  // The table is built the first time CRC-16 is selected and kept for later switches.
  if (!crc32_ && !crc16Ready_) PrepareCrc16();
  Clear();
}

void clsCRC::Clear() {
  crc16Register_ = 0;
  crc32Register_ = 0xFFFFFFFFu;
}

int32_t clsCRC::value() const {
  if (crc32_) return static_cast<int32_t>(crc32Register_ ^ 0xFFFFFFFFu);
  return static_cast<int32_t>(crc16Register_ & 0xFFFFu);
}

// For CRC-32 this does not undo value(): SetValue(0) makes value() read -1. To resume from an
// earlier CRC-32 result, pass its bitwise complement.
void clsCRC::SetValue(int32_t v) {
  if (crc32_) crc32Register_ = static_cast<uint32_t>(v);
  else crc16Register_ = static_cast<uint32_t>(v);
}

void clsCRC::Step(std::string_view bytes) {
  if (crc32_) {
    // zlib's CRC-32 is this check (tested against the table); it works on the value, the
    // register's complement.
    crc32Register_ = ~static_cast<uint32_t>(
        crc32_z(~crc32Register_ & 0xFFFFFFFFu, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
    return;
  }
  uint32_t reg = crc16Register_;
  for (const char ch : bytes) {
    // The masks drop bits above bit 15, which SetValue or a table entry may have left. From
    // register 0 the byte 1 picks entry 1 and leaves 0x1021.
    const uint32_t index = ((reg >> 8) & 0xFFu) ^ static_cast<uint8_t>(ch);
    reg = (crc16Table_[index] & 0xFFFFu) ^ ((reg << 8) & 0xFFFFu);
  }
  crc16Register_ = reg;
}

std::optional<int32_t> clsCRC::AddBytes(std::string_view bytes) {
  Step(bytes);
  return value();
}

std::optional<int32_t> clsCRC::CalculateBytes(std::string_view bytes) {
  Clear();
  return AddBytes(bytes);
}

std::optional<int32_t> clsCRC::CalculateFile(const std::string& internalPath) {
  const paths::InternalPath file(internalPath);
  // Both early returns come before Clear, so they keep a check in progress.
  if (!file.IsFile()) return 0;
  const long long size = file.Size();
  if (size == 0) return std::nullopt;
  std::ifstream in(file.Native(), std::ios::binary);
  if (!in) throw RuntimeError(errnum::kPermissionDenied);
  Clear();
  std::vector<char> block(kFileBlock);
  long long total = 0;
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    // The last read usually comes up short and sets the stream's fail bit, so the count decides
    // what is used: 2.5 MiB arrives as two full blocks and one of 524,288 bytes.
    const std::streamsize got = in.gcount();
    if (got <= 0) break;
    Step(std::string_view(block.data(), static_cast<size_t>(got)));
    total += got;
  }
  // Reaching the end of the file also ends the loop, but only a real read error sets bad().
  if (in.bad()) throw RuntimeError(errnum::kDeviceIoError);
  if (total == 0) return std::nullopt;  // emptied between the size and the read
  return value();
}
