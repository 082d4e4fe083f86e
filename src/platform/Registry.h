#pragma once
// Read-only access to the Windows registry the simulator was installed into. On Linux
// that registry is Wine's: the text files `system.reg` (HKEY_LOCAL_MACHINE) and
// `user.reg` (HKEY_CURRENT_USER) of a Wine prefix. The prefix is the first of these
// that holds a registry file:
//   1. $WINEPREFIX
//   2. ~/.wine
//   3. the prefix Steam's compatibility layer made for the simulator (app 24010):
//      <Steam root>/steamapps/compatdata/24010/pfx, Steam root ~/.steam/steam or
//      ~/.local/share/Steam.
// Where no registry file exists every key reads as missing.
//
// When the registry read is not the prefix whose drives the path layer resolves (the
// Steam prefix), a text value that is a drive path ("C:\...") is given in the internal
// Z: form through that prefix's drive links, so the folder it names is found.
//
// Values come back as the ANSI ("A") registry functions return them: texts in 1252
// with their terminating zero (REG_MULTI_SZ: each text ended by a zero, plus one final
// zero), numbers and bytes as stored.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace registry {

// Predefined root keys (as 32-bit numbers).
inline constexpr int32_t HKEY_CLASSES_ROOT = static_cast<int32_t>(0x80000000u);
inline constexpr int32_t HKEY_CURRENT_USER = static_cast<int32_t>(0x80000001u);
inline constexpr int32_t HKEY_LOCAL_MACHINE = static_cast<int32_t>(0x80000002u);
inline constexpr int32_t HKEY_USERS = static_cast<int32_t>(0x80000003u);

enum ValueType : uint32_t {
  REG_NONE = 0, REG_SZ = 1, REG_EXPAND_SZ = 2, REG_BINARY = 3, REG_DWORD = 4,
  REG_DWORD_BIG_ENDIAN = 5, REG_LINK = 6, REG_MULTI_SZ = 7, REG_QWORD = 11
};

struct Value {
  std::string name;  // "" is the key's default value (@)
  uint32_t type = REG_NONE;
  std::vector<uint8_t> data;
};

// The values of a key in the order the registry file lists them; nothing when the key
// does not exist. Key paths use "\" and are compared without regard to case. A path
// under HKEY_LOCAL_MACHINE\Software that is missing is also looked for under
// Software\Wow6432Node, as a 32-bit program sees it. HKEY_CLASSES_ROOT is the
// user's Software\Classes over the machine's.
std::optional<std::vector<Value>> ReadKey(int32_t root, const std::string& path);

// The Wine prefix whose registry is read (native folder); empty when there is none.
std::filesystem::path PrefixFolder();

// Registry files are parsed once and read again when they change; tests that switch
// prefixes call this.
void ClearCache();

// ---- the .reg text format (exposed for tests) -----------------------------------------
struct Key {
  std::string path;  // as written in the section header, "\" separated
  std::vector<Value> values;
};
// Parses the text of a Wine registry file ("WINE REGISTRY Version 2").
std::vector<Key> ParseRegFile(const std::string& text);

}  // namespace registry
