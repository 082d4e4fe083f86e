#include "assets/TextureListers.h"

#include <cstdio>
#include <memory>

#include "foundation/ErrorModule.h"
#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/VbHelpers.h"

namespace assets {
namespace {

constexpr const char* kModule = "frmAssets";

// The number of leading "..\" steps of a relative path, longest run first (5 to 1);
// `levels` keeps its value when the path starts with none. Only backslashes count.
void CountUpLevels(std::string_view path, int& levels) {
  for (int n = 5; n >= 1; --n) {
    bool match = path.size() >= static_cast<size_t>(3 * n);
    for (int i = 0; match && i < n; ++i) match = path.substr(3 * i, 3) == "..\\";
    if (match) {
      levels = n;
      return;
    }
  }
}

// The lines of a text file, read in large blocks; a line ends at LF, a CR before it is
// dropped.
class LineReader {
 public:
  explicit LineReader(std::FILE* f) : f_(f) {}
  // The lines of a text already in memory, which outlives the reader.
  explicit LineReader(std::string_view text) : f_(nullptr), text_(text) {}
  // False at the end of the file; a read failure is a run-time error.
  bool Next(std::string_view& line) {
    if (!f_) {
      if (at_ >= text_.size()) return false;
      const size_t lf = text_.find('\n', at_);
      const size_t end = lf == std::string_view::npos ? text_.size() : lf;
      line = text_.substr(at_, end - at_);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      at_ = end == text_.size() ? end : end + 1;
      return true;
    }
    for (;;) {
      const size_t lf = buffer_.find('\n', pos_);
      if (lf != std::string::npos) {
        line = Cut(lf, lf + 1);
        return true;
      }
      if (eof_) {
        if (pos_ >= buffer_.size()) return false;
        line = Cut(buffer_.size(), buffer_.size());
        return true;
      }
      buffer_.erase(0, pos_);
      pos_ = 0;
      const size_t had = buffer_.size();
      buffer_.resize(had + kBlock);
      const size_t got = std::fread(buffer_.data() + had, 1, kBlock, f_);
      buffer_.resize(had + got);
      if (got < kBlock) {
        if (std::ferror(f_)) throw RuntimeError(errnum::kPathFileAccess);
        eof_ = true;
      }
    }
  }

 private:
  static constexpr size_t kBlock = 1 << 20;
  std::string_view Cut(size_t end, size_t next) {
    std::string_view line(buffer_.data() + pos_, end - pos_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos_ = next;
    return line;
  }
  std::FILE* f_;
  std::string buffer_;
  size_t pos_ = 0;
  bool eof_ = false;
  std::string_view text_;  // read from when there is no file
  size_t at_ = 0;
};

// Whether the line holds `tag` ("<" and ASCII letters, given in lower case), any case.
bool Holds(std::string_view line, std::string_view tag) {
  for (size_t p = line.find('<'); p != std::string_view::npos; p = line.find('<', p + 1)) {
    if (line.size() - p < tag.size()) return false;
    size_t i = 1;
    for (; i < tag.size(); ++i) {
      char c = line[p + i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
      if (c != tag[i]) break;
    }
    if (i == tag.size()) return true;
  }
  return false;
}

// An entry's value: the text between the line's first ">" and the next "<" after it.
std::string_view EntryValue(std::string_view line) {
  const size_t gt = line.find('>');
  const size_t start = gt == std::string_view::npos ? 0 : gt + 1;
  const size_t lt = line.find('<', start);
  return line.substr(start, lt == std::string_view::npos ? std::string_view::npos : lt - start);
}

}  // namespace

std::string ResolveTexturePath(std::string_view name, std::string_view geometryFolder,
                               std::string_view geometryPath) {
  const std::string_view f = geometryFolder;
  std::string n(name);

  // The four-character tag that begins with the first "[".
  if (const long bracket = vb::InStr(n, "["); bracket == 1)
    n = vb::Mid(n, 5);
  else if (bracket > 1)
    n = vb::Left(n, bracket - 1) + vb::Mid(n, bracket + 4);

  std::string folder;
  if (n.starts_with("..\\")) {
    int levels = 0;
    CountUpLevels(n, levels);
    n = vb::Mid(n, 3 * levels + 1);
    if (levels <= 2) {
      // One or two folders up from the geometry folder (its own final "\" not counted).
      const std::string_view trimmed = f.ends_with('\\') ? f.substr(0, f.size() - 1) : f;
      long cut = vb::InStrRev(trimmed, "\\");
      if (levels == 2) cut = cut > 1 ? vb::InStrRev(trimmed, "\\", cut - 1) : 0;
      if (cut > 0) folder = vb::Left(trimmed, cut);
    } else if (const long slash = vb::InStr(n, "\\"); slash > 0) {
      // Anchored on the name's first folder where the geometry folder holds it; else the
      // geometry climbed that many folders (its path and folder share the beginning).
      const std::string first = vb::Left(n, slash);
      if (const long at = vb::InStr(1, f, first, vb::Compare::Text); at > 0) {
        folder = vb::Left(f, at - 1);
      } else {
        long cut = vb::InStrRev(geometryPath, "\\");
        for (int i = 0; i < levels && cut > 0; ++i)
          cut = cut > 1 ? vb::InStrRev(geometryPath, "\\", cut - 1) : 0;
        if (cut > 0) folder = vb::Left(f, cut);
      }
    }
  } else {
    folder = f;
  }
  if (folder.empty()) folder = f;
  if (!folder.ends_with('\\')) folder += '\\';
  return folder + n + ".TgPcDx";
}

StepFailures ReportStepFailuresAtOnce() {
  return [](const std::string& procedure, const RuntimeError& e) {
    ReportError(kModule, procedure, e.Number(), e.Description());
  };
}

namespace {

// The texture lines of a geometry's XML read line by line from `reader`.
void ScanTextures(TextureLines kind, LineReader& reader, const std::string& geometryFolder,
                  const std::string& geometryPath, const std::string& calledBy, std::string& lines,
                  const std::function<void(const RuntimeError&)>& report) {
  // A texture is looked for as its entry is written and, when no file has that name, as
  // XmlTextShown reads the entry (a name in any script, an entity): the name the file has.
  const auto write = [&](std::string_view entry) {
    const std::string path = ResolveTexturePath(entry, geometryFolder, geometryPath);
    const bool found = FileExists(path);
    const std::string shown = found ? path : ResolveTexturePath(XmlTextShown(entry), geometryFolder, geometryPath);
    if (kind == TextureLines::Show) {  // listed as a person reads it
      lines += shown + "\r\n";
      return;
    }
    if (found) {
      if (kind == TextureLines::Check) lines += path + "\r\n";
      return;
    }
    if (kind == TextureLines::Check) lines += shown + "\r\n";
    else if (!FileExists(shown)) lines += shown + " Called by " + calledBy + "\r\n";
  };

  RunStepWith(report, [&] {
    std::string_view line;
    while (reader.Next(line)) {
      if (Holds(line, "<owner ")) break;
      if (kind == TextureLines::Show && Holds(line, "<d:blob")) break;
      if (!Holds(line, "<texturebyname")) continue;
      // The block: one entry a line, up to its closing tag or a line that is no entry.
      while (reader.Next(line) && !Holds(line, "</texturebyname") && Holds(line, "<e"))
        write(EntryValue(line));
    }
  });
}

const char* ProcedureOf(TextureLines kind) { return kind == TextureLines::Show ? "ShowTexture" : "CheckTexture"; }

}  // namespace

void ListTextures(TextureLines kind, const std::string& xmlPath, const std::string& geometryFolder,
                  const std::string& geometryPath, const std::string& calledBy, std::string& lines,
                  const StepFailures& failed) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(nullptr, &std::fclose);
  const auto report = [&](const RuntimeError& e) { failed(ProcedureOf(kind), e); };
  if (!RunStepWith(report, [&] {
        const paths::InternalPath xml(xmlPath);
        if (!xml.IsFile()) throw RuntimeError(errnum::kFileNotFound);
        file.reset(std::fopen(xml.Native().c_str(), "rb"));
        if (!file) throw RuntimeError(errnum::kPathFileAccess);
      }))
    return;
  LineReader reader(file.get());
  ScanTextures(kind, reader, geometryFolder, geometryPath, calledBy, lines, report);
}

void ListTexturesIn(TextureLines kind, std::string_view xml, const std::string& geometryFolder,
                    const std::string& geometryPath, const std::string& calledBy, std::string& lines,
                    const StepFailures& failed) {
  const auto report = [&](const RuntimeError& e) { failed(ProcedureOf(kind), e); };
  LineReader reader(xml);
  ScanTextures(kind, reader, geometryFolder, geometryPath, calledBy, lines, report);
}

}  // namespace assets
