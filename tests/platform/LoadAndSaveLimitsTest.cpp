// Loaders bound what a file can ask for, and every writer replaces its file only once
// the new one is complete.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zip.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/RuntimeError.h"
#include "shell/Preferences.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {

// A workbook of one sheet whose sheet XML is `sheetData` inside <sheetData>.
void WriteWorkbook(const fs::path& file, const std::string& sheetData) {
  int err = 0;
  zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(z, nullptr);
  static std::string sheet;
  sheet = "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
          "<sheetData>" + sheetData + "</sheetData></worksheet>";
  zip_source_t* src = zip_source_buffer(z, sheet.data(), sheet.size(), 0);
  ASSERT_GE(zip_file_add(z, "xl/worksheets/sheet1.xml", src, ZIP_FL_OVERWRITE), 0);
  ASSERT_EQ(zip_close(z), 0);
}

// Runs `load` and expects error 75 with the grid as it was.
void ExpectRefused(FlexGrid& g, const std::function<void()>& load, const std::string& what) {
  try {
    load();
    ADD_FAILURE() << what << ": loaded";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), 75) << what;
    EXPECT_FALSE(e.Description().empty()) << what;
  }
  EXPECT_EQ(g.Rows(), 2) << what;
  EXPECT_EQ(g.TextMatrix(1, 0), "kept") << what;
}

// Files may grow to `bytes` at most while it lives: a larger write fails as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit now = old_;
    now.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &now);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

}  // namespace

TEST(LoadLimits, WorkbookCellReferencesBeyondTheLargestSheetAreRefused) {
  TempFolders tmp;
  FlexGrid g;
  g.AddItem("kept");
  const std::string longColumn(14, 'Z');
  for (const std::string& data :
       {"<row r=\"1\"><c r=\"" + longColumn + "1\" t=\"inlineStr\"><is><t>x</t></is></c></row>",
        std::string("<row r=\"1\"><c r=\"XFE1\" t=\"inlineStr\"><is><t>x</t></is></c></row>"),
        std::string("<row r=\"1\"><c r=\"A1048577\" t=\"inlineStr\"><is><t>x</t></is></c></row>"),
        std::string("<row r=\"99999999999\"><c t=\"inlineStr\"><is><t>x</t></is></c></row>"),
        std::string("<row r=\"1048577\"><c t=\"inlineStr\"><is><t>x</t></is></c></row>")}) {
    WriteWorkbook(tmp.Root() / "big.xlsx", data);
    ExpectRefused(g, [&] { g.LoadGrid(tmp.Internal("big.xlsx"), FlexGrid::FileExcel); }, data);
  }
  // The last column and row of a sheet are still read.
  WriteWorkbook(tmp.Root() / "edge.xlsx",
                "<row r=\"1\"><c r=\"XFD1\" t=\"inlineStr\"><is><t>far</t></is></c></row>");
  g.LoadGrid(tmp.Internal("edge.xlsx"), FlexGrid::FileExcel);
  EXPECT_EQ(g.Cols(), 16384);
  EXPECT_EQ(g.TextMatrix(0, 16383), "far");
}

TEST(LoadLimits, ATextFileAskingForMoreCellsThanTheGridHoldsIsRefused) {
  TempFolders tmp;
  FlexGrid g;
  g.AddItem("kept");
  // 40 KB: one line of 20,000 separators, then 20,000 empty lines (20,001 x 20,001 cells).
  for (const char sep : {',', '\t'}) {
    TempFolders::WriteFile(tmp.Root() / "wide.txt", std::string(20000, sep) + std::string(20000, '\n'));
    ExpectRefused(
        g, [&] { g.LoadGrid(tmp.Internal("wide.txt"), sep == ',' ? FlexGrid::FileCommaText : FlexGrid::FileTabText); },
        "separators then lines");
    // The same text handed in directly.
    ExpectRefused(g, [&] { g.FromDelimitedText(std::string(20000, sep) + std::string(20000, '\n'), sep); },
                  "text: separators then lines");
  }
  // A file of 100,000 rows of a few columns loads.
  std::string rows;
  for (int i = 0; i < 100000; ++i) rows += "a,b,c\n";
  TempFolders::WriteFile(tmp.Root() / "long.csv", rows);
  g.LoadGrid(tmp.Internal("long.csv"), FlexGrid::FileCommaText);
  EXPECT_EQ(g.Rows(), 100000);
}

// A save that fails part way (here: the file may not grow past 100 bytes) leaves the old
// file byte for byte, for the grid in each format, the preferences and text files.
TEST(SafeWrites, AFailedSaveKeepsTheOldFile) {
  TempFolders tmp;
  ResetSharedState();
  const std::string old = "old content, kept\r\n";
  FlexGrid g;
  g.SetCols(3);
  for (int i = 0; i < 200; ++i) g.AddItem("a long cell of text\tanother cell\tthird");
  SimulatorPath = std::string(300, 'x');  // the preferences file grows past the limit
  struct Writer {
    const char* file;
    std::function<void(const std::string&)> save;
  };
  const std::vector<Writer> writers{
      {"grid.csv", [&](const std::string& p) { g.SaveGrid(p, FlexGrid::FileCommaText); }},
      {"grid.txt", [&](const std::string& p) { g.SaveGrid(p, FlexGrid::FileTabText); }},
      {"grid.xlsx", [&](const std::string& p) { g.SaveGrid(p, FlexGrid::FileExcel); }},
      {"program/Veldanepreferences.txt", [](const std::string&) { WritePreferences(Preference14Holder::MainWindow); }},
  };
  for (const Writer& w : writers) {
    const fs::path file = tmp.Root() / w.file;
    TempFolders::WriteFile(file, old);
    {
      FileSizeLimit limit(100);
      EXPECT_THROW(w.save(tmp.Internal(w.file)), RuntimeError) << w.file;
    }
    EXPECT_EQ(TempFolders::ReadFile(file), old) << w.file;
    // Nothing is left beside it.
    size_t entries = 0;
    for (const auto& e : fs::directory_iterator(file.parent_path()))
      entries += e.path().filename().string().starts_with(file.filename().string());
    EXPECT_EQ(entries, 1u) << w.file;
    // Without the limit the save replaces it and keeps its permission bits.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    w.save(tmp.Internal(w.file));
    EXPECT_NE(TempFolders::ReadFile(file), old) << w.file;
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write) << w.file;
  }
}
