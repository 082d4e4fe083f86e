#pragma once
// The scenario editor's program-wide values: the available stock its search finds and
// the choice between that list and a row picked from the stock index. They outlive the
// editor window, so stock found or pinned in one scenario is there in the next.
#include <string>

#include "foundation/SharedList.h"
#include "platform/VbArray.h"
#include "scenarios/CorvistanState.h"

// The scenario editor's work folder below TempFiles (workfolder::): the blueprints its
// stock search and swaps read are converted there, and its save's Scenario.xml.
inline constexpr char kScenarioEditorWorkFolder[] = "ScenarioEditor";

VELDANE_SHARED_LIST(ScenarioEditorValues)
// True while the swaps take the row picked in the stock index (the editor's IndexPick,
// which frmIndex hands it) instead of the available-stock list; "Use Index File" sets it and every search clears it.
VELDANE_SHARED(ScenarioEditorValues, bool, UseIndexPick);
// True while pinned rows of the available-stock list exist: a search then appends, and
// each opening of the editor lists them again.
VELDANE_SHARED(ScenarioEditorValues, bool, StockPinned);
// The available stock, entry i being row i of the editor's List3: its display name, its
// blueprint path inside its product folder ending ".xml" (as a scenario's BlueprintID
// holds it) and the full path of its .bin file.
VELDANE_SHARED(ScenarioEditorValues, VbArray<std::string>, AvailableStockNames);
VELDANE_SHARED(ScenarioEditorValues, VbArray<std::string>, AvailableStockBlueprintIDs);
VELDANE_SHARED(ScenarioEditorValues, VbArray<std::string>, AvailableStockFiles);
// What the editor's next opening finds as the last one left it (CorvistanCarried) is the
// window class's own, frmCorvistan::Carried(), entered in this list.
