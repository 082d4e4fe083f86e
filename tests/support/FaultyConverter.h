#pragma once
// A converter program in a test's program folder, chosen by the converter setting (the
// program runs, not the built-in codec), that hands every call to the real converter
// except the N-th, which fails as asked. Calls are counted across the whole test: a
// ToXml is one call, a ToBin two (the binary, then its read-back to XML).
#include <filesystem>
#include <memory>
#include <string>

class QTimer;

class FaultyConverter {
 public:
  enum class Fault {
    Garbage,   // text that is no converter output, exit code 0
    Crash,     // half an output, then the program dies of a signal
    Hang,      // never ends (a time limit of two seconds, for that call only, ends it)
    HalfFile,  // the real output cut to half its length, exit code 0
  };
  static constexpr Fault kAll[] = {Fault::Garbage, Fault::Crash, Fault::Hang, Fault::HalfFile};
  static const char* Name(Fault fault);

  // Installs the program as <programFolder>\serz.exe; `failingCall` 0 fails no call.
  FaultyConverter(const std::filesystem::path& programFolder, Fault fault, int failingCall);
  // Puts back the converter setting, the time limit and the real converter.
  ~FaultyConverter();
  FaultyConverter(const FaultyConverter&) = delete;
  FaultyConverter& operator=(const FaultyConverter&) = delete;

  // The calls made so far.
  int Calls() const;

 private:
  std::filesystem::path program_, counter_, real_;
  std::string choiceBefore_;
  // With a hang: sets the short time limit for the failing call alone (see the constructor).
  std::unique_ptr<QTimer> limitWatch_;
};
