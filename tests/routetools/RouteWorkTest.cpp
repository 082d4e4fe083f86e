// Long single steps of the route commands off the window's thread: the conversions on a
// worker give what they give in place.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <filesystem>

#include "foundation/Converter.h"
#include "demo/DemoFolder.h"
#include "routetools/RouteToolsDemo.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Paths.h"
#include "routetools/RouteWork.h"
#include "platform/WorkFolder.h"
#include "platform/Worker.h"
#include "routetools/RouteToolsShared.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {

// The route window's work folder is emptied under the command's guard whatever it holds:
// a few files (emptied at once) or hundreds in folders below (emptied on a worker). It
// stays in place, and another window's work folder keeps its files.
TEST(RouteWork, AFreshWorkFolderIsEmptyWhateverItHeld) {
  struct Case {
    const char* what;
    int folders, filesEach;
  };
  const Case cases[] = {{"a few files", 1, 3}, {"hundreds of files below", 6, 60}, {"nothing", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolders folders;
    const fs::path temp = folders.ProgramNative() / "TempFiles";
    const fs::path work = temp / kRouteWorkFolder, other = temp / "Track" / "kept.xml";
    TempFolders::WriteFile(other, "other window");
    fs::create_directories(work);
    for (int f = 0; f < c.folders; ++f)
      for (int n = 0; n < c.filesEach; ++n)
        TempFolders::WriteFile(work / ("Tiles" + std::to_string(f)) / ("+00000" + std::to_string(n) + ".xml"), "x");
    std::string made;
    {
      ui::BusyScope busy;
      made = routework::FreshWorkFolderWhileBusy(kRouteWorkFolder);
    }
    EXPECT_EQ(made, workfolder::Path(kRouteWorkFolder));
    ASSERT_TRUE(fs::is_directory(work));
    EXPECT_TRUE(fs::is_empty(work));
    EXPECT_EQ(TempFolders::ReadFile(other), "other window");
    // What it held goes on a job thread: nothing of it is left once that has ended.
    work::FinishJobsLeft();
    std::size_t entries = 0;
    for (const auto& e : fs::directory_iterator(temp)) entries += e.path() != work && e.path() != other.parent_path();
    EXPECT_EQ(entries, 0u);
  }
}

// The whole track file through the shared converter on a worker and back gives the same
// XML and binary as in place, and a missing file fails the same way: nothing is written.
TEST(RouteWork, ConversionOnAWorkerMatchesTheConversionInPlace) {
  TempFolders folders;
  const demo::ScanRoute route = demo::WriteScanRoute(folders.SimulatorNative());
  std::string native = route.folder;
  for (char& c : native)
    if (c == '\\') c = '/';
  const fs::path tracks = folders.SimulatorNative() / native / "Networks" / "Tracks.bin";
  ASSERT_TRUE(fs::exists(tracks));
  const std::string bin = paths::ToInternal(tracks);
  const std::string inPlace = folders.Internal("in-place.xml"), onWorker = folders.Internal("worker.xml");
  ASSERT_TRUE(converter::ToXml(bin, inPlace));
  {
    ui::BusyScope busy;
    EXPECT_TRUE(routework::ToXmlWhileBusy(bin, onWorker));
    const converter::Result missing = routework::ToXmlWhileBusy(bin + ".gone", folders.Internal("gone.xml"));
    EXPECT_FALSE(missing);
    EXPECT_TRUE(routework::ToBinWhileBusy(onWorker, folders.Internal("worker.bin")));
  }
  ASSERT_TRUE(converter::ToBin(inPlace, folders.Internal("in-place.bin")));
  std::string binInPlace, binOnWorker;
  ReadTextFile(folders.Internal("in-place.bin"), binInPlace);
  ReadTextFile(folders.Internal("worker.bin"), binOnWorker);
  EXPECT_GT(binInPlace.size(), 100u);
  EXPECT_EQ(binInPlace, binOnWorker);
  std::string a, b;
  ReadTextFile(inPlace, a);
  ReadTextFile(onWorker, b);
  EXPECT_GT(a.size(), 100u);
  EXPECT_EQ(a, b);
  EXPECT_FALSE(fs::exists(paths::ToNative(folders.Internal("gone.xml"))));
}

}  // namespace
