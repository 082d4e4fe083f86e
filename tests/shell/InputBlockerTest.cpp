// The old InputBlocker name, kept for windows not yet moved to ui::BusyScope: it still
// holds input back, counts as busy, and a subclass can still let one widget through.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "shell/InputBlocker.h"
#include "support/WindowInput.h"

namespace {

class StopStillWorks : public InputBlocker {
 public:
  explicit StopStillWorks(QWidget* stop) : stop_(stop) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == stop_) return false;
    return InputBlocker::eventFilter(watched, event);
  }

 private:
  QWidget* stop_;
};

}  // namespace

TEST(InputBlocker, TheKeptNameStillHoldsInputBackAndCanBeWidened) {
  QWidget top;
  auto* layout = new QVBoxLayout(&top);
  auto* run = new QPushButton("Run", &top);
  auto* stop = new QPushButton("Stop", &top);
  layout->addWidget(run);
  layout->addWidget(stop);
  int runs = 0, stops = 0;
  QObject::connect(run, &QPushButton::clicked, [&] { ++runs; });
  QObject::connect(stop, &QPushButton::clicked, [&] { ++stops; });
  top.show();
  QCoreApplication::processEvents();
  {
    StopStillWorks blocker(stop);
    EXPECT_TRUE(ui::BusyScope::Active());
    Click(run);
    Click(stop);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(stops, 1);
  }
  EXPECT_FALSE(ui::BusyScope::Active());
  Click(run);
  EXPECT_EQ(runs, 1);
}
