#pragma once
// Reads C++ source lines as the compiler sees their code, for the source-rules tests: a
// comment (// to the end of the line, /* */ over any lines) is blanked, and so is the
// inside of a string or character literal (raw strings over lines too), so that a name,
// a brace or a "//" in a comment or a text is not taken for code. Columns stay where
// they were: a position in the code is the same position in the line.
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace sourcecode {

class Reader {
 public:
  struct Line {
    std::string code;                          // the line with comments and literals blanked
    size_t lineComment = std::string::npos;    // where a // comment starts, if one does
  };

  // The code of the next line of the file (lines handed in order).
  Line Next(const std::string& line) {
    Line out{line};
    std::string& code = out.code;
    size_t i = 0;
    while (i < code.size()) {
      if (inBlock_) {
        const size_t end = code.find("*/", i);
        const size_t stop = end == std::string::npos ? code.size() : end + 2;
        Blank(code, i, stop);
        i = stop;
        if (end != std::string::npos) inBlock_ = false;
        continue;
      }
      if (!rawEnd_.empty()) {
        const size_t end = code.find(rawEnd_, i);
        const size_t stop = end == std::string::npos ? code.size() : end;
        Blank(code, i, stop);
        i = stop;
        if (end != std::string::npos) {
          i += rawEnd_.size();
          rawEnd_.clear();
        }
        continue;
      }
      const char c = code[i];
      if (c == '/' && i + 1 < code.size() && code[i + 1] == '/') {
        out.lineComment = i;
        Blank(code, i, code.size());
        break;
      }
      if (c == '/' && i + 1 < code.size() && code[i + 1] == '*') {
        inBlock_ = true;
        Blank(code, i, i + 2);
        i += 2;
        continue;
      }
      if (c == 'R' && i + 1 < code.size() && code[i + 1] == '"' && (i == 0 || !IsWordLetter(code[i - 1]) ||
                                                                       code[i - 1] == 'u' || code[i - 1] == 'L' ||
                                                                       code[i - 1] == '8')) {
        const size_t open = code.find('(', i + 2);
        if (open != std::string::npos) {
          rawEnd_ = ")" + code.substr(i + 2, open - i - 2) + "\"";
          i = open + 1;
          continue;
        }
      }
      if (c == '"' || (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(code[i - 1]))))) {
        size_t k = i + 1;
        while (k < code.size() && code[k] != c) k += code[k] == '\\' ? 2 : 1;
        const size_t stop = k < code.size() ? k : code.size();
        Blank(code, i + 1, stop);
        i = stop + 1;
        continue;
      }
      ++i;
    }
    return out;
  }

 private:
  static bool IsWordLetter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
  static void Blank(std::string& code, size_t from, size_t to) {
    for (size_t k = from; k < to && k < code.size(); ++k) code[k] = ' ';
  }
  bool inBlock_ = false;
  std::string rawEnd_;  // the end of the raw string being read: )delimiter"
};

// Whether `p` is a C++ source or header the rules read.
inline bool IsSource(const std::filesystem::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".cpp" || ext == ".h";
}

// Each finding of a rule on a line of its own, for a failure's message.
inline std::string Listed(const std::vector<std::string>& found) {
  std::string list;
  for (const std::string& f : found) list += f + "\n";
  return list;
}

}  // namespace sourcecode
