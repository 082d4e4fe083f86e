#pragma once
// A run-time failure with the classic error number and text (53 "File not found",
// 9 "Subscript out of range", 62 "Input past end of file", …). Handlers catch it,
// record CurrentProcedureName and hand it to the central error reporter.
#include <stdexcept>
#include <string>

// The error numbers the program tests for in more than one place.
namespace errnum {
constexpr int kInvalidProcedureCall = 5;
constexpr int kOverflow = 6;
constexpr int kSubscriptOutOfRange = 9;
constexpr int kTypeMismatch = 13;
constexpr int kBadFileName = 52;
constexpr int kFileNotFound = 53;
constexpr int kFileAlreadyOpen = 55;
constexpr int kDeviceIoError = 57;
constexpr int kFileAlreadyExists = 58;
constexpr int kInputPastEnd = 62;
constexpr int kPermissionDenied = 70;
constexpr int kPathFileAccess = 75;
constexpr int kPathNotFound = 76;
constexpr int kObjectNotSet = 91;
constexpr int kInvalidPatternString = 93;
constexpr int kInvalidPropertyValue = 380;
constexpr int kInvalidPropertyArrayIndex = 381;
}  // namespace errnum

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
