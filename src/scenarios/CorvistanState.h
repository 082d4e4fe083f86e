#pragma once
// The scenario editor's window values. The window's controls are destroyed when it
// closes, but these values belong to the editor object, which lives for the whole run:
// the tables describe the scenario last opened, and the available-stock values are
// there again at the next opening. Each opening fills the tables anew and starts the
// change flags and the swap record clear.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/SerzCodec.h"
#include "scenarios/ScenarioModel.h"

// The scenario the editor has open: its folder, where the save puts the files back, its
// route's folder, and the two texts its commands edit and its jobs work on. The browser's
// request fills it as the editor opens; the closing empties the texts and what was kept.
struct ScenarioDocument {
  std::string folder;       // <route>\Scenarios\<scenario folder>, internal form
  std::string routeFolder;  // its route's folder (the swap through every scenario of the route)
  std::string xml;         // the converter's XML of Scenario.bin
  serz::Kept kept;         // what that conversion kept of Scenario.bin, which the save writes back
  std::string properties;  // ScenarioProperties.xml

  // The scenario text lent to a job while the window waits for it: taken out of the
  // document (a large scenario's copy is a pause) and put back when the loan ends,
  // whatever happens in between.
  class Loan {
   public:
    explicit Loan(std::string& home) : home_(home), text(std::move(home)) {}
    ~Loan() { home_ = std::move(text); }
    Loan(const Loan&) = delete;
    Loan& operator=(const Loan&) = delete;

   private:
    std::string& home_;

   public:
    std::string text;
  };
  Loan LendXml() { return Loan(xml); }

  bool operator==(const ScenarioDocument&) const = default;
};

struct frmCorvistanState {
  scenarios::ScenarioTables tables;  // consists and vehicles of the scenario opened
  long ConsistCount = 0;             // consists loaded; the closing sets it to 0
  ScenarioDocument scenario;         // the scenario open in the editor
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

  bool operator==(const frmCorvistanState&) const = default;
};
inline void ChangeValue(frmCorvistanState& s) { s.scenario.folder += "changed"; }
