// Every marker reader (.kml in both runs, .gpx, .wpt, .mkr, marker .csv) on any text:
// the rows it gives are cut from the text itself and each row ends with CR LF. The KML
// and GPX readers take a view and are given the input's own bytes with nothing after
// them (not even a string's closing zero): a read past the end is caught.
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "routes/MarkerFiles.h"

namespace {

void CheckRows(const markers::Rows& rows) {
  if (!rows.text.empty() && rows.text.compare(rows.text.size() - 2, 2, "\r\n") != 0) std::abort();
  if (rows.skipped < 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::EnsureApplication();  // a failure is reported in a message box, answered unseen
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string text(bytes);
  for (markers::Run run : {markers::Run::Csv, markers::Run::Direct}) {
    switch (markers::KindOfKml(bytes, run)) {
      case markers::KmlKind::Placemarks:
        CheckRows(markers::ReadKmlPlacemarks(bytes));
        break;
      case markers::KmlKind::SingleLine: {
        markers::Rows rows;
        if (markers::ReadKmlSingleLine(bytes, run, rows)) CheckRows(rows);
        break;
      }
      case markers::KmlKind::SeveralLines:
        for (const markers::Rows& rows : markers::ReadKmlLines(bytes, run)) CheckRows(rows);
        break;
    }
  }
  bool ok = false;
  CheckRows(markers::ReadGpx(bytes, ok));
  CheckRows(markers::ReadWpt(text));
  CheckRows(markers::ReadMkr(text));
  CheckRows(markers::ReadMarkerCsv(text));
  return 0;
}
