#pragma once
// Reading the registry (only reading) and showing a web page or a local HTML file in the
// user's web browser. The registry is the simulator's Wine registry on Linux (see
// platform/Registry.h).
#include <QUrl>
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "platform/Registry.h"

// A registry value as the readers hand it over: empty, text, a 32-bit number or bytes
// (or the caller's default, whatever its type).
using RegistryValue =
    std::variant<std::monostate, std::string, int32_t, std::vector<uint8_t>, double, bool>;

// The simulator's installation key under HKEY_LOCAL_MACHINE and its folder value.
inline constexpr const char* kSimulatorInstallKey = "Software\\RailSimulator.com\\RailWorks";
inline constexpr const char* kSimulatorInstallValue = "Install_Path";

// One value of a key; the default (or empty) when the key or the value is missing.
// A value of another type than 1, 2, 3, 4 or 7 raises error 1001 "Unsupported value type".
RegistryValue ReadRegistryValue(int32_t rootKey, const std::string& keyPath,
                                const std::string& valueName,
                                const RegistryValue& defaultValue = RegistryValue());

// Rows of (name, data) for every value of the key, in the registry's order; none when
// the key is missing. An empty path enumerates the root key itself.
std::vector<std::pair<std::string, RegistryValue>> EnumRegistryValues(int32_t rootKey,
                                                                       const std::string& keyPath);

// The browser's program from HKEY_CLASSES_ROOT\http\shell\open\command (the quoted
// program path), or "Invalid".
std::string GetBrowserCommand();

// Shows the address (or the internal path of a local file) in the desktop's browser.
// When no browser can be started: "Unable to open URL. Install browser first!".
void OpenURL(const std::string& address);
// Opens a local file (internal path) with the desktop's default application for its
// kind, through the same opener as OpenURL; false when none could be started.
bool OpenWithDesktopApplication(const std::string& internalPath);

// Replaces the browser start (tests); it answers whether the page could be shown.
// An empty function restores the desktop's browser.
void SetUrlOpener(std::function<bool(const QUrl&)> opener);
