#pragma once
// Running the simulator's own Windows programs through the Proton that Steam uses for
// the simulator (Steam app 24010), for users who have no system Wine.
//  - Steam's library folders are listed in <Steam>/steamapps/libraryfolders.vdf (older
//    clients: <Steam>/config/libraryfolders.vdf); the Steam folder itself is one too.
//  - The library holding the simulator has steamapps/appmanifest_24010.acf; its
//    compatibility-data prefix is steamapps/compatdata/24010 in that library.
//  - Proton is a folder holding a `proton` launcher: in a library's steamapps/common
//    ("Proton 8.0", "Proton - Experimental" …) or in <Steam>/compatibilitytools.d. The
//    last one by name is taken.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/batch/Process.h"

namespace proton {

inline constexpr const char* kSimulatorAppId = "24010";

struct Setup {
  std::filesystem::path steamRoot;   // the Steam client's folder
  std::filesystem::path compatData;  // …/steamapps/compatdata/24010
  std::filesystem::path launcher;    // …/Proton x/proton
};

// The Steam folders where a Steam client usually lives for this user (those present).
std::vector<std::filesystem::path> SteamRoots();

// Library folders named in a libraryfolders.vdf text (the values of its "path" keys).
std::vector<std::filesystem::path> LibraryFoldersIn(const std::string& vdfText);

// The library folders of one Steam client: the client's own folder first, then those its
// libraryfolders.vdf (in steamapps or, for older clients, config) names.
std::vector<std::filesystem::path> LibrariesOf(const std::filesystem::path& steamRoot);

// Proton for the simulator under one of `steamRoots`; nothing when the simulator, its
// prefix or a Proton cannot be found.
std::optional<Setup> Find(const std::vector<std::filesystem::path>& steamRoots);

// Runs `proton run <exe> <arguments…>` with Steam's compatibility variables set and waits
// for its end as any program run waits (process::Run: time limit, Cancel, held-back
// input and kept output as `options` ask). Arguments are handed over as written (Wine
// reads internal paths Z:\… as they are).
process::RunResult Run(const Setup& setup, const std::string& exe, const std::vector<std::string>& arguments,
                       const process::Options& options);

}  // namespace proton
