#include "foundation/TypedText.h"

#include "foundation/myfile.h"

std::string TypedTextForXml(const std::string& typed) {
  // Every "&", "<", ">" and apostrophe the user typed as its entity (an "&" that happens
  // to start "&apos" included, which ReplaceApos2 would keep as it stands); the text
  // between them in the simulator's letter forms.
  std::string out;
  out.reserve(typed.size() + 8);
  std::string run;
  auto flush = [&] {
    ReplaceApos2(run);  // holds no "&" nor apostrophe: the accented letters alone change
    out += run;
    run.clear();
  };
  for (const char c : typed) {
    const char* entity = c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '\'' ? "&apos;" : nullptr;
    if (!entity) {
      run.push_back(c);
      continue;
    }
    flush();
    out += entity;
  }
  flush();
  return out;
}

std::string StoredTexts::Shown(const std::string& stored) {
  std::string shown = stored;
  DecodeXmlText(shown);
  stored_.try_emplace(shown, stored);
  return shown;
}

std::string StoredTexts::Stored(const std::string& shown, Encoder encode) const {
  const auto it = stored_.find(shown);
  return it != stored_.end() ? it->second : encode(shown);
}
