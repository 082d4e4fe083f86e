/*
 * Judges whether a text can stand as one file or folder name on Windows, and prepares names and
 * paths for use. IsPlainName holds the rules; the work name, file name and folder checks build on
 * it, and WhyNotPlain puts its refusals into words. BatchPathText stands apart: it makes a path
 * fit for the text of a batch file.
 */
#include "platform/PlainName.h"

#include "platform/Cp1252.h"

namespace paths {
namespace {

// A device name Windows reserves, whatever follows it after a dot or blanks.
bool IsReservedDeviceName(std::string_view name) {
  // "con.txt" is cut to "CON" and is reserved, while "console" is not; without a dot or blank the
  // whole name is taken.
  const size_t cut = name.find_first_of(". ");
  const std::string stem = cp1252::Upper(std::string(name.substr(0, cut)));
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
  // Only the digits 1 to 9 count, so "COM1" is reserved but "COM0" and "COM10" are not.
  return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' &&
         stem[3] <= '9';
}

}  // namespace

bool IsPlainName(std::string_view name) {
  if (name.empty() || name.back() == '.' || name.back() == ' ') return false;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 32) return false;
    if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) return false;
  }
  return !IsReservedDeviceName(name);
}

std::string WhyNotPlain(std::string_view name) {
  if (IsPlainName(name)) return {};
  const std::string quoted = "\"" + std::string(name) + "\"";
  if (name.empty()) return "A name is empty";
  // Tested ahead of the general rules, which would otherwise report it as ending in a dot.
  if (name == "..") return "\"..\" names the folder above";
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 32)
      return quoted + " holds a control character, which Windows does not allow in a name";
    if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos)
      return quoted + " holds \"" + std::string(1, c) + "\", a letter Windows does not allow in a file or folder name";
  }
  if (name.back() == '.' || name.back() == ' ')
    return quoted + " ends in a dot or a blank, which Windows drops from a name";
  // Reached by elimination: a new rule in IsPlainName needs its own sentence above, or it would be
  // reported as a device name.
  return quoted + " is a name Windows keeps for a device";
}

bool IsPlainFileName(std::string_view name) {
  return IsPlainName(name) && name.find("..") == std::string_view::npos;
}

std::string PlainWorkName(std::string_view value, std::string_view fixedName) {
  const size_t cut = value.find_last_of("\\/:");
  const std::string_view last = cut == std::string_view::npos ? value : value.substr(cut + 1);
  // A stem ("loco.") is the plain name before its dot, the extension following it.
  const bool plainStem = last.size() > 1 && last.back() == '.' && IsPlainName(last.substr(0, last.size() - 1));
  // "C:\work\loco." gives "loco."; "C:\work\" leaves nothing after the last separator and gives
  // fixedName.
  return std::string(IsPlainName(last) || plainStem ? last : fixedName);
}

std::optional<std::string> BatchPathText(std::string_view path) {
  std::string text;
  text.reserve(path.size() + 8);
  // Taken in runs between the characters that need a look.
  size_t from = 0;
  for (size_t at = 0; at < path.size(); ++at) {
    const char c = path[at];
    if (c != '"' && c != '\r' && c != '\n' && c != '\0' && c != '%') continue;
    if (c != '%') return std::nullopt;
    // The run is copied with its percent sign and a second one added, so "50%x" becomes "50%%x",
    // which a batch file reads as a single sign.
    text.append(path.substr(from, at + 1 - from)).push_back('%');
    from = at + 1;
  }
  text.append(path.substr(from));
  return text;
}

bool IsRelativeFolderName(const std::string& name) {
  if (name.empty()) return true;
  size_t start = 0;
  for (;;) {
    const size_t slash = name.find('\\', start);
    const std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // An empty part fails here, so a leading, doubled or trailing backslash is refused. So are
    // ".." for its final dot and "C:" for its colon.
    if (!IsPlainName(part)) return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

}  // namespace paths
