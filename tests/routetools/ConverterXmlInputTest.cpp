// The route list's format check hands the converter an XML file with the "xml:" switch:
// the built-in converter reads and lays it out again as the converter program does, and
// a document that is not well-formed gives no output with either.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/Converter.h"
#include "foundation/SharedState.h"
#include "routetools/RouteWindowFixture.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

TEST(ConverterXmlInput, BuiltInAndProgramAgreeOnXmlInput) {
  TempFolders t;
  fs::copy_file(fs::path(VELDANE_PROGRAM_DIR) / "serz.exe", t.ProgramNative() / "serz.exe");
  const std::string good = PropertiesXml("cRouteProperties", "dev", {{"English", "Line"}});
  std::string broken = good;
  broken.erase(broken.rfind("</cRouteProperties>"));
  TempFolders::WriteFile(t.SimulatorNative() / "good.xml", good);
  TempFolders::WriteFile(t.SimulatorNative() / "broken.xml", broken);
  std::string outputs[2];
  int i = 0;
  for (const char* choice : {"Native", "Wine"}) {
    SCOPED_TRACE(choice);
    ConverterChoice = choice;
    const std::string out = t.Simulator() + "\\out" + choice + ".bin";
    ASSERT_TRUE(converter::ToXml(t.Simulator() + "\\good.xml", out));
    outputs[i++] = TempFolders::ReadFile(paths::ToNative(out));
    EXPECT_FALSE(converter::ToXml(t.Simulator() + "\\broken.xml", out));
    EXPECT_FALSE(fs::exists(paths::ToNative(out)));  // the earlier output is gone too
  }
  ConverterChoice.clear();
  EXPECT_EQ(outputs[0], outputs[1]);
  EXPECT_NE(outputs[0].find("<English d:type=\"cDeltaString\">Line</English>"), std::string::npos);
  EXPECT_GE(outputs[0].size(), 1000u);
}
