// Test entry point: one offscreen application for the whole run; every prompt must be
// scripted, and an unexpected one fails the running test with its text. A test that
// leaves a window behind (shown, or made and not closed) besides the main window fails,
// and the window is destroyed, so the next test starts with none: the whole suite runs
// in one process as each test runs alone.
#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "shell/frmEditor.h"

namespace {

// The windows a test left open: every top-level window shown, and every one made to be
// destroyed by its close (each program window is) that was not closed. The main window
// and the windows it owns outlive a test that started it; its fixture unloads it.
std::vector<QPointer<QWidget>> WindowsLeftOpen() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  std::vector<QPointer<QWidget>> left;
  const QWidget* main = frmEditor::Existing();
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->windowType() == Qt::Desktop) continue;
    if (main && (w == main || main->isAncestorOf(w))) continue;
    if (w->isVisible() || (!w->parentWidget() && w->testAttribute(Qt::WA_DeleteOnClose))) left.emplace_back(w);
  }
  return left;
}

std::string Described(const QWidget& w) {
  std::string name = w.metaObject()->className();
  if (!w.objectName().isEmpty()) name += " \"" + w.objectName().toStdString() + "\"";
  if (!w.windowTitle().isEmpty()) name += " titled \"" + w.windowTitle().toStdString() + "\"";
  return name + (w.isVisible() ? ", shown" : ", hidden");
}

class WindowsLeftBehind : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    for (const QPointer<QWidget>& w : WindowsLeftOpen()) {
      if (!w) continue;
      ADD_FAILURE() << "The test left a window open: " << Described(*w);
      delete w.data();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  ui::Script::SetStrict(true);
  ui::Script::SetFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
  ::testing::UnitTest::GetInstance()->listeners().Append(new WindowsLeftBehind);
  return RUN_ALL_TESTS();
}
