/*
 * Builds demo content for saved consists from one table of stock: blueprint files, a consist file
 * that refers to them, a CSV index and one thumbnail. SavedConsistsXml composes the records
 * through Record and NameBlock, and WriteSavedConsistCases writes a blueprint per table row before
 * it merges those records into the consist file. ConsistDemoIndex walks the same table, so index
 * rows and blueprint paths stay in step. The consists pick their stock by table position, so
 * reordering kStock changes what they contain.
 */
#include "platform/codec/SerzCodec.h"
#include "scenarios/SavedConsistsDemo.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <array>
#include <vector>

#include "demo/DemoWriter.h"

namespace demo {

namespace {

struct DemoStock {
  const char* path;  // below the product folder, ending ".bin"
  const char* kind;
  const char* name;
  const char* category;
};

// In the index's order (the Category sort changes it).
const DemoStock kStock[] = {
    {"RailVehicles\\Diesel\\Class37\\Class37.bin", "cEngineBlueprint", "BR Class 37/4", "Locomotive"},
    {"RailVehicles\\Freight\\HTA\\HTA.bin", "cWagonBlueprint", "HTA hopper", "Freight wagon"},
    {"RailVehicles\\xmlTanks\\TEA\\TEA.bin", "cWagonBlueprint", "TEA tank", "Freight wagon"},
    {"RailVehicles\\Coal & Ore\\MGR\\MGR.bin", "cWagonBlueprint", "MGR hopper", "Freight wagon"},
    {"RailVehicles\\Passenger\\Mk2\\Mk2 Coach.bin", "cWagonBlueprint", "Mk2 coach", "Coach"},
    {"RailVehicles\\Passenger\\Mk3\\Mk3 Coach.bin", "cWagonBlueprint", "Mk3 coach", "Coach"},
    {"RailVehicles\\Diesel\\Class20\\Class20.bin", "cEngineBlueprint", "BR Class 20", "Locomotive"},
    {"RailVehicles\\Freight\\FEA\\FEA.bin", "cWagonBlueprint", "FEA flat", "Freight wagon"},
    {"RailVehicles\\Freight\\Box\\Box Van.bin", "cWagonBlueprint", "Box van", "Freight wagon"},
    {"RailVehicles\\Freight\\Brake\\Brake Van.bin", "cWagonBlueprint", "Brake van", "Brake"},
};

// Cuts the last four characters without looking at them, so the path must end in a dot and three
// letters: "HTA.bin" becomes "HTA.xml".
std::string AsXmlId(const std::string& path) { return path.substr(0, path.size() - 4) + ".xml"; }

struct DemoVehicle {
  std::string path;  // ending ".xml"
  bool flipped = false;
};

// A name block with one text per language (English, French, Italian, German, Spanish).
void NameBlock(XmlText& x, const std::array<std::string, 5>& names, const std::string& key) {
  x.Open("Name").Open("Localisation-cUserLocalisedString");
  x.Text("English", names[0]).Text("French", names[1]).Text("Italian", names[2]).Text("German", names[3]);
  x.Text("Spanish", names[4]).Text("Dutch", "").Text("Polish", "").Text("Russian", "");
  x.Empty("Other");
  x.Text("Key", key);
  x.Close().Close();
}

// Writes one consist with its vehicles in list order. A null `names` leaves the whole name block
// out, which differs from a block whose texts are empty.
void Record(XmlText& x, long long id, const std::array<std::string, 5>* names, const std::vector<DemoVehicle>& vehicles) {
  x.Open("cConsistTemplate", {{"d:id", std::to_string(id)}});
  if (names) NameBlock(x, *names, MakeGuid(static_cast<uint64_t>(id)).text);
  x.Open("ConsistEntry");
  // Entry ids are spaced ten apart per record and incremented before use: record 310000001 starts
  // from 320000010 and numbers its vehicles 320000011 onwards. Ten vehicles fit; an eleventh would
  // take 320000021, the first id of the next record.
  long long entry = 320000000 + (id - 310000000) * 10;
  for (const DemoVehicle& v : vehicles) {
    x.Open("cConsistTemplateEntry", {{"d:id", std::to_string(++entry)}});
    AbsoluteBlueprintId(x, "BlueprintID", {kConsistDemoProvider, kConsistDemoProduct, v.path});
    x.Bool("Flipped", v.flipped);
    x.Close();
  }
  x.Close().Close();
}

// A small picture (a brown hopper on a grey ground) as JPEG bytes.
std::string HopperPicture() {
  QImage image(64, 40, QImage::Format_RGB32);
  image.fill(QColor(160, 160, 160));
  // The rectangle covers x 6 to 57 and y 10 to 29, leaving 6 grey pixels at the sides and 10 above
  // and below.
  for (int y = 10; y < 30; ++y)
    for (int x = 6; x < 58; ++x) image.setPixelColor(x, y, QColor(120, 70, 30));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // The format has to be named, since a buffer has no file extension to derive it from.
  image.save(&buffer, "JPG");
  return bytes.toStdString();
}

}  // namespace

std::string SavedConsistsXml() {
  const std::string engine = AsXmlId(kStock[0].path), hta = AsXmlId(kStock[1].path), tea = AsXmlId(kStock[2].path);
  // Equals AsXmlId of the fourth kStock row, so a change to that row's path must be repeated here.
  const std::string mgr = "RailVehicles\\Coal & Ore\\MGR\\MGR.xml";
  XmlText x;
  x.Root("cRecordSet").Open("Record");
  const std::array<std::string, 5> coal{"Coal train", "", "", "", ""}, upper{"COAL TRAIN", "", "", "", ""},
      german{"", "", "", "Kohlezug", ""}, ore{"Ore & coal", "", "", "", ""}, missing{"Missing stock", "", "", "", ""},
      empty{"Empty consist", "", "", "", ""};
  Record(x, 310000001, &coal, {{engine}, {hta}, {hta, true}});
  Record(x, 310000002, &upper, {{tea}});
  Record(x, 310000003, &german, {{engine}, {tea}});
  Record(x, 310000004, &ore, {{mgr}});
  // Neither path has a row in kStock, so WriteSavedConsistCases writes no blueprint for them.
  Record(x, 310000005, &missing, {{"RailVehicles\\Freight\\Gone\\Gone1.xml"}, {"RailVehicles\\Freight\\Gone\\Gone2.xml"}});
  Record(x, 310000006, &empty, {});
  Record(x, 310000007, nullptr, {{hta}});
  return x.Done();
}

std::size_t WriteSavedConsistCases(const std::filesystem::path& root) {
  Writer w(root);
  for (const DemoStock& s : kStock) {
    XmlText x;
    x.Root("cBlueprintLoader").Open("Blueprint").Open(s.kind).Text("Name", NameOf(s.path));
    Localised(x, "DisplayName", s.name, "", MakeGuid(Hash(s.path)).text);
    // Engines get just the name and display name; the wagon body is added for wagon blueprints,
    // coaches included.
    if (std::string(s.kind) == "cWagonBlueprint") {
      WagonParts v;
      v.provider = kConsistDemoProvider;
      v.product = kConsistDemoProduct;
      v.coupling = NoBlueprint(v.provider, v.product);
      v.passenger = std::string(s.category) == "Coach";
      v.geometry = v.provider + "\\" + v.product + "\\" + WithoutExtension(s.path);
      WagonBody(x, v);
    }
    w.Binary(std::string("Assets\\") + kConsistDemoProvider + "\\" + kConsistDemoProduct + "\\" + s.path, x.Done());
  }
  // The consists go after those already in the file.
  std::string xml = SavedConsistsXml();
  const std::filesystem::path file = root / "Content" / "ConsistTemplates.bin";
  std::error_code ec;
  // With the error code overload a failed check counts as no file instead of throwing.
  if (std::filesystem::is_regular_file(file, ec)) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string existing = serz::Decode(bytes);
    const size_t end = existing.rfind("</Record>");
    // The bracket is left open because the tag carries an id attribute. The text also begins the
    // entry tags, but the first hit is the record, which encloses its entries.
    const size_t first = xml.find("<cConsistTemplate");
    const size_t last = xml.rfind("</Record>");
    // Splices the demo records, without their own root and Record tags, in front of the last
    // closing Record tag, so the merged text keeps one root and one Record.
    if (end != std::string::npos && first != std::string::npos && last != std::string::npos)
      xml = existing.substr(0, end) + xml.substr(first, last - first) + existing.substr(end);
  }
  // The input stream was closed at the end of the block above, before the same file is written.
  w.Binary("Content\\ConsistTemplates.bin", xml);
  return 0;
}

std::string ConsistDemoIndex() {
  std::string text = "Provider,Product,Path,Name,In Scene,Category,Blueprint,Index\r\n";
  int number = 0;
  // Fields are joined without quoting, so a comma in a table text would shift the columns. The
  // number is incremented before use and runs from 1 to 10.
  for (const DemoStock& s : kStock)
    text += std::string(kConsistDemoProvider) + "," + kConsistDemoProduct + "," + s.path + "," + s.name + ",Yes," +
            s.category + "," + s.kind + "," + std::to_string(++number) + "\r\n";
  return text;
}

void WriteConsistBuilderProgramFiles(const std::filesystem::path& program) {
  Writer w(program);
  w.Bytes("Reports\\Index.csv", ConsistDemoIndex());
  w.Bytes(std::string("Thumbnails\\") + kThumbnailStock + ".jpg", HopperPicture());
}

const Cases kSavedConsists{62, [](const std::filesystem::path& root) { return WriteSavedConsistCases(root); }};

}  // namespace demo
