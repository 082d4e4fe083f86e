#pragma once
// The attribute filter the program's windows give a folder scanner before a scan:
// archive, compressed and normal entries pass; hidden, read-only and system ones do
// not. Shared by the scanner's tests and its benchmark.
#include "foundation/cScanPath.h"

inline void UseWindowScanSettings(cScanPath& sp) {
  sp.SetArchive(true);
  sp.SetCompressed(true);
  sp.SetNormal(true);
  sp.SetHidden(false);
  sp.SetReadOnly(false);
  sp.SetSystem(false);
}
