/*
 * Gives each object a randomly named folder tree under the system's temporary folder, passes its
 * program folder to the paths layer, and undoes both on destruction.
 */
#include "support/TempFolders.h"

#include <fstream>
#include <random>
#include <sstream>

#include "platform/Paths.h"

namespace fs = std::filesystem;

TempFolders::TempFolders() {
  std::random_device rd;
  root_ = fs::temp_directory_path() / ("veldane-test-" + std::to_string(rd()) + std::to_string(rd()));
  fs::create_directories(ProgramNative());
  fs::create_directories(SimulatorNative());
  paths::SetProgramFolder(Program());
}

TempFolders::~TempFolders() {
  paths::SetProgramFolder("");
  std::error_code ec;
  // Restores the owner's access to the root itself, not to folders below it, as removal needs it;
  // errors land in ec so the destructor does not throw.
  fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(root_, ec);
}

std::string TempFolders::Program() const { return paths::ToInternal(ProgramNative()); }
std::string TempFolders::Simulator() const { return paths::ToInternal(SimulatorNative()); }
std::string TempFolders::Internal(const fs::path& relative) const {
  return paths::ToInternal(root_ / relative);
}

void TempFolders::WriteFile(const fs::path& native, const std::string& bytes) {
  fs::create_directories(native.parent_path());
  std::ofstream out(native, std::ios::binary);
  out << bytes;
}

std::string TempFolders::ReadFile(const fs::path& native) {
  // A file that cannot be opened gives an empty string, just as an empty file does.
  std::ifstream in(native, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
