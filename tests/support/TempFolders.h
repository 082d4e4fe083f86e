#pragma once
// A temporary program folder (VELDANE_HOME) and simulator folder for one test, removed
// at its end. Paths are given in the program's internal form.
#include <filesystem>
#include <string>

class TempFolders {
 public:
  TempFolders();
  ~TempFolders();
  TempFolders(const TempFolders&) = delete;
  TempFolders& operator=(const TempFolders&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path ProgramNative() const { return root_ / "program"; }
  std::filesystem::path SimulatorNative() const { return root_ / "RailWorks"; }
  std::string Program() const;    // internal form
  std::string Simulator() const;  // internal form
  // Internal form of a path below the root.
  std::string Internal(const std::filesystem::path& relative) const;

  // Writes a file below the root (bytes as given), creating its folders.
  static void WriteFile(const std::filesystem::path& native, const std::string& bytes);
  static std::string ReadFile(const std::filesystem::path& native);

 private:
  std::filesystem::path root_;
};
