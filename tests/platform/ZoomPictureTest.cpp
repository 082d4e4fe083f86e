/*
 * Checks a zoomable, scrollable picture widget through its public calls and through input events
 * sent to its viewport. The two helpers build those events and deliver them with sendEvent, which
 * returns only after the widget has handled them, so counters and scroll bars can be read on the
 * next line. One test loads picture files, the other follows zoom requests, zoom changes and a
 * drag on a single widget whose state carries over from step to step.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <vector>

#include "platform/Paths.h"
#include "platform/widgets/ZoomPicture.h"
#include "support/TempFolders.h"

namespace {

void Wheel(ui::ZoomPicture& p, int delta, Qt::KeyboardModifiers mods) {
  // The delta goes in as the angle, with an empty pixel delta; 120 is one notch of an ordinary
  // wheel, positive when turned away from the user.
  const QPointF at(20, 20);
  QWheelEvent e(at, p.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(p.viewport(), &e);
}

void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
  // The buttons are those still held after the event, so a release passes NoButton while the
  // button that caused it stays the left one.
  QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

TEST(ZoomPicture, ShowsAFileAndNothingWhenTheNextCannotBeRead) {
  TempFolders folders;
  const auto png = folders.Root() / "p.png";
  QImage image(30, 20, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(QString::fromStdString(png.string())));
  ui::ZoomPicture p;
  EXPECT_TRUE(p.ShowPictureFile(paths::ToInternal(png)));
  EXPECT_EQ(p.Image().size(), QSize(30, 20));
  EXPECT_FALSE(p.ShowPictureFile(paths::ToInternal(folders.Root() / "missing.bmp")));
  EXPECT_TRUE(p.Image().isNull()) << "never the picture before";
}

TEST(ZoomPicture, ZoomRequestsOnlyWhilePermittedAndPanByDragging) {
  ui::ZoomPicture p;
  p.resize(120, 120);
  p.show();
  QImage image(400, 400, QImage::Format_RGB32);
  image.fill(Qt::blue);
  p.ShowImage(image);
  int in = 0, out = 0;
  QObject::connect(&p, &ui::ZoomPicture::ZoomInRequested, [&] { ++in; });
  QObject::connect(&p, &ui::ZoomPicture::ZoomOutRequested, [&] { ++out; });
  Wheel(p, 120, Qt::ControlModifier);
  Wheel(p, -120, Qt::ControlModifier);
  EXPECT_EQ(in, 1);
  EXPECT_EQ(out, 1);
  p.SetZoomInAllowed(false);
  Wheel(p, 120, Qt::ControlModifier);
  EXPECT_EQ(in, 1) << "not permitted: not asked";
  Wheel(p, 120, Qt::NoModifier);
  EXPECT_EQ(in, 1) << "a plain wheel scrolls";

  std::vector<int> changed;
  QObject::connect(&p, &ui::ZoomPicture::ZoomChanged, [&](int zoom) { changed.push_back(zoom); });
  p.SetZoom(200);
  p.SetZoom(200);
  // Setting the zoom it already has signals nothing, so two calls leave one entry. Zoom is in
  // percent: 400 pixels at 200 give 800.
  EXPECT_EQ(changed, std::vector<int>{200});
  EXPECT_EQ(p.PictureRect().size(), QSize(800, 800));

  p.horizontalScrollBar()->setValue(100);
  p.verticalScrollBar()->setValue(100);
  Mouse(p.viewport(), QEvent::MouseButtonPress, QPoint(60, 60), Qt::LeftButton);
  Mouse(p.viewport(), QEvent::MouseMove, QPoint(30, 40), Qt::LeftButton);
  Mouse(p.viewport(), QEvent::MouseButtonRelease, QPoint(30, 40), Qt::NoButton);
  // The picture follows the pointer: 30 left and 20 up raise the bars from 100 to 130 and 120, and
  // its corner lies at minus those values.
  EXPECT_EQ(p.horizontalScrollBar()->value(), 130);
  EXPECT_EQ(p.verticalScrollBar()->value(), 120);
  EXPECT_EQ(p.PictureRect().topLeft(), QPoint(-130, -120));
}

}  // namespace
