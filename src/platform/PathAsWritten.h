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

}  // namespace paths
