#pragma once
// The result grid's edits of a route's files, without the window: the item a grid row
// names, the blueprint references of a tile that name it, their substitution, emptying
// or removal, the conversion and replacement of one tile, the tile folders of a route
// and its scenarios, and the preload list of RouteProperties.xml.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Converter.h"

namespace tileedit {

// An item as a grid row names it: provider, product and the blueprint path below the
// product folder ending ".xml" (the form tiles use), and the label after ".bin".
struct Item {
  std::string provider, product, blueprintId, kindLabel;
};

// The item in a first cell "<sim>\Assets\<Provider>\<Product>\<path>.bin[ label]";
// nothing when the cell has no "Assets" followed by two "\" and a ".bin".
std::optional<Item> ParseItemCell(const std::string& cell);

// The kind a label names: 1 scenery, 2 loft, 3 road, 4 track; 0 for any other label.
int KindOfLabel(const std::string& label);
// The route sub-folder of a kind (1 to 4); empty for anything else.
std::string TileFolderOfKind(int kind);

// One blueprint reference in a tile's XML text (0-based offsets).
struct Reference {
  size_t providerOpen = 0;  // "<" of its own opening Provider tag
  std::string provider, product, blueprintId;  // values as XmlTextShown reads them
};
// Every complete reference (Provider, then Product, then BlueprintID, with no other
// Provider between them) of the text, in text order.
std::vector<Reference> References(const std::string& xml);
// True when the reference names the item: its whole BlueprintID equals the item's path
// and its Provider and Product equal the item's, case ignored.
bool Names(const Reference& ref, const Item& item);

// The edits; each returns the number of references it changed. Values are written as
// TypedTextForXml writes them (every letter in UTF-8, "&" and the like as entities).
int Substitute(std::string& xml, const Item& item, const Item& substitute);
int EmptyReferences(std::string& xml, const Item& item);
// Cuts out the "<cDynamicEntity " … "</cDynamicEntity>" block that holds each
// reference naming the item; a reference outside such a block is left alone.
int RemoveEntities(std::string& xml, const Item& item);

// How a tile came out of an edit.
enum class TileResult { Unchanged, Replaced, Failed };
// How a tile's two conversions run and how the user is asked to replace a tile that has
// no free backup name. Steps left empty run here: the converter of the setting, a
// message box. A job on a worker passes its own (a converter program and the question
// run on the window's thread).
struct TileSteps {
  std::function<converter::Result(const std::string& binPath, const std::string& xmlPath)> toXml;
  // `kept`: what toXml kept of the tile (converter::Result::kept), for its new binary.
  std::function<converter::Result(const std::string& xmlPath, const std::string& binPath, const serz::Kept& kept)> toBin;
  converter::Ask ask;
  // The built-in codec converts the tile in memory, with no work file; toXml and toBin
  // take only a tile it cannot read so. With neither step given it is the chosen
  // converter's way.
  bool inMemory = false;
};
// Converts `tile` to XML (in memory, or in `workFolder` under a name made from
// `workIndex`, whose files go again), runs
// `edit` on the text (it returns how many references it changed), and when it changed
// any converts the text back and puts it in place of the tile through the backup rule
// (asking the user when no backup name is free). A failed conversion either way or a
// failed replacement leaves the tile as it was: Failed, with why in `problem`.
TileResult EditTile(const std::string& tile, const std::string& workFolder, long workIndex,
                    const std::function<int(std::string&)>& edit, std::string* problem = nullptr,
                    const TileSteps& steps = {});

// The ".bin" files of a folder (any letter case; no hidden file) by name, letter case
// ignored (as a file list box lists them), as full paths.
std::vector<std::string> TileFiles(const std::string& folder);

// The preload list rebuilt: the text of RouteProperties.xml with the content of its
// RBlueprintSetPreLoad block replaced by one entry per pair ("Provider\Product" rows)
// and the route's weather and template pairs when the rows do not name them. `entry`
// is the entry template, `newId` gives each entry's identifier. Nothing when the block
// is not there; rows without "\" are passed over.
std::optional<std::string> RebuildPreload(const std::string& properties, const std::string& entry,
                                          const std::vector<std::string>& rows,
                                          const std::function<std::string()>& newId);

}  // namespace tileedit
