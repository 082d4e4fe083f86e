// Long single steps of the route commands off the window's thread: under a busy guard the
// job runs on a worker while window events keep running, and hands back what it made; an
// Abort reaches it as its stop flag; with no guard open it runs in place.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <thread>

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

using namespace std::chrono_literals;

TEST(RouteWork, UnderABusyGuardTheJobRunsOnAWorkerWhileTheWindowKeepsItsEvents) {
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(5);
  const std::thread::id window = std::this_thread::get_id();
  std::thread::id ranOn;
  int result = 0;
  {
    ui::BusyScope busy;
    result = routework::OffThread([&](const work::StopFlag&) {
      ranOn = std::this_thread::get_id();
      std::this_thread::sleep_for(120ms);
      return 42;
    });
  }
  EXPECT_EQ(result, 42);
  EXPECT_NE(ranOn, window);
  EXPECT_GE(ticks, 3) << "the window's timer ran while the job worked";
  // With no guard open the same job runs in place, and nothing else runs meanwhile.
  ticks = 0;
  result = routework::OffThread([&](const work::StopFlag&) {
    ranOn = std::this_thread::get_id();
    std::this_thread::sleep_for(30ms);
    return 7;
  });
  EXPECT_EQ(result, 7);
  EXPECT_EQ(ranOn, window);
  EXPECT_EQ(ticks, 0);
}

TEST(RouteWork, AnAbortReachesTheJobWhichKeepsWhatItFound) {
  QTimer abort;
  abort.setSingleShot(true);
  int found = 0;
  {
    ui::BusyScope busy;
    QObject::connect(&abort, &QTimer::timeout, [&busy] { busy.RequestAbort(); });
    abort.start(30);
    found = routework::OffThread([](const work::StopFlag& stop) {
      int steps = 0;
      for (; steps < 1000 && !stop; ++steps) std::this_thread::sleep_for(2ms);
      return steps;
    });
  }
  EXPECT_GT(found, 0);
  EXPECT_LT(found, 1000) << "the walk ended at the Abort";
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
