// Test entry point: one offscreen application for the whole run; every prompt must be
// scripted, and an unexpected one fails the running test with its text.
#include <QApplication>
#include <gtest/gtest.h>

#include "platform/Dialogs.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  ui::Script::SetStrict(true);
  ui::Script::SetFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
  return RUN_ALL_TESTS();
}
