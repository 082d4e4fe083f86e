#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/archive/ArchiveBackends.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"

namespace fs = std::filesystem;

namespace archive {

// ---- libzip: read in-process, each entry's bytes written into its place -------------------

namespace {

class ZipLibraryArchive : public Archive {
 public:
  ~ZipLibraryArchive() override { Close(); }

  bool Open(const std::string& path, std::string& reason) override {
    Close();
    int error = 0;
    const fs::path native = paths::ToNative(path);
    zip_t* z = zip_open(native.c_str(), ZIP_RDONLY, &error);
    if (!z) {
      zip_error_t e;
      zip_error_init_with_code(&e, error);
      reason = zip_error_strerror(&e);
      zip_error_fini(&e);
      return false;
    }
    zip_.reset(z);
    const zip_int64_t n = zip_get_num_entries(z, 0);
    std::vector<Entry> entries;
    entries.reserve(static_cast<size_t>(std::max<zip_int64_t>(n, 0)));
    // Each moment as its local time, the zone read once for the listing; entries packed
    // together share their moment, made once.
    ::tzset();
    QDateTime lastModified;
    time_t lastSeconds = 0;
    for (zip_int64_t i = 0; i < n; ++i) {
      zip_stat_t st;
      zip_stat_init(&st);
      Entry e;
      e.index = static_cast<long>(i);
      if (zip_stat_index(z, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS, &st) == 0) {
        if (st.valid & ZIP_STAT_NAME) e.stored = st.name;
        if (st.valid & ZIP_STAT_SIZE) e.size = st.size;
        if (st.valid & ZIP_STAT_COMP_SIZE) e.packedSize = st.comp_size;
        if (st.valid & ZIP_STAT_MTIME) {
          if (!lastModified.isValid() || st.mtime != lastSeconds) {
            lastModified = LocalMoment(st.mtime);
            lastSeconds = st.mtime;
          }
          e.modified = lastModified;
          e.modifiedSeconds = st.mtime;
        }
      }
      zip_uint8_t system = 0;
      zip_uint32_t attributes = 0;
      if (zip_file_get_external_attributes(z, static_cast<zip_uint64_t>(i), 0, &system, &attributes) == 0 &&
          system == ZIP_OPSYS_UNIX)
        e.link = ((attributes >> 16) & 0170000) == 0120000;
      e.name = InternalName(e.stored);
      entries.push_back(std::move(e));
    }
    SetListing(path, std::move(entries));
    return true;
  }

  void Close() override {
    zip_.reset();
    ClearListing();
  }

 protected:
  void WriteFiles(const std::string&, const std::vector<Job>& jobs, const ExtractOptions& options,
                  const std::function<bool(size_t, const std::string&)>& done) override {
    std::vector<char> buffer(1 << 16);
    // Once the disk is full no file after it is tried, as 7-Zip ends there: the same
    // files are written by either back-end, the others fail with the same reason.
    const std::string full[] = {ErrnoText(ENOSPC), ErrnoText(EDQUOT)};
    std::string diskFull;
    for (size_t k = 0; k < jobs.size(); ++k) {
      const Job& job = jobs[k];
      std::string reason = diskFull;
      zip_file_t* in = nullptr;
      if (!reason.empty()) {
        // not tried
      } else if (in = zip_fopen_index(zip_.get(), static_cast<zip_uint64_t>(job.entry->index), 0); !in) {
        reason = zip_error_strerror(zip_get_error(zip_.get()));
      } else {
        reason = PutFile(job, [&](int fd) -> std::string {
          uint64_t total = 0;
          for (;;) {
            if (options.cancelled && options.cancelled()) return kCancelledReason;
            const zip_int64_t got = zip_fread(in, buffer.data(), buffer.size());
            if (got < 0) return zip_error_strerror(zip_file_get_error(in));
            // The listing's size is what the questions were asked on: no more is written,
            // and an entry that ends short of it (its data and check sum made for fewer
            // bytes than its headers give) is no whole file either.
            if (got == 0)
              return total == job.entry->size ? std::string()
                                              : "it holds only " + std::to_string(total) + " of the " +
                                                    std::to_string(job.entry->size) + " bytes its listing gives";
            total += static_cast<uint64_t>(got);
            if (total > job.entry->size) return "it holds more than the " + std::to_string(job.entry->size) +
                                                 " bytes its listing gives";
            for (const char* p = buffer.data(); p < buffer.data() + got;) {
              const ssize_t put = ::write(fd, p, static_cast<size_t>(buffer.data() + got - p));
              if (put < 0 && errno == EINTR) continue;
              if (put <= 0) return RuntimeError(fileops::ErrorNumberOfErrno(put < 0 ? errno : EIO)).Description();
              p += put;
            }
          }
        });
        zip_fclose(in);
        if (reason == full[0] || reason == full[1]) diskFull = reason;
      }
      if (!done(k, reason)) return;
    }
  }

 private:
  std::unique_ptr<zip_t, ZipCloser> zip_;
};

}  // namespace

std::unique_ptr<Archive> MakeZipLibraryArchive() { return std::make_unique<ZipLibraryArchive>(); }

}  // namespace archive
