#include "platform/FileOps.h"

#include <QFileInfo>
#include <QLocale>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/Cp1252.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"

namespace fs = std::filesystem;

namespace fileops {

void CopyFile(const std::string& source, const std::string& destination) {
  const fs::path from = paths::ToNative(source);
  const fs::path to = paths::ToNative(destination);
  std::error_code ec;
  if (!fs::is_regular_file(from, ec)) throw RuntimeError(53);
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) throw RuntimeError(75);
  paths::ClearCache();
}

void DeleteFile(const std::string& path) {
  std::error_code ec;
  const fs::path p = paths::ToNative(path);
  if (!fs::exists(fs::symlink_status(p, ec))) return;
  if (!fs::remove(p, ec) || ec) throw RuntimeError(75);
  paths::ClearCache();
}

void RenameFile(const std::string& from, const std::string& to) {
  std::error_code ec;
  const fs::path a = paths::ToNative(from);
  const fs::path b = paths::ToNative(to);
  if (!fs::is_regular_file(a, ec)) throw RuntimeError(53);
  if (fs::exists(b, ec)) throw RuntimeError(58);  // File already exists
  fs::rename(a, b, ec);
  if (ec) throw RuntimeError(75);
  paths::ClearCache();
}

std::optional<std::string> ReadFileBytes(const std::string& path) {
  std::ifstream in(paths::ToNative(path), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

int64_t FileLength(const std::string& path) {
  std::error_code ec;
  const auto size = fs::file_size(paths::ToNative(path), ec);
  if (ec) throw RuntimeError(53);
  return static_cast<int64_t>(size);
}

QDateTime FileDateTime(const std::string& path) {
  const QFileInfo info(paths::ToNativeQ(path));
  if (!info.exists()) throw RuntimeError(53);
  return info.lastModified();
}

void MakeFolder(const std::string& path) {
  std::error_code ec;
  const fs::path p = paths::ToNative(path);
  if (fs::is_directory(p, ec)) return;
  fs::create_directories(p, ec);
  if (ec) throw RuntimeError(75);
  paths::ClearCache();
}

std::string GeneralDate(const QDateTime& when) {
  const QLocale locale = QLocale::system();
  const QString text = locale.toString(when.date(), QLocale::ShortFormat) + ' ' +
                       when.time().toString("HH:mm:ss");
  return cp1252::FromQString(text);
}

}  // namespace fileops
