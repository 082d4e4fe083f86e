#pragma once
// The scenario editor's window values. The window's controls are destroyed when it
// closes, but these values belong to the editor object, which lives for the whole run:
// the tables describe the scenario last opened, and the available-stock values are
// there again at the next opening. Each opening fills the tables anew and starts the
// change flags and the swap record clear.
#include <cstdint>
#include <string>
#include <vector>

#include "scenarios/ScenarioModel.h"

struct frmCorvistanState {
  scenarios::ScenarioTables tables;  // consists and vehicles of the scenario opened
  long ConsistCount = 0;             // consists loaded; the closing sets it to 0
  std::string EditedFolder;          // the scenario's folder, set by the browser's hand-over
  bool ScenarioChanged = false;      // an edit changed the scenario in memory
  bool ScenarioSaved = false;        // saved (or written by a command that saves)
  bool SuppressSaveMessages = false; // "Suppress messages re saving changes" ticked
  bool ConsistDeleted = false;       // a consist was deleted since the opening
  int16_t KeepNumbers = 0;           // 1: the swaps keep the vehicle numbers
  std::string ScenarioClass;         // the class value of the properties
  std::string ScenarioStartTime;     // StartTime of the properties (seconds)
  std::string WeatherSubFolder;      // "\Weather" or "\Environment\Weather"
  std::vector<std::string> SwappedProducts;  // "<provider>|<product>" of each item swapped in
  long SwappedProductCount = 0;
  // The available-stock search's window values (the lists are shared values).
  long AvailableStockCount = 0;
  std::string StockTypeFilter;
  std::string StockProvider;
  std::string StockProduct;
  // The file of the stock last pressed in the available-stock list (Label5 shows it),
  // which the swaps put into the scenario; an internal path.
  std::string ChosenStockFile;
};

// The one set of editor values of the run.
inline frmCorvistanState& CorvistanState() {
  static frmCorvistanState state;
  return state;
}
