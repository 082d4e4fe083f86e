#pragma once
// The Update Sounds demo stock, below Assets\Veldane\SoundsDemo: coaches and wagons that
// each sound command of the asset editor changes, and some it leaves as they are.
//   mk1_bso, mk2_tso   coaches with a BG_Modern bogie sound and a "Wagon Sound" child
//   mk3_tso            a coach with the two-axle joints bogie sound (Mk3 leaves it)
//   hopper             a wagon with a BG_Steam bogie and the generic wagon sound
//   van                a wagon with an empty bogie value and an empty child list
//   flat               a wagon with a BG_Modern bogie and the older generic wagon sound
//   tank               a wagon with a bogie sound and a child, but no generic sound
//   c37, c47, c43      locomotives with every element the Class 37, 47 and 43 commands
//                      and the cab occlusions look for
//   shunter            a locomotive with none of them
#include <filesystem>
#include <string>
#include <vector>

namespace demo {

inline const std::string kSoundsProvider = "Veldane", kSoundsProduct = "SoundsDemo";

// The blueprints below the product folder (with ".bin"), coaches first, locomotives last.
std::vector<std::string> SoundStockPaths();
// Writes the stock into the simulator folder at `root`.
void WriteSoundStock(const std::filesystem::path& root);

}  // namespace demo
