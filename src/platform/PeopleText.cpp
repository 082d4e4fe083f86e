#include "platform/PeopleText.h"

#include <cctype>

#include "platform/Cp1252.h"
#include "platform/Letters.h"
#include "platform/Paths.h"

namespace peopletext {

namespace {

// Whether an internal absolute path starts at text[i]: a drive letter, ":" and "\" not
// inside a word, as paths::DisplayTextIn reads them.
bool PathStartsAt(std::string_view text, size_t i) {
  if (i + 2 >= text.size() || text[i + 1] != ':' || text[i + 2] != '\\') return false;
  return std::isalpha(static_cast<unsigned char>(text[i])) && (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1])));
}

bool EndsPath(char c) { return c == '\t' || c == '\r' || c == '\n' || c == '"'; }

}  // namespace

std::string PathsAsShown(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t copied = 0;  // text before this is in `out`
  for (size_t i = 0; i < text.size(); ++i) {
    if (!PathStartsAt(text, i)) continue;
    size_t end = i + 3;
    while (end < text.size() && !EndsPath(text[end]) && !PathStartsAt(text, end)) ++end;
    out.append(text.substr(copied, i - copied));
    const std::string_view path = text.substr(i, end - i);
    std::string shown = paths::DisplayText(path);
    if (cp1252::EqualsNoCase(paths::FromDisplayText(shown), path)) out += shown;
    else out.append(path);
    copied = end;
    i = end - 1;
  }
  out.append(text.substr(copied));
  return out;
}

std::string FileBytes(std::string_view text) {
  std::string shown = PathsAsShown(text);
  // 1252 bytes that would also read as UTF-8 ("Ã©") go as UTF-8 too, so what is read
  // back is always what was written.
  if (!cp1252::HasEscape(shown) && !(!cp1252::IsAscii(shown) && IsUtf8(shown))) return shown;
  std::string out(kUtf8Mark);
  out += cp1252::ToUtf8Text(shown);
  return out;
}

bool IsUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    size_t length = 1;
    if (static_cast<unsigned char>(bytes[i]) >= 0x80 && !cp1252::Utf8At(bytes, i, length)) return false;
    i += length;
  }
  return true;
}

std::string FromFileBytes(std::string_view bytes) {
  if (bytes.starts_with(kUtf8Mark)) bytes.remove_prefix(kUtf8Mark.size());
  return IsUtf8(bytes) ? cp1252::FromUtf8(bytes) : std::string(bytes);
}

}  // namespace peopletext
