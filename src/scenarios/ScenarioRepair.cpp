#include "scenarios/ScenarioRepair.h"

#include "foundation/ElementText.h"
#include "foundation/ErrorModule.h"
#include "foundation/FailedFiles.h"
#include "foundation/Language.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/VbHelpers.h"
#include "platform/WorkFolder.h"
#include "platform/Worker.h"
#include "scenarios/ScenarioText.h"

namespace repair {
namespace {

constexpr size_t npos = std::string_view::npos;
// The removal's work folder below TempFiles.
constexpr const char* kWorkFolder = "ScenarioRepair";

// 0-based position of `what` at or after `from`, letter case aside; npos when absent.
size_t Find(std::string_view text, std::string_view what, size_t from) {
  if (from >= text.size()) return npos;
  const long at = vb::InStr(static_cast<long>(from) + 1, text, what, vb::Compare::Text);
  return at == 0 ? npos : static_cast<size_t>(at - 1);
}

bool Contains(std::string_view text, std::string_view what) { return Find(text, what, 0) != npos; }

std::string Bin(const std::string& scenarioFolder) { return paths::Join(scenarioFolder, "Scenario.bin"); }

std::string WithDetails(const std::string& text, const converter::Result& result) {
  return result.Details().empty() ? text : text + "\r\n" + result.Details();
}

void RemoveStaged(const std::string& staged) {
  const paths::InternalPath file(staged);
  if (file.Exists()) {
    try {
      file.Remove();
    } catch (const RuntimeError&) {
      // A staging file left beside the scenario is replaced by the next attempt.
    }
  }
}

}  // namespace

// ---- empty consists ------------------------------------------------------------------

CutResult CutEmptyConsists(std::string_view xml) {
  constexpr std::string_view kOpen = "<cConsist d:id", kClose = "</cConsist>", kVehicle = "<cOwnedEntity";
  CutResult result;
  result.text.reserve(xml.size());
  size_t copied = 0;   // xml up to here is in the result
  size_t from = 0;     // where the next opening tag is sought
  // The first vehicle at or after some point not beyond the consist being looked at:
  // found again only once a consist begins after it, so the text is searched once.
  size_t vehicle = 0;
  bool vehicleSought = false;
  while (true) {
    const size_t open = Find(xml, kOpen, from);
    if (open == npos) break;
    size_t spanEnd = npos;   // just past the consist's span
    size_t resumeAt = npos;  // where the text goes on when the consist is cut
    if (const size_t next = Find(xml, kOpen, open + 10); next != npos) {
      spanEnd = next;
      resumeAt = next - 1;  // the character before the next consist stays
    } else if (const size_t close = Find(xml, kClose, open + 10); close != npos) {
      spanEnd = resumeAt = close + kClose.size();
    } else {
      break;  // no end to the span: the consist stays
    }
    if (!vehicleSought || (vehicle != npos && vehicle < open)) {
      vehicle = Find(xml, kVehicle, open);
      vehicleSought = true;
    }
    if (vehicle != npos && vehicle < spanEnd) {
      from = spanEnd;
      continue;
    }
    result.text.append(xml.substr(copied, open - copied));
    copied = from = resumeAt;
    ++result.removed;
  }
  result.text.append(xml.substr(copied));
  return result;
}

StagedRemoval StageRemoval(converter::Kind kind, const std::string& scenarioFolder, const std::string& workXml) {
  StagedRemoval out;
  const std::string bin = Bin(scenarioFolder);
  if (!paths::InternalPath(bin).IsFile()) {
    out.problem = "There is no Scenario.bin file found for this scenario, so nothing was changed:\r\n" +
                  paths::DisplayText(bin);
    return out;
  }
  // ToXml deletes the old work file first: a failed conversion leaves no stale text.
  const converter::Result toXml = converter::ToXmlWith(kind, bin, workXml);
  std::string xml;
  std::string readProblem;
  if (toXml) {
    try {
      ReadTextFile(workXml, xml);
    } catch (const RuntimeError& e) {
      readProblem = e.Description();
    }
  }
  if (!toXml || xml.empty()) {
    out.problem = WithDetails("This scenario could not be converted, so nothing was changed:\r\n" +
                                  paths::DisplayText(bin) + (readProblem.empty() ? "" : "\r\n" + readProblem),
                              toXml);
    return out;
  }
  CutResult cut = CutEmptyConsists(xml);
  xml.clear();
  xml.shrink_to_fit();
  cut.text += "\r\n";
  bool written = false;
  const std::string writeProblem = WriteTextFileProblem(workXml, cut.text, written);
  if (!written) {
    out.problem = "The edited scenario could not be written, so nothing was changed:\r\n" + writeProblem;
    return out;
  }
  out.staged = converter::StagingName(bin);
  const converter::Result toBin = converter::ToBinWith(kind, workXml, out.staged, toXml.kept);
  if (!toBin) {
    RemoveStaged(out.staged);
    out.problem = WithDetails("The edited scenario could not be converted back, so Scenario.bin was left as it "
                              "was:\r\n" + paths::DisplayText(bin),
                              toBin);
    return out;
  }
  out.ok = true;
  out.removed = cut.removed;
  return out;
}

void RemoveEmptyConsists(const std::string& module, bool listed, const std::string& scenarioFolder) {
  if (!listed) {
    ui::MsgBox("No Scenarios were found.", ui::vbExclamation);
    return;
  }
  if (scenarioFolder.empty()) {
    LanguageMsgBox(module, {559}, ui::vbExclamation);
    return;
  }
  StagedRemoval staged;
  {
    ui::BusyScope busy;
    const converter::Kind kind = converter::CurrentKind();
    const bool ran = RunStep(module, [&] {
      const std::string work = paths::Join(workfolder::Ensure(kWorkFolder), "Scenario.xml");
      staged = work::Run(busy, [&](const work::StopFlag&) { return StageRemoval(kind, scenarioFolder, work); });
    });
    if (!ran) return;
  }
  if (!staged.ok) {
    ui::MsgBox(staged.problem, ui::vbExclamation);
    return;
  }
  const std::string bin = Bin(scenarioFolder);
  const converter::ReplaceResult put =
      converter::ReplaceWithBackupOrAsk(bin, staged.staged, {}, converter::BackupName::ReplaceExtension);
  if (!put) {
    RemoveStaged(staged.staged);
    ui::MsgBox("Scenario.bin was left as it was:\r\n" + paths::DisplayText(bin) + "\r\n" + put.problem,
               ui::vbExclamation);
    return;
  }
  LanguageMsgBox(module, {560}, ui::vbInformation);
}

// ---- make standard ---------------------------------------------------------------------

StandardText MakeStandard(const std::string& propertiesText, ClassChange change) {
  static const char* const kCareer = "eCareerScenarioClass";
  static const char* const kTimetable = "eTimetableScenarioClass";
  const char* const kept[] = {change == ClassChange::Career ? kTimetable : kCareer, "eStandardScenarioClass",
                              "eFreeRoamScenarioClass", "eTemplateScenarioClass"};
  StandardText out;
  for (const char* value : kept)
    if (Contains(propertiesText, value)) {
      out.step = StandardStep::EndsRun;
      return out;
    }
  const size_t at = Find(propertiesText, "<ScenarioClass", 0);
  if (at == npos) return out;
  out.text = propertiesText;
  int32_t position = static_cast<int32_t>(at >= 10 ? at - 10 + 1 : 1);
  bool failed = false;
  elementtext::ReplaceValue(out.text, position, "ScenarioClass", "eStandardScenarioClass",
                            [&](const RuntimeError&) { failed = true; });
  if (failed || position == 0) {
    out.text.clear();  // an element without its end is no class to change
    return out;
  }
  out.step = StandardStep::Changed;
  return out;
}

void MakeSelectedStandard(const std::string& module, bool listed, bool anySelected,
                          const std::vector<std::string>& scenarioFolders, ClassChange change) {
  if (!listed) {
    ui::MsgBox("No Scenarios were found.", ui::vbExclamation);
    return;
  }
  if (!anySelected) {
    LanguageMsgBox(module, {559}, ui::vbExclamation);
    return;
  }
  FailedFiles failed;
  bool ended = false;
  for (const std::string& folder : scenarioFolders) {
    if (folder.empty()) {
      LanguageMsgBox(module, {559}, ui::vbExclamation);
      return;
    }
    const std::string file = paths::Join(folder, "ScenarioProperties.xml");
    std::string text;
    try {
      ReadTextFile(file, text);
    } catch (const RuntimeError& e) {
      failed.Add(file, e.Description());
      continue;
    }
    const StandardText changed = MakeStandard(text, change);
    if (changed.step == StandardStep::EndsRun) {
      ended = true;
      break;
    }
    if (changed.step == StandardStep::NoClass) continue;
    // The new text exactly as it stands, beside the file, then put in its place.
    const std::string staged = converter::StagingName(file);
    bool written = false;
    const std::string problem = WriteTextFileProblem(staged, changed.text, written);
    if (!written) {
      RemoveStaged(staged);
      failed.Add(file, problem);
      continue;
    }
    const converter::ReplaceResult put = converter::ReplaceOneOfManyOrAsk(file, staged);
    if (!put) {
      RemoveStaged(staged);
      failed.Add(file, put.problem);
    }
  }
  // A scenario left as it was is told even when a class this command does not change
  // ended the run; the closing message comes only after a whole run without one.
  if (!failed.Empty()) ui::MsgBox(failed.Text("These scenarios were left as they were:"), ui::vbExclamation);
  else if (!ended) ui::MsgBox("All selected scenarios are now 'Standard'", ui::vbInformation);
}

// ---- consist listing -------------------------------------------------------------------

std::string ConsistList(const std::string& xml, const std::string& language) {
  std::string out;
  size_t start = 0;
  long i = 0;
  for (size_t end = Find(xml, "</cConsist>", 0); end != npos; end = Find(xml, "</cConsist>", end + 1), ++i) {
    const std::string block = elementtext::StoredSlice(xml, start, end - start);
    const size_t service = Find(block, "<ServiceName>", 0);
    // The editor's reading of a localised name, which never reads past its block. The
    // list shows names as the XML text holds them, entities and all, as it always has.
    const std::string name = service == npos ? std::string("Loose Consist")
                                             : scenarios::LocalisedName(xml, static_cast<int32_t>(start + service + 1),
                                                                        language);
    start = end;
    out += "\r\nConsist[" + std::to_string(i) + "]: " + name + "\r\n";
    const size_t first = Find(block, "<Name", 0);
    if (first == npos) continue;
    for (size_t position = first >= 10 ? first - 10 : 0;;) {
      const size_t open = Find(block, "<Name", position);
      if (open == npos) break;
      const size_t gt = Find(block, ">", open);
      if (gt == npos) break;
      const size_t close = Find(block, "</Name", gt);
      if (close == npos) break;
      out.append(elementtext::StoredSlice(block, gt + 1, close - gt - 1));
      out += "\r\n";
      position = close;
    }
  }
  return out;
}

}  // namespace repair
