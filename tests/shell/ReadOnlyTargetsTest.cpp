// A file marked read-only (mode 444) in a folder the user may write to, among the files a
// command that writes many puts in place: it is left byte for byte as it was, with no
// backup and nothing beside it, the other files are written, and the command's closing
// message names it with why, never a success text alone. Each command is run through its
// window as the user runs it.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "assets/AssetWindowFixture.h"
#include "assets/BlueprintText.h"
#include "assets/dlgMass.h"
#include "assets/frmAssets.h"
#include "platform/Dialogs.h"
#include "platform/widgets/DirListBox.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "routes/frmMarkers.h"
#include "routetools/frmMix.h"
#include "support/WhenShown.h"
#include "support/WindowHelpers.h"
#include "utilities/frmFolder5.h"

namespace fs = std::filesystem;

namespace {

constexpr fs::perms kReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string Wagon() {
  return Blueprint("cWagonBlueprint", Element("Name", "HTA") + Named("HTA") + RailVehicle());
}

std::string MixMapXml() {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<cRecordSet xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" "
         "d:version=\"1.0\">\r\n\t<Record>\r\n\t\t<cTerrainMixMap d:id=\"5\">\r\n\t\t\t<MixData>\r\n"
         "\t\t\t\t<d:blob d:size=\"4\">0102FFFF</d:blob>\r\n\t\t\t\t</MixData>\r\n"
         "\t\t\t</cTerrainMixMap>\r\n\t\t</Record>\r\n\t</cRecordSet>\r\n";
}

// Selects the entries of a file list named in `names`.
template <typename List>
void Select(List* list, const std::vector<std::string>& names) {
  for (int i = 0; i < list->count(); ++i) {
    bool chosen = false;
    for (const std::string& n : names) chosen = chosen || list->List(i) == n;
    list->item(i)->setSelected(chosen);
  }
}

class ReadOnlyTargets : public AssetWindowTest {
 protected:
  void SetUp() override {
    SetUpWith({"Templates"});
    DontAskOnExit = true;
  }
  void TearDown() override {
    for (const fs::path& f : marked_)
      if (fs::exists(f)) fs::permissions(f, fs::perms::owner_all);
    if (frmFolder5* w = ui::OpenWindow<frmFolder5>()) CloseForGood(w);
    if (frmMarkers* w = ui::OpenWindow<frmMarkers>()) CloseForGood(w);
    if (frmMix* w = ui::OpenWindow<frmMix>()) CloseForGood(w);
    AssetWindowTest::TearDown();
  }
  void MarkReadOnly(const fs::path& file) {
    fs::permissions(file, kReadOnly);
    marked_.push_back(file);
  }

  // One command of the table: `make` writes the files it is to write (the middle one is
  // then marked read-only), `run` runs it through its window and gives every message it
  // showed after its start, the closing message last.
  struct Case {
    const char* command;
    std::function<std::vector<fs::path>()> make;
    std::function<std::vector<std::string>()> run;
    const char* closing;  // a part of the closing message
    const char* success;  // the command's success text, which must not be shown
  };

  // Find in Multiple Files, Replace in all selected files: each new file staged ahead and
  // put in place in turn.
  Case FindInMultipleFiles() {
    const fs::path folder = Sim() / "Assets" / "Kuju" / "Work";
    return {"Find in Multiple Files",
            [this, folder] {
              std::vector<fs::path> files;
              for (const char* name : {"A.bin", "B.bin", "C.bin"}) {
                files.push_back(folder / name);
                MakeBinary(files.back(), Blueprint("cWagonBlueprint", Named(std::string("Acme ") + name)));
              }
              return files;
            },
            [this, folder] {
              EXPECT_TRUE(frmEditor::Get().Entry("mnuFindMult")->isEnabled());
              frmFolder5* w = ui::LoadWindow<frmFolder5>();
              w->Dir1->SetPath(Internal(folder));
              Select(w->File1, {"A.bin", "B.bin", "C.bin"});
              w->Text2->setPlainText("Acme");
              w->Text3->setPlainText("AcmeX");
              ui::Script script;
              script.Answer(ui::vbOK, "These files were not changed:");
              w->Command8->click();
              EXPECT_EQ(script.Remaining(), 0u);
              return Texts(script);
            },
            "These files were not changed:", "have been"};
  }

  // Correct Mass/Capacity over the listed wagons: the stock edits' blueprints staged and
  // put in place ahead of their turn.
  Case CorrectMass() {
    return {"Correct Mass/Capacity",
            [this] {
              std::vector<fs::path> files;
              for (int n = 0; n < 6; ++n) {
                const std::string file = "Veld\\Wagons\\w" + std::to_string(n) + ".bin";
                Stock(file, Wagon());
                files.push_back(At(file));
              }
              std::swap(files[1], files[3]);  // the read-only one in the middle of the rows
              return files;
            },
            [this] {
              std::vector<std::string> rows;
              for (int n = 0; n < 6; ++n)
                rows.push_back("Veld\tWagons\tw" + std::to_string(n) + ".bin\tItem\tYes\tx\tcWagonBlueprint\t1");
              frmAssets& w = Open(rows);
              SelectAll(w);
              WhenShown<dlgMass> answer([](dlgMass& d) {
                d.Text1[0]->setText(QString::fromLatin1("42"));
                d.Text1[1]->setText(QString());
                d.OKButton->click();
              });
              ui::Script script;
              script.Answer(ui::vbOK, "Not every asset could be modified as requested.");
              w.mnuMass_Click();
              EXPECT_EQ(script.Remaining(), 0u);
              return Texts(script);
            },
            "Not every asset could be modified as requested.", "text 445"};
  }

  // The marker window's conversion of marker files to .csv files over older ones.
  Case MarkersToCsv() {
    const fs::path source = folders_.Root() / "markers", out = folders_.Root() / "out";
    return {"Convert Marker files to .csv",
            [source, out] {
              TempFolders::WriteFile(source / "a.kml",
                                     "<kml><Placemark><name>Mill</name><Point><coordinates>-1.5,53.2,0</coordinates>"
                                     "</Point></Placemark></kml>");
              TempFolders::WriteFile(source / "b.gpx", "<gpx><trkseg><trkpt lat=\"53.1\" lon=\"-1.2\"/></trkseg></gpx>");
              TempFolders::WriteFile(source / "c.kml",
                                     "<kml><Placemark><name>Yard</name><Point><coordinates>-1.4,53.0,0</coordinates>"
                                     "</Point></Placemark></kml>");
              std::vector<fs::path> files;
              for (const char* name : {"a.csv", "b.csv", "c.csv"}) {
                files.push_back(out / name);
                TempFolders::WriteFile(files.back(), "older\r\n");
              }
              return files;
            },
            [source, out] {
              frmMarkers* w = nullptr;
              {
                ui::Script script;
                script.Answer(ui::vbOK);
                w = ui::LoadWindow<frmMarkers>(frmMarkers::Request{.markerMode = 1});
              }
              w->Text3->setText(QString::fromStdString(paths::DisplayText(paths::ToInternal(out))));
              {
                ui::Script script;
                script.Answer(ui::vbOK, "Now select your Marker Files");
                w->Command4->click();
              }
              w->Dir1_Click(paths::ToInternal(source));
              Select(w->File1, {"a.kml", "b.gpx", "c.kml"});
              ui::Script script;
              script.Answer(ui::vbOK, "Not every selected Marker file was converted.");
              w->Command3->click();
              EXPECT_EQ(script.Remaining(), 0u);
              return Texts(script);
            },
            "Not every selected Marker file was converted.", "have been converted"};
  }

  // The terrain mix-map clearer over every file of a folder.
  Case ClearMixMaps() {
    const fs::path folder = Sim() / "Content" / "Routes" / "r1" / "Terrain" / "Mix";
    return {"Clear terrain mix maps",
            [this, folder] {
              std::vector<fs::path> files;
              for (const char* name : {"a.bin", "b.bin", "c.bin"}) {
                files.push_back(folder / name);
                MakeBinary(files.back(), MixMapXml());
              }
              return files;
            },
            [this, folder] {
              frmMix* m = ui::LoadWindow<frmMix>(frmMix::Request{Internal(folder)});
              m->Command1_Click();
              ui::Script script;
              script.Answer(ui::vbOK, "could not be modified and were left as they were:");
              m->Command2_Click();
              EXPECT_EQ(script.Remaining(), 0u);
              return Texts(script);
            },
            "could not be modified and were left as they were:", "All selected files have been modified."};
  }

  static std::vector<std::string> Texts(const ui::Script& script) {
    std::vector<std::string> texts;
    for (const ui::ShownPrompt& shown : script.Shown()) texts.push_back(shown.text);
    return texts;
  }

 private:
  std::vector<fs::path> marked_;
};

}  // namespace

TEST_F(ReadOnlyTargets, ACommandWritingManyFilesLeavesOneMarkedReadOnlyAndNamesIt) {
  for (const Case& c : {FindInMultipleFiles(), CorrectMass(), MarkersToCsv(), ClearMixMaps()}) {
    SCOPED_TRACE(c.command);
    const std::vector<fs::path> files = c.make();
    ASSERT_GT(files.size(), 2u);
    const fs::path locked = files[1];
    std::vector<std::string> before;
    for (const fs::path& f : files) before.push_back(TempFolders::ReadFile(f));
    MarkReadOnly(locked);

    const std::vector<std::string> shown = c.run();
    const std::string closing = shown.empty() ? std::string() : shown.back();
    EXPECT_TRUE(Has(closing, c.closing)) << closing;
    const size_t named = closing.find(paths::DisplayText(Internal(locked)));
    EXPECT_NE(named, std::string::npos) << closing;
    if (named != std::string::npos) {
      EXPECT_NE(closing.find("It is marked read-only.", named), std::string::npos) << closing;
    }
    EXPECT_FALSE(Has(closing, "read-only..")) << closing;
    for (const std::string& text : shown) EXPECT_FALSE(Has(text, c.success)) << text;

    // The marked file byte for byte, still marked, nothing beside it; the others written.
    EXPECT_EQ(TempFolders::ReadFile(locked), before[1]);
    EXPECT_EQ(fs::status(locked).permissions() & fs::perms::all, kReadOnly);
    for (const auto& entry : fs::directory_iterator(locked.parent_path())) {
      const std::string name = entry.path().filename().string();
      EXPECT_FALSE(name != locked.filename().string() && name.rfind(locked.filename().string(), 0) == 0)
          << name << " beside the read-only file";
    }
    for (size_t i = 0; i < files.size(); ++i) {
      if (i != 1) { EXPECT_NE(TempFolders::ReadFile(files[i]), before[i]) << files[i]; }
    }
  }
}
