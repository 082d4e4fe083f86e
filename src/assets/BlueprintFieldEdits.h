#pragma once
// The text edits of the asset editor's field and geometry commands ("Change Category",
// "Change Name", "Change Loco Name/Localized/Key", "Make English Only", "Use in
// Scenarios", "Change LODs", "Zero EmissiveAsVec"). Each works on one converted file held
// as 1252 text, searches without regard to case and leaves everything it does not
// change byte for byte as it was; the window runs them on its selected rows
// (frmAssetsFieldEdits.cpp, frmAssetsGeometry.cpp).
#include <cstdint>
#include <string>
#include <vector>

namespace assets {

// ---- category ------------------------------------------------------------------------------

// The category as the user typed it with "e" put in front unless it begins with "e" or
// "E" (Locomotives gives eLocomotives).
std::string CategoryAnswer(const std::string& typed);

// Where ChangeCategory put the value.
enum class CategoryPlace { Replaced, Inserted, Unchanged };
// The first element whose tag begins with "Category" gets `value`; without one, a new
// Category element goes on its own line after the first "</Description>" (five TABs
// in); without either the text stays as it is.
CategoryPlace ChangeCategory(std::string& xml, const std::string& value);

// ---- names -----------------------------------------------------------------------------

// The answer of a rename over several rows ends in "#" (a blank and "#" appended unless
// it already ends so); over one row it stays as typed.
std::string NumberedAnswer(const std::string& answer, bool severalRows);
// A row's name: the answer followed by `counter` when it ends in "#" (the counter then
// goes up by one), else the answer.
std::string RowName(const std::string& answer, int& counter);

// The first Name element gets `name`, and so does every language element (English,
// French, Italian, German, Spanish, Dutch, Polish, Russian) present in the first
// localised block after it; a language the block lacks is passed over. With `locoKeys`
// the first Key element is emptied, and on an engine (one with "<EngineType") the
// EngineName after that element, the English after it and the Key after that get the
// name, the name and nothing; the engine part stops at the first of the three it does
// not find. Answers how many values were changed.
int RenameBlueprint(std::string& xml, const std::string& name, bool locoKeys);

// ---- localisation and scenario use ---------------------------------------------------------

// Every localised text is cut down to its English entry: the lines after an English
// entry, up to the line that closes its localised block, are removed. An English entry
// outside a localised block, or one whose block does not close, is left as it is.
// Answers how many blocks were cut.
int MakeEnglishOnly(std::string& xml);

enum class ScenarioUse { Changed, AlreadyValid, Other };
// A blueprint whose ValidInScenarios is "eFalse" gets "eTrue", and an empty Category
// gets "eUncategorised" (Changed). "eTrue" (AlreadyValid), any other value or no such
// element (Other) leaves the text as it is.
ScenarioUse UseInScenarios(std::string& xml);

// ---- geometry ----------------------------------------------------------------------------

// The geometry a blueprint names in its GeometryID element: `name` is the reference
// with its bracketed part ("[ab]") removed (the file is <Assets>\<name>.GeoPcDx),
// `plain` whether that name stays inside the Assets folder (no "..", drive, rooted or
// empty part). `found` is false when the blueprint has no GeometryID.
struct GeometryReference {
  bool found = false;
  std::string reference, name;
  bool plain = false;
};
GeometryReference GeometryOf(const std::string& blueprintXml);

// The smallest and largest entry of `values` with their positions (0-based): the
// largest starts as the last entry and the smallest as the first; a later entry above
// the largest takes its place, else one below the smallest and above 0 does. A first
// entry of 0 or less stays the smallest.
void FindMinMax(const std::vector<double>& values, double& smallest, double& largest, int32_t& smallestPosition,
                int32_t& largestPosition);

// A number in the form "####.0000": four decimals, no leading zero before the point,
// no group separators (300 gives 300.0000, 0.5 gives .5000).
std::string LodText(double value);

// What RescaleLods did to one geometry text.
struct LodOutcome {
  int values = 0;          // level-of-detail values read and rewritten
  bool overLimit = false;  // more values than the 50 the command handles
};
inline constexpr int kMostLodValues = 50;
// Rescales the level-of-detail values (the first non-zero numbers of the elements whose
// tag begins with "e" in each "<LOD>" element) to run from the min to the max text;
// each new value goes back into the element it was read from (with its stored binary
// value). With all values equal each gets the max text as typed. A text without any
// value is left as it is.
LodOutcome RescaleLods(std::string& geometry, const std::string& minText, const std::string& maxText);

// Every EmissiveAsVec that follows an AmbientAsVec becomes "0.0000 0.0000 0.0000 0.0000";
// an AmbientAsVec that begins fewer than 400 characters after the closing tag of the
// EmissiveAsVec last changed is passed over with its EmissiveAsVec. Answers how many
// values were written.
int ZeroEmissive(std::string& geometry);
inline constexpr char kZeroEmissive[] = "0.0000 0.0000 0.0000 0.0000";

}  // namespace assets
