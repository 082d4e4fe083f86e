/*
 * Runs the built show.exe as a separate process on pictures in a temporary folder and judges it by
 * its exit code and the PNG it leaves beside the source.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "platform/Paths.h"
#include "platform/batch/Process.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {

// The image converter as the asset editor runs it: show.exe "<picture>".
process::RunResult RunShow(const fs::path& picture) {
  const std::string program = paths::ToInternal(fs::path(VELDANE_PROGRAM_DIR) / "show.exe");
  // Both paths are quoted because either may hold spaces, as "my loco.v2.jpg" does.
  return process::Run("\"" + program + "\" \"" + paths::ToInternal(picture) + "\"", {.letEventsRun = false});
}

}  // namespace

TEST(ShowTool, APictureBecomesAPngBesideItUnderItsBaseName) {
  TempFolders t;
  // Only the last extension may change: cutting at the first dot would give "my loco.png", not "my
  // loco.v2.png".
  const fs::path jpg = t.Root() / "my loco.v2.jpg";
  QImage image(20, 10, QImage::Format_RGB32);
  image.fill(Qt::green);
  ASSERT_TRUE(image.save(QString::fromStdString(jpg.string()), "JPG"));
  const process::RunResult r = RunShow(jpg);
  EXPECT_EQ(r.exitCode, 0);
  const QImage png(QString::fromStdString((t.Root() / "my loco.v2.png").string()), "PNG");
  ASSERT_FALSE(png.isNull());
  EXPECT_EQ(png.size(), QSize(20, 10));
  // JPEG is lossy, so the green filled in as 255 is checked against a threshold, not for equality.
  EXPECT_GT(qGreen(png.pixel(3, 3)), 200);
  EXPECT_TRUE(fs::exists(jpg));
}

TEST(ShowTool, WhatItCannotReadLeavesNoPng) {
  TempFolders t;
  const fs::path bad = t.Root() / "broken.jpg";
  TempFolders::WriteFile(bad, "not a picture");
  EXPECT_NE(RunShow(bad).exitCode, 0);
  EXPECT_NE(RunShow(t.Root() / "missing.jpg").exitCode, 0);
  EXPECT_FALSE(fs::exists(t.Root() / "broken.png"));
  EXPECT_FALSE(fs::exists(t.Root() / "missing.png"));
}
