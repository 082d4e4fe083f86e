/*
 * Builds the packagers' lines and path texts by string work, and splits texts back into lines. The
 * functions share no changing state and can be called in any order; ChecksumText is the one that
 * reads a file. BelowSimulator gives a path in the form DataFileLine cuts down to provider and
 * product. The line builders return nothing when a path cannot be quoted, so callers must test the
 * result.
 */
#include "packaging/PackageText.h"

#include <cstdio>

#include "packaging/clsCRC.h"
#include "platform/batch/BatchRunner.h"
#include "platform/Cp1252.h"
#include "platform/Paths.h"
#include "platform/VbHelpers.h"

namespace packaging {

const char kReadMeText[] =
    "Installation Instructions:-\r\n"
    "\r\n"
    "Unzip this package to a temporary folder, e.g. C:\\Temp and click on Pellowin.exe\r\n"
    "The installer will open and should display the path of your TrainSimulator 2019 folder\r\n"
    "If not click on the '....' button and navigate to your TrainSimulator 2019 folder in Steam\r\n"
    "Click the 'Install to TrainSimulator 2019' button and thats it\r\n";

namespace {
std::string WithoutTrailingSeparator(std::string path) {
  while (path.size() > 1 && path.back() == '\\') path.pop_back();
  return path;
}
}  // namespace

bool InsideFolder(const std::string& path, const std::string& folder) {
  std::string_view f = folder;
  while (f.size() > 1 && f.back() == '\\') f.remove_suffix(1);
  // The length test comes first so that the index is in range; it also refuses the folder itself,
  // with or without one "\" at its end. For the folder "C:\Sim\Assets" (13 characters),
  // "C:\Sim\Assets\Kuju" has its "\" at index 13 and passes, while "C:\Sim\AssetsOld" has "O"
  // there and does not.
  if (f.empty() || path.size() <= f.size() + 1 || path[f.size()] != '\\') return false;
  return cp1252::EqualsNoCase(std::string_view(path).substr(0, f.size()), f);
}

std::optional<std::string> BelowSimulator(const std::string& path, const std::string& simulatorPath) {
  const std::string sim = WithoutTrailingSeparator(simulatorPath);
  if (sim.empty() || !InsideFolder(path, paths::Join(sim, "Assets"))) return std::nullopt;
  const std::string p = WithoutTrailingSeparator(path);
  // An empty name between two separators would upset DataFileLine, which counts each "\" as the
  // end of a name. Network paths, which start with "\\", are refused by this too.
  if (p.find("\\\\") != std::string::npos) return std::nullopt;
  // The offset is measured in `sim` but used on `p`, which works because both start with the same
  // folder. For "C:\Sim" it is 6 - 3 = 3, so "C:\Sim\Assets\Kuju" gives "Sim\Assets\Kuju".
  const size_t nameStart = sim.size() - LastName(sim).size();
  return p.substr(nameStart);
}

std::string LastName(const std::string& path) {
  const size_t slash = path.rfind('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> XcopyLine(const std::string& source, const std::string& destination) {
  const std::optional<std::string> from = batch::QuotedPath(source + "\\*.*");
  const std::optional<std::string> to = batch::QuotedPath(destination + "\\*.*");
  // An empty folder must be refused here: it would become "\*.*", which quotes well but means the
  // root of the current drive.
  if (!from || !to || source.empty() || destination.empty()) return std::nullopt;
  return "call Xcopy " + *from + " " + *to + " /I /C /S\r\n";
}

std::optional<std::string> DataFileLine(const std::string& belowSimulator) {
  const long assets = vb::InStr(1, belowSimulator, "Assets\\", vb::Compare::Text);
  if (assets == 0) return std::nullopt;
  const std::string text = belowSimulator.substr(static_cast<size_t>(assets - 1));
  // The "\" that ends the provider name, then the one that ends the product name.
  const long provider = vb::InStr(8, text, "\\");
  // Positions count from 1, and 0 means not found. "Assets\Kuju\RailSimulator\RailVehicles" has
  // provider 12 and product 26, so 25 characters are kept. "Assets\Kuju" has provider 0, so this
  // search starts at 1 and finds the "\" after "Assets" at 7, which leaves "Assets".
  const long product = vb::InStr(provider + 1, text, "\\");
  if (product == 0) return text;
  return text.substr(0, static_cast<size_t>(product - 1));
}

std::string ChecksumText(const std::string& internalPath) {
  clsCRC crc;
  crc.SetAlgorithm(1);
  const std::optional<int32_t> value = crc.CalculateFile(internalPath);
  char hex[16];
  // The signed value goes through uint32_t so that a negative one prints as its 32-bit pattern: -1
  // gives "FFFFFFFF".
  std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(static_cast<uint32_t>(value.value_or(0))));
  return hex;
}

std::optional<std::string> InstallCopyLine(const std::string& baseFolder, const std::string& name,
                                           const std::string& reskin, const std::string& sub) {
  const std::optional<std::string> from = batch::QuotedPath(baseFolder + "\\" + name);
  const std::optional<std::string> to =
      batch::QuotedPath(sub.empty() ? reskin + "\\" + name : reskin + "\\" + sub + "\\" + name);
  if (!from || !to) return std::nullopt;
  return "Copy " + *from + " " + *to + "\r\n";
}

std::vector<std::string> TextLines(const std::string& text, bool keepBlank) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (keepBlank || line.find_first_not_of(" \t") != std::string::npos) lines.push_back(std::move(line));
    // Steps over the LF. "a\r\nb" gives "a" and "b", while "a\r\n" gives "a" alone, as `start` has
    // then reached the end of the text.
    start = end + 1;
  }
  return lines;
}

}  // namespace packaging
