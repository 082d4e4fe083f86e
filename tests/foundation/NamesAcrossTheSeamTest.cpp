// Names crossing a simulator file's seam, over the class of commands: every command here
// reads a provider, product, name or path out of a blueprint, scenario, consist, tile or
// shape and uses it, or writes a name into one (a blueprint, a route's properties, a
// tile, the saved consists). The fixture's names hold an apostrophe and
// "&" (O'Neil & Co, Smith & Co), letters beyond the code page (Łódź, 貨車) and an accent
// (é). A reader finds each file that is there and names each missing one as a person
// reads it; a writer writes a text the converter takes, which reads back to the name.
// The window commands that write a name (Make Selected Stock Dead, the "_MT" twin of Add
// Passengers) are driven in tests/assets/StockNamesTest.cpp.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "archives/ProviderCorrection.h"
#include "assets/AssetFiles.h"
#include "assets/BlueprintFieldEdits.h"
#include "assets/LampEntries.h"
#include "assets/ReskinClone.h"
#include "assets/StockReports.h"
#include "foundation/Converter.h"
#include "foundation/ElementText.h"
#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "routes/StockChecks.h"
#include "routes/TileEdits.h"
#include "routetools/RouteClone.h"
#include "routetools/RouteScanText.h"
#include "routetools/StockScan.h"
#include "scenarios/FindLoco.h"
#include "scenarios/QuickDriveCheck.h"
#include "scenarios/QuickDriveEdit.h"
#include "scenarios/SavedConsists.h"
#include "scenarios/ScenarioModel.h"
#include "scenarios/ScenariosDemo.h"
#include "support/ValuesRead.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {

// The fixture's names as a person reads them (UTF-8).
const std::vector<std::string>& FixtureNames() {
  static const std::vector<std::string> names = {"O'Neil & Co", "\xC5\x81\xC3\xB3" "d\xC5\xBA", "\xC3\xA9",
                                                 "\xE8\xB2\xA8\xE8\xBB\x8A", "Smith & Co"};
  return names;
}

// A name as the simulator's XML holds it: UTF-8, "&" and the apostrophe as entities.
std::string InXml(const std::string& utf8) {
  std::string out;
  for (const char c : utf8) out += c == '&' ? "&amp;" : c == '\'' ? "&apos;" : std::string(1, c);
  return out;
}

std::string Leaf(const std::string& tag, const std::string& value) {
  return "<" + tag + " d:type=\"cDeltaString\">" + value + "</" + tag + ">\r\n";
}
std::string Triple(const std::string& owner, const std::string& provider, const std::string& product,
                   const std::string& id) {
  return "<" + owner + "><iBlueprintLibrary-cAbsoluteBlueprintID><BlueprintSetID>"
         "<iBlueprintLibrary-cBlueprintSetID>" +
         Leaf("Provider", provider) + Leaf("Product", product) +
         "</iBlueprintLibrary-cBlueprintSetID></BlueprintSetID>" + Leaf("BlueprintID", id) +
         "</iBlueprintLibrary-cAbsoluteBlueprintID></" + owner + ">\r\n";
}
std::string Loader(const std::string& cls, const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
         "<cBlueprintLoader xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n<Blueprint>\r\n<" +
         cls + ">\r\n" + body + "</" + cls + ">\r\n</Blueprint>\r\n</cBlueprintLoader>\r\n";
}

// One name's files: the provider is the name, the product the name and " stock", the
// vehicle RailVehicles\<name>\<name>.bin (present) and RailVehicles\<name>\<name> gone.bin
// (missing).
struct Files {
  std::string name;       // UTF-8
  std::string provider, product, present, gone;  // as the XML holds them
  std::string shownPresent, shownGone;            // below Assets, as a person reads them
};

Files FilesOf(const std::string& name) {
  Files f;
  f.name = name;
  f.provider = InXml(name);
  f.product = InXml(name + " stock");
  f.present = "RailVehicles\\" + InXml(name) + "\\" + InXml(name) + ".xml";
  f.gone = "RailVehicles\\" + InXml(name) + "\\" + InXml(name) + " gone.xml";
  const std::string folder = name + "\\" + name + " stock\\RailVehicles\\" + name + "\\";
  f.shownPresent = folder + name + ".bin";
  f.shownGone = folder + name + " gone.bin";
  return f;
}

fs::path Native(const fs::path& assets, std::string belowAssets) {
  for (char& c : belowAssets)
    if (c == '\\') c = '/';
  return assets / belowAssets;
}

// The text the converter gives back for `xml` once encoded, empty when it refuses it.
std::string ThroughTheConverter(const std::string& xml) {
  std::string binary, back;
  if (!converter::ToBinary(xml, binary)) return {};
  if (!converter::DecodeInMemory(binary, back)) return {};
  return back;
}

// A shape naming two textures below its folder: Textures\<name> (there) and
// Textures\<name> gone (missing).
std::string Shape(const std::string& name) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
         "<cHcRGeometry xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n<Materials>\r\n"
         "<cMaterial d:id=\"1\">\r\n" +
         Leaf("Name", "body") + "<TextureByName>\r\n" + Leaf("e", "[00]Textures\\" + InXml(name)) +
         Leaf("e", "[00]Textures\\" + InXml(name) + " gone") +
         "</TextureByName>\r\n</cMaterial>\r\n</Materials>\r\n</cHcRGeometry>\r\n";
}

// The saved consists' templates, in the shape of those beside the program.
savedconsists::Templates ConsistTemplates() {
  savedconsists::Templates t;
  t.header = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<cRecordSet xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" "
             "d:version=\"1.0\" d:id=\"qqqqq\">\r\n\t<Record>\r\n";
  t.name = "<cConsistTemplate d:id=\"zzzzz\">\r\n<Name>\r\n<Localisation-cUserLocalisedString>\r\n" +
           Leaf("English", "xxxxx") + "<Other/>\r\n" + Leaf("Key", "yyyyy") +
           "</Localisation-cUserLocalisedString>\r\n</Name>\r\n<ConsistEntry>\r\n";
  t.entry = "<cConsistTemplateEntry d:id=\"aaaaa\">\r\n" + Triple("BlueprintID", "bbbbb", "ccccc", "ddddd") +
            "<Flipped d:type=\"bool\">eeeee</Flipped>\r\n</cConsistTemplateEntry>\r\n";
  return t;
}

// A saved-consist file of one consist, `name` as the file holds it, whose vehicles are the
// name's present and missing ones.
std::string SavedConsists(const Files& f, const std::string& name) {
  const savedconsists::Templates t = ConsistTemplates();
  std::vector<savedconsists::Row> rows;
  for (const std::string& id : {f.present, f.gone})
    rows.push_back({name, "K", "1", f.provider, f.product, id, "0", std::to_string(rows.size() + 2)});
  return savedconsists::Rebuild(savedconsists::NewHead(t), savedconsists::kTail, rows, {}, t);
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The readers' fixture: for each name, the vehicle that is there and its textures, a shape
// naming them and a blueprint (check.bin) naming the shape and both vehicles.
class NamesAcrossTheSeam : public ::testing::Test {
 protected:
  // One command on each name: what it found and what it named missing, as UTF-8 text.
  struct Case {
    const char* command;
    // The command's output (a report, a list of files) for one name, as UTF-8.
    std::function<std::string(const Files&)> run;
    // The lines it must hold: the file found and the one named missing (below Assets).
    std::function<std::vector<std::string>(const Files&)> holds;
    // Lines it must not hold: a file that is there named missing.
    std::function<std::vector<std::string>(const Files&)> lacks = {};
  };

  void WriteFixture() {
    const fs::path assetsNative = temp.SimulatorNative() / "Assets";
    fs::create_directories(temp.ProgramNative() / "TempFiles");
    for (const std::string& name : FixtureNames()) {
      const Files f = FilesOf(name);
      const std::string folder = FolderOf(f);
      std::string binary;
      ASSERT_TRUE(converter::ToBinary(Shape(name), binary));
      TempFolders::WriteFile(Native(assetsNative, folder + name + ".GeoPcDx"), binary);
      const std::string shape = f.provider + "\\" + f.product + "\\RailVehicles\\" + f.provider + "\\" + f.provider;
      ASSERT_TRUE(converter::ToBinary(Loader("cWagonBlueprint",
                                             Leaf("GeometryID", shape) +
                                                 Triple("FrontCoupling", f.provider, f.product, f.present) +
                                                 Triple("RearCoupling", f.provider, f.product, f.gone)),
                                      binary));
      TempFolders::WriteFile(Native(assetsNative, folder + "check.bin"), binary);
      TempFolders::WriteFile(Native(assetsNative, f.shownPresent), "x");
      TempFolders::WriteFile(Native(assetsNative, folder + "Textures\\" + name + ".TgPcDx"), "x");
    }
  }

  void Check(const std::vector<Case>& cases) {
    for (const std::string& name : FixtureNames()) {
      SCOPED_TRACE(name);
      const Files f = FilesOf(name);
      for (const Case& c : cases) {
        const std::string out = c.run(f);
        for (const std::string& line : c.holds(f)) EXPECT_TRUE(Has(out, line)) << c.command << "\n" << out;
        if (c.lacks) {
          for (const std::string& line : c.lacks(f)) EXPECT_FALSE(Has(out, line)) << c.command << "\n" << out;
        }
        EXPECT_FALSE(Has(out, "&amp;") || Has(out, "&apos;") || Has(out, "\xC3\x83")) << c.command << "\n" << out;
      }
    }
  }

  // Below Assets, as a person reads it: the folder of one name's vehicles.
  static std::string FolderOf(const Files& f) {
    return f.name + "\\" + f.name + " stock\\RailVehicles\\" + f.name + "\\";
  }
  std::string InAssets(const std::string& utf8) const { return assets + cp1252::FromUtf8(utf8); }
  static std::string Found(bool there, const std::string& file) {
    return (there ? "found " : "missing ") + cp1252::ToUtf8Text(file) + "\r\n";
  }
  // The vehicle that is there found, the one that is not named missing.
  std::vector<std::string> VehicleFound(const Files& f) const {
    return {"found " + assetsUtf8 + f.shownPresent + "\r\n", "missing " + assetsUtf8 + f.shownGone + "\r\n"};
  }
  // A blueprint naming the vehicle that is there and the one that is not.
  static std::string Refs(const Files& f) {
    return Loader("cWagonBlueprint", Triple("FrontCoupling", f.provider, f.product, f.present) +
                                         Triple("RearCoupling", f.provider, f.product, f.gone));
  }
  // A consist of the two.
  static std::string Consist(const Files& f) {
    auto entry = [&](const std::string& id) {
      return "<cConsistEntry>" + Triple("BlueprintID", f.provider, f.product, id) + "</cConsistEntry>\r\n";
    };
    return Loader("cConsistBlueprint", entry(f.present) + entry(f.gone));
  }

  TempFolders temp;
  const std::string assets = temp.Simulator() + "\\Assets\\";
  const std::string assetsUtf8 = cp1252::ToUtf8Text(assets);
};

}  // namespace

// The asset editor's reports and lists, the Quick Drive checker and Where is it used.
TEST_F(NamesAcrossTheSeam, ReadersFindWhatIsThereAndNameWhatIsMissing) {
  auto report = [&](assets::StockReport member) {
    return [&, member](const Files& f) {
      std::string text;
      assets::WalkReferences(member, Refs(f), assets, text, [](const std::string&, const RuntimeError&) {});
      return cp1252::ToUtf8Text(text);
    };
  };
  auto vehicleFound = [&](const Files& f) { return VehicleFound(f); };
  // The files a blueprint uses as the two asset lists show them: the shape and its textures.
  auto filesUsed = [&](bool lofts) {
    return [&, lofts](const Files& f) {
      assets::ReportWork work;
      work.assetsRoot = assets;
      work.workFolder = temp.Program() + "\\TempFiles\\";
      work.toXml = [](const std::string& in, const std::string& xml) { return converter::ToXml(in, xml); };
      work.failed = [](const std::string&, const RuntimeError&) {};
      std::string report;
      const std::string blueprint = InAssets(FolderOf(f) + "check.bin");
      if (lofts) assets::LoftFiles(true, blueprint, work, report);
      else assets::AssetFileLines(assets::AssetFilesList::Show, blueprint, work, report);
      return cp1252::ToUtf8Text(report);
    };
  };
  auto shapeAndTextures = [&](const Files& f) {
    return std::vector<std::string>{assetsUtf8 + FolderOf(f) + f.name + ".geopcdx\r\n",
                                    "Textures\\" + f.name + ".TgPcDx\r\n", "Textures\\" + f.name + " gone.TgPcDx\r\n"};
  };
  WriteFixture();
  Check({
      {"Show Files Used by Wagons", report(assets::StockReport::Wagons),
       [&](const Files& f) {
         return std::vector<std::string>{assetsUtf8 + f.shownPresent + "\r\n",
                                         "Missing: " + assetsUtf8 + f.shownGone + "\r\n"};
       }},
      {"Show Files Used by Locos", report(assets::StockReport::Locos),
       [&](const Files& f) { return std::vector<std::string>{assetsUtf8 + f.shownPresent + "\r\n"}; }},
      {"Check Loco for missing files", report(assets::StockReport::LocoCheck),
       [&](const Files& f) { return std::vector<std::string>{f.shownGone + "\r\n"}; }},
      {"the Quick Drive checker's vehicle files",
       [&](const Files& f) {
         std::string lines;
         for (const std::string& file : qdcheck::VehicleFiles(Consist(f), temp.Simulator()))
           lines += Found(FileExists(file), file);
         return lines;
       },
       vehicleFound},
      {"Where is it used (saved consists)",
       [&](const Files& f) {
         const std::string consists = "<English d:type=\"cDeltaString\">" + InXml(f.name) + " run</English>\r\n" +
                                      "<cConsistTemplateEntry>" +
                                      Triple("BlueprintID", f.provider, f.product, f.present) +
                                      "</cConsistTemplateEntry>\r\n";
         const std::string item = cp1252::FromUtf8(f.shownPresent);
         return cp1252::ToUtf8Text(scenarios::ConsistHits(consists, item));
       },
       [&](const Files& f) {
         return std::vector<std::string>{f.shownPresent + " found in Consist " + f.name + " run\r\n"};
       }},
      {"Where is it used (scenarios)",
       [&](const Files& f) {
         const std::string scenario = Triple("BlueprintID", f.provider, f.product, f.present);
         return std::string(scenarios::ScenarioUses(scenario, cp1252::FromUtf8(f.shownPresent)) ? "used" : "unused");
       },
       [&](const Files&) { return std::vector<std::string>{"used"}; }},
      {"the texture lister of a shape (reskin)",
       [&](const Files& f) {
         const std::string shape = "<TextureByName>" + Leaf("e", "[00]Textures\\" + InXml(f.name)) +
                                   Leaf("e", "[00]Textures\\" + InXml(f.name) + " gone") + "</TextureByName>";
         const std::string folder = InAssets(FolderOf(f));
         assets::reskin::Shape at;
         at.path = folder + "shape.GeoPcDx";
         at.folder = folder;
         const assets::reskin::Textures t = assets::reskin::FindTextures(shape, at);
         std::string lines;
         for (const std::string& found : t.found) lines += "found " + cp1252::ToUtf8Text(found) + "\r\n";
         for (const std::string& missing : t.missing) lines += "missing " + cp1252::ToUtf8Text(missing) + "\r\n";
         return lines;
       },
       [&](const Files& f) {
         const std::string folder = assetsUtf8 + FolderOf(f);
         return std::vector<std::string>{"found " + folder + "Textures\\" + f.name + ".TgPcDx\r\n",
                                         "missing " + folder + "Textures\\" + f.name + " gone.TgPcDx\r\n"};
       }},
      {"Show files used by Asset", filesUsed(false), shapeAndTextures},
      {"Show files used by Lofts", filesUsed(true), shapeAndTextures},
  });
}

// The route window's and the result grid's checks, the scenario editor and the consist editor.
TEST_F(NamesAcrossTheSeam, RouteAndScenarioReadersFindWhatIsThereAndNameWhatIsMissing) {
  auto vehicleFound = [&](const Files& f) { return VehicleFound(f); };
  WriteFixture();
  Check({
      {"Check Selected Route (a tile's references)",
       [&](const Files& f) {
         std::string lines;
         for (const routescan::Reference& r : routescan::ReadReferenceLines(ThroughTheConverter(Refs(f))).references) {
           const std::string file = routescan::BlueprintFile(temp.Simulator(), r.provider, r.product, r.blueprintId);
           lines += Found(FileExists(file), file);
         }
         return lines;
       },
       vehicleFound},
      {"the route's shapes list (the geometry lister)",
       [&](const Files& f) {
         const routescan::GeometrySlots shapes = routescan::ReadGeometry(
             Loader("cTrackRibbonBlueprint", Triple("StartGeometry", f.provider, f.product, f.present) +
                                                 Triple("MiddleGeometry", f.provider, f.product, f.gone)),
             temp.Simulator() + "\\Assets");
         return Found(FileExists(shapes.GeoFile), shapes.GeoFile) +
                Found(FileExists(shapes.MidGeoFile), shapes.MidGeoFile);
       },
       [&](const Files& f) {
         return std::vector<std::string>{"found " + assetsUtf8 + FolderOf(f) + f.name + ".GeoPcDx\r\n",
                                         "missing " + assetsUtf8 + FolderOf(f) + f.name + " gone.GeoPcDx\r\n"};
       }},
      {"the result grid's stock check",
       [&](const Files& f) {
         const stockcheck::BlueprintCheck check = stockcheck::CheckBlueprint(
             assets, cp1252::FromUtf8(FolderOf(f) + "check.bin"), temp.Program() + "\\TempFiles", 0, {}, true);
         std::string lines = check.converted ? "" : "not converted\r\n";
         for (const std::string& file : check.missing) lines += Found(false, file);
         for (const std::string& texture : check.textures) lines += "texture " + cp1252::ToUtf8Text(texture) + "\r\n";
         return lines;
       },
       [&](const Files& f) {
         return std::vector<std::string>{"missing " + assetsUtf8 + f.shownGone + "\r\n",
                                         "texture " + assetsUtf8 + FolderOf(f) + "Textures\\" + f.name +
                                             " gone.TgPcDx"};
       },
       [&](const Files& f) {
         return std::vector<std::string>{"missing " + assetsUtf8 + f.shownPresent,
                                         "missing " + assetsUtf8 + FolderOf(f) + f.name + ".GeoPcDx",
                                         "texture " + assetsUtf8 + FolderOf(f) + "Textures\\" + f.name + ".TgPcDx",
                                         "not converted"};
       }},
      {"List Stock used by all scenarios, then keep only the missing stock",
       [&](const Files& f) {
         std::string lines;
         for (const stockscan::VehicleEntry& e : stockscan::ReadVehicleEntries(Consist(f))) {
           const std::string row = stockscan::ScenarioStockRow(e, "Scenario", "Folder");
           const std::string cell = row.substr(0, row.find('\t'));
           const std::string file = stockcheck::MissingStockPath(6, temp.Simulator(), cell);
           const std::string shown = stockcheck::MissingStockPathProviderShown(6, temp.Simulator(), cell);
           const bool there = FileExists(file) || (!shown.empty() && FileExists(shown));
           lines += Found(there, shown.empty() ? file : shown);
         }
         return lines;
       },
       vehicleFound},
      {"the result grid's tile edits (the item a row names)",
       [&](const Files& f) {
         const std::optional<tileedit::Item> item = tileedit::ParseItemCell(InAssets(f.shownPresent));
         if (!item) return std::string("no item");
         std::string lines;
         for (const tileedit::Reference& r : tileedit::References(Refs(f)))
           lines += (tileedit::Names(r, *item) ? "names " : "other ") + cp1252::ToUtf8Text(r.blueprintId) + "\r\n";
         return lines;
       },
       [&](const Files& f) {
         const std::string folder = "RailVehicles\\" + f.name + "\\" + f.name;
         return std::vector<std::string>{"names " + folder + ".xml\r\n", "other " + folder + " gone.xml\r\n"};
       }},
      {"the scenario editor's consist list",
       [&](const Files& f) {
         demo::EditorConsist train;
         for (const char* end : {".xml", " gone.xml"})
           train.vehicles.push_back(demo::EditorStock(f.name, f.name + " stock",
                                                      "RailVehicles\\" + f.name + "\\" + f.name + end, f.name, "1"));
         const scenarios::ScenarioTables t = scenarios::ParseConsists(demo::EditorScenarioXml({train}), "English");
         if (t.consists.empty()) return std::string("no consist");
         std::string report;
         const scenarios::VehicleList list = scenarios::ListVehicles(
             t.consists[0], temp.Simulator(), [](const std::string& p) { return FileExists(p); }, report);
         std::string lines;
         for (const scenarios::VehicleItem& v : list.items)
           lines += (v.missing ? "missing " : "found ") + cp1252::ToUtf8Text(v.text) + "\r\n";
         return lines + cp1252::ToUtf8Text(report);
       },
       [&](const Files& f) {
         const std::string gone = paths::DisplayText(InAssets(f.shownGone));
         return std::vector<std::string>{"found " + f.name + "\r\nmissing " + f.name + "\r\n",
                                         "Missing items:-\r\n\r\n" + cp1252::ToUtf8Text(gone) + "\r\n"};
       }},
      {"the consist editor (saved consists)",
       [&](const Files& f) {
         savedconsists::Contents read;
         if (!savedconsists::Parse(SavedConsists(f, InXml(f.name) + " run"), temp.Simulator(), read))
           return std::string("not read");
         StoredTexts stored;
         std::string lines;
         for (const savedconsists::Row& row : read.rows)
           lines += "listed " + cp1252::ToUtf8Text(stored.Shown(row.name)) + "\r\n";
         for (const std::string& file : read.missing) lines += Found(false, file);
         return lines;
       },
       [&](const Files& f) {
         return std::vector<std::string>{"listed " + f.name + " run\r\n", "missing " + assetsUtf8 + f.shownGone};
       },
       [&](const Files& f) { return std::vector<std::string>{"missing " + assetsUtf8 + f.shownPresent}; }},
  });
}

// Each writer on each name: the text it wrote goes through the converter and reads back
// to the name (with the suffix the command adds).
TEST_F(NamesAcrossTheSeam, WritersWriteWhatTheConverterReadsBack) {
  auto named = [](const std::string& name) {
    std::string body = Leaf("Name", "Old") + "<DisplayName><Localisation-cUserLocalisedString>";
    for (const char* lang : {"English", "French", "Italian", "German", "Spanish"}) body += Leaf(lang, "Old");
    body += Leaf("Key", "k") + "</Localisation-cUserLocalisedString></DisplayName>" +
            Triple("BlueprintSet", InXml(name), "Wagons", "x.xml");
    return Loader("cWagonBlueprint", body);
  };
  struct Case {
    const char* command;
    const char* tag;      // the element read back
    const char* suffix;   // what the command adds to the name
    std::function<void(std::string& xml, const std::string& name)> write;  // `name`: the program's text
  };
  const Case cases[] = {
      {"Add Tail Lights' copy", "Name", "_Tail",
       [](std::string& xml, const std::string& name) { assets::lamps::WriteNames(xml, name + "_Tail"); }},
      {"Rename", "English", "",
       [](std::string& xml, const std::string& name) { assets::RenameBlueprint(xml, TypedTextForXml(name), false); }},
      {"Correct Provider", "Provider", "",
       [](std::string& xml, const std::string& name) {
         std::string back = xml;
         archives::CorrectProvider(back, name, "Smith & Co");  // away and back again
         archives::CorrectProvider(back, "Smith & Co", name);
         xml = back;
       }},
      {"the Quick Drive editor", "English", " run",
       [](std::string& xml, const std::string& name) {
         qdedit::Fields fields;
         fields.displayName = name + " run";
         qdedit::WriteFields(xml, fields, "English");
       }},
      {"Clone Route's new name", "English", "",
       [](std::string& xml, const std::string& name) {
         EXPECT_TRUE(routeclone::EditDisplayName(xml, TypedTextForXml(name), "k2"));
       }},
      {"the tile edits' substitution", "Provider", " new",
       [](std::string& xml, const std::string& name) {
         EXPECT_EQ(tileedit::Substitute(xml, {name, "Wagons", "x.xml", ""}, {name + " new", "Wagons", "x.xml", ""}), 1);
       }},
      {"the consist editor", "English", " run",
       [](std::string& xml, const std::string& name) {
         // Read as the builder reads a saved file, renamed as typed, saved as it saves.
         savedconsists::Contents read;
         ASSERT_TRUE(savedconsists::Parse(SavedConsists(FilesOf(cp1252::ToUtf8Text(name)), "Old"), "C:\\Sim", read));
         StoredTexts stored;
         for (savedconsists::Row& row : read.rows) {
           row.name = stored.Stored(name + " run", &savedconsists::EncodeName);
           for (std::string* text : {&row.provider, &row.product, &row.path})
             *text = stored.Stored(stored.Shown(*text));
         }
         xml = savedconsists::Rebuild(read.head, read.tail, read.rows, read.kept, ConsistTemplates());
       }},
  };
  for (const std::string& utf8 : FixtureNames()) {
    SCOPED_TRACE(utf8);
    const std::string name = cp1252::FromUtf8(utf8);
    for (const Case& c : cases) {
      std::string xml = named(utf8);
      c.write(xml, name);
      const std::string back = ThroughTheConverter(xml);
      ASSERT_FALSE(back.empty()) << c.command << " wrote what the converter refuses:\n" << xml;
      const std::vector<std::string> values = ValuesRead(back, c.tag);
      ASSERT_FALSE(values.empty()) << c.command;
      EXPECT_EQ(values.front(), utf8 + c.suffix) << c.command;
    }
  }
}
