/*
 * Checks the reading of Wine's registry text: the parser alone, then typed reads of values, the
 * choice of prefix folder, and the browser command and URL opening built on them. One sample text
 * is parsed directly or written out as system.reg. Environment variables and the registry cache
 * belong to the whole process, so tests that read through a prefix hold a guard object that
 * redirects them to a temporary folder and puts them back at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/RegAPI.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/RuntimeError.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {

// Points WINEPREFIX and HOME at a temporary folder for one test.
class WinePrefix {
 public:
  // HOME is redirected as well as WINEPREFIX because the prefix search also looks below the home
  // folder; otherwise a real prefix of whoever runs the tests could be found. The old values are
  // saved before either is changed.
  WinePrefix() {
    for (const char* name : {"WINEPREFIX", "HOME"}) {
      const char* v = std::getenv(name);
      // An unset variable is kept as nullopt, apart from one set to empty text, so that the
      // destructor can unset it again.
      saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    prefix_ = t_.Root() / "wine";
    fs::create_directories(prefix_);
    setenv("WINEPREFIX", prefix_.c_str(), 1);
    setenv("HOME", (t_.Root() / "home").c_str(), 1);
    // Registry content cached under an earlier prefix must not answer this test's reads.
    registry::ClearCache();
  }
  ~WinePrefix() {
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
    // Cleared again after the variables are back, so that nothing read from the temporary prefix
    // outlives it.
    registry::ClearCache();
  }
  const fs::path& Prefix() const { return prefix_; }
  const TempFolders& Temp() const { return t_; }

 private:
  TempFolders t_;
  fs::path prefix_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Backslashes are escaped twice: four in this source are two in the file and one in the parsed
// value. The parser test picks the first key's ten values by position, so inserting or reordering
// one shifts its indexes.
const char* kSystemReg =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to \\\\Machine\n"
    "\n"
    "#arch=win32\n"
    "\n"
    "[Software\\\\RailSimulator.com\\\\RailWorks] 1700000000\n"
    "#time=1d9a0b0c0d0e0f0\n"
    "\"Install_Path\"=\"C:\\\\Program Files\\\\Steam\\\\steamapps\\\\common\\\\RailWorks\"\n"
    "\"Expand\"=str(2):\"%ProgramFiles%\\\\RailWorks\"\n"
    "\"Multi\"=str(7):\"a\\0b\\0\"\n"
    "\"Count\"=dword:0000002a\n"
    "\"Minus\"=dword:ffffffff\n"
    "\"Bytes\"=hex:01,02,03,\\\n"
    "  04,05\n"
    "\"Wide\"=hex(2):41,00,e9,00,00,00\n"
    "\"Big\"=hex(b):01,00,00,00,00,00,00,00\n"
    "\"Quote\"=\"say \\\"hi\\\" caf\\x00e9\"\n"
    "@=\"default\"\n"
    "\n"
    "[Software\\\\Classes\\\\http\\\\shell\\\\open\\\\command] 1700000000\n"
    "@=\"\\\"C:\\\\Program Files\\\\Browser\\\\browser.exe\\\" -osint -url \\\"%1\\\"\"\n"
    "\n"
    "[Software\\\\Wow6432Node\\\\Maker\\\\Thing] 1700000000\n"
    "\"Where\"=\"D:\\\\Thing\"\n";

}  // namespace

TEST(Registry, ParsesTheWineTextFormat) {
  const auto keys = registry::ParseRegFile(kSystemReg);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].path, "Software\\RailSimulator.com\\RailWorks");
  const auto& v = keys[0].values;
  ASSERT_EQ(v.size(), 10u);
  EXPECT_EQ(v[0].name, "Install_Path");
  EXPECT_EQ(v[0].type, registry::REG_SZ);
  const std::string install = "C:\\Program Files\\Steam\\steamapps\\common\\RailWorks";
  // The parsed data of a string includes its closing zero byte.
  EXPECT_EQ(std::string(v[0].data.begin(), v[0].data.end()), install + '\0');
  // The file writes the number with its highest digits first, but the data is little-endian:
  // 0000002a becomes 2a 00 00 00.
  EXPECT_EQ(v[3].data, (std::vector<uint8_t>{0x2a, 0, 0, 0}));
  EXPECT_EQ(v[5].data, (std::vector<uint8_t>{1, 2, 3, 4, 5}));  // continued line
  EXPECT_EQ(v[6].type, registry::REG_EXPAND_SZ);                 // hex(2): UTF-16 text
  // The six bytes 41 00, e9 00, 00 00 are three UTF-16 units and come out as three single bytes:
  // A, e9 and the closing zero.
  EXPECT_EQ(std::string(v[6].data.begin(), v[6].data.end()), std::string("A\xe9\0", 3));
  EXPECT_EQ(v[7].type, registry::REG_QWORD);
  EXPECT_EQ(v[9].name, "");  // @
}

TEST(Registry, ReadRegistryValueByType) {
  WinePrefix w;
  TempFolders::WriteFile(w.Prefix() / "system.reg", kSystemReg);
  using registry::HKEY_LOCAL_MACHINE;
  const std::string key = kSimulatorInstallKey;
  EXPECT_EQ(std::get<std::string>(ReadRegistryValue(HKEY_LOCAL_MACHINE, key, kSimulatorInstallValue)),
            "C:\\Program Files\\Steam\\steamapps\\common\\RailWorks");
  // Key and value names without regard to case; type 2 is not expanded.
  EXPECT_EQ(std::get<std::string>(ReadRegistryValue(HKEY_LOCAL_MACHINE, "software\\railsimulator.com\\railworks", "EXPAND")),
            "%ProgramFiles%\\RailWorks");
  // The zero between the entries stays and the closing one goes: a\0b\0 in the file is read as
  // three bytes.
  EXPECT_EQ(std::get<std::string>(ReadRegistryValue(HKEY_LOCAL_MACHINE, key, "Multi")), std::string("a\0b", 3));
  EXPECT_EQ(std::get<int32_t>(ReadRegistryValue(HKEY_LOCAL_MACHINE, key, "Count")), 42);
  // The 32 bits are taken as signed, so ffffffff is -1.
  EXPECT_EQ(std::get<int32_t>(ReadRegistryValue(HKEY_LOCAL_MACHINE, key, "Minus")), -1);
  EXPECT_EQ(std::get<std::vector<uint8_t>>(ReadRegistryValue(HKEY_LOCAL_MACHINE, key, "Bytes")).size(), 5u);
  // The file's \x00e9 escape becomes the single byte e9.
  EXPECT_EQ(std::get<std::string>(ReadRegistryValue(HKEY_LOCAL_MACHINE, key, "Quote")), "say \"hi\" caf\xe9");
  // An empty name asks for the key's default value, the one written as @ in the file.
  EXPECT_EQ(std::get<std::string>(ReadRegistryValue(HKEY_LOCAL_MACHINE, key, "")), "default");
  // Missing value: the default, or empty; missing key likewise.
  EXPECT_EQ(std::get<std::string>(ReadRegistryValue(HKEY_LOCAL_MACHINE, key, "Nope", std::string("dflt"))), "dflt");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(ReadRegistryValue(HKEY_LOCAL_MACHINE, key, "Nope")));
  EXPECT_EQ(std::get<int32_t>(ReadRegistryValue(HKEY_LOCAL_MACHINE, "Software\\None", "X", int32_t{7})), 7);
  // A 32-bit program's view: Software\X is found under Wow6432Node.
  EXPECT_EQ(std::get<std::string>(ReadRegistryValue(HKEY_LOCAL_MACHINE, "Software\\Maker\\Thing", "Where")), "D:\\Thing");
  // A 64-bit number is not a type the reader handles.
  try {
    // The parser accepts this value as REG_QWORD; the error comes only when it is read by type.
    ReadRegistryValue(HKEY_LOCAL_MACHINE, key, "Big");
    // Without this line the test would pass when nothing is thrown.
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), 1001);
    EXPECT_EQ(e.Description(), "Unsupported value type");
  }
}

TEST(Registry, NoRegistryFileReadsAsMissing) {
  WinePrefix w;  // an empty prefix and a HOME without ~/.wine or Steam
  EXPECT_TRUE(registry::PrefixFolder().empty());
  EXPECT_TRUE(std::holds_alternative<std::monostate>(
      ReadRegistryValue(registry::HKEY_LOCAL_MACHINE, kSimulatorInstallKey, kSimulatorInstallValue)));
  EXPECT_TRUE(EnumRegistryValues(registry::HKEY_CLASSES_ROOT, "http\\shell\\open\\command").empty());
  // This text stands for no command at all; a command without a closing quote gives empty text
  // instead, as the browser test shows.
  EXPECT_EQ(GetBrowserCommand(), "Invalid");
}

TEST(Registry, SteamPrefixIsFoundAndItsDrivePathsBecomeInternal) {
  WinePrefix w;
  // With the variable gone, the search has to reach the Steam prefix below HOME. The guard still
  // restores the saved value.
  unsetenv("WINEPREFIX");
  const fs::path pfx = w.Temp().Root() / "home" / ".local/share/Steam/steamapps/compatdata/24010/pfx";
  TempFolders::WriteFile(pfx / "system.reg", kSystemReg);
  const fs::path drive = pfx / "drive_c";
  fs::create_directories(drive / "Program Files");
  fs::create_directories(pfx / "dosdevices");
  // The link's target is relative to dosdevices, so it leads to pfx/drive_c. This link is what
  // ties C: to a host folder.
  fs::create_symlink("../drive_c", pfx / "dosdevices" / "c:");
  EXPECT_EQ(registry::PrefixFolder(), pfx);
  const auto path = std::get<std::string>(
      ReadRegistryValue(registry::HKEY_LOCAL_MACHINE, kSimulatorInstallKey, kSimulatorInstallValue));
  // C: is replaced by the internal form of the folder it leads to. The rest keeps the registry's
  // spelling, although nothing below Program Files exists here. In the test of reads by type,
  // whose prefix has no drive links, the same value stays a C: path.
  EXPECT_EQ(path, paths::ToInternal(fs::canonical(drive)) + "\\Program Files\\Steam\\steamapps\\common\\RailWorks");
}

TEST(Registry, BrowserCommandAndOpenURL) {
  WinePrefix w;
  TempFolders::WriteFile(w.Prefix() / "system.reg", kSystemReg);
  // The sample holds this key under the machine's Software\Classes, which is where a read of the
  // classes root must find it.
  const auto rows = EnumRegistryValues(registry::HKEY_CLASSES_ROOT, "http\\shell\\open\\command");
  ASSERT_EQ(rows.size(), 1u);
  // The command is cut after its second quote, so the options and "%1" are dropped.
  EXPECT_EQ(GetBrowserCommand(), "\"C:\\Program Files\\Browser\\browser.exe\"");
  // The user's classes come before the machine's; no quote after the first character
  // gives the empty text.
  TempFolders::WriteFile(w.Prefix() / "user.reg",
                         "WINE REGISTRY Version 2\n[Software\\\\Classes\\\\http\\\\shell\\\\open\\\\command] 1\n"
                         "@=\"winebrowser -nohome\"\n");
  // The user's file appeared after the first read, with no clearing of the cache in between, and
  // must be noticed all the same.
  EXPECT_EQ(GetBrowserCommand(), "");

  std::vector<QUrl> opened;
  // The opener refers to a local list, so it must not stay set once this test is over.
  SetUrlOpener([&](const QUrl& u) {
    opened.push_back(u);
    return true;
  });
  OpenURL("https://example.org/veldane_version.html");
  OpenURL("Z:\\tmp\\Some Page.html");
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].toString(), "https://example.org/veldane_version.html");
  // Z: stands for the root of the file system, so Z:\tmp\Some Page.html opens as the local file
  // /tmp/Some Page.html, its space kept.
  EXPECT_EQ(opened[1].toLocalFile(), "/tmp/Some Page.html");

  // No browser: the message, nothing else.
  SetUrlOpener([](const QUrl&) { return false; });
  {
    ui::Script script;
    script.Answer(ui::vbOK, "Unable to open URL. Install browser first!");
    OpenURL("https://example.org");
  }
  SetUrlOpener(nullptr);
}
