#pragma once
// A curve file (.dcsv) as text: its points are the records that begin "<cCSVItem" (exact
// case), in text order; a record's X and Y texts lie between the ">" after its first "<X"
// (or "<Y", after the X) and the next "</X" ("</Y"). Nothing else of the file is read,
// and a write-back changes nothing but the values it writes.
#include <string>
#include <string_view>
#include <vector>

namespace curvefile {

struct Point {
  std::string xText, yText;
  double x = 0, y = 0;  // the texts' leading numbers (vb::Val: "12.5 kN" is 12.5, "1,5" is 1)
};

// The points of a curve text. A record without its own X or Y has an empty text there
// (read as 0); the search never reaches into the next record.
std::vector<Point> ReadPoints(std::string_view text);

struct Row {
  std::string x, y;
};
// The text with the values of its first records replaced by the rows, in order: row r
// goes into record r + 1, whatever the lengths of the old and new values. It stops at the
// first row whose X is empty and at the last record; no record is added or removed.
std::string WriteBack(std::string_view text, const std::vector<Row>& rows);

}  // namespace curvefile
