#pragma once
// The files a command that works through many could not handle, each with why, for the
// message the command ends with: every file is named, in the order met.
#include <string>
#include <vector>

class FailedFiles {
 public:
  // `file` in internal form; `why` may run over several lines (a converter's details).
  void Add(const std::string& file, const std::string& why);
  bool Empty() const { return entries_.empty(); }
  size_t Count() const { return entries_.size(); }
  // `heading`, then each file as the user's system shows it with its reason indented
  // below it, lines joined by CR LF.
  std::string Text(const std::string& heading) const;

 private:
  struct Entry {
    std::string file, why;
  };
  std::vector<Entry> entries_;
};
