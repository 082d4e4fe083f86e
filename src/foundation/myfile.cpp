// The shared file, folder and small-value helpers of `myfile`. Every path reaching the
// operating system goes through paths::ToNative, so callers keep Windows-form paths and
// names resolve without regard to case.
#include "foundation/myfile.h"

#include <QCollator>
#include <algorithm>
#include <atomic>
#include <QLocale>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <optional>

#include "foundation/ChunkedFile.h"
#include "foundation/PeopleFiles.h"
#include "foundation/StringOrder.h"
#include "platform/CommandLookups.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/FileCopy.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/PeopleText.h"
#include "platform/RuntimeError.h"
#include "platform/TreeWalk.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"

namespace {

std::FILE* OpenNative(const paths::InternalPath& path, const char* mode) {
  return std::fopen(path.Native().c_str(), mode);
}

RuntimeError ErrorFromErrno(int err) { return RuntimeError(fileops::ErrorNumberOfErrno(err)); }

// Writes the text and reports whether the file holds something afterwards. Throws
// RuntimeError when creating, writing or closing fails.
bool WriteAndCheck(const std::string& path, const std::string& text) {
  const paths::InternalPath file(path);
  try {
    fileops::ReplaceFileBytes(file.Native(), text);
  } catch (const RuntimeError& e) {
    throw RuntimeError(e.Number());  // the message names the file itself
  }
  const long long size = file.Size();
  if (size < 0) throw RuntimeError(errnum::kFileNotFound);
  return size != 0;
}

std::u32string DecodeUtf16Le(const std::string& bytes) {
  std::u32string out;
  size_t i = 0;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE)
    i = 2;  // byte-order mark
  auto unit = [&](size_t k) {
    return static_cast<char16_t>(static_cast<unsigned char>(bytes[k]) |
                                 (static_cast<unsigned char>(bytes[k + 1]) << 8));
  };
  for (; i + 1 < bytes.size(); i += 2) {
    char32_t cp = unit(i);
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 3 < bytes.size()) {
      const char16_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    out.push_back(cp);
  }
  return out;
}

}  // namespace

// ---- files and folders ---------------------------------------------------------------

bool FileExists(const std::string& path) {
  return paths::IsReadableFile(path);
}

bool FolderExists(std::string& path) {
  if (!path.empty() && path.back() == '\\') path.pop_back();
  // The folder itself is tested: it must exist, be a folder, and let this user create
  // files in it. Nothing is written into it, so a user's file of any name stays intact.
  return !path.empty() && fileops::FolderWritable(paths::ToNative(path));
}

void ReadTextFile(const std::string& path, std::string& text) {
  const bool utf16 = path.size() >= 3 && cp1252::EqualsNoCase(path.substr(path.size() - 3), "mkr");
  // A file there as written is opened, measured and read with nothing asked before; a
  // name in another letter case, a folder, a pipe or a device takes the look-up below.
  std::string bytes;
  if (std::optional<std::string> read = fileops::ReadRegularFileAsWritten(path)) {
    bytes = std::move(*read);
  } else {
    if (!FileExists(path)) {
      text.clear();
      return;
    }
    errno = 0;
    std::FILE* f = OpenNative(path, "rb");
    if (!f) throw ErrorFromErrno(errno);
    // One allocation of the file's size, read straight into place (no buffer of the
    // stream's own between, which would cost a question of the file's own); a file that
    // grows meanwhile is read to its end all the same.
    std::setvbuf(f, nullptr, _IONBF, 0);
    if (std::fseek(f, 0, SEEK_END) == 0) {
      const long size = std::ftell(f);
      std::rewind(f);
      if (size > 0) bytes.resize(static_cast<size_t>(size));
    }
    size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f);
    bytes.resize(got);
    char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
    const bool readError = std::ferror(f) != 0;
    std::fclose(f);
    if (readError) throw RuntimeError(errnum::kDeviceIoError);
  }
  if (utf16) {
    const std::u32string units = DecodeUtf16Le(bytes);
    if (units.empty()) throw RuntimeError(errnum::kInputPastEnd);  // reading the whole of nothing
    // A letter the code page lacks (a station named in Polish) kept as its escape.
    cp1252::Builder out(units.size());
    for (char32_t cp : units) out.Put(cp);
    text = out.Take();
  } else {
    if (bytes.empty()) throw RuntimeError(errnum::kInputPastEnd);
    text = std::move(bytes);
  }
}

std::string ReadTextFileOrEmpty(const std::string& path) {
  std::string text;
  try {
    ReadTextFile(path, text);
  } catch (const RuntimeError&) {
    text.clear();
  }
  return text;
}

ChunkedFile::ChunkedFile(const std::string& path) {
  errno = 0;
  f_ = OpenNative(path, "rb");
  if (!f_) throw ErrorFromErrno(errno);
  // The chunks go straight into the caller's memory, not through a buffer of the file's.
  std::setvbuf(f_, nullptr, _IONBF, 0);
  if (std::fseek(f_, 0, SEEK_END) == 0) {
    const long size = std::ftell(f_);
    size_ = size > 0 ? static_cast<uint64_t>(size) : 0;
    at_ = size_;
  }
}

ChunkedFile::~ChunkedFile() { std::fclose(f_); }

size_t ChunkedFile::Read(uint64_t at, char* into, size_t n) {
  if (at != at_ && std::fseek(f_, static_cast<long>(at), SEEK_SET) != 0) throw RuntimeError(errnum::kDeviceIoError);
  size_t got = 0;
  while (got < n) {
    const size_t k = std::fread(into + got, 1, n - got, f_);
    if (k == 0) break;
    got += k;
  }
  if (got < n && std::ferror(f_)) throw RuntimeError(errnum::kDeviceIoError);
  at_ = at + got;
  return got;
}

std::string WriteTextFileProblem(const std::string& path, const std::string& text, bool& written) {
  written = false;
  try {
    if (WriteAndCheck(path, text)) {
      written = true;
      return {};
    }
    written = text.empty();  // an empty text is written as asked, though the user is told
    return "An error occurred while writing " + paths::DisplayText(path);
  } catch (const RuntimeError& e) {
    return e.Description() + " occurred in WriteFile while processing\r\nfile " + paths::DisplayText(path);
  }
}

bool WriteTextFile(const std::string& path, const std::string& text) {
  bool written = false;
  const std::string problem = WriteTextFileProblem(path, text, written);
  if (!problem.empty()) ui::MsgBox(problem, ui::vbExclamation);
  return written;
}

std::string WritePeopleFileProblem(const std::string& path, const std::string& text, bool& written) {
  return WriteTextFileProblem(path, peopletext::FileBytes(text), written);
}

bool WritePeopleFile(const std::string& path, const std::string& text) {
  return WriteTextFile(path, peopletext::FileBytes(text));
}

void ReadPeopleFile(const std::string& path, std::string& text) {
  ReadTextFile(path, text);
  text = peopletext::FromFileBytes(text);
}

namespace {

// A link in the source, to a file or to a folder, is neither followed nor copied: its
// target may be anywhere, even the copy's own tree.
void CopyTree(const paths::InternalPath& source, const paths::InternalPath& destination, bool overwrite) {
  if (!source.IsFolder()) throw RuntimeError(errnum::kPathNotFound);
  const size_t below = source.Text().size();
  const paths::TreeWalkResult walked = paths::WalkTree(source, [&](paths::WalkedFolder& folder) {
    const paths::InternalPath into =
        folder.path.Text().size() > below ? destination / folder.path.Text().substr(below + 1) : destination;
    MakeFolderPath(into.Text());
    if (!into.IsFolder()) throw RuntimeError(errnum::kPathNotFound);
    for (const std::string& name : folder.files) {
      const paths::InternalPath to = into / name;
      if (to.Exists()) {
        if (!overwrite) throw RuntimeError(errnum::kFileAlreadyExists);  // File already exists
        if (to.IsFolder()) throw RuntimeError(errnum::kPermissionDenied);
      }
      fileops::CopyReplacing((folder.path / name).Native(), to.Native());
    }
    return true;
  });
  if (!walked.unreadable.Empty()) throw ErrorFromErrno(walked.why.value());
}

}  // namespace

void CopyFolder(const std::string& source, const std::string& destination, bool overwrite) {
  std::string src = source, dst = destination;
  while (src.size() > 1 && src.back() == '\\') src.pop_back();
  while (dst.size() > 1 && dst.back() == '\\') dst.pop_back();
  // A folder is never copied onto itself or into a folder of its own tree: that copy
  // would never end, filling the tree with ever deeper copies.
  if (paths::InternalPath(dst).LiesWithin(src)) throw RuntimeError(errnum::kPathFileAccess);
  CopyTree(src, dst, overwrite);
}

namespace {

// True when the path, with "." and ".." taken as Windows takes them, names a folder
// below a drive's root (or below the current folder when it is relative).
bool NamesAFolderBelowARoot(const std::string& path) {
  size_t start = path.size() >= 2 && path[1] == ':' ? 2 : 0;
  int depth = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("\\/", start);
    if (end == std::string::npos) end = path.size();
    const std::string name = path.substr(start, end - start);
    if (name == "..") depth = std::max(0, depth - 1);
    else if (!name.empty() && name != ".") ++depth;
    start = end + 1;
  }
  return depth > 0;
}

}  // namespace

void DeleteFolder(const std::string& path) {
  // Never a drive, the file-system root or the current folder, whatever a caller hands
  // in (an empty part, "X:", "X:\sub\.."); read-only folders go too.
  if (NamesAFolderBelowARoot(path)) paths::InternalPath(path).RemoveTree();
}

void MakeFolderPath(const std::string& path) {
  std::string prefix;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    prefix = path.substr(0, end);
    if (!prefix.empty()) paths::InternalPath(prefix).CreateFolder();  // false when there already
    start = end + 1;
  }
}

// ---- small helpers -------------------------------------------------------------------

std::string HexToDecimal(const std::string& hex) {
  uint64_t value = 0;
  for (char c : hex) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return {};
    value = value * 16 + static_cast<uint64_t>(digit);
  }
  return std::to_string(value);
}

std::string NewGuidString(std::string& lowHalf, std::string& highHalf) {
  const QUuid id = QUuid::createUuid();
  if (id.isNull()) {
    lowHalf = "0";
    highHalf = "0";
    return {};
  }
  char text[40];
  std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                static_cast<unsigned>(id.data1), static_cast<unsigned>(id.data2),
                static_cast<unsigned>(id.data3), id.data4[0], id.data4[1], id.data4[2],
                id.data4[3], id.data4[4], id.data4[5], id.data4[6], id.data4[7]);
  char low[20];
  std::snprintf(low, sizeof low, "%04X%04X%08X", static_cast<unsigned>(id.data3),
                static_cast<unsigned>(id.data2), static_cast<unsigned>(id.data1));
  char high[20];
  std::snprintf(high, sizeof high, "%02X%02X%02X%02X%02X%02X%02X%02X", id.data4[7], id.data4[6],
                id.data4[5], id.data4[4], id.data4[3], id.data4[2], id.data4[1], id.data4[0]);
  lowHalf = HexToDecimal(low);
  highHalf = HexToDecimal(high);
  return text;
}

void SecondsToHoursMinutes(const std::string& seconds, std::string& timeText) {
  // Each step that fails is passed over: a count too large for a 32-bit number stays 0.
  int32_t total = 0;
  try {
    total = vb::CLng(vb::Val(seconds));
  } catch (const RuntimeError&) {
  }
  const int32_t hours = total / 3600;
  const int32_t minutes = (total - hours * 3600) / 60;
  auto twoDigits = [](int32_t v) {
    return v < 0 ? "-" + vb::ZeroPad(-static_cast<long long>(v), 2) : vb::ZeroPad(v, 2);
  };
  timeText = twoDigits(hours) + twoDigits(minutes);
}

namespace {

const QCollator& Collator() {
  static const QCollator collator = [] {
    QCollator c(QLocale::system());
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
  }();
  return collator;
}

}  // namespace

namespace {

std::atomic<long long> comparisons{0};

bool Before(const QString& a, const QString& b) {
  ++comparisons;
  return Collator().compare(a, b) < 0;
}

// The quick sort over list[low..high], `keys` holding each element's text for the
// collator in the same places: each element is converted once, not at every comparison.
void SortRange(std::vector<std::string>& list, std::vector<QString>& keys, long low, long high) {
  const long middle = static_cast<long>(vb::BankersRound((static_cast<double>(low) + high) / 2.0));
  const QString pivot = keys[static_cast<size_t>(middle)];
  long i = low, j = high;
  while (i <= j) {
    while (Before(keys[static_cast<size_t>(i)], pivot) && i < high) ++i;
    while (Before(pivot, keys[static_cast<size_t>(j)]) && j > low) --j;
    if (i > j) break;
    std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
    std::swap(keys[static_cast<size_t>(i)], keys[static_cast<size_t>(j)]);
    ++i;
    --j;
  }
  if (low < j) SortRange(list, keys, low, j);
  if (i < high) SortRange(list, keys, i, high);
}

}  // namespace

void QuickSortStrings(std::vector<std::string>& list, long low, long high) {
  if (low > high) return;  // an empty range: nothing to sort
  // The sort reaches both ends of its range before it moves anything: a range outside
  // the list fails with the list as it was.
  if (low < 0 || static_cast<size_t>(high) >= list.size()) throw RuntimeError(errnum::kSubscriptOutOfRange);
  std::vector<QString> keys(list.size());
  for (long k = low; k <= high; ++k) keys[static_cast<size_t>(k)] = cp1252::ToQString(list[static_cast<size_t>(k)]);
  SortRange(list, keys, low, high);
}

int CompareStrings(const std::string& a, const std::string& b) {
  ++comparisons;
  return Collator().compare(cp1252::ToQString(a), cp1252::ToQString(b));
}

long long StringComparisons() { return comparisons; }

std::string BrowseForFolder(QWidget* owner, const std::string& title) {
  (void)owner;  // the dialog layer owns its dialogs by the active window
  std::string chosen = ui::FolderDialog(title);
  const size_t nul = chosen.find('\0');
  if (nul != std::string::npos) chosen.resize(nul);
  return chosen;
}
