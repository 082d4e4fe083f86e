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
#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {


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
