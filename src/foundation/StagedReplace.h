#pragma once
// A new binary staged beside the file it replaces and put in place in one step, for a
// command that writes many files (foundation/Converter.h has the steps one by one).
#include <string>

#include "foundation/Converter.h"

namespace converter {

// StageBinary and then ReplaceWithBackup (keepBackup) or ReplaceWithoutBackup of the
// staged file in one step, for a command that writes many files: the original resolved
// once, the staged file (this call's own, written whole) not measured again. What each
// half gave, as those calls give it: a file with no free backup name keeps its staged
// file (noBackupName), for ReplaceWithBackupOrAsk in its turn.
struct Placed {
  Result stage;
  ReplaceResult replace;
};
Placed StageAndReplace(const std::string& binary, const std::string& original, bool keepBackup = true);

// StageAndReplace with a backup; a file with no free backup name is then handled as
// ReplaceWithBackupOrAsk handles its staged file (`ask` answers whether it is replaced
// without one; No leaves the original and removes the staged file).
Placed StageAndReplaceOrAsk(const std::string& binary, const std::string& original, const Ask& ask);

}  // namespace converter
