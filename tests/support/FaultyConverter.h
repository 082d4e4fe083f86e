#pragma once
// A converter program in a test's program folder, chosen by the converter setting (the
// program runs, not the built-in codec), that hands every call to the real converter
// except the N-th, which fails as asked. Calls are counted across the whole test: a
// ToXml is one call, a ToBin two (the binary, then its read-back to XML).
#include <filesystem>
#include <string>

class FaultyConverter {
 public:
  enum class Fault {
    Garbage,   // text that is no converter output, exit code 0
    Crash,     // half an output, then the program dies of a signal
    Hang,      // never ends (the time limit, set to five seconds, ends it)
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
};
