// The scenario editor's demo cases and the scenario texts its tests and benchmark build.
#include "scenarios/ScenariosDemo.h"

#include <QBuffer>
#include <QImage>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "demo/DemoWriter.h"

namespace demo {
namespace {

// Builds simulator XML in memory and writes it, with stock blueprints, number lists, weather and
// saves, as a small installation below a root folder. EditorScenarioXml and
// EditorScenarioProperties turn plain structs into text through the small helpers here and write
// no files; the three Write… methods fill those structs and hand the text to a Writer. Files refer
// to each other only by path and identifier, so a blueprint ID in a consist, the folder of a
// scenario and the DevString inside it have to be kept in step by hand. WriteScenarioEditorCases
// also runs WriteStockSearchCases on the same root.
const char* const kLanguages[] = {"English", "French", "Italian", "German", "Spanish"};

// Writes one localised block. `names` is matched by position to kLanguages, so {"", "", "", "X"}
// gives a German name only; missing entries become empty elements and entries past the fifth are
// ignored. The five stand in the order in which LocalisedName falls back, and since it searches
// each language from where the one before was found, reordering them could hide a name from it.
void Names(XmlText& x, const std::string& element, const std::vector<std::string>& names) {
  x.Open(element).Open("Localisation-cUserLocalisedString");
  for (size_t i = 0; i < 5; ++i) x.Text(kLanguages[i], i < names.size() ? names[i] : "");
  for (const char* other : {"Dutch", "Polish", "Russian"}) x.Text(other, "");
  x.Empty("Other").Text("Key", "");
  x.Close().Close();
}

// Uses `id`, `id + 1` and `id + 2` for the entity, its engine or wagon component and its cargo
// component, so the ids passed for two vehicles must lie at least three apart.
void Vehicle(XmlText& x, const EditorVehicle& v, long long id) {
  x.Open("cOwnedEntity", {{"d:id", std::to_string(id)}});
  x.Open("Component").Open(v.engine ? "cEngine" : "cWagon", {{"d:id", std::to_string(id + 1)}});
  x.Bool("Flipped", v.flipped).Text("UniqueNumber", v.number).Text("IsPreloaded", v.preloaded);
  x.Float("TotalMass", v.engine ? 84 : 21);
  // An empty speed leaves the element out altogether instead of writing an empty or zero one.
  if (!v.speed.empty()) x.Value("Speed", "sFloat32", v.speed);
  x.Close();
  x.Open("cCargoComponent", {{"d:id", std::to_string(id + 2)}});
  // emptyLoad wins over coalAndWater: the InitialLevel then has no "e" entries at all. This
  // differs from an unladen vehicle, which has a single entry of 0.0.
  if (v.emptyLoad) {
    x.Empty("InitialLevel");
  } else {
    x.Open("InitialLevel");
    x.Float("e", v.coalAndWater ? 1.0 : 0.0);
    // Only coal-and-water stock gets a second entry, which SwapCoal needs. The two values differ
    // (1.0 and 0.5) so that an exchange shows in the text.
    if (v.coalAndWater) x.Float("e", 0.5);
    x.Close();
  }
  x.Close().Close();
  AbsoluteBlueprintId(x, "BlueprintID", {v.provider, v.product, v.blueprintId});
  // The reskin reference is written for every vehicle, with its three parts empty.
  AbsoluteBlueprintId(x, "ReskinBlueprintID", {"", "", ""});
  x.Text("Name", v.name);
  x.Close();
}

// The consist's final destination: a driver instruction target whose note is padded so
// that the text from "<FinalDestination>" up to its closing tag has the length asked for.
void Destination(XmlText& x, const EditorConsist& c, const std::string& padding) {
  x.Open("FinalDestination").Open("cDriverInstructionTarget", {{"d:id", "1"}});
  x.Text("DisplayName", c.destination).Text("Note", padding);
  x.Close().Close();
}

// Measures the destination block with an empty note, from the first character of the opening tag
// up to, but not including, the closing tag. EditorScenarioXml subtracts this from the wanted
// length to size the padding.
std::size_t DestinationLength(const EditorConsist& c) {
  XmlText probe;
  // The probe opens the same five elements that enclose the block in a scenario, so anything in
  // the text that depends on nesting depth, such as indentation, is counted alike. A change of
  // nesting in EditorScenarioXml has to be repeated here.
  probe.Open("cRecordSet").Open("Record").Open("cConsist").Open("Driver").Open("cDriver");
  Destination(probe, c, "");
  const std::string& text = probe.Done();
  const size_t open = text.find("<FinalDestination>");
  return text.find("</FinalDestination>") - open;
}

}  // namespace

// Sets only the identity of the vehicle; load, speed, direction and the other fields keep the
// defaults of EditorVehicle until the caller changes them.
EditorVehicle EditorStock(const std::string& provider, const std::string& product, const std::string& path,
                          const std::string& name, const std::string& number, bool engine) {
  EditorVehicle v;
  v.provider = provider;
  v.product = product;
  v.blueprintId = path;
  v.name = name;
  v.number = number;
  v.engine = engine;
  return v;
}

// Writes the consists in the order given, all in one Record. A consist without vehicles still gets
// its RailVehicles element, and a loose one gets everything but the Driver element, so its names,
// times and destination are ignored.
std::string EditorScenarioXml(const std::vector<EditorConsist>& consists) {
  XmlText x;
  x.Root("cRecordSet").Open("Record");
  long long id = 100000000;
  for (const EditorConsist& c : consists) {
    x.Open("cConsist", {{"d:id", std::to_string(id++)}});
    x.Open("RailVehicles");
    // Steps of ten leave room for the three ids Vehicle uses: the first consist takes 100000000,
    // its first vehicle 100000011 to 100000013 and its second 100000021 to 100000023.
    for (const EditorVehicle& v : c.vehicles) Vehicle(x, v, id += 10);
    x.Close();
    x.Open("FrontFollower").Open("Network-cTrackFollower", {{"d:id", std::to_string(id++)}});
    x.Value("_dir", "sInt32", c.dir).Close().Close();
    if (!c.loose) {
      x.Open("Driver").Open("cDriver", {{"d:id", std::to_string(id++)}});
      const size_t plain = DestinationLength(c);
      // One "x" adds one character to the block: if the plain block has 250 characters and 400 are
      // wanted, the note gets 150. The comparison comes first because the lengths are unsigned and
      // a smaller wish would wrap to a huge count; such a wish leaves the note empty and the block
      // at its plain length.
      Destination(x, c, std::string(c.destinationLength > plain ? c.destinationLength - plain : 0, 'x'));
      x.Bool("PlayerDriver", c.player).Value("ServiceClass", "sInt32", c.serviceClass);
      Names(x, "ServiceName", c.names);
      x.Float("StartTime", c.startTime);
      if (!c.startSpeed.empty()) x.Value("StartSpeed", "sFloat32", c.startSpeed);
      x.Value("DriverEngineIndex", "sInt32", c.driverEngineIndex);
      if (!c.startTriggerSquared.empty())
        x.Value("StartTriggerDistanceFromPlayerSquared", "sFloat32", c.startTriggerSquared);
      x.Close().Close();
    }
    x.Close();
  }
  return x.Done();
}

// Several elements depend on the struct: ID, StartLocation, Author, SimulationTime,
// AuthoredLanguage, the preload set and the Workshop identifier are left out unless their field
// asks for them, which lets the cases cover properties files that lack them.
std::string EditorScenarioProperties(const EditorProperties& p) {
  XmlText x;
  x.Root("cScenarioProperties");
  if (!p.devString.empty()) {
    // The two numeric halves of the identifier are zero; the readable DevString alone carries the
    // GUID.
    x.Open("ID").Open("cGUID").Open("UUID").Value("e", "sUInt64", "0").Value("e", "sUInt64", "0").Close();
    x.Text("DevString", p.devString).Close().Close();
  }
  Names(x, "DisplayName", p.displayName);
  // Description, briefing and start location are given in English only; the other languages come
  // out as empty elements.
  Names(x, "Description", {p.description});
  Names(x, "Briefing", {p.briefing});
  if (!p.startLocation.empty()) Names(x, "StartLocation", {p.startLocation});
  x.Text("ScenarioClass", p.scenarioClass);
  x.Value("StartTime", "sInt32", p.startTime).Value("DurationMins", "sInt32", p.duration);
  x.Value("StartDD", "sInt32", p.day).Value("StartMM", "sInt32", p.month).Value("StartYYYY", "sInt32", p.year);
  x.Text("Season", p.season);
  AbsoluteBlueprintId(x, "WeatherBlueprint", {p.weatherProvider, p.weatherProduct, p.weatherBlueprint});
  if (p.authorElement) x.Text("Author", p.author);
  if (p.simulationTime) x.Value("SimulationTime", "sInt32", "0");
  if (p.authoredLanguage) x.Text("AuthoredLanguage", "English");
  // `preload` has three forms: an empty string writes no element, the word "empty" writes the
  // element without content, and anything else is a list such as
  // "Provider|Product;Provider|Product".
  if (p.preload == "empty") {
    x.Empty("RBlueprintSetPreLoad");
  } else if (!p.preload.empty()) {
    x.Open("RBlueprintSetPreLoad");
    long id = 20000001;
    // Runs while `from` is at most the size, so the piece after the last ";" is handled too.
    // "A|B;C" gives A with B, then C with an empty product, and `from` ends at 6, past the size of
    // 5. A trailing ";" therefore adds an entry with both parts empty.
    for (size_t from = 0; from <= p.preload.size();) {
      size_t end = p.preload.find(';', from);
      if (end == std::string::npos) end = p.preload.size();
      const std::string pair = p.preload.substr(from, end - from);
      const size_t bar = pair.find('|');
      x.Open("iBlueprintLibrary-cBlueprintSetID", {{"d:id", std::to_string(id++)}});
      // Without a bar, `bar` is npos and the first substr takes the whole piece as provider; the
      // product must then be tested separately, as npos + 1 wraps to 0 and would repeat the
      // provider.
      x.Text("Provider", pair.substr(0, bar)).Text("Product", bar == std::string::npos ? "" : pair.substr(bar + 1));
      x.Close();
      from = end + 1;
    }
    x.Close();
  }
  x.Bool("IsTemplateGenerated", p.scenarioClass == "eTemplateScenarioClass");
  // The tag is itself the element's name, so a case can choose its spelling.
  if (!p.workshopTag.empty()) x.Value(p.workshopTag, "sUInt64", p.workshopId);
  return x.Done();
}

namespace {

// Shared by the blueprint files, the vehicles built by Stock and the weather references, so that
// these meet in the same asset folder.
const std::string kProvider = "Veldane", kProduct = "EditorDemo";

// Writes one blueprint where a vehicle's blueprint ID points: "RailVehicles\\Diesel\\Class66.xml"
// is stored with the extension ".bin" below the provider and product, while the scenario keeps the
// ".xml" spelling. Wagons take their body from WagonBody and return early, so `engineType` and
// `coalAndWater` have no effect on them.
void StockBlueprint(Writer& w, const std::string& path, const std::string& kind, const std::string& name,
                    const std::string& engineType, bool coalAndWater) {
  XmlText x;
  x.Root("cBlueprintLoader").Open("Blueprint").Open(kind).Text("Name", name);
  // Carries no extension, as the CsvFile value of a blueprint does not; WriteScenarioEditorCases
  // writes the list itself at this path with ".dcsv" added.
  const std::string numbers = kProvider + "\\" + kProduct + "\\RailVehicles\\Numbers";
  if (kind == "cWagonBlueprint") {
    WagonParts v;
    v.provider = kProvider;
    v.product = kProduct;
    v.numbers = numbers;
    v.coupling = NoBlueprint(kProvider, kProduct);
    v.mass = 84;
    v.geometry = kProvider + "\\" + kProduct + "\\" + WithoutExtension(path);
    WagonBody(x, v);
    w.Binary("Assets\\" + kProvider + "\\" + kProduct + "\\" + WithoutExtension(path) + ".bin", x.Done());
    return;
  }
  x.Open("RailVehicleComponent").Open("cRailVehicleComponentBlueprint");
  x.Open("NumberingList").Open("cCSVContainer").Text("CsvFile", numbers);
  // The first two Close calls leave the number list, so that Mass becomes its following sibling
  // inside the component. StockDetailsOfText looks for the first CsvFile after
  // "<RailVehicleComponent" and then for the Mass, so both must stay inside this component and in
  // this order.
  x.Close().Close().Float("Mass", 84).Close().Close();
  if (!engineType.empty()) x.Text("EngineType", engineType);
  // Coal is named before water, which gives fuel order 1 when the blueprint is read for a swap.
  if (coalAndWater) x.Text("FuelTypes", "CoalFuel WaterFuel");
  w.Binary("Assets\\" + kProvider + "\\" + kProduct + "\\" + WithoutExtension(path) + ".bin", x.Done());
}

EditorVehicle Stock(const std::string& path, const std::string& name, const std::string& number, bool engine = false) {
  return EditorStock(kProvider, kProduct, path, name, number, engine);
}

}  // namespace

// Writes the stock and weather first, then one route with two scenarios. The first holds all four
// consists below; the second reuses two of them with other properties.
std::size_t WriteScenarioEditorCases(const fs::path& root) {
  Writer w(root);
  StockBlueprint(w, "RailVehicles\\Diesel\\Class66.xml", "cEngineBlueprint", "Class 66", "Diesel", false);
  StockBlueprint(w, "RailVehicles\\Steam\\Tank.xml", "cEngineBlueprint", "Tank engine", "Steam", true);
  StockBlueprint(w, "RailVehicles\\Wagons\\Coal.xml", "cWagonBlueprint", "Coal wagon", "", false);
  // The ampersand stands plain in the file's name but must be escaped in XML, so this wagon
  // exercises paths that go through both.
  StockBlueprint(w, "RailVehicles\\Wagons\\Ore & Stone.xml", "cWagonBlueprint", "Ore & Stone hopper", "", false);
  w.Bytes("Assets\\" + kProvider + "\\" + kProduct + "\\RailVehicles\\Numbers.dcsv",
          "<cCSVContainer><CsvItem><cCSVItem><Name>66001</Name></cCSVItem><cCSVItem><Name>66002</Name></cCSVItem>"
          "</CsvItem></cCSVContainer>");
  for (const char* weather : {"Weather\\Summer.bin", "Weather\\Storm.bin", "Environment\\Weather\\Winter.bin"}) {
    XmlText x;
    x.Root("cBlueprintLoader").Open("Blueprint").Open("cWeatherBlueprint").Text("Name", NameOf(weather));
    w.Binary("Assets\\" + kProvider + "\\" + kProduct + "\\" + weather, x.Done());
  }

  // The player's train: two names, an ampersand in the English one, and a last wagon, Lost.xml,
  // for which no blueprint is written, so that a vehicle with missing stock is covered.
  EditorConsist driven;
  driven.names = {"Coal & Ore to the port", "Charbon et minerai"};
  driven.player = true;
  driven.startTime = 34200;
  driven.destination = "Port sidings";
  driven.vehicles = {Stock("RailVehicles\\Diesel\\Class66.xml", "Class 66", "66001", true),
                     Stock("RailVehicles\\Wagons\\Coal.xml", "Coal wagon", "C101"),
                     Stock("RailVehicles\\Wagons\\Ore & Stone.xml", "Ore & Stone hopper", "O201"),
                     Stock("RailVehicles\\Wagons\\Lost.xml", "Lost wagon", "L301")};
  driven.vehicles[1].emptyLoad = true;
  driven.vehicles[0].speed = "13";  // shown as 29 mph
  EditorConsist ai;
  // With the first three names empty, a reader falling back through English, French and Italian
  // reaches the German one. The literal is split before "den" because d and e are hexadecimal
  // digits and would be taken into the escape.
  ai.names = {"", "", "", "G\xc3\xbcterzug nach S\xc3\xbc" "den"};  // German only
  ai.serviceClass = "6";
  // One second before ten: nine whole hours leave 3599 seconds, or 59 whole minutes, so
  // FourDigitTime gives 0959.
  ai.startTime = 35999;
  ai.destination = "Junction loop";
  // Asks for padding, so that the destination block reaches 400 characters.
  ai.destinationLength = 400;
  ai.driverEngineIndex = "-1";
  ai.vehicles = {Stock("RailVehicles\\Steam\\Tank.xml", "Tank engine", "47", true),
                 Stock("RailVehicles\\Wagons\\Coal.xml", "Coal wagon", "C102")};
  // Matches the tank engine's blueprint, which was written with both fuels, and gives this vehicle
  // the two level entries.
  ai.vehicles[0].coalAndWater = true;
  ai.vehicles[0].flipped = true;
  ai.startSpeed = "8.9408";  // 20 mph
  EditorConsist loose;
  loose.loose = true;
  loose.vehicles = {Stock("RailVehicles\\Wagons\\Coal.xml", "Coal wagon", "C103")};
  loose.vehicles[0].preloaded = "eFalse";
  // Has a driver and a name but no vehicles, and starts at midnight.
  EditorConsist empty;
  empty.names = {"Empty path"};
  empty.startTime = 0;

  // Every identifier of this route is derived from the seed. MakeGuid is called again with the
  // same number where a folder and the identifier inside it must agree, so both calls have to
  // change together.
  const uint64_t seed = 9700000;
  const std::string route = "Content\\Routes\\" + MakeGuid(seed).text;
  {
    XmlText x;
    x.Root("cRouteProperties");
    GuidElement(x, "ID", MakeGuid(seed));
    Localised(x, "DisplayName", "Scenario Editor Junction", "", MakeGuid(seed + 1).text);
    RouteSettings(x);
    w.Bytes(route + "\\RouteProperties.xml", x.Done());
  }
  EditorProperties standard;
  standard.displayName = {"Editor tour & friends", "Visite de l'\xc3\xa9" "diteur"};
  standard.startTime = "34200";
  standard.weatherProvider = kProvider;
  standard.weatherProduct = kProduct;
  standard.authoredLanguage = true;
  standard.preload = kProvider + "|" + kProduct;
  const std::string scenario = route + "\\Scenarios\\" + MakeGuid(seed + 10).text;
  // Must equal the name of the scenario's folder.
  standard.devString = MakeGuid(seed + 10).text;
  w.Bytes(scenario + "\\ScenarioProperties.xml", EditorScenarioProperties(standard));
  w.Binary(scenario + "\\Scenario.bin", EditorScenarioXml({driven, ai, loose, empty}));
  // Starts as a copy of the finished standard properties, so the start time and the weather's
  // provider and product carry over; the identifier is copied too and has to be replaced before
  // writing.
  EditorProperties freeRoam = standard;
  freeRoam.displayName = {"Editor free roam"};
  freeRoam.scenarioClass = "eFreeRoamScenarioClass";
  freeRoam.startLocation = "Junction yard";
  // Names the ".xml" of the Winter blueprint written above as ".bin".
  freeRoam.weatherBlueprint = "Environment\\Weather\\Winter.xml";
  freeRoam.authoredLanguage = false;
  freeRoam.preload = "empty";
  const std::string second = route + "\\Scenarios\\" + MakeGuid(seed + 20).text;
  freeRoam.devString = MakeGuid(seed + 20).text;
  w.Bytes(second + "\\ScenarioProperties.xml", EditorScenarioProperties(freeRoam));
  w.Binary(second + "\\Scenario.bin", EditorScenarioXml({ai, loose}));
  WriteStockSearchCases(root);
  return 1;
}

namespace {

// A rolling-stock blueprint of the search's tree: its class element, its display name
// in English (and German for one), an engine type for an engine, a category and the
// blueprint it reskins for a reskin.
struct SearchStock {
  const char* path;  // below Assets\Veldane (product first), ending ".bin"
  const char* kind;
  const char* name;
  // The optional fields default to an empty string and must not be null, since WriteSearchStock
  // looks at their first character to decide whether to write the element.
  const char* engineType = "";
  const char* category = "";
  const char* reskins = "";  // the base's blueprint ID inside the same product
};

// Writes one entry of the search table. The inner Name comes from the file's name and the
// DisplayName from the table, so the two can differ: "Class20 Blue.bin" is shown as "Class 20 in
// blue".
void WriteSearchStock(Writer& w, const SearchStock& s) {
  XmlText x;
  x.Root("cBlueprintLoader").Open("Blueprint").Open(s.kind).Text("Name", NameOf(s.path));
  if (*s.category) x.Text("Category", s.category);
  if (*s.reskins) {
    const std::string path = s.path;
    // The base is taken to lie in the reskin's own product, which is the path up to its first
    // backslash: "StockDemo" for "StockDemo\\RailVehicles\\…".
    AbsoluteBlueprintId(x, "ReskinAssetBpId", {kStockDemoProvider, path.substr(0, path.find('\\')), s.reskins});
  }
  if (*s.engineType) x.Text("EngineType", s.engineType);
  if (std::string(s.kind) == "cEngineBlueprint") x.Empty("cEngineComponentBlueprint");
  // A vehicle (not a part, not a reskin) has a mass and a number list, so the editor's
  // swaps can put it in; the tank engine carries coal and water. A wagon or coach is
  // written as the simulator's are, with its bogie sound and its "Wagon Sound" child.
  const std::string path = s.path;
  // The StockDemo list serves the other product's stock too, as it is the only number list written
  // for this provider.
  const std::string numbers = std::string(kStockDemoProvider) + "\\StockDemo\\RailVehicles\\Numbers";
  // Reskins are parts by their class, everything else by its folder. The folder names are matched
  // with a backslash on both sides, so a file such as Bogie.bin does not count by its own name,
  // and a nested folder such as Simulation\\Sounds does.
  bool part = std::string(s.kind) == "cReskinBlueprint";
  for (const char* folder : {"\\Simulation\\", "\\Textures\\", "\\Cameras\\", "\\DriverCab\\", "\\Bogie\\"})
    part = part || path.find(folder) != std::string::npos;
  if (std::string(s.kind) == "cWagonBlueprint") {
    const std::string product = path.substr(0, path.find('\\'));
    WagonParts v;
    v.provider = kStockDemoProvider;
    v.product = product;
    v.numbers = numbers;
    v.coupling = NoBlueprint(v.provider, product);
    // Any wagon outside a Freight folder counts as a passenger vehicle, which covers the coach and
    // the multiple-unit trailers as well.
    v.passenger = path.find("\\Freight\\") == std::string::npos;
    v.geometry = std::string(kStockDemoProvider) + "\\" + WithoutExtension(path);
    WagonBody(x, v);
  } else if (!part) {
    x.Open("RailVehicleComponent").Open("cRailVehicleComponentBlueprint");
    x.Open("NumberingList").Open("cCSVContainer");
    x.Text("CsvFile", numbers).Close().Close();
    // 73 for engines; the 25.5 is reached by the tender, as wagons took the branch above.
    x.Float("Mass", std::string(s.kind) == "cEngineBlueprint" ? 73 : 25.5).Close().Close();
    // Matches the engine's file alone: "Jinty Tender.bin" lies in the same folder but does not
    // contain "Jinty.bin".
    if (path.find("Jinty.bin") != std::string::npos) x.Text("FuelTypes", "CoalFuel WaterFuel");
  }
  Names(x, "DisplayName", {s.name});
  w.Binary(std::string("Assets\\") + kStockDemoProvider + "\\" + s.path, x.Done());
}

// A small picture (a red engine on a grey ground) as PNG bytes.
std::string EnginePicture() {
  QImage image(64, 40, QImage::Format_RGB32);
  image.fill(QColor(160, 160, 160));
  // Paints columns 8 to 55 and rows 12 to 29, a block of 48 by 18 pixels within the 64 by 40
  // picture.
  for (int y = 12; y < 30; ++y)
    for (int x = 8; x < 56; ++x) image.setPixelColor(x, y, QColor(200, 30, 30));
  QByteArray bytes;
  // The buffer writes into `bytes`, which must therefore outlive it, and has to be open before the
  // image can be saved to it.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  // Copies by length, so the zero bytes within PNG data are kept.
  return bytes.toStdString();
}

}  // namespace

// Lays out the tree for the stock search: entries it should find, followed by files that resemble
// them but should be left out.
std::size_t WriteStockSearchCases(const fs::path& root) {
  Writer w(root);
  // Fields are given by position, so a reskin passes an empty engine type to reach its category.
  // Most of the parts at the end carry the class of a whole engine, so only their folder tells
  // them apart. The Class 90 is electric although its product's name contains "Diesel".
  const SearchStock stock[] = {
      {"StockDemo\\RailVehicles\\Diesel\\Class20\\Class20.bin", "cEngineBlueprint", "Class 20", "Diesel"},
      {"StockDemo\\RailVehicles\\Diesel\\Class20\\Class20 Blue.bin", "cReskinBlueprint", "Class 20 in blue", "",
       "eLocomotoves", "RailVehicles\\Diesel\\Class20\\Class20.xml"},
      {"StockDemo\\RailVehicles\\Electric\\Class86\\Class86.bin", "cEngineBlueprint", "Class 86", "Electric"},
      {"StockDemo\\RailVehicles\\Steam\\Jinty\\Jinty.bin", "cEngineBlueprint", "Jinty", "Steam"},
      {"StockDemo\\RailVehicles\\Steam\\Jinty\\Jinty Tender.bin", "cTenderBlueprint", "Jinty tender"},
      {"StockDemo\\RailVehicles\\Freight\\HTA\\HTA.bin", "cWagonBlueprint", "HTA hopper"},
      {"StockDemo\\RailVehicles\\Freight\\HTA\\HTA Red.bin", "cReskinBlueprint", "HTA in red", "", "eRollingStock",
       "RailVehicles\\Freight\\HTA\\HTA.xml"},
      {"StockDemo\\RailVehicles\\Passenger\\Mk2\\Mk2 Coach.bin", "cWagonBlueprint", "Mk2 coach"},
      {"StockDemo\\RailVehicles\\DMU\\Class101\\Class101 Motor.bin", "cEngineBlueprint", "Class 101 motor", "Diesel"},
      {"StockDemo\\RailVehicles\\DMU\\Class101\\Class101 Trailer.bin", "cWagonBlueprint", "Class 101 trailer"},
      {"StockDemo\\RailVehicles\\EMU\\Class450\\Class450 Motor.bin", "cEngineBlueprint", "Class 450 motor", "Electric"},
      {"StockDemo\\RailVehicles\\EMU\\Class450\\Class450 Trailer.bin", "cWagonBlueprint", "Class 450 trailer"},
      {"DieselPack\\RailVehicles\\Electric\\Class90\\Class90.bin", "cEngineBlueprint", "Class 90", "Electric"},
      // Parts of the engine: the search never lists them.
      {"StockDemo\\RailVehicles\\Diesel\\Class20\\Simulation\\Class20 Engine.bin", "cEngineSimulationBlueprint",
       "Class 20 simulation"},
      {"StockDemo\\RailVehicles\\Diesel\\Class20\\Simulation\\Sounds\\Horn.bin", "cEngineBlueprint", "Horn"},
      {"StockDemo\\RailVehicles\\Diesel\\Class20\\Textures\\Livery.bin", "cEngineBlueprint", "Livery"},
      {"StockDemo\\RailVehicles\\Diesel\\Class20\\Cameras\\Cab Camera.bin", "cEngineBlueprint", "Cab camera"},
      {"StockDemo\\RailVehicles\\Diesel\\Class20\\DriverCab\\Cab.bin", "cEngineBlueprint", "Driver cab"},
      {"StockDemo\\RailVehicles\\Diesel\\Class20\\Bogie\\Bogie.bin", "cEngineBlueprint", "Bogie"},
  };
  for (const SearchStock& s : stock) WriteSearchStock(w, s);
  const std::string assets = std::string("Assets\\") + kStockDemoProvider + "\\";
  // A backup beside the wagon and a file that is no blueprint: neither is listed.
  {
    // The content is that of a proper wagon blueprint; only the ".bak" at the end of the file name
    // marks it as a backup.
    XmlText x;
    x.Root("cBlueprintLoader").Open("Blueprint").Open("cWagonBlueprint").Text("Name", "HTA");
    Names(x, "DisplayName", {"HTA hopper (old)"});
    w.Binary(assets + "StockDemo\\RailVehicles\\Freight\\HTA\\HTA.bin.bak", x.Done());
  }
  // The reverse case: the extension is right, but the content is plain text that was never
  // converted.
  w.Bytes(assets + "StockDemo\\RailVehicles\\Freight\\Broken.bin", "not a blueprint");
  w.Bytes(assets + "StockDemo\\RailVehicles\\Numbers.dcsv",
          "<cCSVContainer><CsvItem><cCSVItem><Name>D1001</Name></cCSVItem><cCSVItem><Name>D1002</Name></cCSVItem>"
          "<cCSVItem><Name>D1003</Name></cCSVItem></CsvItem></cCSVContainer>");
  w.Bytes(assets + "StockDemo\\RailVehicles\\Diesel\\Class20\\LocoInformation\\image.png", EnginePicture());
  return 0;
}

// Writes one route whose scenarios each show the browser a different state of a folder. The
// vehicles and weather refer to EditorDemo blueprints that are not written here;
// WriteScenarioEditorCases writes them, so they are found only where it has filled the same root.
std::size_t WriteScenarioBrowserCases(const fs::path& root) {
  Writer w(root);
  const std::string route = std::string("Content\\Routes\\") + kBrowserRoute;
  {
    XmlText x;
    x.Root("cRouteProperties");
    // The route's identifier is a fixed text, not a generated GUID, so it goes into DevString, the
    // numeric halves stay zero, and the folder bears the same text.
    x.Open("ID").Open("cGUID").Open("UUID").Value("e", "sUInt64", "0").Value("e", "sUInt64", "0").Close();
    x.Text("DevString", kBrowserRoute).Close().Close();
    Names(x, "DisplayName", {"", "Voies de garage du navigateur"});  // French only
    RouteSettings(x);
    w.Bytes(route + "\\RouteProperties.xml", x.Done());
  }
  EditorConsist service;
  service.names = {"Morning pick-up"};
  service.player = true;
  service.vehicles = {Stock("RailVehicles\\Diesel\\Class66.xml", "Class 66", "66002", true),
                      Stock("RailVehicles\\Wagons\\Coal.xml", "Coal wagon", "C201")};
  // One text serves as Scenario.bin for every folder below; the cases differ in their properties
  // and in the files beside it.
  const std::string scenarioXml = EditorScenarioXml({service});
  uint64_t seed = 9800000;
  // One scenario folder: its properties (none when `properties` is null) and Scenario.bin.
  auto scenario = [&](EditorProperties* properties, bool withBin = true) {
    // The seed rises with each call, starting at 9800001, so a call inserted in the middle renames
    // the folders of all later scenarios.
    const std::string folder = route + "\\Scenarios\\" + MakeGuid(++seed).text;
    if (properties) {
      // Overwrites the caller's identifier with the folder's, whatever it was before.
      properties->devString = MakeGuid(seed).text;
      w.Bytes(folder + "\\ScenarioProperties.xml", EditorScenarioProperties(*properties));
    } else {
      w.Bytes(folder + "\\Scenario.bak", "");  // a folder left behind by a removal
    }
    // Independent of the properties: the call with null still writes Scenario.bin beside the empty
    // Scenario.bak.
    if (withBin) w.Binary(folder + "\\Scenario.bin", scenarioXml);
    return folder;
  };
  auto named = [](const std::string& name, const std::string& scenarioClass) {
    EditorProperties p;
    p.displayName = {name};
    p.scenarioClass = scenarioClass;
    p.weatherProvider = kProvider;
    p.weatherProduct = kProduct;
    return p;
  };
  EditorProperties standard = named("Sidings shunt", "eStandardScenarioClass");
  const std::string played = scenario(&standard);
  // The simulator's save of a played scenario, its checksum and one kept copy.
  XmlText save;
  save.Root("cRecordSet").Open("Record").Text("SaveName", "Sidings shunt, 09:40");
  w.Binary(played + "\\CurrentSave.bin", save.Done());
  w.Bytes(played + "\\CurrentSave.bin.MD5", "9e107d9d372bb6826bd81d3542a419d6");
  XmlText kept;
  kept.Root("cRecordSet").Open("Record").Text("SaveName", "Sidings shunt, 09:05");
  w.Binary(played + "\\Before the junction.bin", kept.Done());
  w.Bytes(played + "\\Before the junction.bin.MD5", "e4d909c290d0fb1ca068ffaddf22cbd0");
  // Edited three times: Scenario.bak is the first state, .bak1 and .bak2 the later ones.
  EditorProperties edited = named("Edited three times", "eStandardScenarioClass");
  const std::string chain = scenario(&edited);
  // The backups hold two consists where the current Scenario.bin holds one, so a restored scenario
  // can be told from the edited one.
  for (const char* backup : {"Scenario.bak", "Scenario.bak1", "Scenario.bak2"})
    w.Binary(chain + "\\" + backup, EditorScenarioXml({service, service}));
  EditorProperties career = named("Career: coal to the port", "eCareerScenarioClass");
  const std::string worked = scenario(&career);
  // The work order's network: the timetable's paths.
  XmlText network;
  // Of all the folders here, only the career scenario's gets this file.
  network.Root("cRecordSet").Open("Record").Open("cScenarioNetworkProperties").Text("Path", "Port sidings");
  w.Binary(worked + "\\ScenarioNetworkProperties.bin", network.Done());
  EditorProperties unknown = named("Unknown class after career", "eExperimentalScenarioClass");
  scenario(&unknown);
  EditorProperties freeRoam = named("Free roam of the sidings", "eFreeRoamScenarioClass");
  scenario(&freeRoam);
  EditorProperties quickDrive = named("Quick Drive sidings", "eTemplateScenarioClass");
  scenario(&quickDrive);
  EditorProperties timetable = named("Timetabled trip", "eTimetableScenarioClass");
  scenario(&timetable);
  // Workshop identifiers in both spellings, and one that makes no Workshop scenario.
  for (const auto& [name, tag, id] : {std::tuple{"Workshop download (ID)", "WorkshopID", "1234567890"},
                                      std::tuple{"Workshop download (Id)", "WorkshopId", "2718281828"},
                                      std::tuple{"Workshop identifier 0", "WorkshopId", "0"}}) {
    // Made anew for each round, so no tag or identifier carries over to the next.
    EditorProperties workshop = named(name, "eStandardScenarioClass");
    workshop.workshopTag = tag;
    workshop.workshopId = id;
    scenario(&workshop);
  }
  EditorProperties crlf = named("\r\nName after a line break", "eStandardScenarioClass");
  scenario(&crlf);
  EditorProperties packed = named("Still packed", "eStandardScenarioClass");
  // Only the properties file is written, so the folder has no Scenario.bin.
  scenario(&packed, false);
  EditorProperties noIdentifier = named("No identifier", "eStandardScenarioClass");
  const std::string hidden = scenario(&noIdentifier);
  // The lambda fills in the identifier itself, so it can only be cleared after the call. The
  // properties are then written once more to the same path, and with an empty DevString the whole
  // ID element is left out.
  noIdentifier.devString.clear();
  w.Bytes(hidden + "\\ScenarioProperties.xml", EditorScenarioProperties(noIdentifier));
  scenario(nullptr);
  return 1;
}

const Cases kScenarioBrowser{61, [](const fs::path& root) { return WriteScenarioBrowserCases(root); }};

const Cases kScenarioEditor{60, [](const fs::path& root) { return WriteScenarioEditorCases(root); }};

}  // namespace demo
