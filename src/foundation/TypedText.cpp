#include "foundation/TypedText.h"

#include "platform/Cp1252.h"

std::string TypedTextForXml(const std::string& typed) {
  // Every "&", "<", ">" and apostrophe the user typed as its entity (an "&" that happens
  // to start "&apos" included); the text between them in UTF-8.
  std::string out;
  out.reserve(typed.size() + 8);
  size_t from = 0;
  const auto flush = [&](size_t to) { out += cp1252::ToUtf8Text(std::string_view(typed).substr(from, to - from)); };
  for (size_t i = 0; i < typed.size(); ++i) {
    const char c = typed[i];
    const char* entity = c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '\'' ? "&apos;" : nullptr;
    if (!entity) continue;
    flush(i);
    out += entity;
    from = i + 1;
  }
  flush(typed.size());
  return out;
}

std::string StoredTexts::Shown(const std::string& stored) {
  std::string shown = XmlTextShown(stored);
  stored_.try_emplace(shown, stored);
  return shown;
}

std::string StoredTexts::Stored(const std::string& shown, Encoder encode) const {
  const auto it = stored_.find(shown);
  return it != stored_.end() ? it->second : encode(shown);
}
