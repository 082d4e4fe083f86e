#pragma once
// An internal path in native form with every name as written, for a caller that asks the
// system about the path anyway: one look at it as written, and the case-blind look-up of
// paths::ToNative only where it is not there.
#include <filesystem>
#include <string_view>

namespace paths {

// The native path with every name as written (no look-up, nothing asked of the system):
// what ToNative gives whenever that path exists.
std::filesystem::path AsWritten(std::string_view internal);

// Opens the folder `internal` for listing (read only, closed on exec): as written first,
// its names looked up in any letter case only when it does not open so. -1 when it does
// not open either way.
int OpenFolderAsWritten(std::string_view internal);

}  // namespace paths
