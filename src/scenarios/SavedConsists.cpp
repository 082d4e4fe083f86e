#include "scenarios/SavedConsists.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "foundation/ElementText.h"
#include "foundation/RandomId.h"
#include "foundation/StagedReplace.h"
#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/WorkFolder.h"

namespace savedconsists {

namespace {

constexpr std::string_view kRecordClose = "\t\t\t</ConsistEntry>\r\n\t\t</cConsistTemplate>\r\n";

// Searches in the text without regard to letter case: a lower-case copy holds the same
// positions, so every search is one pass over it.
class Text {
 public:
  explicit Text(const std::string& text) : text_(text), lower_(cp1252::Lower(text)) {}

  // The next `lowerNeedle` at or after `from`, before `end`; npos when none.
  size_t Find(std::string_view lowerNeedle, size_t from, size_t end = std::string::npos) const {
    const size_t at = lower_.find(lowerNeedle, from);
    if (at == std::string::npos || (end != std::string::npos && at + lowerNeedle.size() > end))
      return std::string::npos;
    return at;
  }

  // The value of the next element `lowerTag` at or after `pos` and before `end`: the
  // text between the ">" of its opening tag and its closing tag (empty for <tag/>).
  // `pos` moves past the value; false, `pos` unchanged, when there is none.
  bool Value(std::string_view lowerTag, size_t& pos, size_t end, std::string& value) const {
    size_t at = pos;
    while (true) {
      at = Find(std::string("<").append(lowerTag), at, end);
      if (at == std::string::npos) return false;
      const size_t after = at + 1 + lowerTag.size();
      const char next = after < lower_.size() ? lower_[after] : '\0';
      if (next == '>' || next == '/' || std::isspace(static_cast<unsigned char>(next))) break;
      at = after;  // a longer name that begins alike
    }
    const size_t gt = Find(">", at, end);
    if (gt == std::string::npos) return false;
    if (lower_[gt - 1] == '/') {
      value.clear();
      pos = gt + 1;
      return true;
    }
    const size_t close = Find(std::string("</").append(lowerTag), gt + 1, end);
    if (close == std::string::npos) return false;
    value = text_.substr(gt + 1, close - gt - 1);
    pos = close;
    return true;
  }

  const std::string& Original() const { return text_; }

 private:
  const std::string& text_;
  std::string lower_;
};

// Whether a blueprint's file is there; asked once per file (a consist file repeats its
// wagons many times).
class BlueprintFiles {
 public:
  explicit BlueprintFiles(std::string simulatorPath) : assets_(paths::Join(simulatorPath, "Assets")) {}

  // The missing file's path, or empty when the file is there. The file is named by the
  // row's values as a person reads them, each decoded and then joined to the folder.
  std::string Missing(const Row& row) {
    std::string path = (paths::InternalPath(assets_) / XmlTextShown(row.provider) / XmlTextShown(row.product) /
                        XmlTextShown(row.path))
                           .Text();
    if (path.size() >= 4 && cp1252::EqualsNoCase(std::string_view(path).substr(path.size() - 4), ".xml"))
      path.replace(path.size() - 4, 4, ".bin");
    const auto [it, added] = known_.try_emplace(path);
    if (added && !FileExists(path)) it->second = path;
    return it->second;
  }

 private:
  std::string assets_;
  std::unordered_map<std::string, std::string> known_;
};

// The rows of one record between `start` and `end`; false when it cannot be listed.
bool ReadRecord(const Text& t, size_t start, size_t end, std::vector<Row>& rows) {
  const std::string& text = t.Original();
  Row consist;
  const size_t id = t.Find("d:id", start, end);
  const size_t firstGt = t.Find(">", start, end);
  if (id == std::string::npos || firstGt == std::string::npos || id + 6 > firstGt) return false;
  consist.id = text.substr(id + 6, firstGt - 1 - (id + 6));
  size_t pos = t.Find("<name>", start, end);
  if (pos == std::string::npos) return false;
  for (const char* language : {"english", "french", "italian", "german", "spanish"}) {
    size_t at = pos;
    std::string value;
    if (!t.Value(language, at, end, value)) continue;  // a language the record lacks
    pos = at;
    if (!value.empty()) {
      consist.name = value;
      break;
    }
  }
  if (!t.Value("key", pos, end, consist.key)) return false;
  size_t entry = t.Find("<cconsisttemplateentry", pos, end);
  if (entry == std::string::npos) return false;  // a consist without vehicles
  while (entry != std::string::npos) {
    const size_t entryEnd = std::min(end, [&] {
      const size_t close = t.Find("</cconsisttemplateentry>", entry, end);
      return close == std::string::npos ? end : close;
    }());
    Row row = consist;
    const size_t quote1 = t.Find("\"", entry, entryEnd);
    const size_t quote2 = quote1 == std::string::npos ? quote1 : t.Find("\"", quote1 + 1, entryEnd);
    if (quote2 == std::string::npos) return false;
    row.entryId = elementtext::StoredSlice(text, quote1 + 1, quote2 - quote1 - 1);
    size_t p = quote2 + 1;
    if (!t.Value("provider", p, entryEnd, row.provider) || !t.Value("product", p, entryEnd, row.product) ||
        !t.Value("blueprintid", p, entryEnd, row.path) || !t.Value("flipped", p, entryEnd, row.flip))
      return false;
    rows.push_back(std::move(row));
    entry = t.Find("<cconsisttemplateentry", entryEnd, end);
  }
  return true;
}

void CloseRecord(std::string& text) {
  text += kRecordClose;
}

// A template cut once at its placeholders, found as Fill finds them: the text between
// them and, for each gap, which value fills it. A save fills the same two templates for
// every row, and cutting them once keeps its time to the copying of the text.
struct CutTemplate {
  std::vector<std::string_view> texts;  // one more than `gapValues`
  std::vector<size_t> gapValues;        // the placeholder (its index) in each gap
};

CutTemplate Cut(std::string_view text, const std::vector<std::string_view>& placeholders) {
  CutTemplate cut;
  size_t i = 0, start = 0;
  while (i < text.size()) {
    bool replaced = false;
    const unsigned char lower = cp1252::ToLower(static_cast<unsigned char>(text[i]));
    for (size_t k = 0; k < placeholders.size(); ++k) {
      const std::string_view placeholder = placeholders[k];
      if (placeholder.empty() || cp1252::ToLower(static_cast<unsigned char>(placeholder[0])) != lower) continue;
      if (cp1252::EqualsNoCase(text.substr(i, placeholder.size()), placeholder)) {
        cut.texts.push_back(text.substr(start, i - start));
        cut.gapValues.push_back(k);
        i += placeholder.size();
        start = i;
        replaced = true;
        break;
      }
    }
    if (!replaced) ++i;
  }
  cut.texts.push_back(text.substr(start));
  return cut;
}

// Appends the cut template with `values[k]` in each gap of placeholder k.
void AppendFilled(std::string& out, const CutTemplate& cut, const std::string_view* values) {
  for (size_t k = 0; k < cut.gapValues.size(); ++k) {
    out += cut.texts[k];
    out += values[cut.gapValues[k]];
  }
  out += cut.texts.back();
}

// The placeholders of the entry and name templates, in the order of their values.
const std::vector<std::string_view> kEntryPlaceholders{"aaaaa", "bbbbb", "ccccc", "ddddd", "eeeee"};
const std::vector<std::string_view> kNamePlaceholders{"zzzzz", "xxxxx", "yyyyy"};

void AppendEntry(std::string& out, const CutTemplate& entry, const std::string& entryId, const std::string& provider,
                 const std::string& product, const std::string& path, const std::string& flip) {
  const std::string_view values[] = {entryId, provider, product, path, flip};
  AppendFilled(out, entry, values);
}

void AppendName(std::string& out, const CutTemplate& name, const std::string& id, const std::string& shown,
                const std::string& key) {
  const std::string_view values[] = {id, shown, key};
  AppendFilled(out, name, values);
}

std::string FilledEntry(const Templates& templates, const std::string& entryId, const std::string& provider,
                        const std::string& product, const std::string& path, const std::string& flip) {
  std::string out;
  AppendEntry(out, Cut(templates.entry, kEntryPlaceholders), entryId, provider, product, path, flip);
  return out;
}

std::string FilledName(const Templates& templates, const std::string& id, const std::string& name,
                       const std::string& key) {
  std::string out;
  AppendName(out, Cut(templates.name, kNamePlaceholders), id, name, key);
  return out;
}

}  // namespace

std::string RowText(const Row& row) {
  return row.name + '\t' + row.key + '\t' + row.id + '\t' + row.provider + '\t' + row.product + '\t' + row.path +
         '\t' + row.flip + '\t' + row.entryId;
}

Row RowOf(const std::vector<std::string>& cells) {
  auto cell = [&](int column) { return column < static_cast<int>(cells.size()) ? cells[column] : std::string(); };
  return Row{cell(kName), cell(kKey),  cell(kId),   cell(kProvider),
             cell(kProduct), cell(kPath), cell(kFlip), cell(kEntryId)};
}

bool Parse(const std::string& xml, const std::string& simulatorPath, Contents& contents) {
  contents = Contents{};
  const Text t(xml);
  size_t first = t.Find("<cconsisttemplate", 0);
  if (first == std::string::npos) {
    // A record set whose record list is empty (every consist deleted) holds no record.
    if (const size_t close = t.Find("</record", 0); close != std::string::npos) {
      contents.head = xml.substr(0, close);
      return true;
    }
    if (const size_t empty = t.Find("<record/>", 0); empty != std::string::npos) {
      contents.head = xml.substr(0, empty) + "<Record>\r\n\t\t";
      return true;
    }
    return false;
  }
  contents.head = xml.substr(0, first);
  BlueprintFiles files(simulatorPath);
  size_t start = t.Find("<cconsisttemplate d", 0);
  while (start != std::string::npos) {
    const size_t close = t.Find("</cconsisttemplate>", start);
    const size_t end = close == std::string::npos ? xml.size() : close + std::string_view("</cconsisttemplate>").size();
    std::vector<Row> rows;
    if (ReadRecord(t, start, end, rows)) {
      contents.recordStarts.push_back(contents.rows.size());
      for (Row& row : rows) {
        if (std::string missing = files.Missing(row); !missing.empty()) contents.missing.push_back(std::move(missing));
        contents.rows.push_back(std::move(row));
      }
    } else {
      contents.kept.push_back(elementtext::StoredSlice(xml, start, end - start));
    }
    start = t.Find("<cconsisttemplate d", end);
  }
  return true;
}

ReadResult Read(converter::Kind kind, const std::string& file, const std::string& workXml,
                const std::string& simulatorPath) {
  ReadResult result;
  std::string xml;
  const converter::Result converted = converter::ToXmlText(kind, file, workXml, xml);
  if (!converted) {
    result.status = ReadStatus::NotConverted;
    result.problem = converted.Details();
    return result;
  }
  result.status = Parse(xml, simulatorPath, result.contents) ? ReadStatus::Read : ReadStatus::Invalid;
  result.kept = converted.kept;
  return result;
}

std::string LoadTemplates(Templates& templates) {
  const std::pair<const char*, std::string*> files[] = {{"ConsistHeader.txt", &templates.header},
                                                         {"ConsistName.txt", &templates.name},
                                                         {"ConsistTemplateEntry.txt", &templates.entry}};
  for (const auto& [name, text] : files) {
    const std::string path = paths::ProgramFile(std::string("Templates\\") + name);
    ReadTextFile(path, *text);
    if (text->empty()) return "The template " + paths::DisplayText(path) + " is missing or empty.";
  }
  return {};
}

std::string Fill(std::string_view text, const std::vector<std::pair<std::string_view, std::string_view>>& values) {
  std::vector<std::string_view> placeholders, filled;
  for (const auto& [placeholder, value] : values) {
    placeholders.push_back(placeholder);
    filled.push_back(value);
  }
  std::string out;
  out.reserve(text.size() + 64);
  AppendFilled(out, Cut(text, placeholders), filled.data());
  return out;
}

std::string NewHead(const Templates& templates) { return Fill(templates.header, {{"qqqqq", NewIdentifier()}}); }

struct RebuiltText::State {
  State(const std::string& head, const std::string& tail, size_t rowCount, RowAt rowAt,
        const std::vector<std::string>& kept, const Templates& templates)
      : head(head), tail(tail), rowCount(rowCount), rowAt(std::move(rowAt)), kept(kept), templates(templates),
        entry(Cut(templates.entry, kEntryPlaceholders)), name(Cut(templates.name, kNamePlaceholders)) {}

  // The next part of the text appended to `out`: the head, rows until `out` holds
  // `atLeast` bytes (or the last row), the close of the last record, each kept record,
  // the tail. False when nothing is left.
  bool More(std::string& out, size_t atLeast) {
    switch (step) {
      case Step::Head:
        out += head;
        step = Step::Rows;
        return true;
      case Step::Rows:
        while (row < rowCount && out.size() < atLeast) Append(out, rowAt(row++));
        if (row == rowCount) {
          if (anyRow) {
            CloseRecord(out);
            out += '\t';
          }
          step = Step::Kept;
        }
        return true;
      case Step::Kept:
        if (keptAt < kept.size()) {
          out += kept[keptAt++];
          out += "\r\n\t";
        } else {
          step = Step::Tail;
        }
        return true;
      case Step::Tail:
        out += tail;
        step = Step::Done;
        return true;
      case Step::Done:
        break;
    }
    return false;
  }

  // A row whose name differs (letter case aside) from the row before starts a record.
  void Append(std::string& out, const Row& r) {
    if (!anyRow || !cp1252::EqualsNoCase(previous, r.name)) {
      if (anyRow) {
        CloseRecord(out);
        out += '\t';
      }
      AppendName(out, name, r.id, r.name, r.key);
      previous.assign(r.name);
      anyRow = true;
    }
    out += '\t';
    AppendEntry(out, entry, r.entryId, r.provider, r.product, r.path, r.flip);
  }

  const std::string& head;
  const std::string& tail;
  const size_t rowCount;
  const RowAt rowAt;
  const std::vector<std::string>& kept;
  const Templates& templates;
  const CutTemplate entry, name;

  enum class Step { Head, Rows, Kept, Tail, Done } step = Step::Head;
  size_t row = 0, keptAt = 0;
  std::string previous;  // the name of the record being written
  bool anyRow = false;
  std::string piece;  // made and not yet read, from `taken` on
  size_t taken = 0;
};

RebuiltText::RebuiltText(const std::string& head, const std::string& tail, size_t rowCount, RowAt rowAt,
                         const std::vector<std::string>& kept, const Templates& templates)
    : state_(std::make_unique<State>(head, tail, rowCount, std::move(rowAt), kept, templates)) {}

RebuiltText::~RebuiltText() = default;

std::size_t RebuiltText::Read(char* buffer, std::size_t size) {
  // Made in pieces of about this size, each read while it is still in the processor's
  // cache.
  constexpr size_t kPiece = size_t{64} << 10;
  State& s = *state_;
  size_t done = 0;
  while (done < size) {
    if (s.taken == s.piece.size()) {
      s.piece.clear();
      s.taken = 0;
      if (!s.More(s.piece, kPiece)) break;
      continue;
    }
    const size_t n = std::min(size - done, s.piece.size() - s.taken);
    std::memcpy(buffer + done, s.piece.data() + s.taken, n);
    s.taken += n;
    done += n;
  }
  return done;
}

std::string RebuiltText::Rest() {
  State& s = *state_;
  std::string text;
  size_t keptSize = 0;
  for (const std::string& record : s.kept) keptSize += record.size() + 4;
  // Room for every row to start a record: the text is never copied as it grows.
  text.reserve(s.piece.size() - s.taken + s.head.size() +
               (s.rowCount - s.row) * (s.templates.entry.size() + s.templates.name.size() + 256) + keptSize +
               s.tail.size());
  text.append(s.piece, s.taken);
  s.piece.clear();
  s.taken = 0;
  while (s.More(text, std::string::npos)) {
  }
  return text;
}

std::string Rebuild(const std::string& head, const std::string& tail, const std::vector<Row>& rows,
                    const std::vector<std::string>& kept, const Templates& templates) {
  return RebuiltText(head, tail, rows.size(), [&rows](size_t i) -> const Row& { return rows[i]; }, kept, templates)
      .Rest();
}

bool Append(const std::string& existing, const std::string& name, const std::vector<Vehicle>& vehicles,
            const Templates& templates, std::string& text) {
  std::string head;
  if (existing.empty()) {
    head = NewHead(templates);
  } else {
    const size_t at = Text(existing).Find("</record", 0);
    if (at == std::string::npos) return false;
    head = existing.substr(0, at);
  }
  text = head + FilledName(templates, NewIdentifier(), name, NewKey());
  for (const Vehicle& v : vehicles) text += FilledEntry(templates, NewIdentifier(), v.provider, v.product, v.path, v.flip);
  CloseRecord(text);
  text += kTail;
  return true;
}

std::string EncodeName(const std::string& typed) { return TypedTextForXml(typed); }

std::string NewIdentifier() { return NewRandomIdentifier(RandomIdForm::NineDigits); }

std::string NewKey() {
  std::string low, high;
  return NewGuidString(low, high);
}

namespace {

// Save's steps: with the built-in codec `encode` makes the binary in memory (checked as
// it is made) and the new file is staged beside the original, with no work file of the
// whole text (a hundred megabytes for a large collection) written and read back; a
// converter program is handed `whole()` in its work file.
bool SaveThrough(const std::string& file, const serz::Kept& kept,
                 const std::function<converter::Result(std::string& binary)>& encode,
                 const std::function<const std::string&()>& whole) {
  std::string problem;
  std::optional<converter::ReplaceResult> replaced;
  if (converter::CurrentKind() == converter::Kind::Native) {
    std::string binary;
    if (const converter::Result encoded = encode(binary); !encoded) {
      problem = encoded.Details();
    } else if (converter::Placed placed = converter::StageAndReplaceOrAsk(binary, file, {}); !placed.stage) {
      problem = placed.stage.Details();
    } else {
      // A file marked read-only, or with no free backup name, was asked about.
      replaced = std::move(placed.replace);
    }
  } else {
    const std::string work = workfolder::Ensure(kWorkFolder);
    const std::string workXml = paths::Join(work, "ConsistTemplates.xml");
    const std::string workBin = paths::Join(work, "ConsistTemplates.bin");
    bool written = false;
    problem = WriteTextFileProblem(workXml, whole(), written);
    if (written) {
      if (const converter::Result converted = converter::ToBin(workXml, workBin, kept); converted)
        replaced = converter::ReplaceWithBackupOrAsk(file, workBin);
      else
        problem = converted.Details();
    }
  }
  if (replaced && *replaced) {
    ui::MsgBox("Your new ConsistTemplate.bin file is now ready for use.", ui::vbInformation);
    return true;
  }
  if (replaced) problem = replaced->problem;
  ui::MsgBox("Your new ConsistTemplate.bin file was not written.\r\nNo changes have been made to the original." +
                 (problem.empty() ? std::string() : "\r\n\r\n" + problem),
             ui::vbExclamation);
  return false;
}

}  // namespace

bool Save(const std::string& file, const std::string& text, const serz::Kept& kept) {
  return SaveThrough(
      file, kept, [&](std::string& binary) { return converter::ToBinary(text, binary, kept); },
      [&]() -> const std::string& { return text; });
}

bool Save(const std::string& file, RebuiltText& text, const serz::Kept& kept) {
  std::string whole;
  return SaveThrough(
      file, kept, [&](std::string& binary) { return converter::ToBinaryFrom(text, binary, kept); },
      [&]() -> const std::string& { return whole = text.Rest(); });
}

}  // namespace savedconsists
