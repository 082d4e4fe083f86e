// The whole-file read gives a file's bytes exactly, whatever its size, and what a file
// whose size is not known beforehand (a pipe) holds to its end; a folder gives nothing
// to read and a missing file no bytes at all.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <thread>

#include "platform/FileCopy.h"
#include "platform/FileOps.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {

std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
  return bytes;
}

}  // namespace

TEST(ReadFileBytes, AFileOfAnySizeIsReadByteForByte) {
  TempFolders folders;
  for (const size_t size : {size_t{0}, size_t{1}, size_t{16383}, size_t{16384}, size_t{16385}, size_t{100000}}) {
    SCOPED_TRACE(size);
    const fs::path file = folders.Root() / ("f" + std::to_string(size) + ".bin");
    TempFolders::WriteFile(file, Pattern(size));
    const std::optional<std::string> read = fileops::ReadNativeBytes(file);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, Pattern(size));
  }
  std::error_code ec;
  fs::create_directories(folders.Root() / "Folder", ec);
  const std::optional<std::string> folder = fileops::ReadNativeBytes(folders.Root() / "Folder");
  ASSERT_TRUE(folder.has_value());
  EXPECT_EQ(*folder, "");
  EXPECT_FALSE(fileops::ReadNativeBytes(folders.Root() / "missing.bin").has_value());
}

TEST(ReadFileBytes, AFileOfNoKnownSizeIsReadToItsEnd) {
  TempFolders folders;
  const fs::path pipe = folders.Root() / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string sent = Pattern(50000);  // several times the read's own buffer
  std::thread writer([&] {
    if (std::FILE* f = std::fopen(pipe.c_str(), "wb")) {
      std::fwrite(sent.data(), 1, sent.size(), f);
      std::fclose(f);
    }
  });
  const std::optional<std::string> read = fileops::ReadNativeBytes(pipe);
  writer.join();
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, sent);
}
