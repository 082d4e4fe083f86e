#pragma once
// Anchors outside the program: the file work a command does, done with a plain library
// and none of the program's own code (its codec above all, so a slower codec cannot make a
// command look better beside its anchor). A header, so the benchmark glob (bench/*.cpp)
// does not take it for a benchmark of its own.
//
// Each simulator file a command reads is a binary the program decodes to XML and reads.
// The like-for-like work outside the program is the same document in its XML form read
// and parsed by pugixml: one pass over the same content building what a reader looks
// at, at the speed of a widely used parser. The XML forms ("twins") are made once before
// the time, beside the benchmark's tree, and the time covers only the anchor's own work:
// - ParseTwins: each twin read whole from its file and parsed (a command that reads);
// - Twins::WriteTo: each twin read, parsed and written as a new file elsewhere (a command
//   that saves each file's XML);
// - RewriteTwins: each twin read, parsed and written out again by pugixml beside itself
//   under a new name, the twin renamed to a backup name and the new file renamed into
//   its place (two renames): a command that edits each file and keeps the old one; given
//   an edit, the text is changed by it before the parse (a command that replaces text);
// - RewriteChangedTwins: each twin read and parsed, and only those an edit changes
//   rewritten so, each flushed before its rename and the folder once at the end (a
//   command that replaces what it finds in many files).
#include <dirent.h>
#include <fcntl.h>
#include <pugixml.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/codec/SerzCodec.h"

namespace bench {

inline std::string PlainRead(const std::filesystem::path& file) {
  std::string bytes;
  if (std::FILE* f = std::fopen(file.c_str(), "rb")) {
    char block[1 << 16];
    for (size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) bytes.append(block, n);
    std::fclose(f);
  }
  return bytes;
}

// The XML forms of `files` (binaries, or XML already) below `folder`, one each, in the
// same order; made before any time is taken.
inline std::vector<std::filesystem::path> XmlTwins(const std::vector<std::filesystem::path>& files,
                                                   const std::filesystem::path& folder,
                                                   std::vector<std::filesystem::path>* sources = nullptr) {
  std::vector<std::filesystem::path> twins;
  std::filesystem::create_directories(folder);
  for (const std::filesystem::path& f : files) {
    const std::filesystem::path twin = folder / (std::to_string(twins.size()) + ".xml");
    std::string bytes = PlainRead(f);
    if (bytes.rfind("<?xml", 0) != 0 && bytes.rfind("\xEF\xBB\xBF<?xml", 0) != 0) {
      try {
        bytes = serz::Decode(bytes);
      } catch (const serz::FormatError&) {
        continue;  // not a document either way: no twin
      }
    }
    std::ofstream(twin, std::ios::binary) << bytes;
    twins.push_back(twin);
    if (sources) sources->push_back(f);
  }
  return twins;
}

// Each twin (or any XML file) read and parsed; the number parsed whole.
inline long ParseTwins(const std::vector<std::filesystem::path>& twins) {
  long parsed = 0;
  for (const std::filesystem::path& t : twins) {
    const std::string bytes = PlainRead(t);
    pugi::xml_document doc;
    if (doc.load_buffer(bytes.data(), bytes.size())) ++parsed;
  }
  return parsed;
}

inline std::filesystem::path TwinBackupOf(const std::filesystem::path& twin) {
  return std::filesystem::path(twin.native() + ".old");
}

// Each twin read (and its text changed by `edit`, where given), parsed, written beside
// itself and renamed into place keeping the old one (two renames); the number put in
// place.
// With `flushed`, each new file is flushed to the disk before its rename, as the program
// flushes a file that replaces another.
inline long RewriteTwins(const std::vector<std::filesystem::path>& twins,
                         const std::function<void(std::string&)>& edit = nullptr, bool flushed = false) {
  long placed = 0;
  for (const std::filesystem::path& t : twins) {
    std::string bytes = PlainRead(t);
    if (edit) edit(bytes);
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.data(), bytes.size())) continue;
    const std::filesystem::path beside(t.native() + ".new");
    if (!doc.save_file(beside.c_str(), "\t", pugi::format_default, pugi::encoding_utf8)) continue;
    if (flushed) {
      const int fd = ::open(beside.c_str(), O_RDONLY | O_CLOEXEC);
      const bool synced = fd >= 0 && ::fsync(fd) == 0;
      if (fd >= 0) ::close(fd);
      if (!synced) continue;
    }
    if (std::rename(t.c_str(), TwinBackupOf(t).c_str()) != 0) continue;
    if (std::rename(beside.c_str(), t.c_str()) == 0) ++placed;
  }
  return placed;
}

// Each twin read and parsed, and only those whose text `edit` changes (it returns the
// number of changes) rewritten as RewriteTwins does: the changed text parsed, written
// beside itself, flushed to the disk and renamed into place keeping the old one; their
// folders flushed once at the end, as a command that replaces many files flushes them
// at its end. The number put in place.
inline long RewriteChangedTwins(const std::vector<std::filesystem::path>& twins,
                                const std::function<int(std::string&)>& edit) {
  long placed = 0;
  std::vector<std::string> folders;
  for (const std::filesystem::path& t : twins) {
    std::string bytes = PlainRead(t);
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.data(), bytes.size()) || edit(bytes) == 0) continue;
    pugi::xml_document changed;
    if (!changed.load_buffer(bytes.data(), bytes.size())) continue;
    const std::filesystem::path beside(t.native() + ".new");
    if (!changed.save_file(beside.c_str(), "\t", pugi::format_default, pugi::encoding_utf8)) continue;
    const int fd = ::open(beside.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!synced || std::rename(t.c_str(), TwinBackupOf(t).c_str()) != 0) continue;
    if (std::rename(beside.c_str(), t.c_str()) != 0) continue;
    ++placed;
    if (folders.empty() || folders.back() != t.parent_path().native()) folders.push_back(t.parent_path().native());
  }
  for (const std::string& folder : folders) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
  }
  return placed;
}

// The twins of a set of files, made when constructed (and read once, so they are in the
// file system's cache as the files are), removed with their folder at the end.
class Twins {
 public:
  Twins(const std::vector<std::filesystem::path>& files, const std::filesystem::path& folder)
      : folder_(folder), twins_(XmlTwins(files, folder, &sources_)) {
    for (const std::filesystem::path& t : twins_) PlainRead(t);
    for (const std::filesystem::path& f : files) PlainRead(f);
  }
  ~Twins() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  Twins(const Twins&) = delete;
  Twins& operator=(const Twins&) = delete;

  long Parse() const { return ParseTwins(twins_); }
  // Each twin read and parsed, and its text searched for `needle`; the number holding it.
  long ParseAndFind(std::string_view needle) const {
    long found = 0;
    for (const std::filesystem::path& t : twins_) {
      const std::string bytes = PlainRead(t);
      pugi::xml_document doc;
      if (doc.load_buffer(bytes.data(), bytes.size()) && bytes.find(needle) != std::string::npos) ++found;
    }
    return found;
  }
  // Each twin read, parsed and written as a new file in `out` (a command that saves each
  // file's XML elsewhere); the number written.
  long WriteTo(const std::filesystem::path& out) const {
    std::filesystem::create_directories(out);
    long written = 0;
    for (const std::filesystem::path& t : twins_) {
      const std::string bytes = PlainRead(t);
      pugi::xml_document doc;
      if (doc.load_buffer(bytes.data(), bytes.size()) &&
          doc.save_file((out / t.filename()).c_str(), "\t", pugi::format_default, pugi::encoding_utf8))
        ++written;
    }
    return written;
  }
  // Each twin read and parsed, and every file it names looked at as a command that
  // checks references does: each element whose own text is a path ("Kuju\\Loco\\body",
  // a leading "[00]" tag cut), or a BlueprintID beside its Provider and Product, stat'ed
  // below `assets` under `extension(tag)` (a ".xml" blueprint as its ".bin"); `stats`
  // counts the looks. The number parsed.
  long ParseAndStatReferences(const std::filesystem::path& assets,
                              const std::function<std::string(std::string_view tag)>& extension,
                              long& stats) const {
    long listings = 0;
    return ParseAndLook(assets, &extension, nullptr, stats, false, listings);
  }
  // The same, each reference looked at where a rolling-stock report must look: a texture
  // ("e") in the folder of the geometry naming it, and a name not there as written in any
  // letter case (content made on Windows names its files in any case): the nearest
  // folder on its way that exists listed and the rest compared without regard to case,
  // each folder asked about and listed once for the whole walk; `listings` counts the
  // folders listed.
  long ParseAndStatReferencesAsTheReportLooks(const std::filesystem::path& assets,
                                              const std::function<std::string(std::string_view tag)>& extension,
                                              long& stats, long& listings) const {
    return ParseAndLook(assets, &extension, nullptr, stats, true, listings);
  }
  // Each twin read and parsed, and each distinct blueprint its BlueprintID elements name
  // (as above) stat'ed once, as a command listing the stock scenarios use asks of each
  // vehicle; `stats` counts the looks. The number parsed.
  long ParseAndStatDistinctBlueprints(const std::filesystem::path& assets, long& stats) const {
    std::unordered_set<std::string> seen;
    long listings = 0;
    return ParseAndLook(assets, nullptr, &seen, stats, false, listings);
  }
  // (a backup left from a run before is replaced)
  long Rewrite(const std::function<void(std::string&)>& edit = nullptr) const { return RewriteTwins(twins_, edit); }
  // The same, each new file flushed before its rename (a command that replaces files).
  long RewriteFlushed() const { return RewriteTwins(twins_, nullptr, true); }
  long RewriteChanged(const std::function<int(std::string&)>& edit) const { return RewriteChangedTwins(twins_, edit); }
  size_t Count() const { return twins_.size(); }
  const std::vector<std::filesystem::path>& Files() const { return twins_; }

 private:
  // The references of ParseAndStatReferences: path elements only with an `extension`,
  // and each path once where `seen` is given.
  long ParseAndLook(const std::filesystem::path& assets,
                    const std::function<std::string(std::string_view tag)>* extension,
                    std::unordered_set<std::string>* seen, long& stats, bool asTheReportLooks,
                    long& listings) const {
    long parsed = 0;
    // Each folder's names in lower case, listed once for the whole walk.
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> listed;
    std::unordered_map<std::string, bool> folders;  // whether each folder asked about is there
    for (std::size_t i = 0; i < twins_.size(); ++i) {
      const std::filesystem::path& t = twins_[i];
      const std::string bytes = PlainRead(t);
      pugi::xml_document doc;
      if (!doc.load_buffer(bytes.data(), bytes.size())) continue;
      ++parsed;
      struct Walker : pugi::xml_tree_walker {
        const std::filesystem::path* assets;
        const std::function<std::string(std::string_view)>* extension;
        std::unordered_set<std::string>* seen;
        long* stats;
        bool anyCase = false;
        std::filesystem::path textureFolder;  // where a texture is looked for; else below assets
        std::unordered_map<std::string, std::unordered_map<std::string, std::string>>* listed;
        std::unordered_map<std::string, bool>* folders;  // folder → there
        long* listings;
        std::string provider, product;
        static std::string Lower(std::string s) {
          for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          return s;
        }
        // The name in `folder` in any letter case; empty when it has none.
        std::string NameIn(const std::filesystem::path& folder, const std::string& name) {
          auto [names, fresh] = listed->try_emplace(folder.native());
          if (fresh) {
            ++*listings;
            if (DIR* d = ::opendir(folder.c_str())) {
              while (const dirent* e = ::readdir(d)) names->second.emplace(Lower(e->d_name), e->d_name);
              ::closedir(d);
            }
          }
          const auto found = names->second.find(Lower(name));
          return found == names->second.end() ? std::string() : found->second;
        }
        void Look(std::string path, const std::filesystem::path& base) {
          for (char& c : path)
            if (c == '\\') c = '/';
          if (seen && !seen->insert(path).second) return;
          const std::filesystem::path full = base / path;
          struct stat st {};
          ++*stats;
          if (::stat(full.c_str(), &st) == 0 || !anyCase) return;
          // Not there as written: the nearest folder on its way that exists, then each
          // name from there in any letter case.
          std::vector<std::string> rest{full.filename().native()};
          std::filesystem::path folder = full.parent_path();
          for (; folder.has_relative_path(); folder = folder.parent_path()) {
            auto [there, fresh] = folders->try_emplace(folder.native(), false);
            if (fresh) {  // each folder asked once for the whole walk
              ++*stats;
              there->second = ::stat(folder.c_str(), &st) == 0;
            }
            if (there->second) break;
            rest.push_back(folder.filename().native());
          }
          for (auto name = rest.rbegin(); name != rest.rend(); ++name) {
            const std::string found = NameIn(folder, *name);
            if (found.empty()) return;
            folder /= found;
          }
          ++*stats;
          ::stat(folder.c_str(), &st);
        }
        bool for_each(pugi::xml_node& node) override {
          if (node.type() != pugi::node_element) return true;
          const std::string_view tag = node.name();
          std::string text = node.child_value();
          if (tag == "Provider") provider = text;
          else if (tag == "Product") product = text;
          else if (tag == "BlueprintID" && !text.empty()) {
            if (text.size() > 3 && text.ends_with("xml")) text.replace(text.size() - 3, 3, "bin");
            Look(provider + "\\" + product + "\\" + text, *assets);
          } else if (extension && text.find('\\') != std::string::npos) {
            if (text.starts_with("[") && text.size() > 4) text.erase(0, 4);
            Look(text + (*extension)(tag), tag == "e" && !textureFolder.empty() ? textureFolder : *assets);
          }
          return true;
        }
      } walker;
      walker.assets = &assets;
      walker.extension = extension;
      walker.seen = seen;
      walker.stats = &stats;
      walker.anyCase = asTheReportLooks;
      if (asTheReportLooks) walker.textureFolder = sources_[i].parent_path();
      walker.listed = &listed;
      walker.folders = &folders;
      walker.listings = &listings;
      doc.traverse(walker);
    }
    return parsed;
  }

  std::filesystem::path folder_;
  std::vector<std::filesystem::path> sources_;  // the file each twin was made from
  std::vector<std::filesystem::path> twins_;
};

}  // namespace bench
