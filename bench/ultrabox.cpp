// UltraBox with 100,000 items: time to add, sort, render (only the visible rows are
// drawn), scroll and select. Prints figures; never passes or fails.
#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "foundation/UltraBox.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from) {
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

std::string RandomText(std::mt19937& rng) {
  static const char* const kCodes[] = {"", "", "", "}3", "}b", "}4}i"};
  std::string s = kCodes[rng() % 6];
  const int len = 6 + static_cast<int>(rng() % 20);
  for (int k = 0; k < len; ++k) s.push_back(static_cast<char>('a' + rng() % 26));
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  // QApplication picks its platform plugin when it is built, so the variable must be set before
  // that; a value the caller has set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int count = argc > 1 ? std::atoi(argv[1]) : 100000;

  UltraBox box;
  box.resize(400, 600);
  box.SetFont(QFont(QStringLiteral("Liberation Sans"), 9));
  box.show();
  // The events of the first showing are worked off here, so that they do not fall into the first
  // timing.
  QApplication::processEvents();

  // A fixed seed gives the same texts in every run with the same count, so their figures can be
  // compared.
  std::mt19937 rng(42);
  std::vector<std::string> texts;
  texts.reserve(static_cast<size_t>(count));
  // The texts are made before the clock starts, which keeps their making out of the add figure.
  for (int i = 0; i < count; ++i) texts.push_back(RandomText(rng));

  auto t = Clock::now();
  box.SetPaint(false);
  for (const std::string& s : texts) box.AddItem(s);
  const double add = Ms(t);

  t = Clock::now();
  box.SetPaint(true);
  const double firstPaint = Ms(t);

  t = Clock::now();
  box.SetSorted(true);
  const double sort = Ms(t);

  t = Clock::now();
  const int renders = 50;
  for (int k = 0; k < renders; ++k) box.Redraw();
  const double render = Ms(t) / renders;

  t = Clock::now();
  const int steps = 200;
  // Steps of 997 wrapped at the maximum make the bar jump: with a maximum of 5,000 it goes to 0,
  // 997, 1994, 2991, 3988, 4985 and then 982.
  for (int k = 0; k < steps; ++k) box.VS()->setValue((k * 997) % box.VS()->maximum());
  const double scroll = Ms(t) / steps;

  t = Clock::now();
  box.SetSelected(count / 2, true, true);
  const double select = Ms(t);

  t = Clock::now();
  // Three and a half row heights down, turned from twips to pixels at 15 to one: a height of 240
  // twips gives 840 / 15 = 56 pixels.
  const QPointF at(100, (box.LineHeightTwips() * 3 + box.LineHeightTwips() / 2) / 15.0);
  QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  // sendEvent returns after the handler has run, so the timing covers its work and the event may
  // live on the stack.
  QApplication::sendEvent(box.picMain(), &press);
  const double click = Ms(t);

  t = Clock::now();
  const int keys = 200;
  for (int k = 0; k < keys; ++k) {
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(box.picMain(), &down);
  }
  const double key = Ms(t) / keys;

  std::printf("UltraBox, %d items (surface %dx%d, %d rows visible)\n", box.ListCount(),
              box.width(), box.height(), box.VisibleRows(true));
  // Milliseconds times 1000 over the count: 250 ms for 100,000 items prints 2.50 us.
  std::printf("  add (Paint off):              %9.1f ms  (%.2f us/item)\n", add,
              add * 1000.0 / count);
  std::printf("  first paint:                  %9.2f ms\n", firstPaint);
  std::printf("  sort (Sorted = True):         %9.1f ms\n", sort);
  std::printf("  render visible rows:          %9.2f ms per repaint\n", render);
  std::printf("  scroll (bar moved + repaint): %9.2f ms per step\n", scroll);
  std::printf("  SetSelected on item %d:   %9.2f ms\n", count / 2, select);
  std::printf("  mouse press on a row:         %9.2f ms\n", click);
  std::printf("  Down key:                     %9.2f ms per key\n", key);
  std::printf("  current item %d, top %d\n", box.ListIndex(), box.TopIndex());
  return 0;
}
