/*
 * Collects failures in the order they are added and turns them into one message: the heading, then
 * a line per file followed by its reason.
 */
#include "foundation/FailedFiles.h"

#include "platform/Paths.h"

void FailedFiles::Add(const std::string& file, const std::string& why) { entries_.push_back({file, why}); }

std::string FailedFiles::Text(const std::string& heading) const {
  std::string text = heading;
  for (const Entry& e : entries_) {
    text += "\r\n" + paths::DisplayText(e.file);
    // Each line of the reason indented under its file.
    size_t from = 0;
    while (from < e.why.size()) {
      size_t end = e.why.find('\n', from);
      if (end == std::string::npos) end = e.why.size();
      std::string line = e.why.substr(from, end - from);
      // Reasons may end lines in CR LF or LF alone: "a\r\n\nb" gives the lines "a" and "b", the
      // blank one dropped.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) text += "\r\n    " + line;
      from = end + 1;
    }
  }
  return text;
}
