/*
 * Loads and saves the user's settings as a text file whose fields have no names, only positions.
 * Slots lists pointers to the shared values in file order, and both ReadPreferences and
 * WritePreferences walk that list, so it alone defines the layout. The pointer type held in each
 * slot selects the text form. On reading, Convert either stores a value or throws, and the
 * caller's handler decides whether the walk goes on.
 */
#include "shell/Preferences.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <variant>
#include <vector>

#include "foundation/Converter.h"
#include "foundation/SharedState.h"
#include "platform/Cp1252.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/VbHelpers.h"
#include "shell/ShellShared.h"

namespace {

constexpr const char* kFileName = "Veldanepreferences.txt";

using Slot = std::variant<int16_t*, std::string*, bool*>;

// The values in file order: the original 31, then the converter choice.
std::vector<Slot> Slots(Preference14Holder holder) {
  bool* skip = holder == Preference14Holder::StartWindow ? &SkipStartWindow : &StoredSkipStartWindow;
  // Inserting or moving an entry shifts the meaning of the later fields in existing files.
  // ConverterChoice has to stay last, because WritePreferences drops it with pop_back.
  return {&EditorWidth,        &EditorHeight,        &EditorTop,           &EditorLeft,
          &TextureEditorPath,  &TextureViewerPath,   &SimulatorPath,       &KeptPreference8,
          &KeptPreference9,    &PdfReaderPath,       &KelvashPath,         &LanguageName,
          &BackupFolder,       skip,                 &DontAskOnExit,       &EditorFontSize,
          &KeptPreference17,   &EditorWindowState,   &ScenarioEditorWidth, &ScenarioEditorHeight,
          &ScenarioEditorTop,  &ScenarioEditorLeft,  &WarnIfNotSaved,      &KeptPreference24,
          &PreloadFolder,      &NoNewVersionAdvice,  &KeptPreference27,    &ListWindowWidth,
          &ListWindowHeight,   &ListWindowTop,       &ListWindowLeft,      &ConverterChoice};
}

// Reports failure by returning false. An empty field counts as 0, while "12x" fails because stod
// uses only 2 of its 3 characters.
bool ParseNumber(const std::string& field, double& value) {
  const std::string t = cp1252::Upper(field);
  if (t == "#TRUE#") { value = -1; return true; }
  if (t == "#FALSE#") { value = 0; return true; }
  if (t.empty()) { value = 0; return true; }
  try {
    size_t used = 0;
    value = std::stod(t, &used);
    // "nan" and "inf" read as numbers but are none a preference can hold.
    return used == t.size() && std::isfinite(value);
  } catch (...) {
    return false;
  }
}

// Assigns only after the checks pass, so a throw leaves the slot's old value in place.
void Convert(const std::string& field, bool quoted, const Slot& slot) {
  if (auto* s = std::get_if<std::string*>(&slot)) {
    **s = field;
    return;
  }
  if (auto* b = std::get_if<bool*>(&slot)) {
    const std::string t = cp1252::Upper(field);
    if (t == "#TRUE#" || t == "TRUE") { **b = true; return; }
    if (t == "#FALSE#" || t == "FALSE") { **b = false; return; }
    double n = 0;
    // The words above are accepted even in quotes, a number only without them; any nonzero number
    // means true.
    if (!quoted && ParseNumber(field, n)) { **b = n != 0; return; }
    throw RuntimeError(errnum::kTypeMismatch);
  }
  double n = 0;
  if (quoted || !ParseNumber(field, n)) throw RuntimeError(errnum::kTypeMismatch);
  // The range is tested after rounding: 32767.4 becomes 32767 and fits, 32767.5 becomes 32768 and
  // overflows.
  const double rounded = vb::BankersRound(n);
  if (rounded < -32768 || rounded > 32767) throw RuntimeError(errnum::kOverflow);
  *std::get<int16_t*>(slot) = static_cast<int16_t>(rounded);
}

}  // namespace

std::string PreferencesFilePath() { return paths::ProgramFile(kFileName); }

void ReadPreferences(Preference14Holder holder,
                     const std::function<bool(const RuntimeError&)>& conversionFailure) {
  std::optional<std::string> bytes = fileops::ReadFileBytes(PreferencesFilePath());
  if (!bytes) return;
  vb::InputFields fields(std::move(*bytes));
  for (const Slot& slot : Slots(holder)) {
    // Past the end of a short file every further value keeps its default.
    const std::optional<vb::InputFields::Field> field = fields.Next();
    if (!field) return;
    try {
      Convert(field->Value(), field->quoted, slot);
    } catch (const RuntimeError& e) {
      // Values converted before the failure stay. When reading goes on, the bad field is already
      // consumed, so the next field still meets its own slot.
      if (!conversionFailure || !conversionFailure(e)) return;
    }
  }
}

void WritePreferences(Preference14Holder holder) {
  std::string text;
  std::vector<Slot> values = Slots(holder);
  if (converter::KindNamed(ConverterChoice) == converter::Kind::Native) values.pop_back();
  for (const Slot& slot : values) {
    if (auto* s = std::get_if<std::string*>(&slot)) text += "\"" + **s + "\"";
    else if (auto* b = std::get_if<bool*>(&slot)) text += **b ? "#TRUE#" : "#FALSE#";
    else text += std::to_string(*std::get<int16_t*>(slot));
    text += "\r\n";
  }
  // The old file stays until the new one is complete.
  try {
    fileops::ReplaceFileBytes(paths::ToNative(PreferencesFilePath()), text);
  } catch (const RuntimeError&) {
    // Callers see this one error number, whichever RuntimeError the replacement raised.
    throw RuntimeError(errnum::kPathFileAccess);
  }
}
