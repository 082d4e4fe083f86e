#pragma once
// The text of the Quick Drive blueprints that the Quick Drive builder writes into the
// user's PreLoad folder, assembled from the templates beside the program
// (Templates\QD1.txt … QD6.txt, QDF1.txt, QDF3.txt):
//   - a consist: QD1 (the head, with the class element cConsistBlueprint after
//     <Blueprint>), one QD2 entry per vehicle or fragment, each followed by CR LF, QD3
//     (the loco and display names, engine type and era, then the opening tag of
//     ValidBuildAndDriveRoutes), one QD4 entry per route (RouteGUID), QD5 (the closing
//     tag of the route list, whether the consist is drivable, its type and the electric
//     supply flags);
//   - a fragment: QDF1 (the head, cConsistFragmentBlueprint, the fragment's name), the QD2
//     entries, QDF3.
// QD6 is the route entry the Quick Drive editor adds to a consist that has been through
// the converter: it starts on a line of four TABs, the converter's own layout.
//
// A template is filled token after token in a fixed order, letter case aside, so a value
// holding a token filled later in the same piece is changed too (a loco name holding
// "cccccc" gets the engine type there). Values go in unchanged: nothing is escaped, and a
// text the converter refuses fails when it is converted. Every entry and route draws its
// own identifier of eight digits.
//
// Nothing here uses a widget or a shared value.
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quickdrive {

struct Templates {
  std::string qd1, qd2, qd3, qd4, qd5, qd6, qdf1, qdf3;
};
// Reads the templates beside the program; a missing one is an empty piece.
Templates LoadTemplates();

// A row of the builder's consist grid: a vehicle, or a fragment of the PreLoad folder.
struct Entry {
  std::string provider, product;
  std::string path;     // inside the product folder, ending ".xml"
  std::string flipped;  // "eTrue" or "eFalse"
};

// What the set-up dialog hands the consist build; every value goes in as it stands.
struct ConsistValues {
  std::string locoName, displayName;
  std::string locoType;          // "Diesel", "Electric", "Steam" or as typed
  std::string eraStart, eraEnd;  // years
  std::string drivable = "eTrue";
  std::string consistType;       // the blueprint's value, e.g. "eConsistTypeFreightCoal"
  std::string pantograph = "eFalse", thirdRail = "eFalse", fourthRail = "eFalse";
  std::vector<std::string> routes;  // the routes' GUIDs (their folder names), in order
};

// The source of the identifiers (tests pass their own).
using NewId = std::function<std::string()>;
// The program's: eight digits, 10000000 to 99999999, from the one generator.
std::string NewIdentifier();

// The consist types the Quick Drive windows offer, in list order.
inline constexpr std::array<const char*, 25> kConsistTypes = {
    "Consist Type Passenger Regional",     "Consist Type Passenger Fast",
    "Consist Type Passenger Intercity",    "Consist Type Passenger International",
    "Consist Type Passenger Commuter",     "Consist Type Passenger Scrap",
    "Consist Type Freight Coal",           "Consist Type Freight Gravel",
    "Consist Type Freight Oil",            "Consist Type Freight Wood",
    "Consist Type Freight Paper",          "Consist Type Freight Livestock",
    "Consist Type Freight Nuclear Flask",  "Consist Type Freight Container",
    "Consist Type Freight Scrap",          "Consist Type Preserved",
    "Consist Type Custom 1",               "Consist Type Custom 2",
    "Consist Type Custom 3",               "Consist Type Custom 4",
    "Consist Type Custom 5",               "Consist Type Custom 6",
    "Consist Type Custom 7",               "Consist Type Custom 8",
    "Consist Type Do Not Spawn"};

// The consist type as the blueprint holds it: "e" and the type without any blank
// ("Consist Type Freight Nuclear Flask" gives "eConsistTypeFreightNuclearFlask").
std::string ConsistTypeValue(const std::string& type);

// Fills the tokens of a template in the order given, every occurrence; `ignoreCase`
// matches the tokens' letters in any case.
std::string Fill(std::string text, const std::vector<std::pair<std::string, std::string>>& values,
                 bool ignoreCase = true);

// One filled entry (QD2), its cells trimmed of blanks.
std::string EntryText(const Templates& templates, const Entry& entry, const NewId& newId);
// The whole consist blueprint's text.
std::string ConsistText(const Templates& templates, const std::vector<Entry>& entries, const ConsistValues& values,
                        const NewId& newId = NewIdentifier);
// The whole fragment blueprint's text.
std::string FragmentText(const Templates& templates, const std::string& name, const std::vector<Entry>& entries,
                         const NewId& newId = NewIdentifier);
// One route entry for the Quick Drive editor (QD6); its tokens match in exact case.
std::string AddedRouteText(const Templates& templates, const std::string& routeGuid,
                           const NewId& newId = NewIdentifier);

// Whether a file of the PreLoad folder is a fragment: "Fragment" in its name, any case.
bool IsFragmentFile(const std::string& fileName);
// A fragment's entry path in a consist: "PreLoad\" and the fragment's file name with its
// last three characters made "xml".
std::string FragmentBlueprintId(const std::string& fileName);

}  // namespace quickdrive
