#include "foundation/SharedState.h"

namespace {

// Raises the upper bound of both archive lists by 100 until `index` lies within it.
void GrowArchiveLists(long index) {
  FoundArchives.GrowToFit(index, 100);
  if (!FoundArchiveStates.Dimensioned() || FoundArchiveStates.UBound() < FoundArchives.UBound())
    FoundArchiveStates.ReDimPreserve(FoundArchives.UBound());
}

}  // namespace

void StoreFoundArchive(long index, const std::string& path, const std::string& state) {
  GrowArchiveLists(index);
  FoundArchives(index) = path;
  FoundArchiveStates(index) = state;
  // The finder grows the lists as soon as the count of entries passes the bound, so
  // storing the entry at the last index makes room for the next one at once.
  GrowArchiveLists(index + 1);
}

void ResetSharedState() {
  shared::List::ResetAll();
}
