// Windows open inside the screen's available area.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMessageBox>
#include <QCoreApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/ScreenFit.h"

TEST(ScreenFit, AWindowLargerThanTheScreenIsMadeToFitAndMovedOntoIt) {
  const QRect laptop(0, 0, 1366, 768), desk(0, 0, 1600, 1000), panelled(0, 30, 1366, 738);
  const QSize frame(8, 36);
  const struct {
    QRect available;
    QPoint position;
    QSize size, fitted;
    QPoint placed;
  } cases[] = {
      {laptop, {0, 0}, {1318, 884}, {1318, 732}, {0, 0}},      // the asset window on a laptop
      {desk, {200, 100}, {1318, 884}, {1318, 884}, {200, 80}}, // fits, pulled up to stay whole
      {laptop, {300, 200}, {1200, 720}, {1200, 720}, {158, 12}},
      {panelled, {0, 0}, {800, 600}, {800, 600}, {0, 30}},     // never under a top panel
      {laptop, {10, 10}, {400, 300}, {400, 300}, {10, 10}},    // a small window stays as it is
  };
  for (const auto& c : cases) {
    const QRect r = ui::FittedGeometry(c.available, c.position, c.size, frame);
    EXPECT_EQ(r.size(), c.fitted) << c.size.width() << "x" << c.size.height();
    EXPECT_EQ(r.topLeft(), c.placed) << c.size.width() << "x" << c.size.height();
    EXPECT_TRUE(c.available.contains(QRect(r.topLeft(), r.size() + frame - QSize(1, 1)))) << c.size.width();
  }
}

TEST(ScreenFit, WindowsShownWhileOnFitTheScreenAndKeepTheirLayoutRules) {
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  ui::FitWindowsToScreen();
  QWidget big;
  big.setMinimumSize(available.width() + 200, 100);
  big.resize(available.width() + 300, available.height() + 300);
  big.show();
  EXPECT_LE(big.width(), available.width());
  EXPECT_LE(big.height(), available.height());
  EXPECT_TRUE(available.contains(big.geometry())) << big.geometry().width();
  // A size the user gives later is the user's.
  QWidget resized;
  resized.resize(available.width() / 2, available.height() / 2);
  resized.show();
  resized.move(available.right() - 10, available.top());  // dragged partly off the screen
  resized.hide();
  resized.show();
  EXPECT_EQ(resized.pos().x(), available.right() - 10);
  ui::FitWindowsToScreen(false);
  QWidget later;
  later.resize(available.width() + 300, 100);
  later.show();
  EXPECT_EQ(later.width(), available.width() + 300);
}

// A window whose layout needs more room after its show (controls shown or filled once
// it is open) grows, and is fitted again when it would reach past the screen.
TEST(ScreenFit, AWindowThatGrowsAfterItsShowStaysOnTheScreen) {
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  ui::FitWindowsToScreen();
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* content = new QWidget(&window);
  content->setMinimumSize(200, available.height() / 4);
  layout->addWidget(content);
  window.move(available.left() + 10, available.bottom() - available.height() / 2);
  window.show();
  QCoreApplication::processEvents();
  ASSERT_TRUE(available.contains(window.geometry()));
  content->setMinimumHeight(available.height() * 2 / 3);  // filled after the show
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_GE(window.height(), available.height() * 2 / 3);
  EXPECT_TRUE(available.contains(window.geometry()))
      << window.geometry().y() << "+" << window.height() << " in " << available.height();
  // A window that grows and still fits stays where it is.
  const QPoint placed = window.pos();
  content->setMinimumWidth(300);
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(window.pos(), placed);
  ui::FitWindowsToScreen(false);
}

// A window fitted before it has a frame is placed for the usual frame; the frame the
// window manager then draws (here the test platform's, thinner than the usual title bar)
// goes to the corner the fit chose, so that none of it lies off the screen's bottom edge.
TEST(ScreenFit, AFittedWindowsFrameGoesToTheFittedCornerWhateverFrameItGets) {
  const QRect laptop(0, 0, 1366, 768);
  QWidget big;
  big.resize(1500, 900);
  ui::FitToArea(&big, laptop);
  big.show();
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  const QRect frame = big.frameGeometry();
  ASSERT_NE(frame.size(), big.size()) << "the test platform draws a frame";
  EXPECT_EQ(frame.topLeft(), laptop.topLeft());
  EXPECT_TRUE(laptop.contains(frame)) << frame.y() << "+" << frame.height();
  // Later the window is the user's: moved, it stays where it was put.
  big.move(QPoint(5, 7));
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(big.frameGeometry().topLeft(), QPoint(5, 7));
}

// Where the window manager places a window after the program fitted it (lower than the
// fit allowed, its title bar above the screen, a stored position off to the right) is
// looked at when the window is first drawn: its frame, counted as at least the usual one
// with its title bar, then lies on the 1366x768 screen.
TEST(ScreenFit, AWindowTheWindowManagerPlacesOffTheScreenIsMovedOntoItWhenFirstDrawn) {
  const QRect laptop(0, 0, 1366, 768);
  const struct {
    const char* what;
    QSize size;
    QPoint inside;  // where the window manager puts the window's inside
  } cases[] = {
      {"bottom 17 px below", {900, 700}, {200, 768 + 17 - 700 - 4}},
      {"title bar above", {1266, 700}, {50, 20}},
      {"right edge beyond", {700, 500}, {1366 - 600, 100}},
      {"already on the screen", {560, 420}, {300, 200}},
  };
  ui::SetFittingArea(laptop);
  ui::FitWindowsToScreen();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QPoint placedAt = c.inside;
    ui::SetWindowManagerStandIn([&placedAt](QWidget* w) {
      w->move(placedAt - (w->geometry().topLeft() - w->frameGeometry().topLeft()));
    });
    QWidget window;
    window.resize(c.size);
    window.show();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    const QRect inside = window.geometry(), frame = window.frameGeometry();
    // The frame as drawn, but at least the usual one: borders and a title bar.
    const QRect counted(QPoint(std::min(frame.left(), inside.left() - ui::kFrameAllowanceWidth / 2),
                               std::min(frame.top(), inside.top() - (ui::kFrameAllowanceHeight - ui::kFrameAllowanceWidth / 2))),
                        QPoint(std::max(frame.right(), inside.right() + ui::kFrameAllowanceWidth / 2),
                               std::max(frame.bottom(), inside.bottom() + ui::kFrameAllowanceWidth / 2)));
    EXPECT_TRUE(laptop.contains(counted)) << counted.x() << "," << counted.y() << " " << counted.width() << "x"
                                          << counted.height();
    EXPECT_EQ(window.size(), c.size) << "room enough: not made smaller";
    if (std::string(c.what) == "already on the screen") { EXPECT_EQ(inside.topLeft(), c.inside); }
  }
  ui::SetWindowManagerStandIn(nullptr);
  ui::FitWindowsToScreen(false);
  ui::SetFittingArea(QRect());
}

// A window whose frame comes to lie above the screen after it was first drawn (a window
// manager's late placement put a result grid's frame at y = -19, its title bar out of
// reach): it is moved down onto the screen at once, where it stood across. A move that
// keeps the frame on the screen stays where it was put.
TEST(ScreenFit, AFrameThatComesToLieAboveTheScreenIsMovedDownOntoIt) {
  const QRect laptop(0, 0, 1366, 768);
  ui::SetFittingArea(laptop);
  ui::FitWindowsToScreen();
  QWidget window;
  window.resize(900, 600);
  window.show();
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  window.move(QPoint(100, -19));
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(100, 0));
  window.move(QPoint(5, 7));
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(5, 7));
  // A frame placed above and a pixel left of the screen (a box's client put in the
  // corner, its frame drawn around it) goes whole onto it, not to (-1, 0).
  window.move(QPoint(-1, -20));
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(0, 0));
  ui::FitWindowsToScreen(false);
  ui::SetFittingArea(QRect());
}

// A message box of a window, placed by nobody, opens over the middle of that window; fitted
// where it stood before its first show it opened in the screen's corner. A dialog the
// program placed keeps its place.
TEST(ScreenFit, AnOwnedBoxNobodyPlacedOpensOverTheMiddleOfItsWindow) {
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  ui::FitWindowsToScreen();
  QWidget owner;
  owner.setGeometry(available.left() + 100, available.top() + 80, 600, 400);
  owner.show();
  QMessageBox box(QMessageBox::Question, "Veldane", "Do you really wish to exit?", QMessageBox::Yes, &owner);
  box.show();
  const QPoint middle = owner.frameGeometry().center();
  EXPECT_LE(std::abs(box.frameGeometry().center().x() - middle.x()), box.width() / 2) << box.frameGeometry().x();
  EXPECT_LE(std::abs(box.frameGeometry().center().y() - middle.y()), box.height() / 2) << box.frameGeometry().y();
  QMessageBox placed(QMessageBox::Information, "Veldane", "Placed", QMessageBox::Ok, &owner);
  placed.move(available.left() + 20, available.top() + 30);
  placed.show();
  EXPECT_EQ(placed.pos(), QPoint(available.left() + 20, available.top() + 30));
  ui::FitWindowsToScreen(false);
}
