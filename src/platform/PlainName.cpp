#include "platform/PlainName.h"

namespace paths {

bool IsPlainName(std::string_view name) {
  if (name.empty()) return false;
  bool onlyDotsAndBlanks = true;
  for (char c : name) {
    if (c == '\\' || c == '/' || c == ':' || c == '\0') return false;
    if (c != '.' && c != ' ') onlyDotsAndBlanks = false;
  }
  return !onlyDotsAndBlanks;
}

bool IsPlainFileName(std::string_view name) {
  if (!IsPlainName(name) || name.find("..") != std::string_view::npos) return false;
  for (const unsigned char c : name)
    if (c < 32 || std::string_view("*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos) return false;
  return true;
}

std::string PlainWorkName(std::string_view value, std::string_view fixedName) {
  const size_t cut = value.find_last_of("\\/:");
  const std::string_view last = cut == std::string_view::npos ? value : value.substr(cut + 1);
  return std::string(IsPlainName(last) ? last : fixedName);
}

std::optional<std::string> BatchPathText(std::string_view path) {
  std::string text;
  text.reserve(path.size());
  for (char c : path) {
    if (c == '"' || c == '\r' || c == '\n' || c == '\0') return std::nullopt;
    if (c == '%') text += '%';
    text += c;
  }
  return text;
}

}  // namespace paths
