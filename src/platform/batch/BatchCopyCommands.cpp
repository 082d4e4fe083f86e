#include "platform/batch/BatchInterpreter.h"

namespace fs = std::filesystem;

namespace batch::detail {

bool Interpreter::CopyOneFile(const fs::path& from, const fs::path& to, bool there, std::string* why) {
  // A read-only target (no write permission for anyone, as attrib +r leaves it) stays
  // in place, as on Windows, also where this user's rights would let the copy through.
  struct stat st;
  if (there && ::stat(to.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && (st.st_mode & 0222) == 0) return false;
  // A file it replaces takes the copy only once it is whole (a full disk leaves it as
  // it was), and a link in the way is replaced, never written through. The copy keeps
  // the source's time. The folder's cached listing (paths::ToNative) takes the new
  // name, so the next line naming a file there is not resolved by listing the folder
  // again. Where nothing was found the copy is made as a new file without a second look.
  try {
    fileops::CopyReplacing(from, to, true, !there);
  } catch (const RuntimeError& e) {
    if (why) *why = e.Description();
    return false;
  }
  return true;
}

void Interpreter::Copy(const std::string& line, const std::string& rest, Streams& s) {
  std::vector<std::string> names;
  const std::string refusal =
      SortArgs("copy", rest, {{"y"}, {"-y"}, {"b"}, {"a"}, {"v"}}, names, [](const Arg& a, bool&) {
        const bool joins = a.text == "+" || (!a.quoted && a.text.find('+') != std::string::npos);
        return std::string(joins ? "joining files with + is not supported" : "");
      });
  if (!refusal.empty()) return Unsupported(line, refusal);
  if (names.empty() || names.size() > 2) return SyntaxError(s);
  if (RefuseEmptyNames(names, s)) return;
  std::string srcFolder, mask;
  SourceParts(names[0], srcFolder, mask);
  std::vector<Entry> files;
  for (Entry& e : List(Native(srcFolder), mask)) {
    if (e.dir) continue;
    if (e.link && HasWildcard(mask)) LinkNotCopied(line, e.native);
    else files.push_back(std::move(e));
  }
  if (files.empty()) {
    s.err += "The system cannot find the file specified.\r\n";
    s.out += "        0 file(s) copied.\r\n";
    errorLevel_ = 1;
    return;
  }
  // Destination: a folder (existing, or written with a final "\"), a mask, or a file.
  const std::string destWritten = names.size() > 1 ? names[1] : std::string();
  std::string destFolder, destMask;
  if (destWritten.empty() || destWritten.back() == '\\') {
    destFolder = destWritten.empty() ? cwd_ : Absolute(destWritten);
    destMask = "*";
  } else {
    SourceParts(destWritten, destFolder, destMask);
  }
  if (const std::string why = Unchangeable(destFolder, true); !why.empty())
    return Unsupported(line, "nothing was copied: " + why);
  DestFolder dest(Native(destFolder));
  if (!IsDir(dest.NativePath())) {
    s.err += "The system cannot find the path specified.\r\n";
    s.out += "        0 file(s) copied.\r\n";
    errorLevel_ = 1;
    return;
  }
  if (files.size() > 1 && !HasWildcard(destMask))
    return Unsupported(line, "copying several files into one file is not supported");
  int copied = 0;
  errorLevel_ = 0;
  for (const Entry& f : files) {
    const fs::path to = dest.Child(HasWildcard(destMask) ? ApplyMask(f.name, destMask) : destMask);
    if (SameFile(f.native, to)) {
      s.err += "The file cannot be copied onto itself.\r\n";
      errorLevel_ = 1;
      continue;
    }
    if (files.size() > 1 || HasWildcard(mask)) s.out += f.name + "\r\n";
    if (std::string why; CopyOneFile(f.native, to, true, &why)) ++copied;
    else {
      s.err += why.empty() ? std::string("Access is denied.\r\n") : why + "\r\n";
      errorLevel_ = 1;
    }
  }
  s.out += "        " + std::to_string(copied) + " file(s) copied.\r\n";
}

bool Interpreter::FindXcopySource(const std::string& written, bool sub, XcopySource& source, Streams& s) {
  // The source split as SourceParts does, the written name looked at once.
  const std::string srcAbs = Absolute(written);
  std::string& mask = source.mask;
  mask = paths::NameOf(srcAbs);
  struct stat srcStat {};
  // (The name as written is looked at first: only one not there so is looked up in any
  // case.)
  // A plain file is seen in its folder's kept listing, which the copy reads anyway.
  fs::path srcAbsNative;
  bool srcThere = false;
  const fs::path* srcNamedIn = nullptr;  // the folder the name was found in
  if (!HasWildcard(mask)) {
    const fs::path& folder = WrittenFolder(paths::FolderOf(srcAbs), 0);
    source.listing = Kept(folder);
    source.named = Named(folder, *source.listing, mask);
    if (source.named.size() == 1 && !source.named.front().dir && !source.named.front().link) {
      srcNamedIn = &folder;  // (srcAbsNative is not needed then)
      srcThere = true;
      srcStat.st_mode = S_IFREG;
    } else {
      source.listing.reset();
    }
  }
  if (!HasWildcard(mask) && !srcThere) {
    srcAbsNative = paths::AsWritten(srcAbs);
    srcThere = ::stat(srcAbsNative.c_str(), &srcStat) == 0;
    if (!srcThere) {
      srcAbsNative = Native(srcAbs);
      srcThere = ::stat(srcAbsNative.c_str(), &srcStat) == 0;
    }
  }
  if (srcThere && S_ISDIR(srcStat.st_mode)) {
    source.folder = srcAbs;
    mask = "*";
  } else {
    source.folder = FolderOfNormal(srcAbs);
  }
  const bool singleFile = source.singleFile = srcThere && !S_ISDIR(srcStat.st_mode);
  // A file the line names lies in the folder its own path was resolved through, which
  // is then known to be there.
  source.native = srcNamedIn ? *srcNamedIn : singleFile ? srcAbsNative.parent_path() : Native(source.folder);
  if ((!singleFile && !IsDir(source.native)) || (!HasWildcard(mask) && !singleFile && !sub)) {
    s.err += "File not found - " + paths::NameOf(srcAbs) + "\r\n";
    s.out += "0 File(s) copied\r\n";
    errorLevel_ = 4;
    return false;
  }
  return true;
}

void Interpreter::Xcopy(const std::string& line, const std::string& rest, Streams& s) {
  bool sub = false, empty = false, overwrite = false, goOn = false,
       quiet = false, full = false, changedOnly = false;
  std::vector<std::string> names;
  const std::string refusal = SortArgs("xcopy", rest,
                                       {{"s", &sub},
                                        {"e", &empty},
                                        {"e", &sub},
                                        {"y", &overwrite},
                                        {"-y", &overwrite, false},
                                        {"i"},  // several files always go into a folder here
                                        {"c", &goOn},
                                        {"q", &quiet},
                                        {"f", &full},
                                        {"m", &changedOnly}},
                                       names);
  if (!refusal.empty()) return Unsupported(line, refusal);
  if (names.empty() || names.size() > 2) {
    s.err += "Invalid number of parameters\r\n";
    errorLevel_ = 4;
    return;
  }
  if (RefuseEmptyNames(names, s)) {
    errorLevel_ = 4;
    return;
  }
  XcopySource source;
  if (!FindXcopySource(names[0], sub, source, s)) return;
  const std::string& srcFolder = source.folder;
  std::string& mask = source.mask;
  const bool singleFile = source.singleFile;
  const fs::path& srcNative = source.native;
  std::shared_ptr<const KeptListing>& srcListing = source.listing;
  std::vector<Entry>& srcNamed = source.named;

  // Destination folder and name mask. A written "\" at the end or an existing folder
  // is a folder; a last name with wildcards is a name mask. Otherwise one named file
  // copies to that file name, and several files (with or without /i) go into a
  // folder of that name: the interpreter would ask which is meant, and a batch run
  // cannot answer.
  std::string destFolder, destMask = "*";
  bool destIsFile = false;
  if (names.size() < 2) {
    destFolder = cwd_;
  } else {
    const std::string abs = Absolute(names[1]);
    const std::string last = paths::NameOf(abs);
    // (A name with wildcards names no folder.)
    if (names[1].back() == '\\' || (!HasWildcard(last) && IsFolderInAnyCase(abs))) {
      destFolder = abs;
    } else if (HasWildcard(last)) {
      destFolder = FolderOfNormal(abs);
      destMask = last;
    } else if (singleFile) {
      destFolder = FolderOfNormal(abs);
      destMask = last;
      destIsFile = true;
    } else {
      destFolder = abs;
    }
  }
  if (destIsFile) sub = empty = false;  // everything would land on the one file
  if (IsDriveRoot(destFolder))
    return Unsupported(line, "nothing was copied: it names the root folder of a drive, which a batch run may not change");
  // The destination as written is looked at first, as the source is.
  // (Its time, asked with it, lets the copies look in its cached listing without asking.)
  fs::path destNative = WrittenFolder(destFolder, 1);
  paths::FolderStamp destStamp;
  std::optional<Identity> destIdentity = IdentityOf(destNative, &destStamp);
  if (!destIdentity) {
    destNative = Native(destFolder);
    destIdentity = IdentityOf(destNative, &destStamp);
  }
  bool destSeen = false;  // the destination was just found to be a folder (links followed)
  if (const std::string why = Unchangeable(destNative, true, &destSeen, &destIdentity); !why.empty())
    return Unsupported(line, "nothing was copied: " + why);
  // (Both folders are as Normalize makes them.)
  if (sub && InFolderNoCase(destFolder, srcFolder)) {
    s.err += "Cannot perform a cyclic copy\r\n";
    s.out += "0 File(s) copied\r\n";
    errorLevel_ = 4;
    return;
  }

  int copied = 0;
  bool failed = false;
  // Records a failure; true when it ends the copy (no /c).
  auto fails = [&](const std::string& message) {
    s.err += message;
    errorLevel_ = 4;
    if (!goOn) failed = true;
    return !goOn;
  };
  // Walks one source folder into one destination folder.
  // (`toNative`: the destination's native path when known, else empty.)
  bool atTop = true;
  std::function<void(const fs::path&, const std::string&, const std::string&, fs::path)> walk =
      [&](const fs::path& from, const std::string& fromInternal, const std::string& toInternal,
          fs::path toNative) {
        const bool top = std::exchange(atTop, false);
        if (failed) return;
        // One listing gives the files to copy and the folders to walk next: the copies
        // go elsewhere (a copy into its own source is refused above).
        const std::shared_ptr<const KeptListing> listing = top && srcListing ? srcListing : Kept(from);
        std::vector<Entry> files;
        for (Entry& e : HasWildcard(mask)      ? Matching(from, listing->all, mask)
                        : top && srcListing ? std::move(srcNamed)
                                            : Named(from, *listing, mask)) {
          if (e.dir) continue;
          // A file the line names itself is copied; a link a wildcard or the walk
          // below the named folder meets is not.
          if (e.link && (HasWildcard(mask) || from != srcNative)) LinkNotCopied(line, e.native);
          else files.push_back(std::move(e));
        }
        std::optional<DestFolder> dest;
        const fileops::HeldFolder sourceFolder(from);  // opened at its first look
        if (!files.empty() || empty) {
          const bool seen = top && destSeen && destStamp.seconds >= 0;
          dest.emplace(toNative.empty() ? Native(toInternal) : std::move(toNative),
                       seen ? std::optional<paths::FolderStamp>(destStamp) : std::nullopt);
          if (!(top && destSeen) && !dest->Ensure()) {
            fails("Unable to create directory - " + toInternal + "\r\n");
            return;
          }
        }
        for (const Entry& f : files) {
          // Nothing there yet: no copy onto itself, nothing to ask about or compare; the
          // copy is made as a new file, unless something has taken the name since.
          bool there = false;
          fs::path to = dest->Child(HasWildcard(destMask) ? ApplyMask(f.name, destMask) : destMask, there);
          const auto tell = [&] {
            if (quiet) return;
            const std::string src = paths::Join(fromInternal, f.name);
            s.out += full ? src + " -> " + Shown(to) + "\r\n" : src + "\r\n";
          };
          if (!there) {
            bool made = false;
            try {
              made = fileops::CopyToFreeName(f.native, to, true, dest->BeforeChange(to));
              there = !made;
            } catch (const RuntimeError& e) {
              tell();
              if (fails(e.Description() + "\r\n")) return;
              continue;
            }
            if (made) {
              dest->Made();
              tell();
              ++copied;
              if (copied % 50 == 0) {
                LetEventsRun();
                if (Stopped()) {
                  failed = true;
                  return;
                }
              }
              continue;
            }
          }
          dest->Changing();
          // Each file looked at once, by its name in its open folder: an unchanged one of
          // a large tree costs two looks.
          struct stat toSeen {}, fromSeen {};
          const bool toThere = there && dest->StatOf(to, toSeen);
          const bool fromThere = toThere && sourceFolder.Stat(f.native, fromSeen);
          if (fromThere && toSeen.st_dev == fromSeen.st_dev && toSeen.st_ino == fromSeen.st_ino) {
            if (fails("File cannot be copied onto itself\r\n")) return;
            continue;
          }
          if (fromThere && changedOnly && SameCopy(fromSeen, toSeen)) continue;
          if (toThere && !S_ISDIR(toSeen.st_mode) && !overwrite && !AskOverwrite(to)) continue;
          tell();
          if (std::string why; CopyOneFile(f.native, to, there, &why)) ++copied;
          else if (fails(why.empty() ? std::string("Access denied\r\n") : why + "\r\n")) return;
          if (copied % 50 == 0) {
            LetEventsRun();
            if (Stopped()) {
              failed = true;
              return;
            }
          }
        }
        if (!sub) return;
        for (const Entry& d : listing->subFolders)
          walk(d.native, paths::Join(fromInternal, d.name), paths::Join(toInternal, d.name), fs::path());
      };
  errorLevel_ = 0;
  walk(srcNative, srcFolder, destFolder, std::move(destNative));
  s.out += std::to_string(copied) + " File(s) copied\r\n";
  if (copied == 0 && errorLevel_ == 0 && !singleFile) {
    s.err += "File not found - " + mask + "\r\n";
    errorLevel_ = 1;
  }
}

}  // namespace batch::detail
