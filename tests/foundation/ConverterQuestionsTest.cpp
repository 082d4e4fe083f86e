// A conversion looks each of its two names up once: a text made again over the one an
// earlier conversion left (the editor opening a file it opened before) asks the look-ups
// no more than that, and the new text takes the name as written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Converter.h"
#include "platform/CommandLookups.h"
#include "platform/Paths.h"
#include "platform/codec/SerzCodec.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

TEST(ConverterQuestions, ATextMadeOverAnOldOneLooksEachNameUpOnce) {
  const std::string xml = "<a d:id=\"1\"><b d:type=\"cDeltaString\">text</b><c/></a>";
  struct Case {
    const char* oldName;  // the earlier output, as the disk spells it
    bool askedOnce;       // spelt as written: each name asked once
  };
  for (const Case c : {Case{"Out.xml", true}, Case{"OUT.XML", false}}) {
    SCOPED_TRACE(c.oldName);
    TempFolders t;
    const fs::path sim = t.SimulatorNative();
    TempFolders::WriteFile(sim / "In.bin", serz::Encode(xml));
    TempFolders::WriteFile(sim / c.oldName, "the text of an earlier conversion");
    paths::ClearCache();
    const long long before = paths::QuestionsAsked();
    const converter::Result r = converter::ToXml(t.Simulator() + "\\In.bin", t.Simulator() + "\\Out.xml");
    const long long asked = paths::QuestionsAsked() - before;
    ASSERT_TRUE(r) << r.Details();
    if (c.askedOnce) {
      EXPECT_EQ(asked, 2);
    }
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(sim)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"In.bin", "Out.xml"}));
    EXPECT_EQ(TempFolders::ReadFile(sim / "Out.xml"), serz::Decode(serz::Encode(xml)));
  }
}
