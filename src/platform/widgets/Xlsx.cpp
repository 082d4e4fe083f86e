/*
 * Writes a grid of Windows-1252 strings as a one-sheet workbook and reads the first sheet of a
 * workbook back into such a grid. Writing sends the non-empty cells through EncodeText to
 * libxlsxwriter, into the target path ReplaceFile hands over. Reading opens the zip, loads the
 * shared strings, finds the first sheet's entry and walks its rows and cells, turning each stored
 * type into text. Problems detected here are raised through Fail, as 53 for a missing file and 75
 * otherwise.
 */
#include "platform/widgets/Xlsx.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <pugixml.hpp>

#include "platform/Cp1252.h"
#include "platform/FileOps.h"
#include "platform/RuntimeError.h"

namespace xlsx {
namespace {

[[noreturn]] void Fail(int number, const std::string& why) { throw RuntimeError(number, why); }

// Workbook text escapes characters XML cannot carry as _xHHHH_; a literal "_x" that
// would read as such an escape is itself written as _x005F_x.
bool IsEscapeAt(const std::string& s, size_t i) {
  // The length test comes first so that the indexes up to i + 6 stay inside the string.
  if (i + 7 > s.size() || s[i] != '_' || s[i + 1] != 'x' || s[i + 6] != '_') return false;
  for (size_t k = i + 2; k < i + 6; ++k)
    if (!std::isxdigit(static_cast<unsigned char>(s[k]))) return false;
  return true;
}

std::string EncodeText(const std::string& text1252) {
  std::string out;
  out.reserve(text1252.size());
  for (size_t i = 0; i < text1252.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text1252[i]);
    if (IsEscapeAt(text1252, i)) {
      // Only the prefix is added; the underscore itself follows at the end of the loop body. So
      // _x0041_ goes out as _x005F_x0041_, and DecodeText turns _x005F_ back into one underscore
      // and leaves x0041_ as plain text.
      out += "_x005F";
    } else if (c < 0x20 && c != '\t' && c != '\n') {
      char buf[8];
      // Seven characters and the terminator fill buf exactly: a carriage return (13) becomes
      // _x000D_.
      std::snprintf(buf, sizeof buf, "_x%04X_", c);
      out += buf;
      continue;
    }
    out += static_cast<char>(c);
  }
  return cp1252::ToUtf8Text(out);
}

std::string DecodeText(const char* utf8) {
  std::string s = cp1252::FromUtf8(utf8);
  if (s.find("_x") == std::string::npos) return s;
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (IsEscapeAt(s, i)) {
      const unsigned long code = std::strtoul(s.substr(i + 2, 4).c_str(), nullptr, 16);
      // The result holds one byte per character, so a code above FF, such as _x20AC_, becomes a
      // question mark.
      out += static_cast<char>(code <= 0xFF ? code : '?');
      i += 6;
    } else {
      out += s[i];
    }
  }
  return out;
}

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};

// The whole entry, or false when the archive has no such entry.
bool ReadEntry(zip_t* zip, const std::string& name, std::string& out) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat(zip, name.c_str(), ZIP_FL_NOCASE, &st) != 0) return false;
  zip_file_t* f = zip_fopen(zip, name.c_str(), ZIP_FL_NOCASE);
  if (!f) return false;
  out.clear();
  char buf[65536];
  zip_int64_t n;
  while ((n = zip_fread(f, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  zip_fclose(f);
  // zip_fread gives 0 at the end of the entry and a negative value on failure, so a broken read
  // also returns false, with the part already read left in out. An empty entry counts as read.
  return n == 0;
}

pugi::xml_document Parse(const std::string& xml, const std::string& entry) {
  pugi::xml_document doc;
  // parse_ws_pcdata keeps text made only of blanks, which pugixml drops by default; without it a
  // cell holding a single space would come back empty.
  const auto flags = pugi::parse_default | pugi::parse_ws_pcdata;
  if (!doc.load_buffer(xml.data(), xml.size(), flags))
    Fail(75, "Path/File access error (" + entry + " is not well-formed)");
  return doc;
}

// Text of a string item: <t> directly, or the <t> of each rich-text run (<r>).
std::string ItemText(const pugi::xml_node& item) {
  std::string s;
  for (pugi::xml_node child : item.children()) {
    const std::string_view name = child.name();
    if (name == "t") s += child.text().get();
    else if (name == "r") s += child.child("t").text().get();
  }
  return DecodeText(s.c_str());
}

// Number text as the sheet shows it: up to 15 significant digits.
std::string NumberText(const char* value) {
  char* end = nullptr;
  const double d = std::strtod(value, &end);
  if (end == value) return cp1252::FromUtf8(value);
  char buf[40];
  // Rounding to fifteen digits hides binary noise: a stored 0.30000000000000004 comes out as 0.3.
  std::snprintf(buf, sizeof buf, "%.15G", d);
  return buf;
}

// The largest sheet a workbook can hold: columns A to XFD, rows 1 to 1,048,576.
constexpr long kMaxColumns = 16384;
constexpr long kMaxRows = 1048576;

[[noreturn]] void BadReference(const char* ref) {
  Fail(75, std::string("Path/File access error (cell reference out of range: ") + ref + ")");
}

// Column and row (0-based) of a reference like "AB12"; false when it has no letters.
// A reference beyond the largest sheet is refused (error 75).
bool ParseRef(const char* ref, long& row, long& col) {
  long c = 0;
  const char* p = ref;
  while (*p >= 'A' && *p <= 'Z') {
    // Letters count in base 26 with A as 1: for AB12, A gives 1 and B gives 1 * 26 + 2 = 28, so
    // col ends as 27 and row as 11. Testing inside the loop stops a long run of letters before c
    // can overflow.
    c = c * 26 + (*p++ - 'A' + 1);
    if (c > kMaxColumns) BadReference(ref);
  }
  if (p == ref || c == 0) return false;
  long r = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    r = r * 10 + (*p - '0');
    if (r > kMaxRows) BadReference(ref);
  }
  if (r <= 0) return false;
  // Set only once both parts are good, so after false the caller still has the position it put in.
  col = c - 1;
  row = r - 1;
  return true;
}

// Zip entry name of the first sheet, from the workbook and its relationships.
std::string FirstSheetEntry(zip_t* zip) {
  std::string wb, rels;
  if (!ReadEntry(zip, "xl/workbook.xml", wb)) return "xl/worksheets/sheet1.xml";
  const pugi::xml_document wbDoc = Parse(wb, "workbook");
  const pugi::xml_node sheet = wbDoc.child("workbook").child("sheets").child("sheet");
  const std::string rid = sheet.attribute("r:id").value();
  if (rid.empty() || !ReadEntry(zip, "xl/_rels/workbook.xml.rels", rels))
    return "xl/worksheets/sheet1.xml";
  const pugi::xml_document relDoc = Parse(rels, "relationships");
  for (pugi::xml_node rel : relDoc.child("Relationships").children("Relationship")) {
    if (rid != rel.attribute("Id").value()) continue;
    std::string target = rel.attribute("Target").value();
    // A target with a leading slash counts from the archive's root, where entry names carry no
    // slash; others are relative to xl/, so worksheets/sheet2.xml becomes
    // xl/worksheets/sheet2.xml.
    if (!target.empty() && target[0] == '/') return target.substr(1);
    return "xl/" + target;
  }
  return "xl/worksheets/sheet1.xml";
}

void WriteWorkbook(const std::filesystem::path& file, long rows, long cols,
                   const std::function<const std::string&(long, long)>& cell);

}  // namespace

void Write(const std::filesystem::path& file, long rows, long cols,
           const std::function<const std::string&(long, long)>& cell) {
  // The workbook is made beside the file and replaces it only once it is complete.
  try {
    fileops::ReplaceFile(file, [&](const std::filesystem::path& target) { WriteWorkbook(target, rows, cols, cell); });
  } catch (const RuntimeError& e) {
    if (e.Number() == errnum::kPathFileAccess) throw;
    Fail(75, e.Description());  // the system's reason ("Permission denied")
  }
}

namespace {

void WriteWorkbook(const std::filesystem::path& file, long rows, long cols,
                   const std::function<const std::string&(long, long)>& cell) {
  std::error_code ec;
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;  // rows go out in order; keeps big grids small
  std::string tmp = std::filesystem::temp_directory_path(ec).string();
  options.tmpdir = tmp.empty() ? nullptr : tmp.data();
  const std::string name = file.string();
  lxw_workbook* wb = workbook_new_opt(name.c_str(), &options);
  if (!wb) Fail(75, "Path/File access error");
  lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
  lxw_error err = LXW_NO_ERROR;
  // With constant_memory a row is flushed once a later one begins, so the loops must go row by
  // row; going down the columns would lose cells.
  for (long r = 0; r < rows && err == LXW_NO_ERROR; ++r) {
    for (long c = 0; c < cols; ++c) {
      const std::string& text = cell(r, c);
      if (text.empty()) continue;
      err = worksheet_write_string(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                   EncodeText(text).c_str(), nullptr);
      if (err != LXW_NO_ERROR) break;
    }
  }
  // Closing writes the file and frees the workbook, so it is done after a failed cell too; the
  // cell's error is then the one reported.
  const lxw_error closeErr = workbook_close(wb);
  if (err == LXW_NO_ERROR) err = closeErr;
  if (err != LXW_NO_ERROR) {
    Fail(75, std::string("Path/File access error (") + lxw_strerror(err) + ")");
  }
}

}  // namespace

std::vector<std::vector<std::string>> Read(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) Fail(53, "File not found");
  int zerr = 0;
  std::unique_ptr<zip_t, ZipCloser> zip(zip_open(file.string().c_str(), ZIP_RDONLY, &zerr));
  if (!zip) Fail(75, "Path/File access error (not an Excel workbook)");

  std::vector<std::string> shared;
  std::string xml;
  // This entry is optional, since texts can also stand in the cells themselves (inlineStr);
  // without it the table stays empty.
  if (ReadEntry(zip.get(), "xl/sharedStrings.xml", xml)) {
    const pugi::xml_document doc = Parse(xml, "shared strings");
    for (pugi::xml_node si : doc.child("sst").children("si")) shared.push_back(ItemText(si));
  }
  const std::string sheetEntry = FirstSheetEntry(zip.get());
  if (!ReadEntry(zip.get(), sheetEntry, xml))
    Fail(75, "Path/File access error (the workbook has no sheet)");
  const pugi::xml_document doc = Parse(xml, "sheet");
  xml.clear();

  std::vector<std::vector<std::string>> rows;
  long rowIndex = -1;
  for (pugi::xml_node rowNode : doc.child("worksheet").child("sheetData").children("row")) {
    const long long given = rowNode.attribute("r").as_llong(0);
    if (given > kMaxRows) BadReference(rowNode.attribute("r").value());
    // Row numbers in the sheet start at 1, and a row without one follows the row before it: r="5"
    // gives index 4, and an unnumbered row after it gets 5.
    rowIndex = given > 0 ? static_cast<long>(given) - 1 : rowIndex + 1;
    if (rowIndex >= kMaxRows) BadReference(rowNode.attribute("r").value());
    long colIndex = -1;
    for (pugi::xml_node c : rowNode.children("c")) {
      long r = rowIndex, col = colIndex + 1;
      // The cell's own reference wins over the row's number and the running column. Without a
      // usable one, the cell goes right after the previous cell of its row.
      if (!ParseRef(c.attribute("r").value(), r, col)) r = rowIndex;
      if (col >= kMaxColumns) BadReference(c.attribute("r").value());
      colIndex = col;
      const std::string_view type = c.attribute("t").value();
      const char* v = c.child("v").text().get();
      std::string text;
      if (type == "s") {
        const long i = std::strtol(v, nullptr, 10);
        // An index outside the table leaves the text empty, and the cell is skipped below.
        if (i >= 0 && i < static_cast<long>(shared.size())) text = shared[static_cast<size_t>(i)];
      } else if (type == "inlineStr") {
        text = ItemText(c.child("is"));
      } else if (type == "b") {
        text = std::string(v) == "1" ? "TRUE" : "FALSE";
      } else if (type == "str" || type == "e") {
        text = DecodeText(v);
      } else if (*v) {
        text = NumberText(v);
      }
      if (text.empty()) continue;
      // The grid grows only for cells with text, so rows differ in length and trailing blanks are
      // absent: a sheet with only C5 filled gives five rows, four of them empty and the last with
      // three strings.
      if (static_cast<long>(rows.size()) <= r) rows.resize(static_cast<size_t>(r) + 1);
      auto& line = rows[static_cast<size_t>(r)];
      if (static_cast<long>(line.size()) <= col) line.resize(static_cast<size_t>(col) + 1);
      line[static_cast<size_t>(col)] = std::move(text);
    }
  }
  return rows;
}

}  // namespace xlsx
