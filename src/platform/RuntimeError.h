#pragma once
// A run-time failure with the classic error number and text (53 "File not found",
// 9 "Subscript out of range", 62 "Input past end of file", …). Handlers catch it,
// record CurrentProcedureName and hand it to the central error reporter.
#include <stdexcept>
#include <string>

class RuntimeError : public std::runtime_error {
 public:
  RuntimeError(int number, const std::string& description)
      : std::runtime_error(description), number_(number) {}
  explicit RuntimeError(int number) : RuntimeError(number, StandardText(number)) {}
  int Number() const { return number_; }
  std::string Description() const { return what(); }

  // The standard text of a classic run-time error number.
  static std::string StandardText(int number);

 private:
  int number_;
};
