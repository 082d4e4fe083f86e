#include "platform/InternalPath.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <unistd.h>

#include "platform/Cp1252.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"

namespace fs = std::filesystem;

namespace paths {
namespace {

RuntimeError Failure(const std::error_code& ec) {
  return RuntimeError(ec.category() == std::generic_category() || ec.category() == std::system_category()
                          ? fileops::ErrorNumberOfErrno(ec.value())
                          : errnum::kPathFileAccess);
}

size_t LastSeparator(const std::string& text) { return text.find_last_of('\\'); }

}  // namespace

InternalPath InternalPath::FromNative(const fs::path& native) { return InternalPath(ToInternal(native)); }

InternalPath InternalPath::operator/(std::string_view name) const {
  if (text_.empty()) return InternalPath(std::string(name));
  return InternalPath(Join(text_, name));
}

InternalPath InternalPath::Parent() const { return InternalPath(FolderOf(text_)); }

std::string InternalPath::FileName() const { return NameOf(text_); }

std::string InternalPath::Extension() const {
  const std::string name = FileName();
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string InternalPath::Stem() const {
  const std::string name = FileName();
  return name.substr(0, name.find_last_of('.'));
}

bool InternalPath::Exists() const {
  if (text_.empty()) return false;
  std::error_code ec;
  return fs::exists(fs::symlink_status(Native(), ec));
}

bool InternalPath::IsFile() const {
  std::error_code ec;
  return !text_.empty() && fs::is_regular_file(Native(), ec);
}

bool InternalPath::IsFolder() const {
  std::error_code ec;
  return !text_.empty() && fs::is_directory(Native(), ec);
}

bool InternalPath::IsLink() const {
  std::error_code ec;
  return !text_.empty() && fs::is_symlink(fs::symlink_status(Native(), ec));
}

long long InternalPath::Size() const {
  if (!IsFile()) return -1;
  std::error_code ec;
  const auto size = fs::file_size(Native(), ec);
  return ec ? -1 : static_cast<long long>(size);
}

namespace {

enum class Listed { Files, Folders, Everything };

std::vector<std::string> NamesIn(const InternalPath& folder, Listed listed) {
  std::vector<std::string> names;
  if (folder.Empty()) return names;
  std::error_code ec;
  for (fs::directory_iterator it(folder.Native(), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeEc;
    if (listed == Listed::Everything || (listed == Listed::Folders ? it->is_directory(typeEc)
                                                                   : it->is_regular_file(typeEc)))
      names.push_back(NameOf(ToInternal(it->path())));
  }
  return names;
}

}  // namespace

std::vector<std::string> InternalPath::FileNames() const { return NamesIn(*this, Listed::Files); }
std::vector<std::string> InternalPath::FolderNames() const { return NamesIn(*this, Listed::Folders); }
std::vector<std::string> InternalPath::Names() const { return NamesIn(*this, Listed::Everything); }

long long InternalPath::BytesBelow() const {
  if (!IsFolder()) return -1;
  std::error_code ec;
  fs::recursive_directory_iterator it(Native(), fs::directory_options::skip_permission_denied, ec), end;
  if (ec) return -1;
  long long total = 0;
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    std::error_code fileEc;
    if (it->is_regular_file(fileEc)) {
      const auto bytes = it->file_size(fileEc);
      if (!fileEc) total += static_cast<long long>(bytes);
    }
  }
  return total;
}

bool InternalPath::SameFileAs(const InternalPath& other) const {
  if (cp1252::EqualsNoCase(text_, other.text_)) return true;
  std::error_code ec;
  return fs::equivalent(Native(), other.Native(), ec);
}

bool InternalPath::IsFolderBelow(const InternalPath& base) const {
  if (text_.empty() || base.text_.empty()) return false;
  // A "." or ".." is refused as written: the system resolves "link\.." through the
  // link, where the names alone would not.
  for (size_t from = 0; from <= text_.size();) {
    const size_t end = std::min(text_.find('\\', from), text_.size());
    const std::string_view name(text_.data() + from, end - from);
    if (name == "." || name == "..") return false;
    from = end + 1;
  }
  std::error_code ec;
  const fs::path from = base.Native().lexically_normal();
  const fs::path target = Native().lexically_normal();
  auto b = from.begin();
  auto t = target.begin();
  for (; b != from.end(); ++b, ++t) {
    if (b->empty()) continue;
    if (t == target.end() || *t != *b) return false;
  }
  if (t == target.end()) return false;  // the base itself
  fs::path walk = from;
  for (; t != target.end(); ++t) {
    if (t->empty()) continue;
    walk /= *t;
    const fs::file_status status = fs::symlink_status(walk, ec);
    if (ec || fs::is_symlink(status)) return false;
  }
  return fs::is_directory(fs::symlink_status(walk, ec)) && !ec;
}

void InternalPath::CopyTo(const InternalPath& to) const { fileops::CopyFile(text_, to.text_); }

void InternalPath::MoveTo(const InternalPath& to) const {
  if (!Exists()) throw RuntimeError(errnum::kFileNotFound);
  if (to.Exists()) throw RuntimeError(errnum::kFileAlreadyExists);  // File already exists
  std::error_code ec;
  fs::rename(Native(), to.Native(), ec);
  if (ec) throw Failure(ec);
}

void InternalPath::MoveOver(const InternalPath& to) const {
  if (!Exists()) throw RuntimeError(errnum::kFileNotFound);
  std::error_code ec;
  fs::rename(Native(), to.Native(), ec);
  if (ec) throw Failure(ec);
}

bool InternalPath::Remove() const {
  if (!Exists()) return false;
  std::error_code ec;
  fs::remove(Native(), ec);
  if (ec) throw Failure(ec);
  return true;
}

bool InternalPath::CreateFolder() const {
  if (text_.empty() || Exists()) return false;
  std::error_code ec;
  return fs::create_directory(Native(), ec) && !ec;
}

bool InternalPath::Writable() const {
  return !text_.empty() && Exists() && ::access(Native().c_str(), W_OK) == 0;
}

void InternalPath::OpenFoldersBelow() const {
  if (!IsFolder()) return;
  const fs::path native = Native();
  std::error_code ec;
  fs::permissions(native, fs::perms::owner_all, fs::perm_options::add, ec);
  for (auto it = fs::recursive_directory_iterator(native, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    std::error_code ec2;
    if (it->is_directory(ec2) && !it->is_symlink(ec2))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec2);
  }
}

void InternalPath::SetWritable(bool writable) const {
  std::error_code ec;
  fs::permissions(Native(), fs::perms::owner_write, writable ? fs::perm_options::add : fs::perm_options::remove, ec);
  if (ec) throw Failure(ec);
}

fs::path InternalPath::Native() const { return ToNative(text_); }

std::string InternalPath::Display() const { return DisplayText(text_); }

}  // namespace paths
