#include "platform/PeopleText.h"

#include "platform/Cp1252.h"
#include "platform/Letters.h"
#include "platform/Paths.h"

namespace peopletext {

namespace {
bool HasHighByte(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}
}  // namespace

std::string FileBytes(std::string_view text) {
  std::string shown = paths::DisplayTextIn(text);
  // 1252 bytes that would also read as UTF-8 ("Ã©") go as UTF-8 too, so what is read
  // back is always what was written.
  if (!cp1252::HasEscape(shown) && !(IsUtf8(shown) && HasHighByte(shown))) return shown;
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
