/*
 * Builds a small demo set for the scenario editor: vehicle and weather blueprints, a number list,
 * and one route with two scenarios. WriteScenarioEditorCases fills EditorConsist and
 * EditorProperties values; EditorScenarioXml and EditorScenarioProperties turn them into XML text
 * through Lines, and WriteFile puts the result under the root, after serz::Encode for the .bin
 * files. Each document has its own Lines object, whose stack of open tags gives both the
 * indentation and the closing tags. Text is not escaped on the way, so values must arrive with
 * entities such as &amp; already in place.
 */
#include "foundation/DemoScenarioEditor.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "platform/SerzCodec.h"

namespace fs = std::filesystem;

namespace demo {
namespace {

// Lines of XML in the converter's layout: one element a line, a TAB per level, CR LF.
// Values are written as given: the callers pass them as the simulator stores them.
class Lines {
 public:
  Lines() : text_("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n") {}
  // `attributes` is appended straight after the tag name, so it must bring its own leading space.
  // The line is written before the push, which puts the start tag at its parent's depth; only the
  // bare tag is kept, for the closing tag.
  Lines& Open(const std::string& tag, const std::string& attributes = "") {
    Line("<" + tag + attributes + ">");
    open_.push_back(tag);
    return *this;
  }
  // Pops before writing, so the closing tag lines up with its start tag. At least one element must
  // be open, since back() on an empty stack is undefined.
  Lines& Close() {
    const std::string tag = open_.back();
    open_.pop_back();
    return Line("</" + tag + ">");
  }
  Lines& Value(const std::string& tag, const std::string& type, const std::string& value) {
    return Line("<" + tag + " d:type=\"" + type + "\">" + value + "</" + tag + ">");
  }
  Lines& Text(const std::string& tag, const std::string& value) { return Value(tag, "cDeltaString", value); }
  Lines& Empty(const std::string& tag) { return Line("<" + tag + "/>"); }
  // Indents only the start of `line`. A block with line breaks of its own has to bring the tabs
  // for its later lines, as Destination does.
  Lines& Line(const std::string& line) {
    text_.append(open_.size(), '\t');
    text_ += line + "\r\n";
    return *this;
  }
  // Closes whatever is still open, so callers may leave the outer elements to it. Afterwards the
  // stack is empty and a second call returns the same text, which lets one Lines object serve two
  // files.
  std::string Done() {
    while (!open_.empty()) Close();
    return text_;
  }
  size_t Size() const { return text_.size(); }

 private:
  std::string text_;
  std::vector<std::string> open_;
};

// The order is the index order of every list of names passed to Localised: entry 0 is English,
// entry 3 German.
const char* const kLanguages[] = {"English", "French", "Italian", "German", "Spanish"};

// Short lists are filled up with empty texts and entries past the fifth are ignored, so all
// language elements are present whatever is passed. {"", "", "", "X"} therefore sets German alone.
void Localised(Lines& x, const std::string& element, const std::vector<std::string>& names) {
  x.Open(element).Open("Localisation-cUserLocalisedString");
  for (size_t i = 0; i < 5; ++i) x.Text(kLanguages[i], i < names.size() ? names[i] : "");
  for (const char* other : {"Dutch", "Polish", "Russian"}) x.Text(other, "");
  x.Empty("Other").Text("Key", "");
  x.Close().Close();
}

// Empty arguments still give the full nesting with empty texts; Vehicle relies on this for a
// vehicle without a reskin.
void BlueprintReference(Lines& x, const std::string& element, const std::string& provider,
                        const std::string& product, const std::string& path) {
  x.Open(element).Open("iBlueprintLibrary-cAbsoluteBlueprintID").Open("BlueprintSetID");
  x.Open("iBlueprintLibrary-cBlueprintSetID").Text("Provider", provider).Text("Product", product).Close();
  x.Close().Text("BlueprintID", path).Close().Close();
}

// Four decimals in fixed notation: 34200 becomes "34200.0000".
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

void Vehicle(Lines& x, const EditorVehicle& v, long id) {
  x.Open("cOwnedEntity", " d:id=\"" + std::to_string(id) + "\"");
  x.Open("Component").Open(v.engine ? "cEngine" : "cWagon", " d:id=\"" + std::to_string(id + 1) + "\"");
  x.Value("Flipped", "bool", v.flipped ? "1" : "0").Text("UniqueNumber", v.number);
  x.Value("GUID", "cDeltaString", "");
  x.Text("IsPreloaded", v.preloaded);
  x.Close();
  x.Open("cCargoComponent", " d:id=\"" + std::to_string(id + 2) + "\"");
  // The flags are tested in this order, so emptyLoad wins when coalAndWater is set too. With
  // neither set, the list gets a single level of 0.
  if (v.emptyLoad) {
    x.Empty("InitialLevel");
  } else if (v.coalAndWater) {
    x.Open("InitialLevel");
    // d:alt_encoding holds the eight bytes of the double, lowest byte first: 1 is
    // 3FF0000000000000, written 000000000000F03F. It must agree with the value text beside it.
    x.Line("<e d:type=\"sFloat32\" d:alt_encoding=\"000000000000F03F\" d:precision=\"string\">1</e>");
    x.Line("<e d:type=\"sFloat32\" d:alt_encoding=\"000000000000E03F\" d:precision=\"string\">0.5</e>");
    x.Close();
  } else {
    x.Open("InitialLevel");
    x.Line("<e d:type=\"sFloat32\" d:alt_encoding=\"0000000000000000\" d:precision=\"string\">0</e>");
    x.Close();
  }
  x.Close().Close();
  BlueprintReference(x, "BlueprintID", v.provider, v.product, v.blueprintId);
  BlueprintReference(x, "ReskinBlueprintID", "", "", "");
  x.Text("Name", v.name);
  x.Close();
}

// The final destination block, padded so that its text from the start tag up to the
// closing tag is `length` characters long when that is longer than the plain block.
std::string Destination(const EditorConsist& c, size_t depth) {
  // The later lines carry their own `depth` tabs because Lines::Line indents only the first. The
  // trailing tabs stand before the closing tag and count towards the length.
  auto block = [&](const std::string& padding) {
    const std::string tabs(depth, '\t');
    return "<FinalDestination>\r\n" + tabs + "\t<cDriverInstructionTarget d:id=\"1\">\r\n" + tabs +
           "\t\t<DisplayName d:type=\"cDeltaString\">" + c.destination + "</DisplayName>\r\n" + tabs +
           "\t\t<Note d:type=\"cDeltaString\">" + padding + "</Note>\r\n" + tabs + "\t</cDriverInstructionTarget>\r\n" +
           tabs;
  };
  // The padding goes into Note and its size is measured, not assumed. For "Junction loop" at depth
  // 5 the plain block is 218 characters, so a destinationLength of 400 adds 182 x's; a length of
  // 218 or less adds none.
  const size_t plain = block("").size();
  const std::string text = c.destinationLength > plain ? block(std::string(c.destinationLength - plain, 'x')) : block("");
  return text + "</FinalDestination>";
}

}  // namespace

std::string EditorScenarioXml(const std::vector<EditorConsist>& consists) {
  Lines x;
  x.Open("cRecordSet", " xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\"").Open("Record");
  long id = 100000000;
  for (const EditorConsist& c : consists) {
    x.Open("cConsist", " d:id=\"" + std::to_string(id++) + "\"");
    x.Open("RailVehicles");
    for (const EditorVehicle& v : c.vehicles) Vehicle(x, v, (id += 10));
    x.Close();
    x.Open("FrontFollower").Open("Network-cTrackFollower", " d:id=\"" + std::to_string(id++) + "\"");
    x.Value("_dir", "sInt32", c.dir).Close().Close();
    // A loose consist gets no Driver element, so its destination, service name, class and start
    // time are never written, even when they are set.
    if (!c.loose) {
      x.Open("Driver").Open("cDriver", " d:id=\"" + std::to_string(id++) + "\"");
      // The 5 is the number of elements open here: cRecordSet, Record, cConsist, Driver and
      // cDriver. It has to follow any change of nesting, or the block's inner lines lose their
      // indentation and its padding its measure.
      x.Line(Destination(c, 5));
      x.Value("PlayerDriver", "bool", c.player ? "1" : "0");
      x.Value("ServiceClass", "sInt32", c.serviceClass);
      Localised(x, "ServiceName", c.names);
      x.Value("StartTime", "sFloat32", Number(c.startTime));
      x.Value("DriverEngineIndex", "sInt32", c.driverEngineIndex);
      x.Close().Close();
    }
    x.Close();
  }
  return x.Done();
}

// Description, briefing and start location are single texts and fill only the English element; the
// display name takes a list by language.
std::string EditorScenarioProperties(const EditorProperties& p) {
  Lines x;
  x.Open("cScenarioProperties", " xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\"");
  Localised(x, "DisplayName", p.displayName);
  Localised(x, "Description", {p.description});
  Localised(x, "Briefing", {p.briefing});
  // Left out altogether when empty, unlike the other localised elements, which are written with
  // empty texts.
  if (!p.startLocation.empty()) Localised(x, "StartLocation", {p.startLocation});
  x.Text("ScenarioClass", p.scenarioClass);
  x.Value("StartTime", "sInt32", p.startTime);
  x.Value("DurationMins", "sInt32", p.duration);
  x.Value("StartDD", "sInt32", p.day).Value("StartMM", "sInt32", p.month).Value("StartYYYY", "sInt32", p.year);
  x.Text("Season", p.season);
  BlueprintReference(x, "WeatherBlueprint", p.weatherProvider, p.weatherProduct, p.weatherBlueprint);
  x.Text("Author", p.author);
  x.Value("IsTemplateGenerated", "bool", p.scenarioClass == "eTemplateScenarioClass" ? "1" : "0");
  return x.Done();
}

namespace {

// `relative` uses the simulator's "\" separators. They are turned into "/" first, because Linux
// would take a backslash as part of a file name and create no folders. Missing folders are made
// and an existing file is overwritten.
void WriteFile(const fs::path& root, const std::string& relative, const std::string& bytes) {
  std::string native = relative;
  for (char& c : native)
    if (c == '\\') c = '/';
  const fs::path path = root / native;
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// `path` is the .xml name by which scenarios refer to the blueprint, while the file written is the
// encoded .bin beside that name. `name` and `extra` go into the XML as given.
void Blueprint(const fs::path& root, const std::string& path, const std::string& kind, const std::string& name,
               const std::string& extra) {
  Lines x;
  x.Open("cBlueprintLoader", " xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\"");
  x.Open("Blueprint").Open(kind).Text("Name", name);
  x.Open("RailVehicleComponent").Open("cRailVehicleComponentBlueprint");
  x.Open("NumberingList").Open("cCSVContainer").Text("CsvFile", "Veldane\\EditorDemo\\RailVehicles\\Numbers").Close().Close();
  x.Value("Mass", "sFloat32", "84").Close().Close();
  if (!extra.empty()) x.Line(extra);
  // Cuts the three letters of the extension and keeps the dot: "Coal.xml" gives "Coal." and then
  // "Coal.bin". The path must therefore end in a three-letter extension.
  const std::string stem = path.substr(0, path.size() - 3);
  WriteFile(root, "Assets\\Veldane\\EditorDemo\\" + stem + "bin", serz::Encode(x.Done()));
}

}  // namespace

std::size_t WriteScenarioEditorCases(const fs::path& root) {
  const std::string provider = "Veldane", product = "EditorDemo";
  Blueprint(root, "RailVehicles\\Diesel\\Class66.xml", "cEngineBlueprint", "Class 66",
            "<EngineType d:type=\"cDeltaString\">Diesel</EngineType>");
  Blueprint(root, "RailVehicles\\Steam\\Tank.xml", "cEngineBlueprint", "Tank engine",
            "<EngineType d:type=\"cDeltaString\">Steam</EngineType><Fuel d:type=\"cDeltaString\">CoalFuel WaterFuel</Fuel>");
  Blueprint(root, "RailVehicles\\Wagons\\Coal.xml", "cWagonBlueprint", "Coal wagon", "");
  // The path is a file name on disk and takes a plain "&", while the name is XML text and needs
  // "&amp;". The vehicle that refers to this path below writes it with "&amp;", since there it
  // lands in XML as well.
  Blueprint(root, "RailVehicles\\Wagons\\Ore & Stone.xml", "cWagonBlueprint", "Ore &amp; Stone hopper", "");
  WriteFile(root, "Assets\\Veldane\\EditorDemo\\RailVehicles\\Numbers.dcsv",
            "<cCSVContainer><CsvItem><cCSVItem><Name>66001</Name></cCSVItem><cCSVItem><Name>66002</Name></cCSVItem>"
            "</CsvItem></cCSVContainer>");
  Lines weather;
  weather.Open("cBlueprintLoader", " xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\"").Open("Blueprint").Open("cWeatherBlueprint").Text("Name", "Summer");
  WriteFile(root, "Assets\\Veldane\\EditorDemo\\Weather\\Summer.bin", serz::Encode(weather.Done()));
  WriteFile(root, "Assets\\Veldane\\EditorDemo\\Environment\\Weather\\Winter.bin", serz::Encode(weather.Done()));

  auto vehicle = [&](const std::string& path, const std::string& name, const std::string& number, bool engine = false) {
    EditorVehicle v;
    v.provider = provider;
    v.product = product;
    v.blueprintId = path;
    v.name = name;
    v.number = number;
    v.engine = engine;
    return v;
  };
  EditorConsist driven;
  driven.names = {"Coal &amp; Ore to the port", "Charbon et minerai"};
  driven.player = true;
  driven.startTime = 34200;
  driven.destination = "Port sidings";
  // The last vehicle names Lost.xml, for which no Blueprint call here writes a file, so the
  // scenario holds a reference that these files do not resolve.
  driven.vehicles = {vehicle("RailVehicles\\Diesel\\Class66.xml", "Class 66", "66001", true),
                     vehicle("RailVehicles\\Wagons\\Coal.xml", "Coal wagon", "C101"),
                     vehicle("RailVehicles\\Wagons\\Ore &amp; Stone.xml", "Ore &amp; Stone hopper", "O201"),
                     vehicle("RailVehicles\\Wagons\\Lost.xml", "Lost wagon", "L301")};
  // Index 1 is the coal wagon; the flags set by index here and below depend on the order of the
  // lists above them.
  driven.vehicles[1].emptyLoad = true;
  EditorConsist ai;
  // The literal is split because a hex escape takes every hex digit after it: unsplit, the "de" of
  // "den" would become part of \xbc.
  ai.names = {"", "", "", "G\xc3\xbcterzug nach S\xc3\xbc" "den"};  // German only, stored as UTF-8 pairs
  ai.serviceClass = "6";
  ai.startTime = 35999;
  ai.destination = "Junction loop";
  ai.destinationLength = 400;
  ai.driverEngineIndex = "-1";
  ai.vehicles = {vehicle("RailVehicles\\Steam\\Tank.xml", "Tank engine", "47", true),
                 vehicle("RailVehicles\\Wagons\\Coal.xml", "Coal wagon", "C102")};
  ai.vehicles[0].coalAndWater = true;
  ai.vehicles[0].flipped = true;
  EditorConsist loose;
  loose.loose = true;
  loose.vehicles = {vehicle("RailVehicles\\Wagons\\Coal.xml", "Coal wagon", "C103")};
  loose.vehicles[0].preloaded = "eFalse";
  // Has no vehicles but is not loose, so it yields an empty RailVehicles element followed by a
  // full Driver block.
  EditorConsist empty;
  empty.names = {"Empty path"};
  empty.startTime = 0;

  const std::string route = "Content\\Routes\\5ce4e0a1-7c1a-4f2b-9d3e-0ed170a5c001";
  Lines properties;
  properties.Open("cRouteProperties").Open("DisplayName").Open("Localisation-cUserLocalisedString");
  properties.Text("English", "Scenario Editor Junction");
  WriteFile(root, route + "\\RouteProperties.xml", properties.Done());
  EditorProperties standard;
  standard.displayName = {"Editor tour &amp; friends", "Visite de l'\xc3\xa9" "diteur"};
  standard.startTime = "34200";
  standard.weatherProvider = provider;
  standard.weatherProduct = product;
  standard.weatherBlueprint = "Weather\\Summer.xml";
  const std::string scenario = route + "\\Scenarios\\5ce4e0a1-7c1a-4f2b-9d3e-0ed170a5c101";
  WriteFile(root, scenario + "\\ScenarioProperties.xml", EditorScenarioProperties(standard));
  WriteFile(root, scenario + "\\Scenario.bin", serz::Encode(EditorScenarioXml({driven, ai, loose, empty})));
  // Starts as a copy, so the start time and the weather provider and product carry over. The new
  // displayName replaces the whole list, which leaves the French name empty.
  EditorProperties freeRoam = standard;
  freeRoam.displayName = {"Editor free roam"};
  freeRoam.scenarioClass = "eFreeRoamScenarioClass";
  freeRoam.startLocation = "Junction yard";
  freeRoam.weatherBlueprint = "Environment\\Weather\\Winter.xml";
  const std::string second = route + "\\Scenarios\\5ce4e0a1-7c1a-4f2b-9d3e-0ed170a5c102";
  WriteFile(root, second + "\\ScenarioProperties.xml", EditorScenarioProperties(freeRoam));
  WriteFile(root, second + "\\Scenario.bin", serz::Encode(EditorScenarioXml({ai, loose})));
  return 1;
}

}  // namespace demo
