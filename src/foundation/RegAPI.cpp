/*
 * Turns raw registry data into typed values and hands addresses or files to the desktop to open.
 * Both registry readers fetch a whole key through registry::ReadKey and decode it with the same
 * helpers, but they treat the less common types differently. GetBrowserCommand builds on the
 * enumeration. Both opening functions go through one replaceable opener, which falls back to
 * QDesktopServices while it is empty.
 */
#include "foundation/RegAPI.h"

#include <QApplication>
#include <QDesktopServices>
#include <QWidget>

#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"

namespace {

std::function<bool(const QUrl&)>& UrlOpener() {
  static std::function<bool(const QUrl&)> opener;
  return opener;
}

// The first match in any letter case; the pointer leads into `values`, so it is valid only as long
// as that vector lives.
const registry::Value* FindValue(const std::vector<registry::Value>& values,
                                 const std::string& name) {
  for (const registry::Value& v : values)
    if (cp1252::EqualsNoCase(v.name, name)) return &v;
  return nullptr;
}

// The bytes are read lowest first, so 01 02 00 00 gives 513; data shorter than four bytes leaves
// the upper bits zero.
int32_t Int32Of(const std::vector<uint8_t>& d) {
  uint32_t n = 0;
  for (size_t k = 0; k < 4 && k < d.size(); ++k) n |= static_cast<uint32_t>(d[k]) << (8 * k);
  return static_cast<int32_t>(n);
}

// The length is capped at the data's size, so the end iterator cannot pass the end.
std::string TextOf(const std::vector<uint8_t>& d, size_t length) {
  return std::string(d.begin(), d.begin() + static_cast<long>(std::min(length, d.size())));
}

}  // namespace

RegistryValue ReadRegistryValue(int32_t rootKey, const std::string& keyPath,
                                const std::string& valueName, const RegistryValue& defaultValue) {
  RegistryValue result = defaultValue;
  const auto values = registry::ReadKey(rootKey, keyPath);
  if (!values) return result;
  const registry::Value* v = FindValue(*values, valueName);
  if (!v) return result;
  const size_t length = v->data.size();
  switch (v->type) {
    case registry::REG_SZ:
    case registry::REG_EXPAND_SZ:
      // The last byte is dropped as the terminator: four bytes "abc" and a zero give "abc". Empty
      // data is handled first because length - 1 would wrap around.
      result = length == 0 ? std::string() : TextOf(v->data, length - 1);
      break;
    case registry::REG_BINARY:
      result = v->data;
      break;
    case registry::REG_DWORD:
      result = Int32Of(v->data);
      break;
    case registry::REG_MULTI_SZ:
      // Two closing zeros go, while the zeros between the strings stay in the text: "a", 0, "b",
      // 0, 0 becomes three bytes.
      result = length < 2 ? std::string() : TextOf(v->data, length - 2);
      break;
    default:
      throw RuntimeError(1001, "Unsupported value type");
  }
  return result;
}

std::vector<std::pair<std::string, RegistryValue>> EnumRegistryValues(int32_t rootKey,
                                                                       const std::string& keyPath) {
  std::vector<std::pair<std::string, RegistryValue>> rows;
  const auto values = registry::ReadKey(rootKey, keyPath);
  if (!values) return rows;
  for (const registry::Value& v : *values) {
    // The enumeration ends at a value whose name or data does not fit its buffer.
    if (v.name.size() > 259 || v.data.size() > 4096) break;
    RegistryValue data;
    const size_t length = v.data.size();
    // Only REG_SZ becomes text here; the expandable and multiple text types stay bytes, and no
    // type raises an error.
    if (v.type == registry::REG_SZ) data = length == 0 ? std::string() : TextOf(v.data, length - 1);
    else if (v.type == registry::REG_DWORD) data = Int32Of(v.data);
    else data = v.data;
    rows.emplace_back(v.name, std::move(data));
  }
  return rows;
}

std::string GetBrowserCommand() {
  std::string result = "Invalid";
  const auto rows = EnumRegistryValues(registry::HKEY_CLASSES_ROOT, "http\\shell\\open\\command");
  if (rows.empty()) return result;
  // The first row is taken whatever its name is.
  const RegistryValue& data = rows[0].second;
  std::string command;
  if (const auto* s = std::get_if<std::string>(&data)) {
    command = *s;
  } else if (const auto* b = std::get_if<std::vector<uint8_t>>(&data)) {
    // A command stored as another text type: its bytes up to the first zero.
    command.assign(b->begin(), b->end());
    // Without a zero, find gives npos and the whole text is kept.
    command = command.substr(0, command.find('\0'));
  } else if (const auto* n = std::get_if<int32_t>(&data)) {
    command = std::to_string(*n);
  }
  // Up to and including the first double quote from the second character on.
  const size_t quote = command.size() > 1 ? command.find('"', 1) : std::string::npos;
  // The search skips the opening quote, so "C:\b.exe" %1 gives "C:\b.exe" with both quotes.
  // Without a later quote the result is empty; "Invalid" is returned only when there are no rows.
  result = quote == std::string::npos ? std::string() : command.substr(0, quote + 1);
  return result;
}

void OpenURL(const std::string& address) {
  // The page goes to the desktop's own browser; a local file by its native path.
  QUrl url;
  // A drive path such as C:\a.htm has no "://" and so counts as a local file; mailto: has no
  // slashes and needs its own test.
  const bool hasScheme = address.find("://") != std::string::npos ||
                         cp1252::Lower(address).starts_with("mailto:");
  if (hasScheme) url = QUrl(cp1252::ToQString(address));
  else url = QUrl::fromLocalFile(paths::ToNativeQ(address));
  const bool shown = UrlOpener() ? UrlOpener()(url) : QDesktopServices::openUrl(url);
  if (!shown) {
    ui::MsgBox("Unable to open URL. Install browser first!", ui::vbOKOnly, ui::kProgramTitle);
    return;
  }
  // The program's window takes the focus back; the command that opened the page decides
  // when window events run.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible()) {
      w->activateWindow();
      break;
    }
  }
}

bool OpenWithDesktopApplication(const std::string& internalPath) {
  const QUrl url = QUrl::fromLocalFile(paths::ToNativeQ(internalPath));
  // Unlike OpenURL this shows no message and moves no focus; the caller acts on false.
  return UrlOpener() ? UrlOpener()(url) : QDesktopServices::openUrl(url);
}

void SetUrlOpener(std::function<bool(const QUrl&)> opener) { UrlOpener() = std::move(opener); }
