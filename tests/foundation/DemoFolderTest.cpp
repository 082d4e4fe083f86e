/*
 * Generates demo simulator folders in temporary directories and checks that the program's own
 * parts accept them: binaries decode, a blueprint converts, the archive opens and route properties
 * encode. The tests share no state; those that touch the disk make their own TempFolders and run
 * demo::Generate at size 1.0 before looking at anything. Most asserted counts are therefore lower
 * bounds for that size, with exact values where one item is expected. The last test generates
 * twice and compares the two trees.
 */
#include <gtest/gtest.h>

#include <zip.h>

#include <filesystem>

#include "foundation/Converter.h"
#include "demo/DemoFolder.h"
#include "platform/Paths.h"
#include "platform/codec/SerzCodec.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

TEST(DemoFolder, SizeWords) {
  EXPECT_EQ(demo::ParseSize("small"), 1.0);
  EXPECT_GT(*demo::ParseSize("medium"), 1.0);
  EXPECT_GT(*demo::ParseSize("large"), *demo::ParseSize("medium"));
  EXPECT_EQ(demo::ParseSize("2.5"), 2.5);
  // Zero and negative numbers are refused like unknown words, and a number must fill the whole
  // text, so "3x" is not read as 3.
  for (const char* bad : {"", "huge", "0", "-1", "3x"}) EXPECT_FALSE(demo::ParseSize(bad)) << bad;
}

TEST(DemoFolder, SmallFolderHasTheSimulatorLayoutAndConverts) {
  TempFolders t;
  const fs::path root = t.SimulatorNative();
  const demo::Summary s = demo::Generate(root, 1.0, fs::path(VELDANE_TOOLS_DIR) / "serz");
  EXPECT_GE(s.providers, 3u);
  EXPECT_GE(s.products, 6u);
  EXPECT_EQ(s.routes, 1u);
  EXPECT_EQ(s.scenarios, 1u);

  for (const char* name : {"RailWorks.exe", "serz.exe", "zlibwapi.dll", "stlport_vc10.5.2.dll",
                           "Content/ConsistTemplates.bin", "Assets/Kuju/RailSimulator", "Source/Kuju"})
    EXPECT_TRUE(fs::exists(root / name)) << name;

  std::size_t files = 0, bins = 0, archives = 0, routeProperties = 0, scenarios = 0, tiles = 0;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    ++files;
    const std::string name = e.path().filename().string();
    const std::string ext = e.path().extension().string();
    const std::string bytes = TempFolders::ReadFile(e.path());
    if (ext == ".bin" || ext == ".GeoPcDx" || ext == ".TgPcDx") {
      ++bins;
      // Declared outside the macro so the checks below can use it; if Decode throws, it stays
      // empty and the rail vehicle check is skipped for that file.
      std::string xml;
      EXPECT_NO_THROW(xml = serz::Decode(bytes)) << e.path();
      // Every locomotive and wagon is a rail vehicle, which is what the scans' "Rolling
      // stock only" looks for.
      if (xml.find("<cEngineBlueprint>") != std::string::npos || xml.find("<cWagonBlueprint>") != std::string::npos) {
        EXPECT_NE(xml.find("<RailVehicleComponent>"), std::string::npos) << e.path();
      }
    }
    if (ext == ".ap") ++archives;
    if (name == "RouteProperties.xml" || name == "ScenarioProperties.xml") {
      // The properties are stored as text, so this round trip demands that the file already has,
      // byte for byte, the form Decode writes.
      EXPECT_EQ(serz::Decode(serz::Encode(bytes)), bytes) << e.path();
      EXPECT_NE(bytes.find("<DevString"), std::string::npos);
      EXPECT_NE(bytes.find("<English d:type=\"cDeltaString\">Demo"), std::string::npos);
    }
    if (name == "RouteProperties.xml") ++routeProperties;
    if (name == "Scenario.bin") ++scenarios;
    if (e.path().parent_path().filename() == "Track Tiles") ++tiles;
  }
  // The summary must account for every regular file under the root, whatever its kind.
  EXPECT_EQ(files, s.files);
  EXPECT_GT(bins, 50u);
  EXPECT_EQ(archives, 1u);
  EXPECT_EQ(routeProperties, 1u);
  EXPECT_EQ(scenarios, 1u);
  EXPECT_GE(tiles, 4u);

  // A blueprint converts with the program's own converter, in the real layout.
  fs::copy_file(root / "serz.exe", t.ProgramNative() / "serz.exe");
  // The converter is given the simulator's backslash paths; ToNative turns the output path back
  // into one the test can open.
  const std::string engine =
      t.Simulator() + "\\Assets\\Kuju\\RailSimulator\\RailVehicles\\Diesel\\Class66\\Default\\Engine\\class66.bin";
  const std::string xmlPath = t.Program() + "\\class66.xml";
  ASSERT_TRUE(converter::ToXml(engine, xmlPath));
  const std::string xml = TempFolders::ReadFile(paths::ToNative(xmlPath));
  // Searching backwards from position 0 can match only there, so this tests how the file begins.
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<cBlueprintLoader", 0), 0u);
  EXPECT_NE(xml.find("\r\n\t\t<cEngineBlueprint>\r\n"), std::string::npos);
  EXPECT_NE(xml.find("<GeometryID d:type=\"cDeltaString\">Kuju\\RailSimulator\\RailVehicles\\Diesel\\Class66\\Default\\Engine\\class66</GeometryID>"),
            std::string::npos);
  EXPECT_TRUE(fs::exists(root / "Assets/Kuju/RailSimulator/RailVehicles/Diesel/Class66/Default/Engine/class66.GeoPcDx"));

  // The archive is a zip holding blueprints in the binary form.
  fs::path ap;
  for (const auto& e : fs::recursive_directory_iterator(root / "Assets"))
    if (e.path().extension() == ".ap") ap = e.path();
  int error = 0;
  zip_t* zip = zip_open(ap.c_str(), ZIP_RDONLY, &error);
  ASSERT_NE(zip, nullptr);
  ASSERT_GE(zip_get_num_entries(zip, 0), 2);
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
    zip_stat_t st;
    ASSERT_EQ(zip_stat_index(zip, i, 0, &st), 0);
    // The buffer takes the entry's uncompressed size, so the read below must return exactly that
    // count; a short read or an error result fails the comparison.
    std::string bytes(st.size, '\0');
    zip_file_t* f = zip_fopen_index(zip, i, 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(zip_fread(f, bytes.data(), st.size), static_cast<zip_int64_t>(st.size));
    zip_fclose(f);
    EXPECT_NO_THROW(serz::Decode(bytes)) << st.name;
  }
  zip_close(zip);
}


// The route tools take a properties file that converts to fewer than 1000 bytes for one
// not in the simulator's format and say so in a message box for each: the demo's routes,
// every window's among them, must not set that off.
TEST(DemoFolder, EveryRoutesPropertiesPassTheRouteToolsFormatCheck) {
  TempFolders t;
  const fs::path root = t.SimulatorNative();
  demo::Generate(root, 1.0, fs::path(VELDANE_TOOLS_DIR) / "serz");
  // Adds its routes to the folder Generate has just filled, so it has to run second.
  demo::WriteCases(root);
  std::size_t routes = 0, broken = 0;
  for (const auto& e : fs::directory_iterator(root / "Content" / "Routes")) {
    const fs::path properties = e.path() / "RouteProperties.xml";
    if (!fs::exists(properties)) continue;
    ++routes;
    std::string bytes;
    try {
      bytes = serz::Encode(TempFolders::ReadFile(properties));
    } catch (const std::exception&) {
      // Encode throws on this file, so it has no size to check; the exact count at the end keeps a
      // second unreadable one from passing unnoticed.
      ++broken;  // the route tools' demo of a properties file cut short
      continue;
    }
    // The encoded size counts, not the XML's: 1000 bytes pass and 999 fail.
    EXPECT_GE(bytes.size(), 1000u) << properties;
  }
  // Generate alone makes one route at this size, so passing 10 shows that the routes from
  // WriteCases were visited too.
  EXPECT_GT(routes, 10u);
  EXPECT_EQ(broken, 1u);
}
TEST(DemoFolder, SameSizeGivesTheSameContent) {
  TempFolders t;
  // With an empty tool path no serz.exe is placed in the folder, as checked below.
  demo::Generate(t.Root() / "one", 1.0, {});
  demo::Generate(t.Root() / "two", 1.0, {});
  EXPECT_FALSE(fs::exists(t.Root() / "one" / "serz.exe"));
  std::size_t compared = 0;
  for (const auto& e : fs::recursive_directory_iterator(t.Root() / "one")) {
    // Archives are left out because zip entries carry modification times, so equal content need
    // not give equal bytes.
    if (!e.is_regular_file() || e.path().extension() == ".ap") continue;
    const fs::path other = t.Root() / "two" / fs::relative(e.path(), t.Root() / "one");
    EXPECT_EQ(TempFolders::ReadFile(e.path()), TempFolders::ReadFile(other)) << e.path();
    ++compared;
  }
  // Keeps the test from passing when the walk found little or nothing to compare.
  EXPECT_GT(compared, 100u);
}
