/*
 * Reads the points of a curve text and writes values back by plain text search, without an XML
 * parser. Both ways step from one record start to the next and share two helpers, one finding
 * where a record ends, the other where a value lies within that limit. Positions are kept as
 * offsets, so a replacement that reallocates the string leaves those before it valid.
 */
#include "physics/CurveFile.h"

#include "platform/VbHelpers.h"

namespace curvefile {
namespace {

constexpr size_t npos = std::string_view::npos;
constexpr std::string_view kRecord = "<cCSVItem";

// Where the value of the element `<name` lies in [from, end): the text between the ">"
// after its opening and its closing "</name".
struct Value {
  size_t start = npos, end = npos;
  bool found() const { return start != npos; }
};
// The name is matched as a prefix, which lets attributes follow it but also makes "<Xa" count as
// X.
Value Find(std::string_view text, std::string_view name, size_t from, size_t end) {
  const std::string open = "<" + std::string(name), close = "</" + std::string(name);
  const size_t at = text.find(open, from);
  if (at == npos || at >= end) return {};
  const size_t gt = text.find('>', at);
  if (gt == npos || gt >= end) return {};
  const size_t closing = text.find(close, gt);
  if (closing == npos || closing > end) return {};
  return {gt + 1, closing};
}

// The end of the record that starts at `start`: the next record's start or the end.
size_t RecordEnd(std::string_view text, size_t start) {
  const size_t next = text.find(kRecord, start + kRecord.size());
  return next == npos ? text.size() : next;
}

}  // namespace

std::vector<Point> ReadPoints(std::string_view text) {
  std::vector<Point> points;
  for (size_t at = text.find(kRecord); at != npos; at = text.find(kRecord, at + kRecord.size())) {
    const size_t end = RecordEnd(text, at);
    Point p;
    const Value x = Find(text, "X", at, end);
    const Value y = Find(text, "Y", x.found() ? x.end : at, end);
    if (x.found()) p.xText = std::string(text.substr(x.start, x.end - x.start));
    if (y.found()) p.yText = std::string(text.substr(y.start, y.end - y.start));
    p.x = vb::Val(p.xText);
    p.y = vb::Val(p.yText);
    points.push_back(std::move(p));
  }
  return points;
}

std::string WriteBack(std::string_view text, const std::vector<Row>& rows) {
  std::string out(text);
  size_t at = out.find(kRecord);
  for (const Row& row : rows) {
    if (at == npos || row.x.empty()) break;
    size_t end = RecordEnd(out, at);
    size_t from = at;
    const Value x = Find(out, "X", at, end);
    if (x.found()) {
      out.replace(x.start, x.end - x.start, row.x);
      from = x.start + row.x.size();
      // A new X of another length moves all that follows: 10 replaced by 12.5 shifts Y and the
      // record's end by 2, so both limits are taken anew. `at` lies before the change and still
      // holds.
      end = RecordEnd(out, at);
    }
    const Value y = Find(out, "Y", from, end);
    if (y.found()) out.replace(y.start, y.end - y.start, row.y);
    at = out.find(kRecord, at + kRecord.size());
  }
  return out;
}

}  // namespace curvefile
