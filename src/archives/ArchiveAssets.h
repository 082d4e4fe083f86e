#pragma once
// The widget-free rules of the archive asset browser (frmAssetsAP): which entries its
// entry list shows, where provider and product of a listed archive come from, how an
// extracted file becomes a row of its asset grid, and the lines of the archive index.
// Paths and names are internal (Windows-form) 1252 strings; entry names use "\".
#include <cstdint>
#include <string>
#include <vector>

namespace archives {

// A count or number as the browser writes it into cells and its count label: one blank
// before a value of 0 or more.
std::string Spaced(long value);

// ---- the entry list ----------------------------------------------------------------------

// The extension the filter box asks for: its text from the third character on ("*.bin"
// gives "bin", "*.*" gives "*", which no entry's extension equals).
std::string FilterExtension(const std::string& filterText);
// The text after an entry name's last "." (all of it when it has none).
std::string EntryExtension(const std::string& name);
// "Rolling stock only": the name lies below RailVehicles in an engine, tender, freight or
// passenger folder and holds none of the words that mark parts, scenery and the like.
bool PassesRollingStockFilter(const std::string& name);
// Whether the entry list shows the entry `name` under the filter box's extension and the
// rolling-stock box; an entry below an "Interactive\" folder passes the box.
bool ListsEntry(const std::string& name, const std::string& filterExtension, bool rollingStockOnly);

// ---- provider and product ----------------------------------------------------------------

struct ProviderProduct {
  std::string provider, product;
};
// Of the folder the file box lists: the text after its last "Assets\" up to the next "\"
// is the provider, all after that "\" (further folders included) the product. A folder
// with no "Assets\" gives neither, one with no folder after the provider no product.
ProviderProduct FromListedFolder(const std::string& folder);
// Of an archive picked in the archive grid: provider as above, the product up to the next
// "\" after it (all of the rest when there is none).
ProviderProduct FromArchivePath(const std::string& archivePath);

// ---- the asset grid ---------------------------------------------------------------------

// The names of the entries of the last extraction (as the entry list shows them) whose
// file name is `fileName` (letter case aside): the last one wins; empty when none.
std::string EntryPathFor(const std::string& fileName, const std::vector<std::string>& extractedNames);
// Of a file extracted with its entry's folders, at `relativePath` inside the extraction
// folder: the entry of the last extraction whose name is that path ("\" and "/" alike,
// letter case aside); else, as for a file extracted without folders, EntryPathFor its
// file name.
std::string EntryPathAt(const std::string& relativePath, const std::vector<std::string>& extractedNames);

// What goes into the asset grid's first three columns.
struct RowKey {
  std::string provider, product, entryPath;
};
// A texture, geometry or picture file: its three columns.
std::string ThreeFieldRow(const RowKey& key);
// Any other file: the three columns, four empty ones and the running number.
std::string OtherFileRow(const RowKey& key, int32_t& matchCounter);

// The row of a blueprint from its XML text, or empty when it gets none: XML that is
// empty, no display name in `language` or English, an empty Category element, a category
// other than the category filter (a filter "Freight" is first made "Freight Wagon", in
// the caller's value), or "\Simulation" anywhere in the row. The running number advances
// for every blueprint that reaches the row, also when "\Simulation" then drops it.
std::string BlueprintRow(const std::string& xml, const RowKey& key, const std::string& language,
                         std::string& categoryFilter, int32_t& matchCounter);

// ---- the archive index ---------------------------------------------------------------------

// One line of Data\AP-Index.csv for an archive's full path: its folder, a comma and its
// file name, unquoted, ended by CR LF.
std::string IndexLine(const std::string& archivePath);

}  // namespace archives
