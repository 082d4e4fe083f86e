#pragma once
// Repairs and listings of one scenario, shared by the scenario browser (frmShowRoutes)
// and the consist comparison (frmConsistDupe): the consists that carry no vehicle cut
// out of Scenario.bin, career and timetable scenarios made standard, and the plain-text
// list of a scenario's consists with their vehicles' names.
//
// The text functions work on the converter's XML as plain 1252 text, every tag search
// ignoring letter case, and build their result in one pass. StageRemoval touches no
// widget and no shared value, so a worker runs it; the two commands (RemoveEmptyConsists,
// MakeSelectedStandard) run on the window's thread and tell the user in message boxes.
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Converter.h"

namespace repair {

// ---- empty consists ------------------------------------------------------------------

// A consist begins at "<cConsist d:id"; its span ends just before the next such tag, or,
// for the last consist, with the ">" of the first "</cConsist>" after it. It is empty
// when no "<cOwnedEntity" (a rail vehicle) begins inside its span. An empty consist
// followed by another is cut up to, not including, the one character before the next
// opening tag; an empty last consist through the ">" of its closing tag. An opening tag
// followed by neither another opening tag nor a closing tag stays, with all after it.
struct CutResult {
  std::string text;
  long removed = 0;  // consists cut out
};
CutResult CutEmptyConsists(std::string_view xml);

// The new Scenario.bin of `scenarioFolder` with its empty consists cut out, converted and
// checked, staged beside the scenario (converter::StagingName) for ReplaceWithBackup.
// `workXml` receives the converter's XML, then the cut text followed by CR LF. Nothing is
// staged when a conversion fails or gives no text: `problem` then says why for the
// user (the file named natively, with the converter's details).
struct StagedRemoval {
  bool ok = false;
  long removed = 0;
  std::string staged;
  std::string problem;
};
StagedRemoval StageRemoval(converter::Kind kind, const std::string& scenarioFolder, const std::string& workXml);

// The command of both windows on the scenario in `scenarioFolder` (empty: none selected;
// `listed` false: the list holds no scenario): the checks and their messages, the
// conversion on a worker under a busy guard, Scenario.bin replaced with its backup
// (Scenario.bak, Scenario.bak1 …; with none free the user is asked) and language text
// 560 at the end. Failures are messages; Scenario.bin then stays as it was. `module`
// names the window in error reports.
void RemoveEmptyConsists(const std::string& module, bool listed, const std::string& scenarioFolder);

// ---- make standard ---------------------------------------------------------------------

// Which class a Make Standard command turns into "eStandardScenarioClass".
enum class ClassChange { Career, Timetable };

enum class StandardStep {
  Changed,  // `text` holds the new properties
  EndsRun,  // the text names a class this command does not change: the run ends
  NoClass,  // no ScenarioClass element: the scenario is passed over
};
struct StandardText {
  StandardStep step = StandardStep::NoClass;
  std::string text;
};
// The properties text with the value of its first ScenarioClass element (searched from
// ten characters before it) set to "eStandardScenarioClass", everything else as it was.
// A text naming anywhere one of the other four class values (of the five the table
// knows: career, timetable, standard, free roam, Quick Drive) ends the run.
StandardText MakeStandard(const std::string& propertiesText, ClassChange change);

// The browser's Make Standard command over the scenario folders of the selected rows,
// in the order the grid reported them (an empty folder: a row naming no scenario).
// `listed` false: the list holds no scenario; `anySelected` false: no row is selected.
// Each properties file is rewritten whole with its backup
// (ScenarioProperties.xml.bak …; with none free the user is asked) before the next is
// read. A scenario of a class the command does not change ends the run silently; the
// closing message comes only after a whole run, and the files left as they were (not
// read, not written) are named in a message instead. `module` names the window in error
// reports.
void MakeSelectedStandard(const std::string& module, bool listed, bool anySelected,
                          const std::vector<std::string>& scenarioFolders, ClassChange change);

// ---- consist listing -------------------------------------------------------------------

// The text a listing adds to its pane for one scenario's XML: for each consist block
// (the text up to each "</cConsist>", a block after the first starting with the closing
// tag before it), numbered from 0, CR LF "Consist[i]: " the service name CR LF, then
// each "<Name" element's text as a person reads it (XmlTextShown), one per line. The
// service name is the localised name after "<ServiceName>" (scenarios::LocalisedName:
// `language`, else the first filled of English, French, Italian, German, Spanish), read
// the same way; "Loose Consist" for a block without a service.
std::string ConsistList(const std::string& scenarioXml, const std::string& language);

}  // namespace repair
