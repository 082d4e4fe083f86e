#pragma once
// What the folder scanner's tests and its benchmark share: the settings the program's
// windows give a scanner, and a generator of large trees.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "foundation/cScanPath.h"

// The attribute filter the program's windows give a folder scanner before a scan:
// archive, compressed and normal entries pass; hidden, read-only and system ones do
// not.
inline void UseWindowScanSettings(cScanPath& sp) {
  sp.SetArchive(true);
  sp.SetCompressed(true);
  sp.SetNormal(true);
  sp.SetHidden(false);
  sp.SetReadOnly(false);
  sp.SetSystem(false);
}

// Writes `folders` folders of `files` files each below `root`: folder d is
// root/folderName(d), and file f in it is fileName(f) holding bytes(f) (empty when no
// `bytes` is given).
inline void WriteManyFiles(const std::filesystem::path& root, int folders, int files,
                           const std::function<std::string(int)>& folderName,
                           const std::function<std::string(int)>& fileName,
                           const std::function<std::string(int)>& bytes = {}) {
  for (int d = 0; d < folders; ++d) {
    const std::filesystem::path dir = root / folderName(d);
    std::filesystem::create_directories(dir);
    for (int f = 0; f < files; ++f) {
      std::ofstream out(dir / fileName(f), std::ios::binary);
      if (bytes) out << bytes(f);
    }
  }
}
