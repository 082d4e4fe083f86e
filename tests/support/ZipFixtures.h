#pragma once
// Writes zip archives for tests, with the entries as given: names stored exactly as
// written (also with "\" or "..", absolute, a drive), folder entries, link entries and
// fixed dates, so each back-end of the archive layer meets the same crafted archives.
#include <zip.h>

#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

struct ZipItem {
  std::string name{};        // stored as written (UTF-8)
  std::string bytes{};       // content (a link: its target)
  bool folder = false;       // a folder entry (the name should end with "/")
  bool link = false;         // a Unix symbolic link entry
  time_t modified = 0;       // 0: 2021-03-04 05:06:08 local time
};

inline time_t ZipFixtureTime() {
  std::tm t{};
  t.tm_year = 121;
  t.tm_mon = 2;
  t.tm_mday = 4;
  t.tm_hour = 5;
  t.tm_min = 6;
  t.tm_sec = 8;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

inline void WriteZip(const std::filesystem::path& file, const std::vector<ZipItem>& items) {
  std::filesystem::create_directories(file.parent_path());
  int error = 0;
  zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip) throw std::runtime_error("cannot create " + file.string());
  for (const ZipItem& item : items) {
    zip_int64_t index = -1;
    if (item.folder) {
      index = zip_dir_add(zip, item.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      zip_source_t* src = zip_source_buffer(zip, item.bytes.data(), item.bytes.size(), 0);
      index = src ? zip_file_add(zip, item.name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
      if (index < 0 && src) zip_source_free(src);
    }
    if (index < 0) {
      zip_discard(zip);
      throw std::runtime_error("cannot add " + item.name);
    }
    const auto i = static_cast<zip_uint64_t>(index);
    zip_file_set_mtime(zip, i, item.modified ? item.modified : ZipFixtureTime(), 0);
    const zip_uint32_t mode = item.link ? 0120777u : item.folder ? 040755u : 0100644u;
    zip_file_set_external_attributes(zip, i, 0, ZIP_OPSYS_UNIX, mode << 16);
  }
  if (zip_close(zip) != 0) {
    zip_discard(zip);
    throw std::runtime_error("cannot write " + file.string());
  }
}
