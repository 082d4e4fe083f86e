// A conversion reads its binary by the name as written, with no look-up, and looks its
// output's name up once: a text made again over the one an earlier conversion left (the
// editor opening a file it opened before) asks the look-ups no more than that, and the
// new text takes the name as written.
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
    const char* binName;  // the binary, as the disk spells it (asked for as "In.bin")
    bool askedOnce;       // spelt as written: the output's name asked once
  };
  for (const Case c : {Case{"Out.xml", "In.bin", true}, Case{"OUT.XML", "In.bin", false},
                       Case{"Out.xml", "IN.BIN", false}}) {
    SCOPED_TRACE(std::string(c.oldName) + " " + c.binName);
    TempFolders t;
    const fs::path sim = t.SimulatorNative();
    TempFolders::WriteFile(sim / c.binName, serz::Encode(xml));
    TempFolders::WriteFile(sim / c.oldName, "the text of an earlier conversion");
    paths::ClearCache();
    const long long before = paths::QuestionsAsked();
    const converter::Result r = converter::ToXml(t.Simulator() + "\\In.bin", t.Simulator() + "\\Out.xml");
    const long long asked = paths::QuestionsAsked() - before;
    ASSERT_TRUE(r) << r.Details();
    if (c.askedOnce) {
      EXPECT_EQ(asked, 1);
    }
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(sim)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected{c.binName, "Out.xml"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(TempFolders::ReadFile(sim / "Out.xml"), serz::Decode(serz::Encode(xml)));
  }
}
