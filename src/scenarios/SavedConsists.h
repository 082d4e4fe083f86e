#pragma once
// The simulator's saved consists, Content\ConsistTemplates.bin: named trains the user
// can place in a scenario. The file is read and written as the converter's XML text with
// plain searches and the three text templates beside the program:
//   - head: everything before the first <cConsistTemplate (written back unchanged);
//   - records: one cConsistTemplate per consist: its d:id, the display name (the first
//     of English, French, Italian, German, Spanish that is not empty), its Key and its
//     entries (cConsistTemplateEntry: d:id, Provider, Product, BlueprintID, Flipped);
//   - tail: always "\t</Record>\r\n</cRecordSet>", written by the program.
// The consist builder lists every entry as a row of eight fields and rebuilds the whole
// file from its rows; the scenario editor's named-consist save appends one record and
// leaves the others as they are. Both write through Save (converter, verified, numbered
// backup), and both encode a name the user typed once, with EncodeName.
//
// Nothing here uses a widget or a shared value except Save and the template reader:
// Read may run on a worker.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Converter.h"

namespace savedconsists {

// Below the simulator folder.
inline constexpr const char* kFileName = "Content\\ConsistTemplates.bin";
// The work folder below TempFiles that holds the converter's work files.
inline constexpr const char* kWorkFolder = "Consists";
// What the program writes after the last record.
inline constexpr const char* kTail = "\t</Record>\r\n</cRecordSet>";

// The columns of a row, as the builder's grid shows them.
enum Column : int {
  kName = 0,      // display name
  kKey = 1,       // the consist's key (GUID text)
  kId = 2,        // the record's d:id
  kProvider = 3,
  kProduct = 4,
  kPath = 5,      // BlueprintID: path in the product folder, ending ".xml"
  kFlip = 6,      // "0" or "1"
  kEntryId = 7,   // the entry's d:id
  kColumnCount = 8,
};

// One vehicle of a saved consist: the eight fields in column order.
struct Row {
  std::string name, key, id, provider, product, path, flip, entryId;
  bool operator==(const Row&) const = default;
};
// A row as the grid's tab-separated text, and back.
std::string RowText(const Row& row);
Row RowOf(const std::vector<std::string>& cells);

// The file as read.
struct Contents {
  std::string head;
  std::string tail = kTail;
  std::vector<Row> rows;  // every entry of every listed record, in the text's order
  std::vector<size_t> recordStarts;  // the index in `rows` of each listed record's first row
  // Records that cannot be listed (no <Name>, no Key, no entries, an entry without its
  // identifier or one of its four values), as they stand in the text: a rebuild writes
  // them back after the listed records, so no save loses a consist.
  std::vector<std::string> kept;
  // One blueprint file per listed entry whose file is missing, in entry order (internal
  // paths, for the messages).
  std::vector<std::string> missing;
};

// Why a read gave no contents.
enum class ReadStatus { Read, NotConverted, Invalid };
struct ReadResult {
  ReadStatus status = ReadStatus::Invalid;
  Contents contents;
  std::string problem;  // the converter's details when it failed
  serz::Kept kept;      // what the conversion kept of the file, for Save
};

// The contents of converted text. Invalid (false) when the text holds no record and is no
// record set with an empty record list. An entry's blueprint file is
// <simulator>\Assets\<Provider>\<Product>\<BlueprintID> with its ending ".xml" read as
// ".bin"; when that is missing the path with its entities decoded is tried as well.
bool Parse(const std::string& xml, const std::string& simulatorPath, Contents& contents);
// Converts `file` (through `workXml` when a converter program runs) and parses it.
ReadResult Read(converter::Kind kind, const std::string& file, const std::string& workXml,
                const std::string& simulatorPath);

// The three templates beside the program (Templates\ConsistHeader.txt, ConsistName.txt,
// ConsistTemplateEntry.txt).
struct Templates {
  std::string header, name, entry;
};
// Reads them; the problem names a template that is missing or empty (empty when all
// three were read).
std::string LoadTemplates(Templates& templates);

// `text` with each placeholder replaced by its value, letter case aside. The template is
// read once: a value that holds a placeholder's letters stays as it is.
std::string Fill(std::string_view text, const std::vector<std::pair<std::string_view, std::string_view>>& values);

// The head of a file that does not exist yet: the header template with a new identifier.
std::string NewHead(const Templates& templates);

// The whole text rebuilt from rows in grid order: a row whose name differs (letter case
// aside) from the row before starts a record, under its own identifier and key; the
// records kept as read follow, then the tail.
std::string Rebuild(const std::string& head, const std::string& tail, const std::vector<Row>& rows,
                    const std::vector<std::string>& kept, const Templates& templates);

// The text Rebuild makes, made as it is read, a piece at a time: the built-in converter
// encodes it so, and no whole copy of it is ever held (for tens of thousands of consists
// that copy is over a hundred megabytes, written once and read once). Row `i` of
// `rowCount` comes from `rowAt(i)`, asked once per row in order; the row it returns need
// last only until the next call. Every argument is used as it is read, and must outlive
// the reading.
class RebuiltText : public serz::Source {
 public:
  using RowAt = std::function<const Row&(size_t)>;
  RebuiltText(const std::string& head, const std::string& tail, size_t rowCount, RowAt rowAt,
              const std::vector<std::string>& kept, const Templates& templates);
  ~RebuiltText() override;
  RebuiltText(const RebuiltText&) = delete;
  RebuiltText& operator=(const RebuiltText&) = delete;

  std::size_t Read(char* buffer, std::size_t size) override;
  // What is left of the text, at once.
  std::string Rest();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// A vehicle of a consist appended by the scenario editor.
struct Vehicle {
  std::string provider, product, path, flip;
};
// The existing text with one record added before its "</Record" (every other record as
// it was); an empty `existing` is a file that does not exist yet (the header template
// starts it). False, and nothing built, when `existing` has no "</Record".
bool Append(const std::string& existing, const std::string& name, const std::vector<Vehicle>& vehicles,
            const Templates& templates, std::string& text);

// A name the user typed, in the simulator's form, encoded once (TypedTextForXml), so no
// name can make a text the converter refuses and each reads back as typed.
std::string EncodeName(const std::string& typed);

// A new record or entry identifier: nine digits, the first not 0.
std::string NewIdentifier();
// A new key: an upper-case GUID text.
std::string NewKey();

// Writes `text` as the saved-consist file `file`: converted through the work folder,
// verified, and put in place with a numbered backup (.bak, .bak1 …); the user is told
// the outcome ("… now ready for use." or "… was not written."). A failure leaves the
// file as it was and makes no backup. True when the new file is in place. `kept`: what
// Read (or converter::ToXmlText) kept of the file the text was read from.
bool Save(const std::string& file, const std::string& text, const serz::Kept& kept = {});
// The same for a text made as it is read: the built-in converter encodes it piece by
// piece; a converter program is handed the whole text in its work file.
bool Save(const std::string& file, RebuiltText& text, const serz::Kept& kept = {});

}  // namespace savedconsists
