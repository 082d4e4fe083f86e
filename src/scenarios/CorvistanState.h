#pragma once
// The scenario editor's values. Those of one opening (the scenario document, the tables
// read from it, the change flags) are the window's own (frmCorvistan holds them, and they
// end with it); those the next opening finds as this one left them (the available-stock
// search and the two options) are carried over by the window class (frmCorvistan::Carried).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/codec/SerzTypes.h"
#include "scenarios/ScenarioModel.h"

// The scenario the editor has open: its folder, where the save puts the files back, its
// route's folder, and the two texts its commands edit and its jobs work on. The browser's
// request fills it as the editor opens; the closing empties the texts and what was kept.
// A job reads the text in place while the window waits (the busy guard holds every
// command back meanwhile) and hands a changed text back as its result.
struct ScenarioDocument {
  std::string folder;       // <route>\Scenarios\<scenario folder>, internal form
  std::string routeFolder;  // its route's folder (the swap through every scenario of the route)
  std::string xml;         // the converter's XML of Scenario.bin
  serz::Kept kept;         // what that conversion kept of Scenario.bin, which the save writes back
  std::string properties;  // ScenarioProperties.xml

  bool operator==(const ScenarioDocument&) const = default;
};

// What the editor's next opening finds as the last one left it.
struct CorvistanCarried {
  // The available-stock search's values (its lists are shared values).
  long AvailableStockCount = 0;
  std::string StockTypeFilter;
  std::string StockProvider;
  std::string StockProduct;
  // The file of the stock last pressed in the available-stock list (Label5 shows it),
  // which the swaps put into the scenario; an internal path.
  std::string ChosenStockFile;
  int16_t KeepNumbers = 0;           // 1: the swaps keep the vehicle numbers
  bool SuppressSaveMessages = false; // "Suppress messages re saving changes" ticked

  bool operator==(const CorvistanCarried&) const = default;
};
inline void ChangeValue(CorvistanCarried& s) { s.StockProduct += "changed"; }

// The stock index row picked while "Use Index File" is in force (frmIndex hands it over):
// its cells trimmed, the blueprint path as the index holds it.
struct StockIndexPick {
  std::string provider, product, name, blueprintPath, category;
  bool operator==(const StockIndexPick&) const = default;
};

// The editor window's values: one opening's, and those carried from the last.
struct frmCorvistanState : CorvistanCarried {
  scenarios::ScenarioTables tables;  // consists and vehicles of the scenario opened
  long ConsistCount = 0;             // consists loaded; the closing sets it to 0
  ScenarioDocument scenario;         // the scenario open in the editor
  bool ScenarioChanged = false;      // an edit changed the scenario in memory
  bool ScenarioSaved = false;        // saved (or written by a command that saves)
  bool ConsistDeleted = false;       // a consist was deleted since the opening
  std::string ScenarioClass;         // the class value of the properties
  std::string ScenarioStartTime;     // StartTime of the properties (seconds)
  std::string WeatherSubFolder;      // "\Weather" or "\Environment\Weather"
  std::vector<std::string> SwappedProducts;  // "<provider>|<product>" of each item swapped in
  long SwappedProductCount = 0;
  // Whether the available-stock list was built: the opening then reads no scenario. The
  // request starts it (the browser hands false); a stock search with Check1 ticked sets it.
  bool StockListBuilt = false;
  StockIndexPick IndexPick;  // the swaps take it while UseIndexPick holds

  bool operator==(const frmCorvistanState&) const = default;
};
