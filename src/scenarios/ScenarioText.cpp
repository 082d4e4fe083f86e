/*
 * Finds and changes single values in scenario and blueprint XML by searching the text directly,
 * without building a tree. FindFrom and FindBack do the searching, ignoring letter case through
 * one shared folding table, and the readers and writers for details, names, times and stock build
 * on them. Offsets inside are counted from 0 with npos for "not found", but the positions
 * exchanged with callers count from 1 with 0 for "not found", so each crossing adds or subtracts
 * 1. Names also depend on the shared LanguageName, and stock details on SimulatorPath.
 */
#include "scenarios/ScenarioText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/Converter.h"
#include "foundation/ElementText.h"
#include "foundation/ErrorModule.h"
#include "foundation/RandomId.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/PlainName.h"
#include "platform/RuntimeError.h"
#include "platform/VbHelpers.h"
#include "platform/WorkFolder.h"
#include "scenarios/ScenarioEditorShared.h"

namespace scenarios {
namespace {

constexpr const char* kModule = "frmCorvistan";
constexpr size_t npos = std::string::npos;

// Each 1252 byte folded to lower case, read from one table held here: the searches below
// compare every byte of a scenario of many megabytes, and a call per byte costs more than
// the compare.
struct Folding {
  // Indexed by unsigned values: a plain char may be negative for bytes above 127, so each lookup
  // casts first.
  unsigned char lower[256];
  Folding() {
    for (int c = 0; c < 256; ++c) lower[c] = cp1252::ToLower(static_cast<unsigned char>(c));
  }
};
// The table is filled at the first call and kept. The searches fetch its pointer once and pass it
// on, so the check for that first call is not repeated per byte.
const Folding& Fold() {
  static const Folding folding;
  return folding;
}

bool SameFrom(const unsigned char* lower, std::string_view text, size_t at, std::string_view what) {
  // A match may end exactly at the end of the text, but never run past it.
  if (at + what.size() > text.size()) return false;
  for (size_t k = 0; k < what.size(); ++k)
    if (lower[static_cast<unsigned char>(text[at + k])] != lower[static_cast<unsigned char>(what[k])]) return false;
  return true;
}

// The bytes a search's first byte may be in the text: the byte itself and, for a letter,
// the other letter of the same lower case (1252 letters come in pairs at most; a byte
// folding to itself alone gives one). Compared as they are, without folding.
struct FirstBytes {
  char one, other;
  bool two;
};
// For "S" the loop finds "s" and sets `two`; for "<", with which most searched tags begin, there
// is no partner and a single byte search is enough.
FirstBytes FirstBytesOf(const unsigned char* lower, char first) {
  FirstBytes bytes{first, first, false};
  const unsigned char folded = lower[static_cast<unsigned char>(first)];
  for (int c = 0; c < 256; ++c)
    if (static_cast<char>(c) != first && lower[c] == folded) {
      bytes.other = static_cast<char>(c);
      bytes.two = true;
      break;
    }
  return bytes;
}

// The end of the localised block that starts at or after `from` (0-based): its closing
// tag, or npos when the text has none.
size_t BlockEnd(std::string_view text, size_t from) {
  // When the tag is missing, the npos goes on as the `end` of later searches, and FindFrom cuts it
  // to the text's length: an unclosed block then reaches to the end of the text.
  return FindFrom(text, "</Localisation-cUserLocalisedString", from);
}

// The text of one language element of a block: where its start tag begins and where its
// text lies (between the last ">" before its closing tag and that tag). Nothing when
// the element, or its closing tag, is not there before `end`.
struct LanguageSpan {
  size_t open = npos, textStart = 0, textEnd = 0;
  bool Found() const { return open != npos; }
};
// `language` is matched as the beginning of a tag name, so attributes may follow it. An element
// without text is still Found, with textStart equal to textEnd, which lets PutName fill it.
LanguageSpan FindLanguage(std::string_view text, const std::string& language, size_t from, size_t end) {
  LanguageSpan span;
  if (language.empty()) return span;
  const size_t open = FindFrom(text, "<" + language, from, end);
  if (open == npos) return span;
  const size_t close = FindFrom(text, "</" + language, open + 1, end);
  if (close == npos) return span;
  const size_t gt = text.rfind('>', close - 1);
  // A ">" before `open` belongs to an earlier tag, so this element's start tag was never closed.
  if (gt == npos || gt < open) return span;
  span.open = open;
  span.textStart = gt + 1;
  span.textEnd = close;
  return span;
}

// The sign is put in front of the padded number, so the five digits before the point stay: -300
// gives "-00300.0000", where formatting the negative number directly would give "-0300.0000".
std::string TimeText(double seconds) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%010.4f", std::fabs(seconds));
  return seconds < 0 ? "-" + std::string(buffer) : std::string(buffer);
}

}  // namespace

// LocalisedName moves its search start to each element it finds, so this order must match the
// order in which the languages stand in a block.
const char* const kFallbackLanguages[5] = {"English", "French", "Italian", "German", "Spanish"};

size_t FindFrom(std::string_view text, std::string_view what, size_t from, size_t end) {
  if (end > text.size()) end = text.size();
  // The length is compared by subtraction, after `from` is known to lie below `end`, so that
  // neither side can overflow or wrap.
  if (what.empty() || from >= end || what.size() > end - from) return npos;
  const unsigned char* lower = Fold().lower;
  // The last place where a match can begin and still lie wholly before `end`.
  const size_t last = end - what.size();
  const FirstBytes first = FirstBytesOf(lower, what[0]);
  // Where each first byte next stands at or after `at` (npos: none before `last`); the
  // one nearer is tried, and only it is looked for again.
  const auto next = [&text, last](char byte, size_t at) {
    const void* hit = std::memchr(text.data() + at, byte, last - at + 1);
    return hit ? static_cast<size_t>(static_cast<const char*>(hit) - text.data()) : npos;
  };
  size_t one = next(first.one, from);
  size_t other = first.two ? next(first.other, from) : npos;
  while (one != npos || other != npos) {
    // npos is the largest value, so a first byte with no further hit loses to the other one.
    // Taking the nearer candidate first makes the result the earliest match.
    const bool takeOne = one <= other;
    const size_t at = takeOne ? one : other;
    if (SameFrom(lower, text, at, what)) return at;
    // No later start is possible, and going on would hand `next` a place beyond `last`, where its
    // length no longer makes sense.
    if (at == last) return npos;
    if (takeOne) one = next(first.one, at + 1);
    else other = next(first.other, at + 1);
  }
  return npos;
}

size_t FindBack(std::string_view text, std::string_view what, size_t before, size_t floor) {
  if (what.empty() || before > text.size()) before = text.size();
  if (what.size() > before) return npos;
  const unsigned char* lower = Fold().lower;
  const FirstBytes first = FirstBytesOf(lower, what[0]);
  // Tests the places from `before` minus the length of `what` down to `floor`, which is included.
  // With `before` 10 and three characters it starts at 7, so a match never reaches beyond
  // `before`.
  for (size_t at = before - what.size() + 1; at-- > floor;) {
    const char c = text[at];
    if ((c == first.one || c == first.other) && SameFrom(lower, text, at, what)) return at;
    if (at == 0) break;
  }
  return npos;
}

void ReportToEditor(const RuntimeError& failure) { ReportError(kModule, failure); }

void GetDetail(const std::string& text, int32_t& position, const std::string& tag, std::string& value,
               const FailureSink& report) {
  // A position of 0, left by a search that failed, starts again at the beginning of the text, so
  // one missing element does not block the reading of the next.
  if (position == 0) position = 1;
  elementtext::ReadValue(text, position, tag, value, report);
}

void GetDetail(const std::string& text, int32_t& position, const std::string& tag, std::string& value) {
  const ProcedureScope procedure("GetDetail");
  GetDetail(text, position, tag, value, ReportToEditor);
}

void PutDetail(std::string& text, int32_t& position, const std::string& tag, const std::string& value) {
  const ProcedureScope procedure("PutDetail");
  // Unlike GetDetail, a write does not start over from the beginning, where it could hit another
  // element of the same name; it reports the error and changes nothing.
  if (position < 1) {
    ReportToEditor(RuntimeError(errnum::kInvalidProcedureCall));
    return;
  }
  elementtext::ReplaceValue(text, position, tag, vb::Trim(value), ReportToEditor, false);
}

// An element that is there but empty counts as no name, so the fallbacks are tried: with an empty
// French element and the English text "Yard" the result is "Yard". When none has text the result
// is empty.
std::string LocalisedName(const std::string& text, int32_t position, const std::string& language) {
  const size_t from = position > 0 ? static_cast<size_t>(position - 1) : 0;
  const size_t end = BlockEnd(text, from);
  LanguageSpan span = FindLanguage(text, language, from, end);
  std::string name = span.Found() ? text.substr(span.textStart, span.textEnd - span.textStart) : std::string();
  size_t searchFrom = from;
  for (const char* fallback : kFallbackLanguages) {
    if (!name.empty()) break;
    span = FindLanguage(text, fallback, searchFrom, end);
    if (!span.Found()) continue;
    // Moves on even when this element proves empty, so the next fallback is sought only behind it.
    searchFrom = span.open;
    name = text.substr(span.textStart, span.textEnd - span.textStart);
  }
  return name;
}

void GetName(const std::string& text, int32_t position, std::string& name) {
  name = LocalisedName(text, position, LanguageName);
}

// Writes the same name into the user's language, English and the other languages found, exactly as
// passed, so the caller must encode it first.
void PutName(std::string& text, int32_t position, const std::string& name) {
  const ProcedureScope procedure("PutName");
  const size_t from = position > 0 ? static_cast<size_t>(position - 1) : 0;
  const size_t end = BlockEnd(text, from);
  const LanguageSpan own = FindLanguage(text, LanguageName, from, end);
  const LanguageSpan english = FindLanguage(text, "English", from, end);
  // Without both elements nothing is written and nothing is reported; a caller that has to know
  // must check the block beforehand.
  if (!own.Found() || !english.Found()) return;
  std::vector<LanguageSpan> spans{own, english};
  // Italian, German and Spanish are looked for only when French follows English, each behind the
  // one found before.
  LanguageSpan previous = FindLanguage(text, "French", english.open, end);
  if (previous.Found()) {
    spans.push_back(previous);
    size_t searchFrom = previous.open;
    for (const char* language : {"Italian", "German", "Spanish"}) {
      const LanguageSpan span = FindLanguage(text, language, searchFrom, end);
      if (!span.Found()) continue;
      spans.push_back(span);
      searchFrom = span.open;
    }
  }
  // Replace from the back, so that the earlier places stay where they were found.
  std::sort(spans.begin(), spans.end(), [](const LanguageSpan& a, const LanguageSpan& b) { return a.open > b.open; });
  // The user's language can be one of the five, and then its span is listed twice. Writing it
  // twice would use an outdated length: "Yard" replaced by "Yard pilot" would become "Yard pilot
  // pilot".
  spans.erase(std::unique(spans.begin(), spans.end(),
                          [](const LanguageSpan& a, const LanguageSpan& b) { return a.open == b.open; }),
              spans.end());
  for (const LanguageSpan& span : spans) text.replace(span.textStart, span.textEnd - span.textStart, name);
}

// `seconds` carries the shift in and the new time out, so a caller moving several elements by the
// same amount must set it again before each call. On failure the position becomes 0 and `seconds`
// keeps its value.
void PutTime(std::string& text, int32_t& position, const std::string& tag, double& seconds) {
  if (position < 1) {
    position = 0;
    return;
  }
  const size_t open = FindFrom(text, "<" + tag, static_cast<size_t>(position - 1));
  const size_t gt = open == npos ? npos : text.find('>', open);
  const size_t close = gt == npos ? npos : FindFrom(text, "</" + tag, gt);
  if (close == npos) {
    position = 0;
    return;
  }
  double sum = vb::BankersRound(vb::Val(elementtext::StoredSlice(text, gt + 1, close - gt - 1))) + seconds;
  // Wraps past midnight by one day: 82800 plus 7200 is 90000 and becomes 3600. Exactly 86400 is
  // kept.
  if (sum > 86400) sum -= 86400;
  text.replace(gt + 1, close - gt - 1, TimeText(sum));
  seconds = sum;
  position = static_cast<int32_t>(close + 1);
}

void ChangeTimes(std::string& scenarioXml, double seconds, const std::function<void()>& afterEach) {
  // One pass that builds the new text: each StartTime changed as PutTime changes it,
  // without copying the whole scenario once per element.
  std::string result;
  result.reserve(scenarioXml.size() + 64);
  size_t copied = 0;
  size_t at = 0;
  for (;;) {
    const size_t open = FindFrom(scenarioXml, "<StartTime", at);
    const size_t gt = open == npos ? npos : scenarioXml.find('>', open);
    const size_t close = gt == npos ? npos : FindFrom(scenarioXml, "</StartTime", gt);
    // An element without its end stops the pass; what follows the last changed time is then copied
    // as it stands.
    if (close == npos) break;
    double sum = vb::BankersRound(vb::Val(elementtext::StoredSlice(scenarioXml, gt + 1, close - gt - 1))) + seconds;
    if (sum > 86400) sum -= 86400;
    result.append(scenarioXml, copied, gt + 1 - copied);
    result += TimeText(sum);
    copied = close;
    at = close;
    // Called once per changed time, while the caller's text is still the old one; the new text is
    // put in place after the loop.
    if (afterEach) afterEach();
  }
  // `copied` is 0 only when no time was changed, because a closing tag cannot stand at the very
  // start.
  if (copied == 0) return;
  result.append(scenarioXml, copied, npos);
  scenarioXml.swap(result);
}

// Exchanges the first two "e" elements after InitialLevel, keeping the text between them in place:
// values 1 and 2 become 2 and 1.
void SwapCoal(std::string& vehicleText) {
  const size_t level = FindFrom(vehicleText, "<InitialLevel");
  const size_t first = level == npos ? npos : FindFrom(vehicleText, "<e", level + 1);
  // Starting two characters on skips the "<e" itself, so that a bare start tag's own "e>" is not
  // taken for the end of the element.
  const size_t firstClose = first == npos ? npos : FindFrom(vehicleText, "e>", first + 2);
  const size_t second = firstClose == npos ? npos : FindFrom(vehicleText, "<e", firstClose + 2);
  const size_t secondClose = second == npos ? npos : FindFrom(vehicleText, "e>", second + 2);
  // A miss at any step above is handed down as npos, so this one test covers them all, before the
  // text is touched.
  if (secondClose == npos) throw RuntimeError(errnum::kInvalidProcedureCall);
  const size_t firstEnd = firstClose + 2, secondEnd = secondClose + 2;
  std::string result = vehicleText.substr(0, first);
  result.append(vehicleText, second, secondEnd - second);
  result.append(vehicleText, firstEnd, second - firstEnd);
  result.append(vehicleText, first, firstEnd - first);
  result.append(vehicleText, secondEnd, npos);
  vehicleText.swap(result);
}

std::string NumberFromList(const std::string& listText, double draw, const FailureSink& report) {
  const size_t item = FindFrom(listText, "<cCSVItem");
  const size_t name = FindFrom(listText, "<Name");
  if (name == npos) return {};
  // The distance from the first item to its Name, used as the length of one step through the list;
  // without an item tag it is measured from the text's start.
  const long step = static_cast<long>(name + 1) - (item == npos ? 0 : static_cast<long>(item + 1));
  long count = 0;
  for (size_t at = name; at != npos && count <= 20; at = FindFrom(listText, "<Name", at + 1)) ++count;
  // With 12 names and a draw of 0.55 this gives floor(10 * 0.55 + 1) = 6, and the Name at or after
  // six steps is read. Counting stops at 21 names, so longer lists are drawn from near their
  // beginning.
  long k = static_cast<long>(std::floor(static_cast<double>(count - 2) * draw + 1));
  // Happens with a single Name, where the factor is -1 and the result falls between 0 and 1.
  if (k == 0) k = 1;
  std::string number;
  int32_t position = static_cast<int32_t>(step * k);
  GetDetail(listText, position, "Name", number, report);
  return number;
}

void StockDetailsOfText(const std::string& text, std::string& csvFile, std::string& mass, int16_t& fuelOrder,
                        const FailureSink& report) {
  const size_t component = FindFrom(text, "<RailVehicleComponent");
  int32_t position = component == npos ? 1 : static_cast<int32_t>(component + 1);
  GetDetail(text, position, "CsvFile", csvFile, report);
  if (position == 0) position = 1;
  GetDetail(text, position, "Mass", mass, report);
  const size_t coal = FindFrom(text, "CoalFuel");
  const size_t water = FindFrom(text, "WaterFuel");
  // 0 means no coal, 1 that water stands after coal, and 2 that water stands before coal or is
  // missing.
  fuelOrder = coal == npos ? 0 : (water != npos && water > coal ? 1 : 2);
}

void GetStockDetails(const std::string& blueprintPath, std::string& workingName, std::string& mass,
                     std::string& number, int16_t& fuelOrder) {
  const ProcedureScope procedure("GetStockDetails");
  // Changes the caller's string as well, which ends in "xml" afterwards.
  if (workingName.size() >= 3 && cp1252::EqualsNoCase(workingName.substr(workingName.size() - 3), "bin"))
    workingName.replace(workingName.size() - 3, 3, "xml");
  std::string text;
  RunStep(kModule, [&] {
    const std::string work =
        paths::Join(workfolder::Ensure(kScenarioEditorWorkFolder), paths::PlainWorkName(workingName, "stock.xml"));
    // If the conversion returns false, `text` stays empty and the steps below run on an empty
    // text.
    if (converter::ToXml(blueprintPath, work)) ReadTextFile(work, text);
  });
  std::string csvFile;
  StockDetailsOfText(text, csvFile, mass, fuelOrder, ReportToEditor);
  number.clear();
  RunStep(kModule, [&] {
    const std::string list = (paths::InternalPath(SimulatorPath) / "Assets" / (csvFile + ".dcsv")).Text();
    // Leaves this step only; `number` was cleared before it and so stays empty when there is no
    // list.
    if (csvFile.empty() || !FileExists(list)) return;
    std::string listText;
    ReadTextFile(list, listText);
    number = NumberFromList(listText, RandomFraction());
  });
}

void NewRandomId(std::string& identifier) { identifier = NewRandomIdentifier(RandomIdForm::NineDigits); }

// Compares each entry with its direct neighbour, so the source must be sorted: "a|x", "A|x", "b|y"
// gives "a|x", "b|y", keeping the first spelling. The two vectors must be different objects,
// because the target is cleared first.
void RemD2(const std::vector<std::string>& source, std::vector<std::string>& target) {
  target.clear();
  if (source.empty()) return;
  target.push_back(source[0]);
  for (size_t i = 1; i < source.size(); ++i)
    if (!source[i].empty() && !cp1252::EqualsNoCase(source[i], source[i - 1])) target.push_back(source[i]);
}

// The way back from StartTimeSeconds: "23400.0000" gives 6 hours and 1800 remaining seconds, so
// "0630". Seconds beyond the full minute are dropped.
std::string FourDigitTime(const std::string& seconds) {
  const double s = vb::Val(seconds);
  const double hours = std::floor(s / 3600);
  const double rounded = vb::BankersRound(s);
  const double minutes = std::floor(std::fmod(rounded, 3600) / 60);
  return vb::ZeroPad(static_cast<long long>(hours), 2) + vb::ZeroPad(static_cast<long long>(minutes), 2);
}

}  // namespace scenarios
