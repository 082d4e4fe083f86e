#pragma once
// What the content lister makes of a file it found: the cells of its row, or why it has
// none. No widget and no event here: the window's scan has each found file classified
// on its walkers (a RowMaker, cutting each folder once as PrepareRow cuts a path) and
// makes the row from its folder's part and its name (MakeRow), its cells moved into the
// grid; the names beside the cells come from a RouteNames cache that reads each route's
// and each scenario's properties once a scan.
#include <array>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace contentlist {

// The path cells of a row, as the grid shows them (columns 0, 2, 4 and 5).
struct FileCells {
  std::string route;       // the route folder
  std::string subFolder;   // the first folder below it; empty for a file in the route folder
  std::string subFolder2;  // the folder below that; empty for a file in Sub-Folder itself
  std::string fileName;    // the rest: the file name, or deeper folders and the name joined by "\"
};

struct Found {
  enum Kind { kRow, kSkip, kInvalid };
  Kind kind = kSkip;
  FileCells cells;
  // The routes folder the file lies in (internal, ending in "\"): where the row's route
  // folder is, whatever folder was scanned.
  std::string routesFolder;
  // kInvalid: what the user is told ("<name> is invalid and contains errors").
  std::string message;
};

// Classifies the file `name` in `folder` (internal, ending in "\"). The part of the path
// below the routes folder decides: the simulator's routes folder `routesFolder` when the
// file lies in it, else the first "Content\Routes\" of the path (a copy of a routes tree
// elsewhere). Skipped: a path with no routes folder, a path whose part below it holds
// "PreLoad" or "Assets" (any case), a name ending in ".MD5" (any case). A file lying
// directly in the routes folder is invalid.
Found ClassifyFile(const std::string& name, const std::string& folder, const std::string& routesFolder);

// The full path the cells name below `routesFolder` (the path a row loaded from a list
// file stands for), or empty when a cell is no plain name ("..", a drive, a leading "\",
// a character no file name may hold) or the route or file name is missing. Cells are
// trimmed of blanks first.
std::string PathOfCells(const FileCells& cells, const std::string& routesFolder);

// The row's text: its seven cells joined by TAB.
std::string RowText(const FileCells& cells, const std::string& routeName, const std::string& scenarioName,
                    long index);

class RouteNames;

// A found file made ready for the grid: its row's cells but the index (RowText's order,
// the last cell left for the window to number), and the file's full path; or why it has
// no row.
struct FoundRow {
  Found::Kind kind = Found::kSkip;
  std::array<std::string, 7> cells;
  std::string path;
  std::string message;  // kInvalid
};

// ClassifyFile, then the route's name and (for a file below Scenarios\<scenario>\) the
// scenario's name from `names`.
FoundRow PrepareRow(const std::string& name, const std::string& folder, const std::string& routesFolder,
                    RouteNames& names);

class RowMaker;

// The display names of routes and scenarios: the text of the first English element of a
// route's RouteProperties.xml or a scenario's ScenarioProperties.xml; empty when the
// file is missing, unreadable or holds no such element. Each file is read once for the
// life of the cache (one scan).
//
// A scan that prepares its rows on several threads gives each thread its own cache made
// by Sharing(): they share the names read (each file still read once among them all)
// and each keeps the last route and scenario it asked. One cache is used by one thread
// at a time.
class RouteNames {
 public:
  RouteNames();
  // A cache for another thread, sharing this one's names.
  RouteNames Sharing() const;
  // `routesFolder` ends in "\".
  std::string RouteName(std::string_view routesFolder, std::string_view route);
  std::string ScenarioName(std::string_view routesFolder, std::string_view route, std::string_view scenario);
  // How many properties files were read (for the checks that each is read once), by
  // this cache and those sharing its names.
  long FilesRead() const;

 private:
  // `propertiesFile` lies in `routesFolder` (both internal).
  const std::string& NameIn(const std::string& propertiesFile, std::string_view routesFolder);
  struct Shared {
    // A properties file's name, read once (by the first thread to ask).
    struct Entry {
      std::once_flag read;
      std::string name;
    };
    // The names by the properties file's path, lower case, spread over a few lists by
    // the path's hash: the walkers ask about a new scenario folder every few files, and
    // one lock for them all had them wait on each other. Each lock is held to find or add
    // an entry, not while a file is read.
    struct Shard {
      std::mutex lock;
      std::unordered_map<std::string, Entry> names;  // entries never move once made
    };
    static constexpr std::size_t kShards = 16;
    std::array<Shard, kShards> shards;
    std::atomic<long> filesRead{0};
    // The native form of the last routes folder asked (ending in "/").
    std::mutex routesLock;
    std::string nativeRoutesOf, nativeRoutes;
  };
  std::shared_ptr<Shared> shared_;
  // The last route and scenario asked, as asked, and their names: the files of one
  // folder come one after another in a scan and ask the same.
  struct Asked {
    std::string routesFolder, route, scenario;
    const std::string* name = nullptr;  // in the shared names (never moved once made)
  };
  Asked lastRoute_, lastScenario_;
};

}  // namespace contentlist

namespace contentlist {

// What a folder's path gives every file found in it: whether its files have rows, and
// the cells of those rows but the file name and the index.
struct FolderRow {
  Found::Kind kind = Found::kSkip;  // kSkip: no routes folder, or PreLoad/Assets below it
  std::array<std::string, 5> cells;  // Route, Route Name, Sub-Folder, Name, Sub-Folder2
  std::string below;                 // the folders below Sub-Folder2, each ending in "\"
};

// The row of the file `name` in `folder`, classified kRow with `folderRow` as its folder's:
// its cells (RowText's order, the index left empty) and its full path, filled in the room
// the texts have.
void MakeRow(const FolderRow& folderRow, const std::string& name, const std::string& folder,
             std::array<std::string, 7>& cells, std::string& path);
// What the user is told of a file lying in the routes folder itself.
std::string InvalidMessage(const std::string& name);

// Makes found files' rows as PrepareRow does, keeping the cut of the last folder asked
// and its names: a scan hands the files of one folder one after another, so each
// folder's path is cut and its names looked up once, and each file adds only its name.
// One maker is used by one thread at a time.
class RowMaker {
 public:
  explicit RowMaker(RouteNames names = RouteNames()) : names_(std::move(names)) {}
  // PrepareRow(name, folder, routesFolder, the maker's names).
  FoundRow Prepare(const std::string& name, const std::string& folder, const std::string& routesFolder);
  // The same made into `row`, whatever it held: texts whose room is still theirs (the
  // cells a row left behind when they moved into a grid) are filled again.
  void Prepare(const std::string& name, const std::string& folder, const std::string& routesFolder, FoundRow& row);
  // The file's kind as PrepareRow finds it, and what its folder gives its row
  // (MakeRow's), made once for the folder: so a scan's walkers tell only the kind and
  // the folder of each file, and the thread keeping the rows makes their texts, in the
  // room its own heap has. What it gives lasts as long as the maker.
  const FolderRow& Classify(const std::string& name, const std::string& folder, const std::string& routesFolder,
                            Found::Kind& kind);
  const RouteNames& Names() const { return names_; }

 private:
  RouteNames names_;
  // The folders asked, each once in turn; the last one's path.
  std::deque<FolderRow> folders_;
  const FolderRow* current_ = nullptr;
  std::string folder_, routesFolder_;
};

}  // namespace contentlist
