#pragma once
// The consist builder's demo and fixture content (SavedConsistsDemo.cpp): stock below
// Assets\Veldane\ConsistDemo, saved consists of every kind the builder meets, the stock
// index of that stock and a thumbnail.
#include <cstddef>
#include <filesystem>
#include <string>

namespace demo {

inline constexpr const char* kConsistDemoProvider = "Veldane";
inline constexpr const char* kConsistDemoProduct = "ConsistDemo";

// The saved consists' XML (the converter's text of ConsistTemplates.bin), in this order:
//   "Coal train" (Class 37, two HTA hoppers, the second flipped), "COAL TRAIN" (one TEA
//   tank from the folder "xmlTanks"), "Kohlezug" (named in German only: Class 37 and a
//   TEA), "Ore &amp; coal" (a wagon in the folder "Coal & Ore", stored as
//   "Coal &amp; Ore"), "Missing stock" (two wagons whose blueprints are not there),
//   "Empty consist" (no vehicles) and a record without a name (neither can be listed).
std::string SavedConsistsXml();
// The blueprints of the demo stock below Assets\Veldane\ConsistDemo and
// Content\ConsistTemplates.bin holding the consists above after any consist already
// there. No routes are written (0).
std::size_t WriteSavedConsistCases(const std::filesystem::path& root);
// The stock index of the demo stock (Reports\Index.csv's layout, heading row first): ten
// rows, Class 37 and HTA first, in an order the Category sort changes.
std::string ConsistDemoIndex();
// The name of the one stock with a thumbnail beside the program.
inline constexpr const char* kThumbnailStock = "HTA hopper";
// Writes Reports\Index.csv (ConsistDemoIndex) and Thumbnails\<kThumbnailStock>.jpg into
// the program folder at `program`.
void WriteConsistBuilderProgramFiles(const std::filesystem::path& program);

}  // namespace demo
